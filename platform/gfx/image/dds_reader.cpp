/*
 * Parses a DDS file held in memory. ReadDdsHeader settles format and size from the header, ViewDds
 * calls it and then walks the levels that follow the header, recording a span for each, and
 * ReadDds copies those spans into vectors. A refusal at one step passes through the later ones as
 * an empty result, with the reason already in `error`.
 */
#include "platform/gfx/image/dds_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/image/dds_pixel_flags.h"
#include "platform/gfx/texture_format.h"

namespace gfx::image {

namespace {

// Offsets of the fields read, in bytes from the start of the file (the tag takes 4).
constexpr size_t kHeaderEnd = 4 + 124;
constexpr size_t kHeaderSize = 4, kFlags = 8, kHeight = 12, kWidth = 16, kMipCount = 28;
constexpr size_t kPfFlags = 80, kFourCc = 84, kBitCount = 88, kRMask = 92, kGMask = 96,
                 kBMask = 100, kAMask = 104, kCaps2 = 112;

constexpr uint32_t kMipCountFlag = 0x20000;
constexpr uint32_t kCubeMap = 0x200, kVolume = 0x200000;

// Puts the value together from little-endian bytes, so neither the host's byte order nor alignment
// matters. It checks no bounds: the length test in ReadDdsHeader has to pass before any of the
// offsets above is read.
uint32_t Dword(std::span<const uint8_t> b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

std::optional<DdsView> Fail(std::string* error, const char* reason) {
  if (error) *error = reason;
  return std::nullopt;
}

Format FormatOfPixelBlock(std::span<const uint8_t> b) {
  const uint32_t flags = Dword(b, kPfFlags), fourCc = Dword(b, kFourCc);
  const uint32_t bits = Dword(b, kBitCount);
  const uint32_t r = Dword(b, kRMask), g = Dword(b, kGMask), bl = Dword(b, kBMask),
                 a = Dword(b, kAMask);
  // With this flag set the code alone decides: the masks are not consulted, and an unlisted code
  // gives Unknown instead of trying the cases below.
  if (flags & dds::kFourCcFlag) {
    switch (fourCc) {
      case MakeFourCc('D', 'X', 'T', '1'):
        return Format::Dxt1;
      case MakeFourCc('D', 'X', 'T', '3'):
        return Format::Dxt3;
      case MakeFourCc('D', 'X', 'T', '5'):
        return Format::Dxt5;
      // Some writers store the format number itself as the four-character code.
      case uint32_t(Format::A8R8G8B8):
      case uint32_t(Format::X8R8G8B8):
      case uint32_t(Format::A8):
      case uint32_t(Format::V8U8):
      case uint32_t(Format::V16U16):
        return Format(fourCc);
      default:
        return Format::Unknown;
    }
  }
  // Both the flag and the full mask are needed for alpha to count. With kAlphaPixels set but an
  // alpha mask of 0, the picture is X8R8G8B8.
  if ((flags & dds::kRgb) && bits == 32 && r == 0xFF0000 && g == 0xFF00 && bl == 0xFF)
    return (flags & dds::kAlphaPixels) && a == 0xFF000000 ? Format::A8R8G8B8 : Format::X8R8G8B8;
  if ((flags & dds::kAlphaOnly) && bits == 8 && a == 0xFF) return Format::A8;
  if (flags & dds::kBumpDuDv) {
    if (bits == 16 && r == 0xFF && g == 0xFF00) return Format::V8U8;
    if (bits == 32 && r == 0xFFFF && g == 0xFFFF0000) return Format::V16U16;
  }
  return Format::Unknown;
}

}  // namespace

bool LooksLikeDds(std::span<const uint8_t> bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), "DDS ", 4) == 0;
}

std::optional<DdsView> ReadDdsHeader(std::span<const uint8_t> head, std::string* error) {
  if (!LooksLikeDds(head)) return Fail(error, "not a DDS file");
  // The length is tested first, so the size field is read only when all 128 bytes are there.
  if (head.size() < kHeaderEnd || Dword(head, kHeaderSize) != 124)
    return Fail(error, "truncated DDS header");
  if (Dword(head, kCaps2) & (kCubeMap | kVolume))
    return Fail(error, "cube and volume maps are not supported");
  DdsView image;
  image.format = FormatOfPixelBlock(head);
  if (image.format == Format::Unknown) return Fail(error, "unsupported DDS pixel format");
  image.width = Dword(head, kWidth);
  image.height = Dword(head, kHeight);
  if (image.width == 0 || image.height == 0 || image.width > kMaxPictureSize ||
      image.height > kMaxPictureSize)
    return Fail(error, "bad DDS picture size");
  return image;
}

std::optional<DdsView> ViewDds(std::span<const uint8_t> bytes, std::string* error) {
  std::optional<DdsView> header = ReadDdsHeader(bytes, error);
  if (!header) return std::nullopt;
  DdsView& image = *header;
  // Levels down to 1 x 1: for 256 x 64, 256 halves eight times, which gives 9.
  uint32_t fullChain = 1;
  for (uint32_t size = std::max(image.width, image.height); size > 1; size /= 2)
    ++fullChain;
  // One level unless the flag is set and the count is above 0. A larger count is cut to the full
  // chain, so a 4 x 4 picture claiming 10 levels is read as 3, and the shifts below stay under 32.
  uint32_t levels = 1;
  if ((Dword(bytes, kFlags) & kMipCountFlag) && Dword(bytes, kMipCount) > 0)
    levels = std::min(Dword(bytes, kMipCount), fullChain);

  const TextureFormatInfo info = TextureFormatInfo::Of(image.format);
  size_t at = kHeaderEnd;
  for (uint32_t i = 0; i < levels; ++i) {
    // The shorter side stays at 1 once it gets there: 8 x 2 goes on as 4 x 1, 2 x 1 and 1 x 1.
    const uint32_t w = std::max(1u, image.width >> i), h = std::max(1u, image.height >> i);
    const size_t size = size_t(info.Pitch(w)) * info.Rows(h);
    // Comparing with what is left cannot wrap, since `at` never passes the end: the header was
    // checked, and so was each level added to it.
    if (bytes.size() - at < size) return Fail(error, "DDS levels are truncated");
    image.levels.push_back(bytes.subspan(at, size));
    at += size;
  }
  return header;
}

std::optional<DdsImage> ReadDds(std::span<const uint8_t> bytes, std::string* error) {
  const std::optional<DdsView> view = ViewDds(bytes, error);
  if (!view) return std::nullopt;
  DdsImage image{view->format, view->width, view->height, {}};
  for (std::span<const uint8_t> level : view->levels)
    image.levels.emplace_back(level.begin(), level.end());
  return image;
}

}  // namespace gfx::image
