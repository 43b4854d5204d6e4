#pragma once

#include <SDL_rwops.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/archive/file_region.h"

namespace audio {

// The format block of a WAVE file, as its "fmt " chunk stores it.
struct WaveFormat {
  uint16_t formatTag = 0;  // 1 PCM, 3 IEEE float, 0xFFFE extensible
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  uint16_t cbSize = 0;     // 0 for the 16-byte form of the chunk
  uint16_t subFormat = 0;  // extensible: the format tag its SubFormat GUID starts with, else 0
};

struct WaveData {
  WaveFormat format;
  std::span<const uint8_t> samples;  // the "data" chunk, inside the bytes that were read
};

// Reads in-memory WAVE data: the first top-level "RIFF" chunk of form "WAVE", its "fmt " chunk
// (the 16- and 18-byte forms and longer ones) and its "data" chunk. A chunk whose stated size
// runs past the end is cut to the bytes present. Nothing when there is no such RIFF chunk, no
// fmt chunk of at least 16 bytes or no data chunk; then `why` (when given) says which, for a line.
[[nodiscard]] std::optional<WaveData> ReadWave(std::span<const uint8_t> bytes,
                                               std::string* why = nullptr);

// Where a WAVE file's samples lie: its format block and its "data" chunk as its header states it.
struct WaveLayout {
  WaveFormat format;
  uint64_t dataOffset = 0;  // from the start of the source
  uint64_t dataBytes = 0;   // the stated size: the source may end before
};

// The format block and the data chunk of the RIFF chunk of form WAVE that `source` starts with (the
// form the mixer takes as WAVE), found by walking its chunk headers without reading the samples: a
// source of any length costs a few reads. Nothing for another source, or one without a "fmt "
// chunk of at least 16 bytes or without a "data" chunk; then `why` (when given) says which.
[[nodiscard]] std::optional<WaveLayout> ReadWaveLayout(SDL_RWops& source,
                                                       std::string* why = nullptr);

// The format block of a WAVE file whose bytes lie in `file`, found as ReadWaveLayout finds it (a
// data chunk need not follow). Nothing for another file or one without a "fmt " chunk of at least
// 16 bytes.
[[nodiscard]] std::optional<WaveFormat> ReadWaveFormat(const FileRegion& file);

// False for a WAVE file whose rate PlayableSampleRate refuses; true for every other file.
bool HasPlayableRate(const FileRegion& file);

// The sample rates the player plays, 100 to 200000 per second. Samples are converted to the
// device's rate when a sound is loaded, so a rate of a few hertz would turn a few stored bytes
// into gigabytes.
bool PlayableSampleRate(uint32_t samplesPerSec);

}  // namespace audio
