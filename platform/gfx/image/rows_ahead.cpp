#include "platform/gfx/image/rows_ahead.h"

#include <algorithm>

#include "platform/sys/background_work.h"

namespace gfx::image {

namespace {

// The ring holds about this many bytes of rows, and between 4 and 64 rows.
constexpr size_t kRingBytes = size_t(2) << 20;

size_t SlotsFor(size_t width) {
  return std::clamp<size_t>(kRingBytes / std::max<size_t>(width * 4, 1), 4, 64);
}

}  // namespace

RowsDecodedAhead::RowsDecodedAhead(PictureRows& picture, const std::function<bool()>& stopped)
    : picture_(picture),
      stopped_(stopped),
      width_(picture.Info().width),
      slots_(SlotsFor(width_)),
      ring_(width_ * slots_),
      thread_([this, background = sys::InTheBackground()] { Decode(background); }) {}

RowsDecodedAhead::~RowsDecodedAhead() {
  {
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  taken_.notify_one();
  thread_.join();
}

void RowsDecodedAhead::Decode(bool background) {
  if (background) sys::RunThisThreadInTheBackground("picture rows");
  const uint32_t height = picture_.Info().height;
  bool failed = false;
  for (uint32_t y = 0; y < height && !failed; ++y) {
    size_t slot = 0;
    {
      std::unique_lock lock(mutex_);
      taken_.wait(lock, [this] { return cancelled_ || ready_ < slots_; });
      if (cancelled_) break;
      slot = (first_ + ready_) % slots_;
    }
    // The slot is the decoder's alone until it is counted ready.
    try {
      failed = stopped_() || !picture_.Read(&ring_[slot * width_]);
    } catch (...) {
      // What the decoding threw (out of memory) is thrown to the taker, as on one thread.
      const std::lock_guard lock(mutex_);
      thrown_ = std::current_exception();
      failed = true;
    }
    if (failed) break;
    bool wake = false;
    {
      const std::lock_guard lock(mutex_);
      ++ready_;
      // The taker is woken once half the ring is ready (or at the end), not for every row, so
      // that on one processor the two threads take turns a half ring at a time.
      wake = ready_ == slots_ / 2 || y + 1 == height;
    }
    if (wake) decoded_.notify_one();
  }
  {
    const std::lock_guard lock(mutex_);
    ended_ = true;
  }
  decoded_.notify_one();
}

const uint32_t* RowsDecodedAhead::Next() {
  std::unique_lock lock(mutex_);
  if (holding_) {
    holding_ = false;
    first_ = (first_ + 1) % slots_;
    --ready_;
    // The decoder waits on a full ring; it goes on once half of it is free.
    if (ready_ == slots_ / 2) taken_.notify_one();
  }
  decoded_.wait(lock, [this] { return ready_ > 0 || ended_; });
  if (ready_ == 0 && thrown_) std::rethrow_exception(thrown_);
  if (ready_ == 0) return nullptr;
  holding_ = true;
  return &ring_[first_ * width_];
}

}  // namespace gfx::image
