#pragma once

#include <cstdint>
#include <mutex>

#include "platform/audio/load_result.h"

namespace audio {

// The memory that decoded sounds held in memory may take: each sound at most PerSound() bytes,
// all of them together at most Total(). A sound takes its bytes from the budget while it decodes,
// as they come out of the decoder, through a Share, which gives them back when it goes: what a
// file says about its length can only refuse it sooner.
class SoundBudget {
 public:
  // 12.7 minutes at the device's 44.1 kHz stereo.
  static constexpr uint64_t kPerSound = uint64_t(128) << 20;
  // Four such sounds.
  static constexpr uint64_t kTotal = uint64_t(512) << 20;

  SoundBudget(uint64_t perSound, uint64_t total) : perSound_(perSound), total_(total) {}
  SoundBudget(const SoundBudget&) = delete;
  SoundBudget& operator=(const SoundBudget&) = delete;

  // The budget of the process's sounds: kPerSound and kTotal.
  static SoundBudget& Process();

  uint64_t PerSound() const;
  uint64_t Total() const;
  // Sets both bounds; shares already taken stay.
  void SetBounds(uint64_t perSound, uint64_t total);
  // Whether a new sound of `bytes` would fit: Loaded, TooLarge past the bound of one sound,
  // OverBudget past what is left of the total.
  LoadResult Admits(uint64_t bytes) const;
  // What the shares hold now, and the most they held at once.
  uint64_t Held() const;
  uint64_t Peak() const;

  // The bytes one sound holds. Movable; the bytes go back to the budget when it goes.
  class Share {
   public:
    Share() = default;  // takes nothing
    explicit Share(SoundBudget& budget) : budget_(&budget) {}
    Share(Share&& other) noexcept;
    Share& operator=(Share&& other) noexcept;
    ~Share() { Release(); }

    // Takes `bytes` more: Loaded, or, taking nothing, TooLarge when the share would pass the
    // bound of one sound and OverBudget when all shares together would pass the total. A share
    // made without a budget takes nothing.
    LoadResult Take(uint64_t bytes);
    uint64_t Bytes() const { return bytes_; }

   private:
    void Release();

    SoundBudget* budget_ = nullptr;
    uint64_t bytes_ = 0;
  };

 private:
  // Admits for a share that holds `held` already; the mutex is held.
  LoadResult Admits(uint64_t held, uint64_t bytes) const;

  mutable std::mutex mutex_;
  uint64_t perSound_;
  uint64_t total_;
  uint64_t held_ = 0;
  uint64_t peak_ = 0;
};

}  // namespace audio
