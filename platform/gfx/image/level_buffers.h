#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gfx::image {

// The memory of large texture levels handed on from one picture to the next while many are
// loaded in a row. A level's buffer is freed once its texture is made; the next picture's level
// would then be written into fresh pages, and the page faults of 16 MiB cost more than encoding
// it. While a LevelBufferReuse exists (on any thread), a few released buffers are kept and
// handed out again; without one, buffers are made and freed as usual.
class LevelBufferReuse {
 public:
  LevelBufferReuse();
  ~LevelBufferReuse();  // the last one frees the buffers kept
  LevelBufferReuse(const LevelBufferReuse&) = delete;
  LevelBufferReuse& operator=(const LevelBufferReuse&) = delete;
};

// The buffers kept at most: as many as the pictures a load has in work at once (decoded ahead,
// and one being uploaded).
inline constexpr size_t kMostLevelBuffersKept = 4;

// An empty buffer with room for `bytes`: a kept one of about that size when there is one,
// otherwise a new reservation.
std::vector<uint8_t> TakeLevelBuffer(size_t bytes);
// Gives back the buffer of a level that is no longer needed: kept for reuse while a
// LevelBufferReuse exists and there is room, freed otherwise.
void ReleaseLevelBuffer(std::vector<uint8_t>&& buffer);
// Frees the kept buffer that best covers `bytes` (the smallest that holds them, else the
// largest), just before the driver makes new storage of that size: memory given back a moment
// ago is made ready again far more cheaply than memory the system has held back for a while, so
// the driver's clearing of its storage, on the drawing thread, costs less, and the next level
// decoded makes its buffer instead, off that thread. None for storage under 1 MiB, which the
// allocator's free lists hold. Answers the bytes freed (0: none).
size_t FreeKeptBufferFor(size_t bytes);
// Keeps a buffer of `bytes`, every page of it written, unless a kept buffer covers them already:
// the storage that a level of that size goes into is then made of memory given back just before
// (FreeKeptBufferFor), also for a show's first picture, and the pages are written here instead of
// on the drawing thread. For the thread that decoded the level, once it is whole: it yields to
// the frames as it writes (sys::YieldToFrames). Nothing without a LevelBufferReuse or room to
// keep it, or for a level under 1 MiB. Answers the bytes kept (0: none).
size_t KeepWrittenBufferFor(size_t bytes);
// The storage of `bytes` that a buffer was kept for (KeepWrittenBufferFor) is not made: its
// texture took storage it had, or another's. Frees the kept buffer that best covers `bytes`, as
// FreeKeptBufferFor; with none kept, the buffer being written now (KeptBufferComing) is not kept.
// Left alone, that buffer would stay held, unused, beside the one the next level is decoded into.
// Answers the bytes freed now (0: none).
size_t DropKeptBufferFor(size_t bytes);
// What the kept buffers hold together.
size_t KeptBufferBytes();

// Marks a buffer as being written to be kept while one lives (KeepWrittenBufferFor makes one;
// the thread that decodes a level makes one before it hands the level on, so that no gap is left
// before it). New storage made meanwhile would be cleared in memory the system has held back, on
// the drawing thread, instead of in that buffer's.
class KeptBufferWriting {
 public:
  KeptBufferWriting();
  ~KeptBufferWriting();
  KeptBufferWriting(const KeptBufferWriting&) = delete;
  KeptBufferWriting& operator=(const KeptBufferWriting&) = delete;
};
// Whether a buffer is being written to be kept now, on any thread, that new storage of `bytes`
// would be made of (none under 1 MiB, as FreeKeptBufferFor).
bool KeptBufferComing(size_t bytes);

}  // namespace gfx::image
