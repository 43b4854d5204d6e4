// Decodes arbitrary bytes as a sound object's file (MP3, Ogg Vorbis or WAVE) and, when they read as
// WAVE data, as a WAVE record left in the project file and as one held in memory, each with a small
// sound budget of its own, and checks that what came out is what the budget holds.
#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/audio/decoded_sound.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > INT32_MAX) return 0;
  unsigned sum = Decode(audio::OpenSound(audio::RwPtr(SDL_RWFromConstMem(data, int(size)))).get());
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
