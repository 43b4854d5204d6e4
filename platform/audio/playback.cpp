#include "platform/audio/playback.h"

#include <algorithm>

#include "platform/audio/decibels.h"

namespace audio {
Playback::Playback(std::function<void()> onEnd, const VoiceMaker& makeVoice)
    : onEnd_(std::move(onEnd)) {
  std::function<void()> ended = [this] {
    if (onEnd_) onEnd_();
  };
  voice_ = makeVoice ? makeVoice(std::move(ended)) : std::make_unique<Voice>(std::move(ended));
}

void Playback::SetSamples(DecodedSound samples) {
  voice_->Stop();
  samples_ = std::move(samples);
  offset_ = 0;
  started_playing_ = false;
}

size_t Playback::FrameBytes() const {
  return std::max<size_t>(QueryDeviceFormat().frameBytes, 1);
}

double Playback::Duration() const {
  const DeviceFormat spec = QueryDeviceFormat();
  return double(samples_.Size()) / double(spec.frameBytes) / double(spec.frequency);
}

size_t Playback::CurrentOffset() const {
  const size_t length = samples_.Size();
  // A sound started and not stopped whose voice is silent has ended. The mixer marks the channel
  // silent before its finished hook runs, so the hook cannot be what tells.
  if (!voice_->Playing()) return started_playing_ && !loop_ ? length : std::min(offset_, length);
  const DeviceFormat spec = QueryDeviceFormat();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  size_t played = offset_ + size_t(seconds * spec.frequency) * spec.frameBytes;
  if (loop_ && length > 0) played %= length;
  return std::min(played, length);
}

double Playback::Position() const {
  const DeviceFormat spec = QueryDeviceFormat();
  return double(CurrentOffset()) / double(spec.frameBytes) / double(spec.frequency);
}

void Playback::StartAt(size_t offset, bool loop) {
  voice_->Stop();
  started_playing_ = false;
  loop_ = loop;
  if (!HasSamples()) return;
  offset = std::min<size_t>(offset - offset % FrameBytes(), samples_.Size());
  offset_ = offset;
  // The mixer plays the samples where they are; they stay the playback's.
  view_.allocated = 0;
  view_.abuf = const_cast<Uint8*>(samples_.Data() + offset);
  view_.alen = Uint32(samples_.Size() - offset);
  view_.volume = MIX_MAX_VOLUME;
  started_ = std::chrono::steady_clock::now();
  if (view_.alen == 0) {
    started_playing_ = true;  // nothing left to play: at the end at once
    return;
  }
  voice_->SetVolume(MixVolume(volume_));
  const Panning pan = MixPanning(balance_);
  voice_->SetPanning(pan.left, pan.right);
  // Without a device nothing plays and nothing ends: the position stays where it started.
  started_playing_ = voice_->Start(&view_, loop);
}

void Playback::Play(bool loop) {
  if (voice_->Playing()) {
    loop_ = loop;
    return;
  }
  const size_t at = CurrentOffset();
  StartAt(loop || at >= samples_.Size() ? 0 : at, loop);
}

void Playback::Stop() {
  offset_ = CurrentOffset();
  started_playing_ = false;
  voice_->Stop();
}

void Playback::Rewind() {
  if (voice_->Playing()) {
    StartAt(0, loop_);
  } else {
    offset_ = 0;
    started_playing_ = false;
  }
}

void Playback::SetVolume(long hundredthsDb) {
  volume_ = hundredthsDb;
  voice_->SetVolume(MixVolume(volume_));
}

void Playback::SetBalance(long hundredthsDb) {
  balance_ = hundredthsDb;
  const Panning pan = MixPanning(balance_);
  voice_->SetPanning(pan.left, pan.right);
}

}  // namespace audio
