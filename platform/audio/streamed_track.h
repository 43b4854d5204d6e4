#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "platform/audio/audio_device.h"
#include "platform/audio/device_samples.h"
#include "platform/audio/pcm_decoder.h"
#include "platform/audio/track_output.h"

namespace audio {

// A sound file (MP3, Ogg Vorbis or WAVE) decoded while it plays, on a mixer channel of its own,
// as a sound object plays it: many play at once, and what each holds does not grow with its file's
// length. Loading reads the file's headers and its first samples' form, nothing more; the rest is
// read and decoded on the audio thread as the mixer asks for it. Playing from the start again
// opens the file's decoder anew.
class StreamedTrack final : public TrackOutput {
 public:
  // The sound files that stream at once in the process at most: each keeps its file open and a
  // decoder, and each decodes on the audio thread.
  static constexpr int kMaxStreams = 64;

  explicit StreamedTrack(std::function<void()> onEnd);
  ~StreamedTrack() override;
  StreamedTrack(const StreamedTrack&) = delete;
  StreamedTrack& operator=(const StreamedTrack&) = delete;

  // Unreadable for a file the player does not decode (OpenSound) or whose first samples have a
  // form it does not play; TooManyStreams while kMaxStreams other tracks hold a file.
  LoadResult Load(const FileRegion& file) override;
  bool Loaded() const override { return samples_ != nullptr; }
  void Play() override;
  void Stop() override;
  void Rewind() override;
  // Until the track has played to its end, the length its file states, or a little more than the
  // position where that is less; from then on, the length it played.
  double Duration() const override;
  double Position() const override;
  void SetVolume(long hundredthsDb) override;
  void SetBalance(long hundredthsDb) override;

 private:
  // The decoder at the file's start; false when it cannot be had.
  bool Open();
  void Close();
  // Audio thread: the next samples, then silence once they have ended.
  void Fill(std::span<uint8_t> out);

  std::function<void()> onEnd_;
  FileRegion file_;
  DeviceFormat device_;
  std::unique_ptr<PcmDecoder> decoder_;
  std::unique_ptr<DeviceSamples> samples_;  // of decoder_; read by the audio thread while playing
  bool holdsStream_ = false;
  double stated_ = 0.0;
  std::atomic<uint64_t> played_{0};  // bytes of the device's form written since the start
  std::atomic<bool> ended_{false};
  long volume_ = 0;
  long balance_ = 0;
  // Last, so that it goes first: its channel fills from the members above.
  Voice voice_;
};

}  // namespace audio
