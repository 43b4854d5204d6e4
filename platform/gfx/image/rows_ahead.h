#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/gfx/image/picture_decoder.h"

namespace gfx::image {

// A large picture's rows decoded on a thread of their own, a few ahead of the thread that takes
// them, so that decoding (inflating a PNG, a JPEG's transform) and what is made of the rows
// (conversion, scaling) run side by side. The rows come in their order, as PictureRows::Read
// gives them; the results are those of reading them on one thread.
class RowsDecodedAhead {
 public:
  // Decodes `picture`'s rows, asking `stopped` before each (which may wait, as the taker's own
  // steps do). The decoding thread is background work when the calling thread is. `picture` and
  // `stopped` must outlive this.
  RowsDecodedAhead(PictureRows& picture, const std::function<bool()>& stopped);
  // Ends the decoding where it is and waits for its thread: the picture's Error() may be read
  // after.
  ~RowsDecodedAhead();
  RowsDecodedAhead(const RowsDecodedAhead&) = delete;
  RowsDecodedAhead& operator=(const RowsDecodedAhead&) = delete;

  // The next row (the picture's width in words), valid until the next call; nothing once a row
  // could not be decoded or the decoding was stopped. Throws what the decoding threw, after the
  // rows before it.
  const uint32_t* Next();

 private:
  void Decode(bool background);

  PictureRows& picture_;
  const std::function<bool()>& stopped_;
  const size_t width_;
  const size_t slots_;
  std::vector<uint32_t> ring_;  // slots_ rows
  std::mutex mutex_;
  std::condition_variable decoded_, taken_;
  size_t ready_ = 0;           // rows decoded and not yet given back
  size_t first_ = 0;           // the slot of the oldest of them
  bool holding_ = false;       // the taker holds the oldest
  bool ended_ = false;         // the decoding ended: every row, a failure, or stopped
  bool cancelled_ = false;     // the taker wants no more rows
  std::exception_ptr thrown_;  // what the decoding threw
  std::thread thread_;
};

// Pictures of at least this many pixels are decoded ahead of their scaling (RowsDecodedAhead);
// smaller ones on the calling thread, where a thread of their own would cost more than it saves.
inline constexpr uint64_t kRowsAheadPixels = uint64_t(1) << 20;

}  // namespace gfx::image
