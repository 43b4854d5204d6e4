#pragma once

#include <SDL_mixer.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace audio {

// The output device and mixer of the process, opened on first use through SDL2_mixer (SDL's
// audio driver decides where sound goes: the dummy driver in tests). Without a device every
// sound is silent and nothing fails.
bool EnsureAudioDevice();

// The form of the samples the device plays: frames per second, bytes per frame, sample format and
// channels (44,100 frames of 16-bit stereo, the form EnsureAudioDevice asks for, while there is no
// device).
struct DeviceFormat {
  int frequency = 44100;
  size_t frameBytes = 4;
  SDL_AudioFormat sampleFormat = AUDIO_S16SYS;
  int channels = 2;
};
DeviceFormat QueryDeviceFormat();

// The bytes `seconds` of sound take in the device's form; the most a uint64_t holds for a length
// that is not a number or is negative (a length a decoder could not tell).
uint64_t DecodedBytes(double seconds);

// Where one sound at a time plays. The hook it is made with runs, on another thread, when a sound
// ends by itself (not when stopped), and only after Playing() has turned false: the mixer marks
// its channel silent first.
class VoiceOutput {
 public:
  virtual ~VoiceOutput() = default;
  // Plays the chunk from its start, once or looping; false without a device.
  virtual bool Start(Mix_Chunk* chunk, bool loop) = 0;
  virtual void Stop() = 0;
  virtual bool Playing() const = 0;
  // Mixer volume 0 to 128 and side levels 0 to 255; they also apply to a sound already playing.
  virtual void SetVolume(int volume) = 0;
  virtual void SetPanning(uint8_t left, uint8_t right) = 0;
};

// Writes the next samples of a sound decoded while it plays into `out`, in the device's form; runs
// on the audio thread and must not call the mixer.
using VoiceFill = std::function<void(std::span<uint8_t> out)>;

// One sound playing on a mixer channel of its own. The channel is taken when the voice first
// plays and kept until the voice is destroyed, so that stopping never touches another voice.
class Voice final : public VoiceOutput {
 public:
  // `onEnd` runs on the audio thread when a sound ends by itself (not when stopped); it must not
  // call the mixer.
  explicit Voice(std::function<void()> onEnd = {});
  ~Voice() override;
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;

  bool Start(Mix_Chunk* chunk, bool loop) override;
  // Plays what `fill` writes, piece by piece as the mixer asks for it, until stopped: it never
  // ends by itself. False without a device.
  bool StartFilled(VoiceFill fill);
  void Stop() override;
  bool Playing() const override;
  void SetVolume(int volume) override;
  void SetPanning(uint8_t left, uint8_t right) override;

  // Called by the mixer's channel-finished hook.
  static void OnChannelFinished(int channel);

 private:
  // Starts `chunk` (-1 loops: forever); with `fill` its samples are what fill writes.
  bool Begin(Mix_Chunk* chunk, int loops, VoiceFill fill);
  void Apply();
  static void FillEffect(int channel, void* stream, int bytes, void* voice);

  std::function<void()> onEnd_;
  VoiceFill fill_;  // read by the audio thread while the channel plays
  int channel_ = -1;
  int volume_ = MIX_MAX_VOLUME;
  uint8_t left_ = 255, right_ = 255;
};

}  // namespace audio
