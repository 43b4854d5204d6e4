#pragma once

#include <SDL_mixer.h>

#include <chrono>
#include <functional>
#include <memory>

#include "platform/audio/track_output.h"

namespace audio {

struct MusicDeleter {
  void operator()(Mix_Music* music) const { Mix_FreeMusic(music); }
};
using MusicPtr = std::unique_ptr<Mix_Music, MusicDeleter>;

// The sound file opened as the mixer's music, which reads and decodes it only as it plays; null
// when it is empty or its form is not one the mixer decodes.
MusicPtr OpenMusic(const FileRegion& file);

// A sound file decoded while it plays, through the mixer's music player: what it holds does not
// grow with the file's length, and loading decodes nothing. The file stays open while the stream
// has it. The player plays one stream at a time in the process: a stream that starts stops the
// one playing before, which keeps its position as a Stop would and reports no end. A stream plays
// centred: the music player has no balance.
class MusicStream final : public TrackOutput {
 public:
  explicit MusicStream(std::function<void()> onEnd);
  ~MusicStream() override;
  MusicStream(const MusicStream&) = delete;
  MusicStream& operator=(const MusicStream&) = delete;

  LoadResult Load(const FileRegion& file) override;
  bool Loaded() const override { return music_ != nullptr; }
  void Play() override;
  void Stop() override;
  void Rewind() override;
  double Duration() const override { return duration_; }
  double Position() const override;
  void SetVolume(long hundredthsDb) override;
  void SetBalance(long) override {}

  // Called by the mixer's music-finished hook.
  static void OnMusicFinished();

 private:
  // Its music is the one the mixer's player was last given.
  bool Holds() const;
  bool Playing() const;
  void StartAt(double seconds);

  std::function<void()> onEnd_;
  MusicPtr music_;
  double duration_ = 0.0;        // 0 when the decoder cannot tell
  bool startedPlaying_ = false;  // started and not stopped since: silent means ended
  double offset_ = 0.0;          // seconds where playing started, or where it stopped
  std::chrono::steady_clock::time_point started_;
  long volume_ = 0;
};

}  // namespace audio
