#pragma once

#include <functional>

#include "platform/audio/playback.h"
#include "platform/audio/track_output.h"

namespace audio {

// A sound file decoded whole into memory when it is loaded, as the sounds of a scene's objects
// are: any number play at once, each on a mixer channel of its own. It is decoded with the
// process's sound budget (SoundBudget::Process()): a file whose samples pass a bound while they
// are decoded is refused (TooLarge, OverBudget), and nothing of it is kept.
class DecodedTrack final : public TrackOutput {
 public:
  explicit DecodedTrack(std::function<void()> onEnd) : playback_(std::move(onEnd)) {}

  LoadResult Load(const FileRegion& file) override;
  bool Loaded() const override { return playback_.HasSamples(); }
  void Play() override { playback_.Play(false); }
  void Stop() override { playback_.Stop(); }
  void Rewind() override { playback_.Rewind(); }
  double Duration() const override { return playback_.Duration(); }
  double Position() const override { return playback_.Position(); }
  void SetVolume(long hundredthsDb) override { playback_.SetVolume(hundredthsDb); }
  void SetBalance(long hundredthsDb) override { playback_.SetBalance(hundredthsDb); }

 private:
  Playback playback_;
};

}  // namespace audio
