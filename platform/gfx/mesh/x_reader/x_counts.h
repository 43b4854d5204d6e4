#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The check the reader makes before assimp reads .x data. The library reserves what a count
// claims (vertices, faces, a face's indices, normals, texture coordinates, vertex colours, face
// materials, skin weights, animation keys) before it reads the elements, and reads past the end
// of binary data as zeros; compressed data it inflates into a block's worth for each block the
// data claims. The check walks the data as the library's parser does and refuses it wherever a
// count claims more elements than the bytes left could hold (each takes at least two characters
// a number in text, the number's size in binary data), so a few kilobytes that claim a billion
// faces are refused before anything is reserved. Compressed data is inflated for the library
// (x_inflate.h) and refused as soon as it passes its bound.
namespace gfx::xfile {

// Frames nest no deeper than this: the library and the flattening recurse through them.
inline constexpr int kMaxFrameDepth = 256;

struct CheckedX {
  bool ok = false;
  std::string reason;  // why the data is refused
  // Compressed data inflated behind the header of its plain format, which the library then
  // reads instead of the data; empty for plain data.
  std::vector<uint8_t> inflated;

  std::span<const uint8_t> ForLibrary(std::span<const uint8_t> data) const {
    return inflated.empty() ? data : std::span<const uint8_t>(inflated);
  }
};

// Checks .x data (header included). Besides the counts it refuses what the library reads
// past the end of its buffer or writes out of bounds for (a binary token longer than the data,
// a skin weight for a vertex the mesh lacks), frames nested deeper than kMaxFrameDepth, and the
// data the library's parser fails on, where the walk fails.
CheckedX CheckX(std::span<const uint8_t> data);

}  // namespace gfx::xfile
