#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Writers of compressed .x data for the tests and the fuzz seeds.
namespace mszip_x {

// .x data in a compressed form: `header` (16 bytes, "xof 0303tzip0032" or "...bzip..."), the size
// of the whole plain file (4 bytes), then `body` (what follows a plain header) in MSZIP blocks of
// at most 32 KiB, each deflated with the one before as its dictionary: its plain size, its
// deflated size with the tag, the tag "CK" and the raw deflate data.
inline std::vector<uint8_t> Compress(std::span<const uint8_t> body,
                                     const char* header = "xof 0303tzip0032") {
  constexpr size_t kBlock = 32768;
  std::vector<uint8_t> out(header, header + 16);
  const auto put = [&](size_t v, size_t n) {
    for (size_t i = 0; i < n; ++i)
      out.push_back(uint8_t(v >> (8 * i)));
  };
  put(16 + body.size(), 4);
  std::span<const uint8_t> before, beforeThat;
  std::vector<uint8_t> packed;
  for (size_t at = 0; at < body.size(); at += kBlock) {
    const std::span<const uint8_t> block = body.subspan(at, std::min(kBlock, body.size() - at));
    // A block and its dictionary both the same as the last one's deflate as it did.
    const auto same = [](std::span<const uint8_t> a, std::span<const uint8_t> b) {
      return std::equal(a.begin(), a.end(), b.begin(), b.end());
    };
    if (packed.empty() || !same(block, before) || !same(before, beforeThat)) {
      packed.assign(compressBound(uLong(block.size())) + 64, 0);
      z_stream z{};
      deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
      if (!before.empty()) deflateSetDictionary(&z, before.data(), uInt(before.size()));
      z.next_in = const_cast<Bytef*>(block.data());
      z.avail_in = uInt(block.size());
      z.next_out = packed.data();
      z.avail_out = uInt(packed.size());
      deflate(&z, Z_FINISH);
      packed.resize(z.total_out);
      deflateEnd(&z);
    }
    put(block.size(), 2);
    put(packed.size() + 2, 2);
    out.push_back('C');
    out.push_back('K');
    out.insert(out.end(), packed.begin(), packed.end());
    beforeThat = before;
    before = block;
  }
  return out;
}

// Text .x data, its plain header included, compressed as "tzip".
inline std::vector<uint8_t> CompressText(const std::string& text) {
  const std::string body = text.substr(text.find('\n') + 1);
  return Compress({reinterpret_cast<const uint8_t*>(body.data()), body.size()});
}

// A triangle, `noise` bytes that do not compress, then `spaces` spaces, compressed. The spaces
// deflate about 600 times; half a megabyte of noise keeps the whole under 128 times.
inline std::vector<uint8_t> SpacesAfterATriangle(size_t spaces, size_t noise = 0) {
  std::string body = "Mesh m {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,1,2;;\n}\n";
  uint32_t state = 1;
  for (size_t i = 0; i < noise; ++i) {
    state = state * 1664525u + 1013904223u;
    body += char(state >> 24);
  }
  body.append(spaces, ' ');
  return Compress({reinterpret_cast<const uint8_t*>(body.data()), body.size()});
}

}  // namespace mszip_x
