#include "platform/audio/decoded_sound.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/audio/device_samples.h"

namespace audio {
namespace {

// The samples are taken in pieces of this size.
constexpr size_t kPiece = 64 << 10;
// The samples' first allocation; each next one doubles, up to the bound of one sound.
constexpr size_t kFirstCapacity = 1 << 20;

}  // namespace

DecodedSound& DecodedSound::operator=(DecodedSound&& other) noexcept {
  bytes_ = std::move(other.bytes_);
  size_ = std::exchange(other.size_, 0);
  capacity_ = std::exchange(other.capacity_, 0);
  share_ = std::move(other.share_);
  perSound_ = other.perSound_;
  return *this;
}

LoadResult DecodedSound::Append(const uint8_t* samples, size_t bytes) {
  const LoadResult taken = share_.Take(bytes);
  if (taken != LoadResult::Loaded) return taken;
  const size_t need = size_ + bytes;
  if (need > UINT32_MAX) return LoadResult::TooLarge;  // the most a mixer chunk plays
  if (need > capacity_) {
    const size_t grown = std::min<uint64_t>(std::max(capacity_ * 2, kFirstCapacity), perSound_);
    const size_t capacity = std::max(need, grown);
    auto* grownBytes = static_cast<uint8_t*>(std::realloc(bytes_.get(), capacity));
    if (!grownBytes) return LoadResult::TooLarge;  // too large for the memory there is
    (void)bytes_.release();
    bytes_.reset(grownBytes);
    capacity_ = capacity;
  }
  std::memcpy(bytes_.get() + size_, samples, bytes);
  size_ = need;
  return LoadResult::Loaded;
}

DecodedSound::Decoding DecodedSound::Decode(PcmDecoder& decoder, SoundBudget& budget,
                                            const std::atomic<bool>* stop) {
  const DeviceFormat device = QueryDeviceFormat();
  DeviceSamples samples(decoder, device);
  if (!samples.Playable()) return {LoadResult::Unreadable, {}};
  // Data that hold more than a bound for certain are refused before anything is decoded; what
  // comes out of any other is counted below.
  if (const std::optional<double> held = decoder.HeldSeconds()) {
    const LoadResult admitted = budget.Admits(DecodedBytes(*held));
    if (admitted != LoadResult::Loaded) return {admitted, {}};
  }
  DecodedSound sound(budget);
  std::vector<uint8_t> piece(kPiece - kPiece % device.frameBytes);
  LoadResult result = LoadResult::Loaded;
  while (result == LoadResult::Loaded) {
    if (stop && *stop) return {LoadResult::Unreadable, {}};
    const size_t bytes = samples.Read(piece);
    if (bytes == 0) break;
    result = sound.Append(piece.data(), bytes);
  }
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
