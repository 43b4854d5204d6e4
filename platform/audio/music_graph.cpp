/*
 * Wraps one streamed track in a stopped or running state and turns its end into queued events. The
 * end hook fills the queue on the audio thread while GetEvent empties it from the caller's, so one
 * mutex guards the queue and the notify target. Volume and balance are kept as given and passed on
 * to the track.
 */
#include "platform/audio/music_graph.h"

#include <SDL.h>

#include "platform/audio/music_stream.h"
#include "platform/audio/streamed_track.h"

namespace audio {
namespace {

constexpr size_t kMaxQueued = 64;  // events nobody takes are dropped beyond this

}  // namespace

uint32_t MusicEventType() {
  static const uint32_t type = SDL_RegisterEvents(1);
  return type;
}

MusicGraph::MusicGraph(Output output) {
  std::function<void()> onEnd = [this] { OnEnd(); };
  if (output == Output::MusicPlayer) {
    track_ = std::make_unique<MusicStream>(std::move(onEnd));
  } else {
    track_ = std::make_unique<StreamedTrack>(std::move(onEnd));
  }
}

MusicGraph::~MusicGraph() {
  track_.reset();  // no end hook runs after this
}

LoadResult MusicGraph::RenderFile(const FileRegion& file) {
  Stop();
  return track_->Load(file);
}

void MusicGraph::Run() {
  // The end of a stream leaves the state Running, so a finished graph needs Stop before Run plays
  // it again.
  if (state_ == State::Running) return;
  state_ = State::Running;
  track_->Play();
}

void MusicGraph::Stop() {
  state_ = State::Stopped;
  track_->Stop();
}

void MusicGraph::SetVolume(long hundredthsDb) {
  volume_ = hundredthsDb;
  track_->SetVolume(volume_);
}

void MusicGraph::SetBalance(long hundredthsDb) {
  balance_ = hundredthsDb;
  track_->SetBalance(balance_);
}

void MusicGraph::SetNotify(void* target) {
  if (target) SDL_InitSubSystem(SDL_INIT_EVENTS);
  std::lock_guard lock(mutex_);
  notify_ = target;
}

bool MusicGraph::GetEvent(long& code) {
  std::lock_guard lock(mutex_);
  if (events_.empty()) return false;
  code = events_.front();
  events_.pop_front();
  return true;
}

void MusicGraph::OnEnd() {
  std::lock_guard lock(mutex_);
  // A full queue drops the SDL announcement along with the event.
  if (events_.size() >= kMaxQueued) return;
  events_.push_back(kEventComplete);
  if (!notify_) return;
  SDL_Event event{};
  event.type = MusicEventType();
  event.user.data1 = this;
  event.user.data2 = notify_;
  SDL_PushEvent(&event);
}

}  // namespace audio
