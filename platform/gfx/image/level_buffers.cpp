#include "platform/gfx/image/level_buffers.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/sys/background_work.h"
#include "platform/sys/small_pages.h"

namespace gfx::image {

namespace {

// Smaller buffers come from the allocator's free lists without faults.
constexpr size_t kSmallestKept = size_t(1) << 20;

struct Kept {
  std::mutex mutex;
  int scopes = 0;
  int writing = 0;  // KeptBufferWriting marks that live
  // The buffer being written is not to be kept (DropKeptBufferFor); for the marks that live.
  bool dropWritten = false;
  std::vector<std::vector<uint8_t>> buffers;
};

Kept& TheKept() {
  static Kept kept;
  return kept;
}

}  // namespace

LevelBufferReuse::LevelBufferReuse() {
  Kept& kept = TheKept();
  const std::lock_guard lock(kept.mutex);
  ++kept.scopes;
}

LevelBufferReuse::~LevelBufferReuse() {
  Kept& kept = TheKept();
  std::vector<std::vector<uint8_t>> freed;
  {
    const std::lock_guard lock(kept.mutex);
    if (--kept.scopes == 0) freed.swap(kept.buffers);
  }
}

std::vector<uint8_t> TakeLevelBuffer(size_t bytes) {
  std::vector<uint8_t> buffer;
  if (bytes >= kSmallestKept) {
    Kept& kept = TheKept();
    const std::lock_guard lock(kept.mutex);
    // One that fits without holding much more than the level needs.
    const auto fits = std::find_if(kept.buffers.begin(), kept.buffers.end(), [&](const auto& b) {
      return b.capacity() >= bytes && b.capacity() / 2 <= bytes;
    });
    if (fits != kept.buffers.end()) {
      buffer.swap(*fits);
      kept.buffers.erase(fits);
    }
  }
  buffer.clear();
  sys::ReserveBelowTheFrames(buffer, bytes);
  return buffer;
}

void ReleaseLevelBuffer(std::vector<uint8_t>&& buffer) {
  std::vector<uint8_t> released(std::move(buffer));
  if (released.capacity() < kSmallestKept) return;
  Kept& kept = TheKept();
  const std::lock_guard lock(kept.mutex);
  if (kept.scopes > 0 && kept.buffers.size() < kMostLevelBuffersKept)
    kept.buffers.push_back(std::move(released));
}

namespace {

// Frees the kept buffer that best covers `bytes`: the smallest that covers them, else the
// largest. With none kept and `orTheOneWritten`, the buffer being written is not kept. Answers the
// bytes freed.
size_t FreeBestKept(size_t bytes, bool orTheOneWritten) {
  // Smaller storage comes from the allocator's free lists, as smaller buffers do: a kept buffer
  // would be lost to the next decoding for nothing.
  if (bytes < kSmallestKept) return 0;
  std::vector<uint8_t> freed;
  {
    Kept& kept = TheKept();
    const std::lock_guard lock(kept.mutex);
    const auto better = [bytes](const auto& a, const auto& b) {
      const bool aCovers = a.capacity() >= bytes, bCovers = b.capacity() >= bytes;
      if (aCovers != bCovers) return aCovers;
      return aCovers ? a.capacity() < b.capacity() : a.capacity() > b.capacity();
    };
    if (const auto best = std::min_element(kept.buffers.begin(), kept.buffers.end(), better);
        best != kept.buffers.end()) {
      freed.swap(*best);
      kept.buffers.erase(best);
    } else if (orTheOneWritten && kept.writing > 0) {
      kept.dropWritten = true;
    }
  }
  return freed.capacity();
}

}  // namespace

size_t FreeKeptBufferFor(size_t bytes) {
  return FreeBestKept(bytes, false);
}

size_t DropKeptBufferFor(size_t bytes) {
  return FreeBestKept(bytes, true);
}

size_t KeepWrittenBufferFor(size_t bytes) {
  if (bytes < kSmallestKept) return 0;
  Kept& kept = TheKept();
  const auto needed = [&] {
    return kept.scopes > 0 && kept.buffers.size() < kMostLevelBuffersKept &&
           std::none_of(kept.buffers.begin(), kept.buffers.end(),
                        [bytes](const auto& b) { return b.capacity() >= bytes; });
  };
  {
    const std::lock_guard lock(kept.mutex);
    if (kept.dropWritten || !needed()) return 0;
  }
  const KeptBufferWriting writing;
  // Written a step at a time, as a level is decoded, so that no frame waits for the whole. In the
  // pages the start chose, also below the frames: the driver's storage is made of them, and in
  // small ones a show's first pictures came up to 40 % later on one processor.
  constexpr size_t kStep = size_t(1) << 20;
  std::vector<uint8_t> buffer;
  buffer.reserve(bytes);
  while (buffer.size() < bytes) {
    buffer.resize(std::min(buffer.size() + kStep, bytes));  // within its room: zeroes the step
    sys::YieldToFrames();
  }
  const std::lock_guard lock(kept.mutex);
  // Another thread may have kept one meanwhile, or the storage it was for was not made.
  if (std::exchange(kept.dropWritten, false) || !needed()) return 0;
  kept.buffers.push_back(std::move(buffer));
  return bytes;
}

size_t KeptBufferBytes() {
  Kept& kept = TheKept();
  const std::lock_guard lock(kept.mutex);
  size_t bytes = 0;
  for (const std::vector<uint8_t>& buffer : kept.buffers)
    bytes += buffer.capacity();
  return bytes;
}

KeptBufferWriting::KeptBufferWriting() {
  Kept& kept = TheKept();
  const std::lock_guard lock(kept.mutex);
  ++kept.writing;
}

KeptBufferWriting::~KeptBufferWriting() {
  Kept& kept = TheKept();
  const std::lock_guard lock(kept.mutex);
  if (--kept.writing == 0) kept.dropWritten = false;
}

bool KeptBufferComing(size_t bytes) {
  // Smaller storage is made of the allocator's free lists, as in FreeKeptBufferFor.
  if (bytes < kSmallestKept) return false;
  Kept& kept = TheKept();
  const std::lock_guard lock(kept.mutex);
  return kept.writing > 0;
}

}  // namespace gfx::image
