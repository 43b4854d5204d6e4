/*
 * Keeps count of the bytes that sounds hold, against one bound for each sound and one for their
 * total. A Share takes bytes piece by piece and gives them back in Release, with the budget's
 * mutex guarding the common counts.
 */
#include "platform/audio/sound_budget.h"

#include <algorithm>
#include <utility>

namespace audio {

SoundBudget& SoundBudget::Process() {
  static SoundBudget budget(kPerSound, kTotal);
  return budget;
}

uint64_t SoundBudget::PerSound() const {
  std::lock_guard lock(mutex_);
  return perSound_;
}

uint64_t SoundBudget::Total() const {
  std::lock_guard lock(mutex_);
  return total_;
}

void SoundBudget::SetBounds(uint64_t perSound, uint64_t total) {
  std::lock_guard lock(mutex_);
  perSound_ = perSound;
  total_ = total;
}

uint64_t SoundBudget::Held() const {
  std::lock_guard lock(mutex_);
  return held_;
}

uint64_t SoundBudget::Peak() const {
  std::lock_guard lock(mutex_);
  return peak_;
}

// Emptying the other share keeps the same bytes from being given back twice.
SoundBudget::Share::Share(Share&& other) noexcept
    : budget_(other.budget_), bytes_(std::exchange(other.bytes_, 0)) {}

SoundBudget::Share& SoundBudget::Share::operator=(Share&& other) noexcept {
  if (this != &other) {
    // The old bytes go back before budget_ changes, since they were counted in the old budget.
    Release();
    budget_ = other.budget_;
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

// Call with mutex_ held; locking again here would deadlock. With a per-sound bound of 100 and 70
// held, 40 more is TooLarge.
LoadResult SoundBudget::Admits(uint64_t held, uint64_t bytes) const {
  // Compared as what is left, so that no sum can wrap.
  if (bytes > perSound_ - std::min(held, perSound_)) return LoadResult::TooLarge;
  // SetBounds may put total_ below held_; the min then leaves 0, not a wrapped huge number.
  if (bytes > total_ - std::min(held_, total_)) return LoadResult::OverBudget;
  return LoadResult::Loaded;
}

LoadResult SoundBudget::Admits(uint64_t bytes) const {
  std::lock_guard lock(mutex_);
  return Admits(0, bytes);
}

LoadResult SoundBudget::Share::Take(uint64_t bytes) {
  if (!budget_) return LoadResult::TooLarge;
  SoundBudget& b = *budget_;
  // One lock spans check and count, so two threads cannot both take the last room.
  std::lock_guard lock(b.mutex_);
  const LoadResult admitted = b.Admits(bytes_, bytes);
  if (admitted != LoadResult::Loaded) return admitted;
  bytes_ += bytes;
  b.held_ += bytes;
  b.peak_ = std::max(b.peak_, b.held_);
  return LoadResult::Loaded;
}

void SoundBudget::Share::Release() {
  if (bytes_ == 0) return;
  std::lock_guard lock(budget_->mutex_);
  budget_->held_ -= bytes_;
  bytes_ = 0;
}

}  // namespace audio
