/*
 * Makes each picture row one block of the thread's work, asking the stop test before decoding each
 * one.
 */
#include "platform/gfx/image/rows_ahead.h"

namespace gfx::image {

RowsDecodedAhead::RowsDecodedAhead(PictureRows& picture, const std::function<bool()>& stopped)
    : decode_([&picture, &stopped](uint32_t* row) { return !stopped() && picture.Read(row); }),
      rows_(picture.Info().width, picture.Info().height, decode_, "picture rows") {}

}  // namespace gfx::image
