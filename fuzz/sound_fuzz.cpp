// Decodes arbitrary bytes as a sound object's file (MP3, Ogg Vorbis or WAVE) and, when they read as
// WAVE data, as a WAVE record left in the project file and as one held in memory, each with a small
// sound budget of its own, and checks that what came out is what the budget holds. The sound file
// is also streamed, read in pieces as the mixer asks for them, which must give the very samples
// its whole decoding gave.
#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/decoded_sound.h"
#include "platform/audio/device_samples.h"
#include "platform/audio/pcm_decoder.h"
#include "platform/audio/riff_reader.h"

namespace {

// Seconds of sound at most, which keeps each input quick.
constexpr uint64_t kBound = uint64_t(4) << 20;

unsigned Decode(audio::PcmDecoder* decoder) {
  if (!decoder) return 0;
  audio::SoundBudget budget(kBound, kBound);
  const audio::DecodedSound::Decoding decoded = audio::DecodedSound::Decode(*decoder, budget);
  const audio::DecodedSound& sound = decoded.sound;
  if (budget.Held() != sound.Size() || budget.Peak() > kBound ||
      (decoded.result == audio::LoadResult::Loaded) != (sound.Size() > 0))
    __builtin_trap();
  return sound.Size() ? sound.Data()[0] + sound.Data()[sound.Size() - 1] : 0;
}

audio::RwPtr Memory(const uint8_t* data, size_t size) {
  return audio::RwPtr(SDL_RWFromConstMem(data, int(size)));
}

// The sound streamed in pieces of `frames` frames of the device's form, up to the bound, compared
// with its whole decoding.
unsigned Stream(const uint8_t* data, size_t size, size_t frames) {
  const std::unique_ptr<audio::PcmDecoder> whole = audio::OpenSound(Memory(data, size));
  const std::unique_ptr<audio::PcmDecoder> streamed = audio::OpenSound(Memory(data, size));
  if (!whole || !streamed) return 0;
  audio::SoundBudget budget(kBound, kBound);
  const audio::DecodedSound::Decoding decoded = audio::DecodedSound::Decode(*whole, budget);
  const audio::DeviceFormat device = audio::QueryDeviceFormat();
  audio::DeviceSamples samples(*streamed, device);
  std::vector<uint8_t> read, piece(frames * device.frameBytes);
  while (read.size() <= kBound) {
    const size_t got = samples.Read(piece);
    if (got == 0) break;
    if (got % device.frameBytes != 0 || got > piece.size()) __builtin_trap();
    read.insert(read.end(), piece.begin(), piece.begin() + long(got));
  }
  if (decoded.result == audio::LoadResult::Loaded &&
      (read.size() != decoded.sound.Size() ||
       !std::equal(read.begin(), read.end(), decoded.sound.Data())))
    __builtin_trap();
  return unsigned(read.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > INT32_MAX) return 0;
  unsigned sum = Stream(data, size, size > 0 ? 1 + data[size - 1] * 8u : 1);
  // A WAVE record left in the project file: its layout found by walking the stream, its samples
  // decoded from there, as far as the bytes hold them.
  if (audio::RwPtr file(SDL_RWFromConstMem(data, int(size))); file) {
    const auto layout = audio::ReadWaveLayout(*file);
    if (layout && layout->dataOffset <= size &&
        SDL_RWseek(file.get(), Sint64(layout->dataOffset), RW_SEEK_SET) >= 0)
      sum +=
          Decode(audio::OpenWave(std::move(file), layout->format,
                                 std::min<uint64_t>(layout->dataBytes, size - layout->dataOffset))
                     .get());
  }
  if (const auto wave = audio::ReadWave({data, size})) {
    const std::span<const uint8_t> samples = wave->samples;
    sum += Decode(
        audio::OpenWave(audio::RwPtr(SDL_RWFromConstMem(samples.data(), int(samples.size()))),
                        wave->format, samples.size())
            .get());
  }
  return sum == 0xFFFFFFFFu;
}
