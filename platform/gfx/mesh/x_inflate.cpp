#include "platform/gfx/mesh/x_inflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace gfx::xfile {

namespace {

// The header, then the whole size (4 bytes) and the first block's inflated size (2 bytes),
// which the blocks do not need.
constexpr size_t kBlocksStart = 16 + 6;
// The most one block inflates to, as the library counts it.
constexpr size_t kBlockBytes = 32786;
constexpr uint32_t kBlockMagic = 0x4B43;  // "CK"

uint32_t Le16(std::span<const uint8_t> b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8;
}

// A raw inflate stream, ended when it goes.
class RawInflate {
 public:
  RawInflate() { ok_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK; }
  ~RawInflate() {
    if (ok_) inflateEnd(&stream_);
  }
  RawInflate(const RawInflate&) = delete;
  RawInflate& operator=(const RawInflate&) = delete;

  bool Ok() const { return ok_; }
  // Inflates one block, then starts the next with what it gave as its dictionary: what it gave,
  // or nothing when it does not inflate.
  std::optional<std::span<const uint8_t>> Block(std::span<const uint8_t> in) {
    stream_.next_in = const_cast<Bytef*>(in.data());
    stream_.avail_in = uInt(in.size());
    stream_.next_out = buffer_;
    stream_.avail_out = uInt(sizeof buffer_);
    const int result = inflate(&stream_, Z_SYNC_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END) return std::nullopt;
    const uInt produced = uInt(sizeof buffer_) - stream_.avail_out;
    if (inflateReset(&stream_) != Z_OK || inflateSetDictionary(&stream_, buffer_, produced) != Z_OK)
      return std::nullopt;
    return std::span<const uint8_t>(buffer_, produced);
  }

 private:
  z_stream stream_{};
  bool ok_ = false;
  uint8_t buffer_[kBlockBytes];
};

std::string MiB(size_t bytes) {
  return std::to_string(bytes >> 20) + " MiB";
}

}  // namespace

size_t InflateBound(size_t bytes) {
  return std::min(kMaxInflatedMesh, std::min(bytes, kMaxInflatedMesh) * kMaxInflateRatio);
}

std::string PastInflateBound(size_t bytes) {
  const size_t bound = InflateBound(bytes);
  return "its compressed data inflates to more than " +
         (bound == kMaxInflatedMesh
              ? MiB(bound) + ", the bound for a compressed mesh"
              : std::to_string(bound) + " bytes, the bound for a compressed mesh of " +
                    std::to_string(bytes) + " bytes (" + std::to_string(kMaxInflateRatio) +
                    " times its size)");
}

bool IsCompressedX(std::span<const uint8_t> data) {
  if (data.size() < 16 || std::memcmp(data.data(), "xof ", 4) != 0) return false;
  return std::memcmp(data.data() + 8, "tzip", 4) == 0 ||
         std::memcmp(data.data() + 8, "bzip", 4) == 0;
}

Inflated InflateX(std::span<const uint8_t> data, size_t limit, std::vector<uint8_t>* out) {
  Inflated inflated;
  const auto fail = [&](std::string why) {
    inflated.failure = std::move(why);
    return inflated;
  };
  RawInflate inflater;
  if (!inflater.Ok()) return fail("cannot inflate compressed .x data");
  const std::span<const uint8_t> blocks = data.subspan(std::min(data.size(), kBlocksStart));
  size_t at = 0;
  while (at + 3 < blocks.size() && inflated.bytes <= limit) {
    const size_t length = Le16(blocks, at);
    if (length >= kBlockBytes)
      return fail("a compressed block claims " + std::to_string(length) + " bytes");
    if (Le16(blocks, at + 2) != kBlockMagic) return fail("compressed data not in MSZIP");
    at += 4;
    // The last block's length counts 2 bytes past the end of the data.
    if (at + length > blocks.size() + 2)
      return fail("a compressed block runs past the end of the data");
    // An empty block inflates to nothing and leaves the dictionary as it is.
    const size_t in = std::min(length, blocks.size() - at);
    if (length > 0) {
      const auto produced = inflater.Block(blocks.subspan(at, in));
      if (!produced) return fail("a compressed block does not inflate");
      if (out) out->insert(out->end(), produced->begin(), produced->end());
      inflated.bytes += produced->size();
    }
    at += length;
  }
  return inflated;
}

}  // namespace gfx::xfile
