#include "platform/audio/music_stream.h"

#include <algorithm>
#include <mutex>

#include "platform/audio/audio_device.h"
#include "platform/audio/decibels.h"
#include "platform/audio/region_stream.h"
#include "platform/audio/riff_reader.h"

namespace audio {
namespace {

// Which stream the mixer's music player holds. The finished hook reads it on the audio thread;
// only the main thread changes it, and never calls the mixer with the lock held, because the
// mixer runs the hook with its own lock held.
struct MusicPlayer {
  std::mutex mutex;
  MusicStream* holder = nullptr;
  bool endDue = false;  // the holder's end by itself is still to be reported
};

MusicPlayer& ThePlayer() {
  static MusicPlayer* player = new MusicPlayer;  // lives to the end: the hook may run at exit
  return *player;
}

void MusicFinished() {
  MusicStream::OnMusicFinished();
}

}  // namespace

MusicPtr OpenMusic(const FileRegion& file) {
  SDL_RWops* rw = OpenRegionStream(file);
  if (!rw) return nullptr;
  return MusicPtr(Mix_LoadMUS_RW(rw, 1));  // the music closes the file, also when it fails
}

MusicStream::MusicStream(std::function<void()> onEnd) : onEnd_(std::move(onEnd)) {}

MusicStream::~MusicStream() {
  Stop();
}

LoadResult MusicStream::Load(const FileRegion& file) {
  Stop();
  music_.reset();
  duration_ = 0.0;
  offset_ = 0.0;
  if (!EnsureAudioDevice()) return LoadResult::NoDevice;
  static const bool hooked = [] {
    Mix_HookMusicFinished(MusicFinished);
    return true;
  }();
  (void)hooked;
  if (!HasPlayableRate(file)) return LoadResult::Unreadable;
  music_ = OpenMusic(file);
  if (!music_) return LoadResult::Unreadable;
  duration_ = std::max(Mix_MusicDuration(music_.get()), 0.0);
  return LoadResult::Loaded;
}

bool MusicStream::Holds() const {
  // Only this thread writes the holder, so reading it needs no lock.
  return ThePlayer().holder == this;
}

bool MusicStream::Playing() const {
  return startedPlaying_ && Holds() && Mix_PlayingMusic() != 0;
}

double MusicStream::Position() const {
  if (!music_) return 0.0;
  // Started and not stopped, yet silent: played to its end. The player marks the music stopped
  // before its finished hook runs, so the hook cannot be what tells.
  if (!Playing()) return startedPlaying_ ? duration_ : std::min(offset_, duration_);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  return std::min(offset_ + seconds, duration_);
}

void MusicStream::StartAt(double seconds) {
  MusicPlayer& player = ThePlayer();
  if (MusicStream* before = player.holder; before && before != this) before->Stop();
  Stop();
  offset_ = seconds;
  if (!music_) return;
  {
    std::lock_guard lock(player.mutex);
    player.holder = this;
    player.endDue = true;
  }
  Mix_VolumeMusic(MixVolume(volume_));
  started_ = std::chrono::steady_clock::now();
  // Mixer positions are seconds; a decoder that cannot seek plays from the start.
  bool playing = Mix_FadeInMusicPos(music_.get(), 0, 0, seconds) == 0;
  if (!playing && seconds > 0.0) {
    offset_ = 0.0;
    playing = Mix_PlayMusic(music_.get(), 0) == 0;
  }
  if (playing) {
    startedPlaying_ = true;
    return;
  }
  std::lock_guard lock(player.mutex);
  player.holder = nullptr;
  player.endDue = false;
}

void MusicStream::Play() {
  if (Playing()) return;
  const double at = Position();
  StartAt(at >= duration_ ? 0.0 : at);
}

void MusicStream::Stop() {
  offset_ = Position();
  startedPlaying_ = false;
  if (!Holds()) return;
  {
    MusicPlayer& player = ThePlayer();
    std::lock_guard lock(player.mutex);
    player.holder = nullptr;  // a halt is no end of the music
    player.endDue = false;
  }
  Mix_HaltMusic();
}

void MusicStream::Rewind() {
  if (Playing()) {
    StartAt(0.0);
  } else {
    offset_ = 0.0;
    startedPlaying_ = false;
  }
}

void MusicStream::SetVolume(long hundredthsDb) {
  volume_ = hundredthsDb;
  if (Holds()) Mix_VolumeMusic(MixVolume(volume_));
}

void MusicStream::OnMusicFinished() {
  MusicPlayer& player = ThePlayer();
  std::lock_guard lock(player.mutex);
  if (!player.holder || !player.endDue) return;
  player.endDue = false;
  if (player.holder->onEnd_) player.holder->onEnd_();
}

}  // namespace audio
