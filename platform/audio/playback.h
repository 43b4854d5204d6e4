#pragma once

#include <SDL_mixer.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/audio/audio_device.h"
#include "platform/audio/decoded_sound.h"

namespace audio {

// Makes the voice a playback plays on, given the hook the voice runs when a sound ends by itself.
using VoiceMaker = std::function<std::unique_ptr<VoiceOutput>(std::function<void()> onEnd)>;

// Decoded samples in the device's format with a play position, a volume and a balance: what a
// sound buffer and a music graph have in common. The position follows the clock while playing.
class Playback {
 public:
  // `onEnd` runs on the audio thread when the samples end by themselves. The samples play on a
  // mixer Voice, or on what `makeVoice` makes (tests script a voice's order of events with it).
  explicit Playback(std::function<void()> onEnd = {}, const VoiceMaker& makeVoice = {});
  ~Playback() { voice_->Stop(); }
  Playback(const Playback&) = delete;
  Playback& operator=(const Playback&) = delete;

  // New samples; stops and goes back to the start.
  void SetSamples(DecodedSound samples);
  bool HasSamples() const { return samples_.Size() > 0; }

  // Plays once from the current position (from the start when it is at the end), or looping
  // from the start.
  void Play(bool loop);
  // Stops where the sound is; a later Play goes on from there.
  void Stop();
  bool Playing() const { return voice_->Playing(); }
  bool Looping() const { return loop_; }

  double Duration() const;
  double Position() const;
  // Moves to the start; a sound that plays goes on from there.
  void Rewind();

  // Attenuation and balance in hundredths of a decibel.
  void SetVolume(long hundredthsDb);
  void SetBalance(long hundredthsDb);
  long Volume() const { return volume_; }
  long Balance() const { return balance_; }

 private:
  void StartAt(size_t offset, bool loop);
  size_t FrameBytes() const;
  size_t CurrentOffset() const;

  DecodedSound samples_;
  Mix_Chunk view_{};  // the part of the samples from the start position
  std::function<void()> onEnd_;
  std::unique_ptr<VoiceOutput> voice_;
  bool started_playing_ = false;  // started and not stopped since: silent means ended
  bool loop_ = false;
  size_t offset_ = 0;  // where playing started, or where it stopped
  std::chrono::steady_clock::time_point started_;
  long volume_ = 0;
  long balance_ = 0;
};

}  // namespace audio
