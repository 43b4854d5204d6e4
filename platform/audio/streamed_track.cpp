/*
 * Plays one sound file by decoding it inside the mixer's callback. Load opens a decoder and takes
 * one of a limited number of stream slots, Play hands Fill to the voice, and Fill pulls samples on
 * the audio thread. The two threads share played_ and ended_ as atomics; the decoder and samples
 * are replaced only after the voice is stopped.
 */
#include "platform/audio/streamed_track.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/decibels.h"
#include "platform/audio/region_stream.h"

namespace audio {
namespace {

// The tracks that hold a file; main thread only.
int& Streams() {
  static int streams = 0;
  return streams;
}

}  // namespace

StreamedTrack::StreamedTrack(std::function<void()> onEnd) : onEnd_(std::move(onEnd)) {}

StreamedTrack::~StreamedTrack() {
  voice_.Stop();
  Close();
}

LoadResult StreamedTrack::Load(const FileRegion& file) {
  voice_.Stop();
  Close();
  if (!EnsureAudioDevice()) return LoadResult::NoDevice;
  device_ = QueryDeviceFormat();
  file_ = file;
  if (!Open()) {
    Close();
    return LoadResult::Unreadable;
  }
  // Close above gave back this track's own slot, so replacing a file never counts twice. Refused
  // here, Close leaves the count alone, as holdsStream_ is still false.
  if (Streams() >= kMaxStreams) {
    Close();
    return LoadResult::TooManyStreams;
  }
  ++Streams();
  holdsStream_ = true;
  stated_ = decoder_->StatedSeconds();
  return LoadResult::Loaded;
}

bool StreamedTrack::Open() {
  // The samples read from the decoder, so they go before it.
  samples_.reset();
  decoder_ = OpenSound(RwPtr(OpenRegionStream(file_)));
  if (decoder_) samples_ = std::make_unique<DeviceSamples>(*decoder_, device_);
  played_ = 0;
  ended_ = false;
  if (samples_ && samples_->Playable()) return true;
  samples_.reset();
  decoder_.reset();
  return false;
}

void StreamedTrack::Close() {
  samples_.reset();
  decoder_.reset();
  file_ = FileRegion();
  stated_ = 0.0;
  played_ = 0;
  ended_ = false;
  if (holdsStream_) --Streams();
  holdsStream_ = false;
}

void StreamedTrack::Fill(std::span<uint8_t> out) {
  size_t written = 0;
  if (!ended_) {
    written = samples_->Read(out.first(out.size() - out.size() % device_.frameBytes));
    played_ += written;
  }
  // A short read means the end. The rest becomes silence, which is 0x80 in unsigned 8-bit samples.
  if (written == out.size()) return;
  std::memset(out.data() + written, device_.sampleFormat == AUDIO_U8 ? 0x80 : 0,
              out.size() - written);
  // The exchange lets the hook run once per playthrough, though the voice may go on asking for
  // silence; Open arms it again.
  if (!ended_.exchange(true) && onEnd_) onEnd_();
}

void StreamedTrack::Play() {
  if (!samples_ || (voice_.Playing() && !ended_)) return;
  voice_.Stop();
  // At its end it plays from the start again.
  if (ended_ && !Open()) return;
  voice_.SetVolume(MixVolume(volume_));
  const Panning pan = MixPanning(balance_);
  voice_.SetPanning(pan.left, pan.right);
  voice_.StartFilled([this](std::span<uint8_t> out) { Fill(out); });
}

void StreamedTrack::Stop() {
  voice_.Stop();
}

void StreamedTrack::Rewind() {
  if (!samples_) return;
  // Read before Stop; an ended track still feeding silence does not count as playing.
  const bool playing = voice_.Playing() && !ended_;
  voice_.Stop();
  if (Open() && playing) Play();
}

double StreamedTrack::Position() const {
  // At 44100 Hz with 4-byte frames, 176400 bytes are one second.
  const double bytesPerSecond = double(device_.frequency) * double(device_.frameBytes);
  return double(played_.load()) / bytesPerSecond;
}

double StreamedTrack::Duration() const {
  if (!samples_) return 0.0;
  // Ended first: what was played before it is all there is.
  const bool ended = ended_;
  const double at = Position();
  return ended ? at : std::max(stated_, std::nextafter(at, HUGE_VAL));
}

void StreamedTrack::SetVolume(long hundredthsDb) {
  volume_ = hundredthsDb;
  voice_.SetVolume(MixVolume(volume_));
}

void StreamedTrack::SetBalance(long hundredthsDb) {
  balance_ = hundredthsDb;
  const Panning pan = MixPanning(balance_);
  voice_.SetPanning(pan.left, pan.right);
}

}  // namespace audio
