#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/formats.h"

namespace gfx::image {

// A DDS picture in its own format: A8R8G8B8, X8R8G8B8, A8, V8U8, V16U16 or DXT1/3/5, with the
// mip levels the file holds. Each level's bytes are packed rows (of 4 x 4 blocks for DXT) at
// TextureFormatInfo::Pitch, top row first, as textures store them.
template <class Level>
struct BasicDds {
  Format format = Format::Unknown;
  uint32_t width = 0, height = 0;
  std::vector<Level> levels;
};
// One that holds its levels.
using DdsImage = BasicDds<std::vector<uint8_t>>;
// One whose levels are views of a file's bytes, which must outlive it.
using DdsView = BasicDds<std::span<const uint8_t>>;

// Largest width or height read from a picture file.
inline constexpr uint32_t kMaxPictureSize = 16384;

// True when the bytes start with the "DDS " tag.
bool LooksLikeDds(std::span<const uint8_t> bytes);

// What a DDS file's header says: its format and size, refused as ViewDds refuses them, no level
// looked at (the result has none). `head` may end anywhere after the header's 128 bytes.
std::optional<DdsView> ReadDdsHeader(std::span<const uint8_t> head, std::string* error = nullptr);
// Reads a 2D DDS picture in place, its levels left in the bytes. Nothing (with the reason in
// `error`) for another tag, a cube or volume map, a format not listed above, a size of 0 or above
// kMaxPictureSize, or levels that the bytes do not hold in full.
std::optional<DdsView> ViewDds(std::span<const uint8_t> bytes, std::string* error = nullptr);
// The same with copies of the levels.
std::optional<DdsImage> ReadDds(std::span<const uint8_t> bytes, std::string* error = nullptr);

}  // namespace gfx::image
