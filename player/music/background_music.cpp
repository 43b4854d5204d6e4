#include "player/music/background_music.h"

#include <string>

#include "core/text_helpers.h"
#include "platform/audio/decibels.h"
#include "player/music/ds_audio_file.h"
#include "player/shell/error_report.h"
#include "player/sound/sound_levels.h"

namespace {

// A track as the project names it, for a line: its place in the playlist, its name and its
// stored path, each where there is one.
std::string TrackInLine(const DS_AudioFile& track, size_t at) {
  std::string text = "the music track " + std::to_string(at + 1) + " of the playlist";
  if (!track.name.empty()) text += ", " + QuoteForLog(track.name, kLongestTrackNameInALine);
  if (!track.file.path.empty()) {
    text += track.name.empty() ? ", from " : " from ";
    text += QuoteForLog(track.file.path, kLongestPathInALine);
  }
  return track.name.empty() && track.file.path.empty() ? text : text + ",";
}

}  // namespace

void BackgroundMusic::CreateGraph(void* notifyTarget) {
  graph_ = std::make_unique<audio::MusicGraph>(audio::MusicGraph::Output::MusicPlayer);
  graph_->SetNotify(notifyTarget);
}

void BackgroundMusic::Release() {
  graph_.reset();
  playlist_.clear();
  skipped_.clear();
  nextTrack = 0;
}

void BackgroundMusic::Start(std::vector<DS_SafePtr<DS_AudioFile>> playlist) {
  if (graph_) {
    // Whatever played before stops, and its ends reported so far are dropped.
    graph_->Stop();
    for (long code = 0; graph_->GetEvent(code);) {
    }
  }
  // The tracks of the scene before are released only now: the graph no longer plays them.
  playlist_ = std::move(playlist);
  skipped_.assign(playlist_.size(), false);
  for (const auto& track : playlist_)
    if (track) track->SpillToTemp();
  nextTrack = 0;
  // Silent until the caller sets the volume, which it does right afterwards.
  heldSilent_ = true;
  StartNextTrack();
}

void BackgroundMusic::StartNextTrack() {
  const size_t count = playlist_.size();
  if (nextTrack >= count) return;
  // Each track at most once: when none plays, the music stays silent.
  for (size_t tried = 0; tried < count; ++tried) {
    const size_t at = nextTrack;
    DS_AudioFile* track = playlist_[at].Get();
    trackVolume = track ? track->volume.Scaled() : 1.0f;
    nextTrack = (nextTrack + 1) % count;
    if (!graph_) return;
    if (track == nullptr || skipped_[at]) continue;
    const audio::LoadResult result = PlayTrack(*track);
    if (result == audio::LoadResult::Loaded) return;
    if (result == audio::LoadResult::NoDevice) break;
    skipped_[at] = true;
    ReportError(TrackInLine(*track, at) + " cannot be played and is skipped");
  }
  graph_->Stop();
}

audio::LoadResult BackgroundMusic::PlayTrack(DS_AudioFile& track) {
  // Loading replaces (and so releases) the track before.
  const audio::LoadResult result = graph_->RenderFile(track.PlaySource());
  if (result != audio::LoadResult::Loaded) return result;
  ApplyVolume();
  graph_->SeekToStart();
  graph_->Run();
  return result;
}

void BackgroundMusic::OnMediaEvent(long code) {
  if (code == audio::kEventComplete) StartNextTrack();
}

long BackgroundMusic::TakeEvent() {
  long code = -1;
  if (!graph_ || !graph_->GetEvent(code)) return -1;
  return code;
}

void BackgroundMusic::SetVolume(int masterPercent, bool mute) {
  masterVolume = masterPercent;
  muted = mute;
  heldSilent_ = false;
  ApplyVolume();
}

void BackgroundMusic::ApplyVolume() {
  if (!graph_) return;
  graph_->SetVolume(muted || heldSilent_ ? audio::kSilence
                                         : MusicVolume(masterVolume, trackVolume));
}
