#include "platform/audio/riff_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/audio/region_stream.h"
#include "platform/audio/rw_source.h"

namespace audio {
namespace {

struct Chunk {
  char id[4];
  std::span<const uint8_t> body;  // cut to the bytes present
};

uint16_t U16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Walks the chunks laid one after another in `area` (each padded to an even size) until `fn`
// answers true.
template <typename Fn>
bool ForEachChunk(std::span<const uint8_t> area, Fn&& fn) {
  size_t at = 0;
  while (area.size() - at >= 8) {
    Chunk c;
    std::memcpy(c.id, area.data() + at, 4);
    const uint64_t size = U32(area.data() + at + 4);
    const size_t bodyAt = at + 8;
    const size_t present = size_t(std::min<uint64_t>(size, area.size() - bodyAt));
    c.body = area.subspan(bodyAt, present);
    if (fn(c)) return true;
    const uint64_t next = uint64_t(bodyAt) + size + (size & 1);
    if (next >= area.size()) break;
    at = size_t(next);
  }
  return false;
}

bool Is(const char* id, const char (&tag)[5]) {
  return std::memcmp(id, tag, 4) == 0;
}

constexpr size_t kMinFormat = 16;  // the shortest "fmt " body
constexpr size_t kMaxFormat = 40;  // the extensible form, the longest one read

// A "fmt " body of at least kMinFormat bytes.
WaveFormat ParseFormat(std::span<const uint8_t> body) {
  const uint8_t* p = body.data();
  WaveFormat format{U16(p),
                    U16(p + 2),
                    U32(p + 4),
                    U32(p + 8),
                    U16(p + 12),
                    U16(p + 14),
                    uint16_t(body.size() >= 18 ? U16(p + 16) : 0)};
  if (format.formatTag == 0xFFFE && body.size() >= kMaxFormat) format.subFormat = U16(p + 24);
  return format;
}

// Why data are not read as WAVE, for a line.
constexpr char kNoWave[] = "it is no WAVE data (no RIFF chunk of the form WAVE)";
constexpr char kNoFormat[] = "its WAVE data have no \"fmt \" chunk of 16 bytes or more";
constexpr char kNoData[] = "its WAVE data have no \"data\" chunk";

std::nullopt_t Refuse(std::string* why, const char* reason) {
  if (why) *why = reason;
  return std::nullopt;
}

}  // namespace

std::optional<WaveData> ReadWave(std::span<const uint8_t> bytes, std::string* why) {
  std::span<const uint8_t> wave;
  const bool found = ForEachChunk(bytes, [&](const Chunk& c) {
    if (!Is(c.id, "RIFF") || c.body.size() < 4 || std::memcmp(c.body.data(), "WAVE", 4) != 0)
      return false;
    wave = c.body.subspan(4);
    return true;
  });
  if (!found) return Refuse(why, kNoWave);

  WaveData out;
  bool haveFormat = false, haveData = false;
  ForEachChunk(wave, [&](const Chunk& c) {
    if (!haveFormat && Is(c.id, "fmt ") && c.body.size() >= kMinFormat) {
      out.format = ParseFormat(c.body);
      haveFormat = true;
    } else if (!haveData && Is(c.id, "data")) {
      out.samples = c.body;
      haveData = true;
    }
    return haveFormat && haveData;
  });
  if (!haveFormat) return Refuse(why, kNoFormat);
  if (!haveData) return Refuse(why, kNoData);
  return out;
}

namespace {

// Reads the few bytes of chunk headers at any position of a source through a window of bytes
// read ahead: chunks of a few bytes each cost one read of the source per window, not one each.
class HeaderReader {
 public:
  explicit HeaderReader(SDL_RWops& source) : source_(source) {}

  // Copies the `n` bytes at `at` (n at most kMaxFormat); false where the source ends before.
  bool Read(int64_t at, void* out, size_t n) {
    if (at < start_ || at + int64_t(n) > start_ + int64_t(filled_)) {
      filled_ = 0;
      start_ = at;
      if (SDL_RWseek(&source_, at, RW_SEEK_SET) != at) return false;
      filled_ = SDL_RWread(&source_, window_, 1, sizeof window_);
    }
    if (at + int64_t(n) > start_ + int64_t(filled_)) return false;
    std::memcpy(out, window_ + (at - start_), n);
    return true;
  }

 private:
  SDL_RWops& source_;
  int64_t start_ = 0;
  size_t filled_ = 0;
  uint8_t window_[4096];
};

// Where the first top-level RIFF chunk of form WAVE starts, found by walking the chunk headers
// before it; with `atStartOnly` only one that starts the source counts.
std::optional<int64_t> FindWaveForm(HeaderReader& reader, bool atStartOnly) {
  int64_t at = 0;
  uint8_t head[12];
  while (reader.Read(at, head, sizeof head)) {
    if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) return at;
    if (atStartOnly) break;
    const uint32_t size = U32(head + 4);
    at += 8 + int64_t(size) + int64_t(size & 1);
  }
  return std::nullopt;
}

// Walks the chunk headers inside the RIFF chunk of form WAVE that starts at `form`, calling
// `fn(id, size, bodyOffset)` until it answers true.
template <typename Fn>
bool WalkWaveChunks(HeaderReader& reader, std::optional<int64_t> form, Fn&& fn) {
  if (!form) return false;
  uint8_t chunk[8];
  for (int64_t at = *form + 12; reader.Read(at, chunk, sizeof chunk);) {
    const uint32_t size = U32(chunk + 4);
    if (fn(reinterpret_cast<const char*>(chunk), size, at + 8)) return true;
    at += 8 + int64_t(size) + int64_t(size & 1);
  }
  return false;
}

// The "fmt " body at `at`, of `size` bytes as stated.
std::optional<WaveFormat> ReadFormatBody(HeaderReader& reader, int64_t at, uint32_t size) {
  uint8_t body[kMaxFormat] = {};
  const size_t want = std::min<size_t>(size, kMaxFormat);
  if (size < kMinFormat || !reader.Read(at, body, want)) return std::nullopt;
  return ParseFormat(std::span<const uint8_t>(body, want));
}

}  // namespace

std::optional<WaveLayout> ReadWaveLayout(SDL_RWops& source, std::string* why) {
  HeaderReader reader(source);
  std::optional<WaveFormat> format;
  std::optional<WaveLayout> layout;
  // Behind other top-level chunks too, as in-memory WAVE data is read.
  const std::optional<int64_t> form = FindWaveForm(reader, false);
  if (!form) return Refuse(why, kNoWave);
  WalkWaveChunks(reader, form, [&](const char* id, uint32_t size, int64_t bodyOffset) {
    if (!format && Is(id, "fmt ")) {
      format = ReadFormatBody(reader, bodyOffset, size);
      if (!format) return true;
    } else if (!layout && Is(id, "data")) {
      layout = WaveLayout{{}, uint64_t(bodyOffset), size};
    }
    return format && layout;
  });
  if (!format) return Refuse(why, kNoFormat);
  if (!layout) return Refuse(why, kNoData);
  layout->format = *format;
  return layout;
}

std::optional<WaveFormat> ReadWaveFormat(const FileRegion& file) {
  const RwPtr source(OpenRegionStream(file));
  if (!source) return std::nullopt;
  HeaderReader reader(*source);
  std::optional<WaveFormat> format;
  // Only at the start: the form the mixer takes as WAVE.
  WalkWaveChunks(reader, FindWaveForm(reader, true),
                 [&](const char* id, uint32_t size, int64_t bodyOffset) {
                   if (!Is(id, "fmt ")) return false;
                   format = ReadFormatBody(reader, bodyOffset, size);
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
