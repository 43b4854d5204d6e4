#include "platform/gfx/image/blocks_made_ahead.h"

#include <algorithm>

#include "platform/sys/background_work.h"
#include "platform/sys/small_pages.h"

namespace gfx::image {

namespace {

size_t SlotsFor(size_t words) {
  return std::clamp<size_t>(BlocksMadeAhead::kRingBytes / std::max<size_t>(words * 4, 1),
                            BlocksMadeAhead::kFewestBlocks, BlocksMadeAhead::kMostBlocks);
}

// A ring of `words` zeroed, made before the thread that fills it starts.
std::vector<uint32_t> ZeroedRing(size_t words) {
  std::vector<uint32_t> ring;
  sys::ResizeBelowTheFrames(ring, words);
  return ring;
}

}  // namespace

BlocksMadeAhead::BlocksMadeAhead(size_t words, size_t count, const Maker& make, const char* name)
    : make_(make),
      words_(words),
      count_(count),
      slots_(SlotsFor(words)),
      ring_(ZeroedRing(words_ * slots_)),
      thread_([this, background = sys::InTheBackground(), name] { Make(background, name); }) {}

BlocksMadeAhead::~BlocksMadeAhead() {
  {
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  taken_.notify_one();
  const sys::WaitingForBackgroundWork waiting;
  thread_.join();
}

void BlocksMadeAhead::Make(bool background, const char* name) {
  if (background) sys::RunThisThreadInTheBackground(name);
  bool failed = false;
  for (size_t made = 0; made < count_ && !failed; ++made) {
    size_t slot = 0;
    {
      std::unique_lock lock(mutex_);
      taken_.wait(lock, [this] { return cancelled_ || ready_ < slots_; });
      if (cancelled_) break;
      slot = (first_ + ready_) % slots_;
    }
    // The slot is the maker's alone until it is counted ready.
    try {
      failed = !make_(&ring_[slot * words_]);
    } catch (...) {
      // What the making threw (out of memory) is thrown to the taker, as on one thread.
      const std::lock_guard lock(mutex_);
      thrown_ = std::current_exception();
      failed = true;
    }
    if (failed) break;
    bool wake = false;
    {
      const std::lock_guard lock(mutex_);
      ++ready_;
      // The taker is woken once half the ring is ready (or at the end), not for every block, so
      // that on one processor the two threads take turns a half ring at a time.
      wake = ready_ == slots_ / 2 || made + 1 == count_;
    }
    if (wake) made_.notify_one();
  }
  {
    const std::lock_guard lock(mutex_);
    ended_ = true;
  }
  made_.notify_one();
}

const uint32_t* BlocksMadeAhead::Next() {
  std::unique_lock lock(mutex_);
  if (holding_) {
    holding_ = false;
    first_ = (first_ + 1) % slots_;
    --ready_;
    // The maker waits on a full ring; it goes on once half of it is free.
    if (ready_ == slots_ / 2) taken_.notify_one();
  }
  made_.wait(lock, [this] { return ready_ > 0 || ended_; });
  if (ready_ == 0 && thrown_) std::rethrow_exception(thrown_);
  if (ready_ == 0) return nullptr;
  holding_ = true;
  return &ring_[first_ * words_];
}

}  // namespace gfx::image
