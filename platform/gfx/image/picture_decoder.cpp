/*
 * Chooses a decoder by a picture's first bytes and uses it to three depths: judging whether the
 * start looks like a picture, reading the header alone, or decoding the pixels. A full decode
 * opens a row reader and drains it from the top into one array. Failures come back as an empty or
 * false result, with the reason put in a string the caller may leave out.
 */
#include "platform/gfx/image/picture_decoder.h"

#include <climits>
#include <cstring>

#include "platform/gfx/image/dds_reader.h"
#include "platform/gfx/image/picture_formats.h"

namespace gfx::image {

namespace {

// A file of n bytes may hold a picture of kMaxPixelsPerByte x n pixels, and of
// kPixelsWithoutBytes more: far more than any real encoding compresses to.
constexpr uint64_t kMaxPixelsPerByte = 4096;
constexpr uint64_t kPixelsWithoutBytes = uint64_t(1) << 20;

bool StartsWith(std::span<const uint8_t> bytes, const char* tag, size_t n) {
  // The length is tested first, so memcmp does not read past a short input.
  return bytes.size() >= n && std::memcmp(bytes.data(), tag, n) == 0;
}

// The library that decodes the bytes, by their tag: stb takes those without a tag it knows.
enum class Decoder { Png, Jpeg, Stb };

Decoder DecoderOf(std::span<const uint8_t> bytes) {
  if (StartsWith(bytes, "\x89PNG\r\n\x1A\n", 8)) return Decoder::Png;
  if (StartsWith(bytes, "\xFF\xD8", 2)) return Decoder::Jpeg;
  // Stb therefore means only that no tag matched; empty input ends up here too.
  return Decoder::Stb;
}

}  // namespace

std::string PictureSizeRefusal(uint64_t width, uint64_t height, size_t bytes) {
  const std::string claims =
      "it claims " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
  if (width == 0 || height == 0) return claims;
  if (width > kMaxPictureSize || height > kMaxPictureSize)
    return claims + ", past the bound of " + std::to_string(kMaxPictureSize) + " a side";
  // The sides are multiplied only once each is within its bound, as two unchecked 64-bit values
  // could wrap to a small product.
  const uint64_t pixels = width * height;
  if (pixels > kMaxPicturePixels)
    return claims + ", past the bound of " + std::to_string(kMaxPicturePixels) + " pixels";
  // A file of 1,000 bytes may claim 4,096,000 + 1,048,576 = 5,144,576 pixels: 2048 x 2048 passes
  // this test, 4096 x 4096 does not.
  if (pixels > uint64_t(bytes) * kMaxPixelsPerByte + kPixelsWithoutBytes)
    return claims + ", more than its " + std::to_string(bytes) + " bytes can hold (the bound is " +
           std::to_string(kMaxPixelsPerByte) + " pixels a byte)";
  return {};
}

std::unique_ptr<PictureRows> OpenPicture(std::span<const uint8_t> bytes, std::string* error) {
  std::string reason;
  std::unique_ptr<PictureRows> rows;
  // stb_image takes its input length as an int; the bound is applied to all three decoders.
  if (bytes.empty() || bytes.size() > size_t(INT_MAX)) {
    reason = "no picture data";
  } else {
    switch (DecoderOf(bytes)) {
      case Decoder::Png:
        rows = OpenPng(bytes, &reason);
        break;
      case Decoder::Jpeg:
        rows = OpenJpeg(bytes, &reason);
        break;
      case Decoder::Stb:
        rows = OpenWithStb(bytes, &reason);
        break;
    }
  }
  if (!rows && error) *error = reason;
  return rows;
}

std::optional<PictureInfo> ReadPictureHeader(std::span<const uint8_t> head, std::string* error) {
  // This reason stands when neither branch below takes the head, an empty one included.
  std::string reason = "only JPEG and PNG headers are read without their pixels";
  std::optional<PictureInfo> info;
  if (head.size() > size_t(INT_MAX)) {
    reason = "no picture data";
  } else if (const Decoder decoder = DecoderOf(head); decoder == Decoder::Png) {
    // Opening reads up to the first pixels.
    if (const auto rows = OpenPng(head, &reason)) info = rows->Info();
  } else if (decoder == Decoder::Jpeg) {
    info = ReadJpegHeader(head, &reason);
  }
  if (!info && error) *error = reason;
  return info;
}

bool StartsPicture(std::span<const uint8_t> head, std::string* error) {
  // A PNG or JPEG tag is enough by itself; stb is asked, and may set the error, only for other
  // heads.
  return DecoderOf(head) != Decoder::Stb || StbTakesHeader(head, error);
}

std::optional<Picture> DecodePicture(std::span<const uint8_t> bytes, std::string* error) {
  const auto rows = OpenPicture(bytes, error);
  if (!rows) return std::nullopt;
  Picture picture;
  picture.width = rows->Info().width;
  picture.height = rows->Info().height;
  picture.hasAlpha = rows->Info().hasAlpha;
  picture.fileFormat = rows->Info().fileFormat;
  picture.argb.resize(size_t(picture.width) * picture.height);
  for (uint32_t y = 0; y < picture.height; ++y) {
    if (!rows->Read(&picture.argb[size_t(y) * picture.width])) {
      // One row that fails discards the whole picture, including the rows already decoded.
      if (error) *error = rows->Error();
      return std::nullopt;
    }
  }
  return picture;
}

}  // namespace gfx::image
