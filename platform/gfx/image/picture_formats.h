#pragma once

// The decoders behind OpenPicture, one per library. Each answers a reader positioned before the
// first row, or nothing with the reason in `error`.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/gfx/image/picture_decoder.h"

namespace gfx::image {

// Why a picture of width x height is not one the player takes from `bytes` bytes of file (the
// bounds of OpenPicture); empty when it is.
std::string PictureSizeRefusal(uint64_t width, uint64_t height, size_t bytes);

std::unique_ptr<PictureRows> OpenJpeg(std::span<const uint8_t> bytes, std::string* error);
// The part of OpenJpeg that reads what precedes the pixels.
std::optional<PictureInfo> ReadJpegHeader(std::span<const uint8_t> bytes, std::string* error);
std::unique_ptr<PictureRows> OpenPng(std::span<const uint8_t> bytes, std::string* error);
// A PNG's 32-bit field (a chunk's length or type, a side of its picture): big-endian.
inline uint32_t PngWord(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
// BMP, TGA and GIF.
std::unique_ptr<PictureRows> OpenWithStb(std::span<const uint8_t> bytes, std::string* error);
// Whether `head`, a file's first bytes, is the header of a BMP, TGA or GIF picture as stb reads
// it; when not, `error` (when given) says why.
bool StbTakesHeader(std::span<const uint8_t> head, std::string* error);

}  // namespace gfx::image
