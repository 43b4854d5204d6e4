#include "platform/audio/decoded_sound.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/audio/audio_device.h"

namespace audio {
namespace {

// The decoder's samples are taken in pieces of this size.
constexpr size_t kPiece = 64 << 10;
// The samples' first allocation; each next one doubles, up to the bound of one sound.
constexpr size_t kFirstCapacity = 1 << 20;
// Frames of silence that push the last samples out of SDL's resampler, for each time the source
// rate holds the device's (at least once): a stream that is flushed when it holds no partial piece
// keeps the samples its filter still waits on.
constexpr size_t kTailFrames = 1024;

bool Playable(const PcmForm& form) {
  return form.format != 0 && form.channels >= 1 && form.channels <= 8 && form.rate > 0 &&
         PlayableSampleRate(uint32_t(form.rate));
}

}  // namespace

// Samples of one form converted into the device's.
class DecodedSound::Conversion {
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

  // Whole frames of the source form.
  bool Put(const uint8_t* samples, size_t bytes) {
    framesIn_ += bytes / from_.FrameBytes();
    return SDL_AudioStreamPut(stream_, samples, int(bytes)) == 0;
  }

  // No more samples come: the rest is made ready, and no more than the samples put make.
  bool End() {
    if (from_.rate != to_.frequency) {
      const size_t times = size_t(std::ceil(double(from_.rate) / to_.frequency));
      const std::vector<uint8_t> silence(kTailFrames * times * from_.FrameBytes(),
                                         from_.format == AUDIO_U8 ? 0x80 : 0);
      if (!Put(silence.data(), silence.size())) return false;
      framesIn_ -= kTailFrames * times;
    }
    ended_ = true;
    return SDL_AudioStreamFlush(stream_) == 0;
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

DecodedSound& DecodedSound::operator=(DecodedSound&& other) noexcept {
  bytes_ = std::move(other.bytes_);
  size_ = std::exchange(other.size_, 0);
  capacity_ = std::exchange(other.capacity_, 0);
  share_ = std::move(other.share_);
  perSound_ = other.perSound_;
  return *this;
}

LoadResult DecodedSound::Drain(Conversion& conversion) {
  const size_t ready = conversion.Ready();
  if (ready == 0) return LoadResult::Loaded;
  const LoadResult taken = share_.Take(ready);
  if (taken != LoadResult::Loaded) return taken;
  const size_t need = size_ + ready;
  if (need > UINT32_MAX) return LoadResult::TooLarge;  // the most a mixer chunk plays
  if (need > capacity_) {
    const size_t grown = std::min<uint64_t>(std::max(capacity_ * 2, kFirstCapacity), perSound_);
    const size_t capacity = std::max(need, grown);
    auto* bytes = static_cast<uint8_t*>(std::realloc(bytes_.get(), capacity));
    if (!bytes) return LoadResult::TooLarge;  // too large for the memory there is
    (void)bytes_.release();
    bytes_.reset(bytes);
    capacity_ = capacity;
  }
  size_ += conversion.Take(bytes_.get() + size_, ready);
  return LoadResult::Loaded;
}

LoadResult DecodedSound::Finish(Conversion& conversion) {
  if (!conversion.End()) return LoadResult::Unreadable;
  return Drain(conversion);
}

DecodedSound::Decoding DecodedSound::Decode(PcmDecoder& decoder, SoundBudget& budget) {
  const DeviceFormat device = QueryDeviceFormat();
  if (!Playable(decoder.Form())) return {LoadResult::Unreadable, {}};
  // A length the data state that would pass a bound refuses the sound before anything is decoded;
  // data that hold more than they state are stopped by the count below.
  const LoadResult admitted = budget.Admits(DecodedBytes(decoder.StatedSeconds()));
  if (admitted != LoadResult::Loaded) return {admitted, {}};
  DecodedSound sound(budget);
  std::unique_ptr<Conversion> conversion;
  std::vector<uint8_t> piece(kPiece);
  LoadResult result = LoadResult::Loaded;
  while (result == LoadResult::Loaded) {
    const size_t bytes = decoder.Read(piece);
    if (bytes == 0) break;
    const PcmForm form = decoder.Form();
    if (!conversion || form != conversion->From()) {
      // A new form: the samples of the one before first, then a conversion from the new one.
      if (conversion && (result = sound.Finish(*conversion)) != LoadResult::Loaded) break;
      conversion.reset();
      if (!Playable(form)) break;
      conversion = std::make_unique<Conversion>(form, device);
      if (!conversion->Made()) {
        conversion.reset();
        break;
      }
    }
    if (!conversion->Put(piece.data(), bytes - bytes % form.FrameBytes())) break;
    result = sound.Drain(*conversion);
  }
  if (result == LoadResult::Loaded && conversion) result = sound.Finish(*conversion);
  if (result == LoadResult::Loaded && sound.size_ == 0) result = LoadResult::Unreadable;
  if (result != LoadResult::Loaded) return {result, {}};
  // What it holds and no more.
  if (auto* fitted = static_cast<uint8_t*>(std::realloc(sound.bytes_.get(), sound.size_))) {
    (void)sound.bytes_.release();
    sound.bytes_.reset(fitted);
    sound.capacity_ = sound.size_;
  }
  return {LoadResult::Loaded, std::move(sound)};
}

}  // namespace audio
