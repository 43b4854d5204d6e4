/*
 * Picks a decoder by the first four bytes of a source and hands the source over to it, while
 * BoundedSource caps what a decoding library reads between two allowances.
 */
#include "platform/audio/pcm_decoder.h"

#include <algorithm>
#include <cstring>

namespace audio {

size_t BoundedSource::Read(void* into, size_t size, size_t count) {
  if (size == 0) return 0;
  // Rounds down to whole objects, so left_ cannot drop below zero: with 10 bytes left and size 4,
  // two objects are read and 2 bytes stay.
  const size_t objects = size_t(std::min<uint64_t>(count, left_ / size));
  const size_t got = objects > 0 ? SDL_RWread(source_.get(), into, size, objects) : 0;
  left_ -= uint64_t(got) * size;
  return got;
}

std::unique_ptr<PcmDecoder> OpenSound(RwPtr source) {
  if (!source) return nullptr;
  uint8_t head[4] = {};
  const bool read = SDL_RWread(source.get(), head, 1, 4) == 4;
  if (!read || SDL_RWseek(source.get(), 0, RW_SEEK_SET) != 0) return nullptr;
  if (std::memcmp(head, "RIFF", 4) == 0) {
    const std::optional<WaveLayout> layout = ReadWaveLayout(*source);
    // OpenWave reads from where the source stands, and walking the headers has moved it.
    if (!layout || SDL_RWseek(source.get(), Sint64(layout->dataOffset), RW_SEEK_SET) < 0)
      return nullptr;
    return OpenWave(std::move(source), layout->format, layout->dataBytes);
  }
  if (std::memcmp(head, "OggS", 4) == 0) return OpenVorbis(std::move(source));
  // An ID3v2 tag, or an MPEG audio frame header, as the mixer tells MP3 data.
  if (std::memcmp(head, "ID3", 3) == 0 || (head[0] == 0xFF && (head[1] & 0xE6) == 0xE2))
    return OpenMp3(std::move(source));
  return nullptr;
}

}  // namespace audio
