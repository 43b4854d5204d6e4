#include "platform/gfx/mesh/x_reader/x_inflate.h"

#include <zlib.h>

#include <algorithm>

#include "platform/gfx/mesh/child_reply.h"

namespace gfx::xfile {

namespace {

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
  // Inflates one block into `out`, then starts the next with what it gave as its dictionary.
  bool Block(std::span<const uint8_t> in, std::vector<uint8_t>& out) {
    uint8_t buffer[kBlockBytes];
    stream_.next_in = const_cast<Bytef*>(in.data());
    stream_.avail_in = uInt(in.size());
    stream_.next_out = buffer;
    stream_.avail_out = uInt(sizeof buffer);
    const int result = inflate(&stream_, Z_SYNC_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END) return false;
    const uInt produced = uInt(sizeof buffer) - stream_.avail_out;
    out.insert(out.end(), buffer, buffer + produced);
    return inflateReset(&stream_) == Z_OK &&
           inflateSetDictionary(&stream_, buffer, produced) == Z_OK;
  }

 private:
  z_stream stream_{};
  bool ok_ = false;
};

}  // namespace

std::optional<std::vector<uint8_t>> InflateBlocks(std::span<const uint8_t> blocks,
                                                  std::string* reason) {
  RawInflate inflater;
  if (!inflater.Ok()) return NoReply(reason, "cannot inflate compressed .x data");
  std::vector<uint8_t> out;
  size_t at = 0;
  while (at + 3 < blocks.size()) {
    const size_t length = Le16(blocks, at);
    if (length >= kBlockBytes)
      return NoReply(reason, "a compressed block claims " + std::to_string(length) + " bytes");
    if (Le16(blocks, at + 2) != kBlockMagic) return NoReply(reason, "compressed data not in MSZIP");
    at += 4;
    // The last block's length counts 2 bytes past the end of the data.
    if (at + length > blocks.size() + 2)
      return NoReply(reason, "a compressed block runs past the end of the data");
    // An empty block inflates to nothing and leaves the dictionary as it is.
    const size_t in = std::min(length, blocks.size() - at);
    if (length > 0 && !inflater.Block(blocks.subspan(at, in), out))
      return NoReply(reason, "a compressed block does not inflate");
    at += length;
  }
  return out;
}

}  // namespace gfx::xfile
