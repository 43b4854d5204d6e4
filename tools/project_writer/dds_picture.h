#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/image/dds_writer.h"

// A width x height A8R8G8B8 DDS picture of the colours (0xAARRGGBB) `texel` gives for (x, y).
template <class Texel>
std::vector<uint8_t> DdsPicture(uint32_t width, uint32_t height, Texel texel) {
  gfx::image::DdsImage image{gfx::Format::A8R8G8B8, width, height, {{}}};
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t argb = texel(x, y);
      for (int shift : {0, 8, 16, 24})
        image.levels[0].push_back(static_cast<uint8_t>(argb >> shift));
    }
  }
  return gfx::image::WriteDds(image);
}
