#include "platform/audio/sound_buffer.h"

#include <algorithm>

#include "platform/audio/decoded_sound.h"
#include "platform/audio/pcm_decoder.h"

namespace audio {

std::unique_ptr<SoundBuffer> SoundBuffer::Create(const WaveData& wave, LoadResult* result) {
  // Samples past 2 GiB, which SDL's memory source cannot hold, pass every bound anyway.
  const size_t bytes = std::min<size_t>(wave.samples.size(), INT32_MAX);
  return Create(wave.format, RwPtr(SDL_RWFromConstMem(wave.samples.data(), int(bytes))), bytes,
                result);
}

std::unique_ptr<SoundBuffer> SoundBuffer::Create(const WaveFormat& format, RwPtr samples,
                                                 uint64_t bytes, LoadResult* result) {
  LoadResult ignored;
  LoadResult& outcome = result ? *result : ignored;
  outcome = LoadResult::NoDevice;
  if (!EnsureAudioDevice()) return nullptr;
  outcome = LoadResult::Unreadable;
  std::unique_ptr<PcmDecoder> decoder = OpenWave(std::move(samples), format, bytes);
  if (!decoder) return nullptr;
  DecodedSound::Decoding decoded = DecodedSound::Decode(*decoder, SoundBudget::Process());
  outcome = decoded.result;
  if (decoded.result != LoadResult::Loaded) return nullptr;
  std::unique_ptr<SoundBuffer> sound(new SoundBuffer);
  sound->playback_.SetSamples(std::move(decoded.sound));
  return sound;
}

}  // namespace audio
