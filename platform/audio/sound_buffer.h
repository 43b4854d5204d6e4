#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "platform/audio/load_result.h"
#include "platform/audio/playback.h"
#include "platform/audio/riff_reader.h"
#include "platform/audio/rw_source.h"

namespace audio {

// A sound held in memory, made from WAVE data and played on the audio device: volume and pan in
// hundredths of a decibel, play once or looping, stop, position reset and status.
class SoundBuffer {
 public:
  struct Status {
    bool playing = false;
    bool looping = false;
  };

  // The samples decoded into the device's form with the process's sound budget. Null, with what
  // went wrong in `result`, when there is no audio device, when the samples are in a form the
  // player does not decode (PCM of 8, 16, 24 or 32 bits and 32-bit float, also as extensible
  // formats, 1 to 8 channels, 100 to 200000 samples per second), or when decoded they pass a
  // bound of the budget.
  [[nodiscard]] static std::unique_ptr<SoundBuffer> Create(const WaveData& wave,
                                                           LoadResult* result = nullptr);
  // The same for `bytes` of samples of `format` that `samples` holds from where it stands (fewer
  // when it ends first), decoded as they are read: a WAVE file's samples in a file need not be
  // read into memory first. It waits for the decodings started before (BackgroundSoundBuffer).
  [[nodiscard]] static std::unique_ptr<SoundBuffer> Create(const WaveFormat& format, RwPtr samples,
                                                           uint64_t bytes,
                                                           LoadResult* result = nullptr);

  // The buffer of samples decoded already.
  [[nodiscard]] static std::unique_ptr<SoundBuffer> Of(DecodedSound samples);

  void SetVolume(long hundredthsDb) { playback_.SetVolume(hundredthsDb); }
  void SetPan(long hundredthsDb) { playback_.SetBalance(hundredthsDb); }
  long Volume() const { return playback_.Volume(); }
  long Pan() const { return playback_.Balance(); }

  void Play(bool looping) { playback_.Play(looping); }
  void Stop() { playback_.Stop(); }
  // Back to the first sample.
  void ResetPosition() { playback_.Rewind(); }
  Status GetStatus() const {
    return {playback_.Playing(), playback_.Playing() && playback_.Looping()};
  }
  double Duration() const { return playback_.Duration(); }

 private:
  SoundBuffer() = default;
  Playback playback_;
};

// WAVE samples decoded into a SoundBuffer on a thread of their own, in the background
// (sys::RunThisThreadInTheBackground), by SoundBuffer::Create's rules, so that the thread that
// asks for them waits for none of it. Main thread only.
class BackgroundSoundBuffer {
 public:
  // The name of the thread that decodes.
  static constexpr char kDecodingThreadName[] = "sound decoder";
  // Starts decoding `bytes` of samples of `format` from where `samples` stands, with `budget`;
  // the source must stay readable until the decoding has ended.
  BackgroundSoundBuffer(const WaveFormat& format, RwPtr samples, uint64_t bytes,
                        SoundBudget& budget = SoundBudget::Process());
  // Stops the decoding where it is and waits for it: what it decoded goes, and its share of the
  // budget with it.
  ~BackgroundSoundBuffer();
  BackgroundSoundBuffer(const BackgroundSoundBuffer&) = delete;
  BackgroundSoundBuffer& operator=(const BackgroundSoundBuffer&) = delete;

  // Whether the decoding has ended.
  bool Ready() const { return ready_; }
  // Waits until the decoding has ended, and answers the buffer, or null with what went wrong in
  // `result`. Once.
  [[nodiscard]] std::unique_ptr<SoundBuffer> Take(LoadResult* result);

 private:
  std::atomic<bool> ready_{false};
  std::atomic<bool> stop_{false};
  DecodedSound::Decoding decoding_;
  std::thread worker_;  // writes the members above until it is joined
};

}  // namespace audio
