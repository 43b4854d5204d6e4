#include "platform/audio/riff_reader.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace audio {
namespace {

uint16_t U16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Bytes read by their position, from memory or from a file: copies up to `count` bytes from
// `at` and answers how many.
using ReadAt = std::function<size_t(uint64_t at, uint8_t* out, size_t count)>;

ReadAt InMemory(std::span<const uint8_t> bytes) {
  return [bytes](uint64_t at, uint8_t* out, size_t count) {
    if (at >= bytes.size()) return size_t{0};
    const size_t n = size_t(std::min<uint64_t>(count, bytes.size() - at));
    std::memcpy(out, bytes.data() + at, n);
    return n;
  };
}

ReadAt InFile(const FileRegion& file) {
  return [&file](uint64_t at, uint8_t* out, size_t count) { return file.Read(at, out, count); };
}

struct Chunk {
  char id[4];
  uint64_t bodyAt = 0;
  uint32_t stated = 0;  // the size its header states
  uint64_t size = 0;    // the size cut to the bytes present
};

// Walks the chunks laid one after another in [begin, end) (each padded to an even size), reading
// their headers alone, until `fn` answers true: data of any length costs a few reads.
template <typename Fn>
bool ForEachChunk(const ReadAt& read, uint64_t begin, uint64_t end, Fn&& fn) {
  uint8_t head[8];
  for (uint64_t at = begin;
       end - at >= sizeof head && read(at, head, sizeof head) == sizeof head;) {
    Chunk c;
    std::memcpy(c.id, head, 4);
    c.stated = U32(head + 4);
    c.bodyAt = at + sizeof head;
    c.size = std::min<uint64_t>(c.stated, end - c.bodyAt);
    if (fn(c)) return true;
    const uint64_t next = c.bodyAt + c.stated + (c.stated & 1);
    if (next >= end) break;
    at = next;
  }
  return false;
}

bool Is(const char* id, const char (&tag)[5]) {
  return std::memcmp(id, tag, 4) == 0;
}

constexpr size_t kMinFormat = 16;  // the shortest "fmt " body
constexpr size_t kMaxFormat = 40;  // the extensible form, the longest one read

// A "fmt " chunk's format block; nothing when fewer than kMinFormat of its bytes are present.
std::optional<WaveFormat> ReadFormat(const ReadAt& read, const Chunk& c) {
  uint8_t body[kMaxFormat] = {};
  const size_t want = size_t(std::min<uint64_t>(c.size, kMaxFormat));
  if (want < kMinFormat || read(c.bodyAt, body, want) != want) return std::nullopt;
  const uint8_t* p = body;
  WaveFormat format{U16(p),
                    U16(p + 2),
                    U32(p + 4),
                    U32(p + 8),
                    U16(p + 12),
                    U16(p + 14),
                    uint16_t(want >= 18 ? U16(p + 16) : 0)};
  if (format.formatTag == 0xFFFE && want >= kMaxFormat) format.subFormat = U16(p + 24);
  return format;
}

std::optional<WaveLayout> Locate(const ReadAt& read, uint64_t size) {
  uint64_t waveAt = 0, waveEnd = 0;
  const bool found = ForEachChunk(read, 0, size, [&](const Chunk& c) {
    uint8_t form[4];
    if (!Is(c.id, "RIFF") || c.size < 4 || read(c.bodyAt, form, 4) != 4 ||
        std::memcmp(form, "WAVE", 4) != 0)
      return false;
    waveAt = c.bodyAt + 4;
    waveEnd = c.bodyAt + c.size;
    return true;
  });
  if (!found) return std::nullopt;

  WaveLayout out;
  bool haveFormat = false, haveData = false;
  ForEachChunk(read, waveAt, waveEnd, [&](const Chunk& c) {
    if (!haveFormat && Is(c.id, "fmt ")) {
      if (const std::optional<WaveFormat> format = ReadFormat(read, c)) {
        out.format = *format;
        haveFormat = true;
      }
    } else if (!haveData && Is(c.id, "data")) {
      out.samplesAt = c.bodyAt;
      out.samplesSize = c.size;
      haveData = true;
    }
    return haveFormat && haveData;
  });
  if (!haveFormat || !haveData) return std::nullopt;
  return out;
}

}  // namespace

std::optional<WaveLayout> LocateWave(std::span<const uint8_t> bytes) {
  return Locate(InMemory(bytes), bytes.size());
}

std::optional<WaveLayout> LocateWave(const FileRegion& file) {
  return Locate(InFile(file), file.Size());
}

std::optional<WaveData> ReadWave(std::span<const uint8_t> bytes) {
  const std::optional<WaveLayout> layout = LocateWave(bytes);
  if (!layout) return std::nullopt;
  return WaveData{layout->format,
                  bytes.subspan(size_t(layout->samplesAt), size_t(layout->samplesSize))};
}

std::optional<WaveFormat> ReadWaveFormat(const FileRegion& file) {
  uint8_t head[12];
  if (file.Read(0, head, sizeof head) != sizeof head || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0)
    return std::nullopt;
  // The chunks after the file's head, whatever size its RIFF header states: the first "fmt " one
  // decides.
  const ReadAt read = InFile(file);
  std::optional<WaveFormat> format;
  ForEachChunk(read, sizeof head, file.Size(), [&](const Chunk& c) {
    if (!Is(c.id, "fmt ")) return false;
    format = ReadFormat(read, c);
    return true;
  });
  return format;
}

bool HasPlayableRate(const FileRegion& file) {
  const std::optional<WaveFormat> format = ReadWaveFormat(file);
  return !format || PlayableSampleRate(format->samplesPerSec);
}

bool PlayableSampleRate(uint32_t samplesPerSec) {
  return samplesPerSec >= 100 && samplesPerSec <= 200000;
}

}  // namespace audio
