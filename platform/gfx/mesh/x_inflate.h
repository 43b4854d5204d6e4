#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Compressed .x data ("tzip" and "bzip"): its bound and its inflating. The reader inflates it for
// the library (x_reader/x_counts.h); the player counts what it inflates to before it hands the
// data to the reader, nothing kept, for the bound of its project's meshes.
namespace gfx::xfile {

// Compressed .x data may inflate to at most kMaxInflatedMesh and to at most kMaxInflateRatio
// times its own size. No real mesh comes near either: the largest the player draws (65,536
// vertices with normals and texture coordinates, in text) is 11 MB, and real meshes compress 1 to
// 14 times; a block of one repeated byte compresses 600 times, and 700 KB of it took the reader
// 3 s and 900 MB.
inline constexpr size_t kMaxInflatedMesh = size_t(64) << 20;
inline constexpr size_t kMaxInflateRatio = 128;
// The bound of compressed .x data of `bytes` bytes (its header included).
size_t InflateBound(size_t bytes);
// Why compressed .x data of `bytes` bytes that inflates past its bound is refused.
std::string PastInflateBound(size_t bytes);

// Whether .x data names a compressed format in its header.
bool IsCompressedX(std::span<const uint8_t> data);

// What the blocks of compressed .x data inflated to: the bytes, up to where inflating stopped,
// and why they cannot be inflated further (empty when they can).
struct Inflated {
  size_t bytes = 0;
  std::string failure;
};

// Inflates the MSZIP blocks of compressed .x data (its header included; the blocks follow it and
// the 6 bytes after it) block by block, each with the one before as its dictionary, as assimp
// does: a block is a 2-byte length, the magic "CK" and that many bytes of deflated data (the next
// block's first 2 bytes among them). What they inflate to is appended to `out` (when given):
// only what the blocks really give, never a block's worth for each block the data claims.
// Stops after the block that takes the bytes past `limit`, and at a block that is too long, lacks
// its magic, runs past the end or does not inflate (a failure).
Inflated InflateX(std::span<const uint8_t> data, size_t limit, std::vector<uint8_t>* out);

}  // namespace gfx::xfile
