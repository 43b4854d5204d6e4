#pragma once

#include <cstdint>
#include <functional>

#include "platform/gfx/image/blocks_made_ahead.h"
#include "platform/gfx/image/picture_decoder.h"

namespace gfx::image {

// A large picture's rows decoded on a thread of their own, a few ahead of the thread that takes
// them, so that decoding (a PNG's unfiltering, a JPEG's transform) and what is made of the rows
// (conversion, scaling) run side by side. The rows come in their order, as PictureRows::Read
// gives them; the results are those of reading them on one thread.
class RowsDecodedAhead {
 public:
  // Decodes `picture`'s rows, asking `stopped` before each (which may wait, as the taker's own
  // steps do). The decoding thread is background work when the calling thread is. Throws
  // std::system_error when no thread can be started. `picture` and `stopped` must outlive this.
  RowsDecodedAhead(PictureRows& picture, const std::function<bool()>& stopped);
  // Ends the decoding where it is and waits for its thread: the picture's Error() may be read
  // after.
  ~RowsDecodedAhead() = default;
  RowsDecodedAhead(const RowsDecodedAhead&) = delete;
  RowsDecodedAhead& operator=(const RowsDecodedAhead&) = delete;

  // The next row (the picture's width in words), valid until the next call; nothing once a row
  // could not be decoded or the decoding was stopped. Throws what the decoding threw, after the
  // rows before it.
  const uint32_t* Next() { return rows_.Next(); }

 private:
  const BlocksMadeAhead::Maker decode_;
  BlocksMadeAhead rows_;  // last: its thread starts once the rest exists
};

// Pictures of at least this many pixels are decoded ahead of their scaling (RowsDecodedAhead);
// smaller ones on the calling thread, where a thread of their own would cost more than it saves.
inline constexpr uint64_t kRowsAheadPixels = uint64_t(1) << 20;

}  // namespace gfx::image
