#include "platform/audio/device_samples.h"

#include <algorithm>
#include <cmath>

namespace audio {
namespace {

// The frames of the device's form a piece of samples converts to, and the most frames of the
// source a piece may hold (at 200 kHz it takes about 18600 for 4096).
constexpr double kPieceDeviceFrames = 4096;
constexpr size_t kMaxPieceFrames = 16384;
// Frames of silence that push the last samples out of SDL's resampler, for each time the source
// rate holds the device's (at least once): a stream that is flushed when it holds no partial piece
// keeps the samples its filter still waits on.
constexpr size_t kTailFrames = 1024;

}  // namespace

bool PlayableForm(const PcmForm& form) {
  return form.format != 0 && form.channels >= 1 && form.channels <= 8 && form.rate > 0 &&
         PlayableSampleRate(uint32_t(form.rate));
}

// Samples of one form converted into the device's.
class DeviceSamples::Conversion {
 public:
  Conversion(const PcmForm& from, const DeviceFormat& to)
      : from_(from),
        to_(to),
        stream_(SDL_NewAudioStream(from.format, Uint8(from.channels), from.rate, to.sampleFormat,
                                   Uint8(to.channels), to.frequency)) {}
  ~Conversion() {
    if (stream_) SDL_FreeAudioStream(stream_);
  }
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

  bool Made() const { return stream_ != nullptr; }
  const PcmForm& From() const { return from_; }
  bool Ended() const { return ended_; }

  // Whole frames of the source form.
  bool Put(const uint8_t* samples, size_t bytes) {
    framesIn_ += bytes / from_.FrameBytes();
    return SDL_AudioStreamPut(stream_, samples, int(bytes)) == 0;
  }

  // No more samples come: the rest is made ready, and no more than the samples put make.
  void End() {
    ended_ = true;
    if (from_.rate != to_.frequency) {
      const size_t times = size_t(std::ceil(double(from_.rate) / to_.frequency));
      const std::vector<uint8_t> silence(kTailFrames * times * from_.FrameBytes(),
                                         from_.format == AUDIO_U8 ? 0x80 : 0);
      if (!Put(silence.data(), silence.size())) return;
      framesIn_ -= kTailFrames * times;
    }
    SDL_AudioStreamFlush(stream_);
  }

  // Bytes ready to be taken.
  size_t Ready() const {
    const int ready = SDL_AudioStreamAvailable(stream_);
    if (ready <= 0) return 0;
    if (!ended_) return size_t(ready);
    const auto due = uint64_t(std::ceil(double(framesIn_) * to_.frequency / from_.rate)) *
                     uint64_t(to_.frameBytes);
    return size_t(std::min<uint64_t>(size_t(ready), due - std::min(due, taken_)));
  }

  size_t Take(uint8_t* into, size_t bytes) {
    const int got = SDL_AudioStreamGet(stream_, into, int(bytes));
    if (got <= 0) return 0;
    taken_ += uint64_t(got);
    return size_t(got);
  }

 private:
  PcmForm from_;
  DeviceFormat to_;
  SDL_AudioStream* stream_;
  uint64_t framesIn_ = 0;
  uint64_t taken_ = 0;
  bool ended_ = false;
};

DeviceSamples::DeviceSamples(PcmDecoder& decoder, const DeviceFormat& device)
    : decoder_(decoder),
      device_(device),
      playable_(PlayableForm(decoder.Form())),
      heldForm_(decoder.Form()) {
  decoderDone_ = !playable_;
}

DeviceSamples::~DeviceSamples() = default;

size_t DeviceSamples::Read(std::span<uint8_t> out) {
  size_t got = 0;
  while (got < out.size()) {
    const size_t ready = conversion_ ? conversion_->Ready() : 0;
    if (ready > 0) {
      const size_t taken = conversion_->Take(out.data() + got, std::min(ready, out.size() - got));
      if (taken == 0) break;
      got += taken;
    } else if (!Refill()) {
      break;
    }
  }
  return got;
}

size_t DeviceSamples::PieceBytes(const PcmForm& form) const {
  const double frames =
      std::ceil(kPieceDeviceFrames * double(std::max(form.rate, 1)) / double(device_.frequency));
  return size_t(std::min(frames, double(kMaxPieceFrames))) * std::max<size_t>(form.FrameBytes(), 1);
}

void DeviceSamples::ReadMore() {
  const size_t piece = PieceBytes(heldForm_);
  read_.resize(std::max(piece - std::min(piece, held_.size()), size_t(64)));
  const size_t read = decoder_.Read(read_);
  const PcmForm form = decoder_.Form();
  const size_t whole = read - read % std::max<size_t>(form.FrameBytes(), 1);
  if (whole == 0) {
    decoderDone_ = true;
    return;
  }
  if (held_.empty()) heldForm_ = form;
  std::vector<uint8_t>& into = form == heldForm_ ? held_ : next_;
  if (&into == &next_) nextForm_ = form;
  into.insert(into.end(), read_.begin(), read_.begin() + long(whole));
}

bool DeviceSamples::Refill() {
  while (!decoderDone_ && next_.empty() && held_.size() < PieceBytes(heldForm_))
    ReadMore();
  if (!held_.empty()) {
    if (conversion_ && !conversion_->Ended() && conversion_->From() != heldForm_) {
      // A new form: the samples of the one before go first.
      conversion_->End();
      return true;
    }
    if (!conversion_ || conversion_->Ended()) {
      conversion_.reset();
      if (PlayableForm(heldForm_)) conversion_ = std::make_unique<Conversion>(heldForm_, device_);
      if (!conversion_ || !conversion_->Made()) {
        conversion_.reset();
        held_.clear();
        next_.clear();
        decoderDone_ = true;
        return false;
      }
    }
    if (!conversion_->Put(held_.data(), held_.size())) {
      next_.clear();
      decoderDone_ = true;
    }
    held_.clear();
    return true;
  }
  // No more samples of this form: the rest of its conversion, then the next form's samples.
  if (conversion_ && !conversion_->Ended()) {
    conversion_->End();
    return true;
  }
  if (next_.empty()) return false;
  held_.swap(next_);
  heldForm_ = nextForm_;
  return true;
}

}  // namespace audio
