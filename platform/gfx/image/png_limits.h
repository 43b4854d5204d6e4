#pragma once

#include <png.h>

namespace gfx::image {

// Bounds what libpng reads of a PNG into `png`, a read struct: kMaxPictureSize a side, and no chunk
// kept whose bytes, or what a compressed one inflates to, pass 8 MiB (a larger one is dropped).
// The decoder passes over every ancillary chunk unread besides: none of those libpng would keep
// (a palette, transparency) holds more than a few hundred bytes.
void LimitPngReading(png_structp png);

}  // namespace gfx::image
