#pragma once

#include <cstdint>

namespace gfx::image::dds {

// The flags of a DDS file's pixel format block, as the reader tests and the writer sets them.
inline constexpr uint32_t kAlphaPixels = 0x1, kAlphaOnly = 0x2, kFourCcFlag = 0x4, kRgb = 0x40,
                          kBumpDuDv = 0x80000;

}  // namespace gfx::image::dds
