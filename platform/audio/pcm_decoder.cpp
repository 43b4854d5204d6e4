#include "platform/audio/pcm_decoder.h"

#include <cstring>

namespace audio {

std::unique_ptr<PcmDecoder> OpenSound(RwPtr source) {
  if (!source) return nullptr;
  uint8_t head[4] = {};
  const bool read = SDL_RWread(source.get(), head, 1, 4) == 4;
  if (!read || SDL_RWseek(source.get(), 0, RW_SEEK_SET) != 0) return nullptr;
  if (std::memcmp(head, "RIFF", 4) == 0) {
    const std::optional<WaveLayout> layout = ReadWaveLayout(*source);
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
