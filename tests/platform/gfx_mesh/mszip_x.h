#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <vector>

// Writers of compressed .x data for the tests and the fuzz seeds.
namespace mszip_x {

constexpr size_t kBlock = 32768;

// One MSZIP block: its plain size, its deflated size with the tag, the tag "CK" and `block`
// deflated with `dictionary` (what the block before gave) as its dictionary.
inline std::vector<uint8_t> Block(std::span<const uint8_t> block,
                                  std::span<const uint8_t> dictionary) {
  std::vector<uint8_t> packed(compressBound(uLong(block.size())) + 64, 0);
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  if (!dictionary.empty()) deflateSetDictionary(&z, dictionary.data(), uInt(dictionary.size()));
  z.next_in = const_cast<Bytef*>(block.data());
  z.avail_in = uInt(block.size());
  z.next_out = packed.data();
  z.avail_out = uInt(packed.size());
  deflate(&z, Z_FINISH);
  packed.resize(z.total_out);
  deflateEnd(&z);
  const size_t tagged = packed.size() + 2;
  const uint8_t head[] = {uint8_t(block.size()),
                          uint8_t(block.size() >> 8),
                          uint8_t(tagged),
                          uint8_t(tagged >> 8),
                          'C',
                          'K'};
  packed.insert(packed.begin(), std::begin(head), std::end(head));
  return packed;
}

// .x data in a compressed form: `header` (16 bytes, "xof 0303tzip0032" or "...bzip..."), the size
// of the whole plain file (4 bytes, cut to 32 bits), then `body` (what follows a plain header) in
// MSZIP blocks of at most 32 KiB, each deflated with the one before as its dictionary; the body
// may go on past `body` with `repeats` more blocks alike to its last one, which then must be a
// block of the same bytes as the one before it.
inline std::vector<uint8_t> Compress(std::span<const uint8_t> body,
                                     const char* header = "xof 0303tzip0032", size_t repeats = 0) {
  std::vector<uint8_t> out(header, header + 16);
  const size_t whole = 16 + body.size() + repeats * kBlock;
  for (size_t i = 0; i < 4; ++i)
    out.push_back(uint8_t(whole >> (8 * i)));
  std::span<const uint8_t> before, beforeThat;
  std::vector<uint8_t> block;
  for (size_t at = 0; at < body.size(); at += kBlock) {
    const std::span<const uint8_t> plain = body.subspan(at, std::min(kBlock, body.size() - at));
    // A block and its dictionary both the same as the last one's deflate as it did.
    const auto same = [](std::span<const uint8_t> a, std::span<const uint8_t> b) {
      return std::equal(a.begin(), a.end(), b.begin(), b.end());
    };
    if (block.empty() || !same(plain, before) || !same(before, beforeThat))
      block = Block(plain, before);
    out.insert(out.end(), block.begin(), block.end());
    beforeThat = before;
    before = plain;
  }
  for (size_t i = 0; i < repeats; ++i)
    out.insert(out.end(), block.begin(), block.end());
  return out;
}

// Text .x data, its plain header included, compressed as "tzip".
inline std::vector<uint8_t> CompressText(const std::string& text) {
  const std::string body = text.substr(text.find('\n') + 1);
  return Compress({reinterpret_cast<const uint8_t*>(body.data()), body.size()});
}

// A triangle, `noise` bytes that do not compress, then `spaces` spaces, compressed. The spaces
// deflate about 600 times; half a megabyte of noise keeps the whole under 128 times. The blocks of
// spaces past the first few are copies of one block, so that the spaces may come to gigabytes.
inline std::vector<uint8_t> SpacesAfterATriangle(size_t spaces, size_t noise = 0) {
  std::string body = "Mesh m {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,1,2;;\n}\n";
  uint32_t state = 1;
  for (size_t i = 0; i < noise; ++i) {
    state = state * 1664525u + 1013904223u;
    body += char(state >> 24);
  }
  // Spaces to the end of the block they start in, two whole blocks of them, then the copies and
  // what is left.
  const size_t whole = body.size() + spaces;
  const size_t made = std::min(whole, (body.size() + kBlock - 1) / kBlock * kBlock + 2 * kBlock);
  const size_t repeats = (whole - made) / kBlock;
  body.append(made - body.size() + (whole - made) % kBlock, ' ');
  if (repeats == 0) return Compress({reinterpret_cast<const uint8_t*>(body.data()), body.size()});
  // The part after the copies comes last: made here without it, then added.
  const size_t last = (whole - made) % kBlock;
  std::vector<uint8_t> out =
      Compress({reinterpret_cast<const uint8_t*>(body.data()), body.size() - last},
               "xof 0303tzip0032", repeats);
  if (last > 0) {
    const std::string blank(kBlock, ' ');
    const auto* spacesAt = reinterpret_cast<const uint8_t*>(blank.data());
    const std::vector<uint8_t> tail = Block({spacesAt, last}, {spacesAt, kBlock});
    out.insert(out.end(), tail.begin(), tail.end());
    // The whole size counts the tail as well.
    const size_t plain = 16 + whole;
    for (size_t i = 0; i < 4; ++i)
      out[16 + i] = uint8_t(plain >> (8 * i));
  }
  return out;
}

}  // namespace mszip_x
