#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/audio/track_output.h"

namespace audio {

// The event code of a graph whose stream has played to its end.
inline constexpr long kEventComplete = 1;

// The SDL event type with which graphs announce a queued event (registered once).
uint32_t MusicEventType();

// Plays a sound file: the music of a scene or of a sound object. A graph streams its file, so that
// its cost does not grow with the track's length, on one of two outputs: the mixer's music player
// (the scene's music: any format SDL2_mixer decodes; one such graph plays at a time, and it plays
// centred), or a mixer channel of its own (a sound object: MP3, Ogg Vorbis or WAVE; many play at
// once, up to StreamedTrack::kMaxStreams).
// A graph is stopped or running; a stream that ends leaves the graph running at its end and
// queues kEventComplete, which GetEvent hands out one at a time. With a notify target, each
// queued event is also announced by one SDL event of MusicEventType() (data1 the graph, data2 the
// target), which the message pump turns into the music message of the target window.
class MusicGraph {
 public:
  enum class State { Stopped, Running };
  enum class Output { MusicPlayer, OwnChannel };

  explicit MusicGraph(Output output);
  ~MusicGraph();
  MusicGraph(const MusicGraph&) = delete;
  MusicGraph& operator=(const MusicGraph&) = delete;

  // Loads the sound file whose bytes `file` is as the graph's stream, replacing the one before;
  // the graph stops. Anything but Loaded leaves no stream.
  LoadResult RenderFile(const FileRegion& file);
  // The same for the whole file at a path.
  LoadResult RenderFile(const std::filesystem::path& file) {
    return RenderFile(FileRegion::WholeFile(file));
  }
  bool HasStream() const { return track_->Loaded(); }

  void Run();
  void Stop();
  State GetState() const { return state_; }

  double Duration() const { return track_->Duration(); }
  double Position() const { return track_->Position(); }
  void SeekToStart() { track_->Rewind(); }

  // Hundredths of a decibel: volume 0 to -10000 (silence), balance -10000 to 10000.
  void SetVolume(long hundredthsDb);
  void SetBalance(long hundredthsDb);
  long Volume() const { return volume_; }
  long Balance() const { return balance_; }

  // Null: no announcements.
  void SetNotify(void* target);
  // Takes the oldest queued event; false when none is queued.
  bool GetEvent(long& code);

 private:
  void OnEnd();  // audio thread

  State state_ = State::Stopped;
  long volume_ = 0;
  long balance_ = 0;
  std::mutex mutex_;
  std::deque<long> events_;  // guarded by mutex_
  void* notify_ = nullptr;   // guarded by mutex_
  // Last, so that it goes first: its end hook uses the members above.
  std::unique_ptr<TrackOutput> track_;
};

}  // namespace audio
