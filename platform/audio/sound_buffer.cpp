#include "platform/audio/sound_buffer.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>

#include "platform/audio/decoded_sound.h"
#include "platform/audio/pcm_decoder.h"
#include "platform/sys/background_work.h"

namespace audio {
namespace {

// Background decodings take turns, one at a time, in the order they were started: a slide's
// sounds are decoded in its order, and those that fit the budget first are the ones kept, as when
// they were decoded one after another.
class DecodingTurns {
 public:
  uint64_t Take() {
    std::lock_guard lock(mutex_);
    return next_++;
  }
  // Waits for the ticket's turn; false when `stop` was set first (and Wake called).
  bool Wait(uint64_t ticket, const std::atomic<bool>& stop) {
    std::unique_lock lock(mutex_);
    turn_.wait(lock, [&] { return serving_ == ticket || stop; });
    return !stop;
  }
  // Makes the waiters look at their stop flags again.
  void Wake() {
    std::lock_guard lock(mutex_);
    turn_.notify_all();
  }
  // The ticket's turn is over, whether it was served or given up.
  void Done(uint64_t ticket) {
    std::lock_guard lock(mutex_);
    over_.insert(ticket);
    while (over_.erase(serving_) != 0)
      ++serving_;
    turn_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable turn_;
  uint64_t next_ = 0;
  uint64_t serving_ = 0;
  std::set<uint64_t> over_;  // later than serving_
};

DecodingTurns& Turns() {
  static DecodingTurns* turns = new DecodingTurns;  // lives to the end: workers may still wait
  return *turns;
}

}  // namespace

std::unique_ptr<SoundBuffer> SoundBuffer::Create(const WaveData& wave, LoadResult* result) {
  // Samples past 2 GiB, which SDL's memory source cannot hold, pass every bound anyway.
  const size_t bytes = std::min<size_t>(wave.samples.size(), INT32_MAX);
  return Create(wave.format, RwPtr(SDL_RWFromConstMem(wave.samples.data(), int(bytes))), bytes,
                result);
}

std::unique_ptr<SoundBuffer> SoundBuffer::Create(const WaveFormat& format, RwPtr samples,
                                                 uint64_t bytes, LoadResult* result) {
  return BackgroundSoundBuffer(format, std::move(samples), bytes).Take(result);
}

std::unique_ptr<SoundBuffer> SoundBuffer::Of(DecodedSound samples) {
  std::unique_ptr<SoundBuffer> sound(new SoundBuffer);
  sound->playback_.SetSamples(std::move(samples));
  return sound;
}

BackgroundSoundBuffer::BackgroundSoundBuffer(const WaveFormat& format, RwPtr samples,
                                             uint64_t bytes, SoundBudget& budget) {
  decoding_.result = LoadResult::NoDevice;
  if (!EnsureAudioDevice()) {
    ready_ = true;
    return;
  }
  worker_ = std::thread(
      [this, format, bytes, &budget, ticket = Turns().Take(), source = samples.release()] {
        sys::RunThisThreadInTheBackground(kDecodingThreadName);
        std::unique_ptr<PcmDecoder> decoder = OpenWave(RwPtr(source), format, bytes);
        decoding_.result = LoadResult::Unreadable;
        if (decoder && Turns().Wait(ticket, stop_))
          decoding_ = DecodedSound::Decode(*decoder, budget, &stop_);
        Turns().Done(ticket);
        ready_ = true;
      });
}

BackgroundSoundBuffer::~BackgroundSoundBuffer() {
  if (!worker_.joinable()) return;
  stop_ = true;
  Turns().Wake();
  worker_.join();
}

std::unique_ptr<SoundBuffer> BackgroundSoundBuffer::Take(LoadResult* result) {
  if (worker_.joinable()) worker_.join();
  if (result) *result = decoding_.result;
  if (decoding_.result != LoadResult::Loaded) return nullptr;
  decoding_.result = LoadResult::Unreadable;  // taken
  return SoundBuffer::Of(std::move(decoding_.sound));
}

}  // namespace audio
