#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/call_cost.h"
#include "platform/gfx/image/picture_decoder.h"
#include "platform/gfx/image/picture_formats.h"
#include "platform/gfx/image/png_limits.h"
#include "platform/gfx/image/rows_ahead.h"
#include "platform/gfx_image/library_pictures.h"
#include "platform/gfx_image/picture_bytes.h"
#include "platform/sys/background_work.h"

// stb_image's JPEG decoder, which read the projects' JPEGs before libjpeg-turbo did: the
// reference for "the same pixels as before" on valid files, never given damaged ones here.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>

namespace gfx_image_test {
namespace {

using gfx::image::DecodePicture;
using gfx::image::OpenPicture;

// A picture with smooth colour and alpha, odd-sized so that blocks and rows end part-way.
Words Smooth(int width, int height) {
  Words out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      out.push_back(uint32_t(255 - x * 3) << 24 | uint32_t(x * 255 / width) << 16 |
                    uint32_t(y * 255 / height) << 8 | uint32_t((x + y) * 2));
  return out;
}

// What a lossless file of `channels` stores of the pixels: grey is the red byte.
Words Stored(const Words& pixels, int channels) {
  Words out;
  for (uint32_t p : pixels) {
    const uint32_t r = p >> 16 & 0xFF, a = channels % 2 == 0 ? p >> 24 : 0xFF;
    out.push_back(channels <= 2 ? a << 24 | r << 16 | r << 8 | r : a << 24 | (p & 0xFFFFFF));
  }
  return out;
}

Words StbJpeg(const std::vector<uint8_t>& file) {
  int w = 0, h = 0, n = 0;
  stbi_uc* rgba = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &n, 4);
  if (!rgba) return {};
  Words out;
  for (int i = 0; i < w * h; ++i)
    out.push_back(0xFF000000u | uint32_t(rgba[4 * i]) << 16 | uint32_t(rgba[4 * i + 1]) << 8 |
                  rgba[4 * i + 2]);
  stbi_image_free(rgba);
  return out;
}

int LargestDifference(const Words& a, const Words& b) {
  int largest = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    for (int shift = 0; shift < 32; shift += 8)
      largest = std::max(largest, std::abs(int(a[i] >> shift & 0xFF) - int(b[i] >> shift & 0xFF)));
  return largest;
}

TEST(PictureDecoder, LosslessFilesGiveTheirPixels) {
  struct Case {
    std::string name;
    std::vector<uint8_t> file;
    Words pixels;
    bool hasAlpha;
    D3DXIMAGE_FILEFORMAT format;
  };
  const int w = 13, h = 7;
  const Words smooth = Smooth(w, h);
  std::vector<Case> cases;
  for (int channels = 1; channels <= 4; ++channels) {
    const bool alpha = channels % 2 == 0;
    const std::string n = std::to_string(channels);
    cases.push_back({"png " + n, EncodePicture(FileKind::Png, w, h, channels, smooth),
                     Stored(smooth, channels), alpha, D3DXIMAGE_FILEFORMAT::PNG});
    cases.push_back({"tga " + n, EncodePicture(FileKind::Tga, w, h, channels, smooth),
                     Stored(smooth, channels), alpha, D3DXIMAGE_FILEFORMAT::TGA});
  }
  cases.push_back({"bmp", EncodePicture(FileKind::Bmp, w, h, 3, smooth), Stored(smooth, 3), false,
                   D3DXIMAGE_FILEFORMAT::BMP});
  struct Layout {
    const char* name;
    int colorType, depth;
    bool interlaced, hasAlpha;
  };
  const Layout layouts[] = {
      {"png rgba 16-bit interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, true},
      {"png rgb 16-bit", PNG_COLOR_TYPE_RGB, 16, false, false},
      {"png grey 16-bit", PNG_COLOR_TYPE_GRAY, 16, false, false},
      {"png grey alpha interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 8, true, true},
      {"png grey 1-bit", PNG_COLOR_TYPE_GRAY, 1, false, false},
      {"png grey 2-bit interlaced", PNG_COLOR_TYPE_GRAY, 2, true, false},
      {"png grey 4-bit", PNG_COLOR_TYPE_GRAY, 4, false, false},
      {"png palette with transparency", PNG_COLOR_TYPE_PALETTE, 8, false, true},
      {"png palette 2-bit interlaced", PNG_COLOR_TYPE_PALETTE, 2, true, true},
  };
  for (const Layout& l : layouts) {
    PngFile png = LibPng(11, 9, l.colorType, l.depth, l.interlaced);
    cases.push_back({l.name, std::move(png.bytes), std::move(png.pixels), l.hasAlpha,
                     D3DXIMAGE_FILEFORMAT::PNG});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const auto picture = DecodePicture(c.file, &error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(picture->fileFormat, c.format);
    EXPECT_EQ(picture->hasAlpha, c.hasAlpha);
    EXPECT_EQ(picture->width * picture->height, c.pixels.size());
    EXPECT_EQ(picture->argb, c.pixels);
  }
}

TEST(PictureDecoder, JpegsDecodeAsBeforeInEveryCoding) {
  const int w = 37, h = 21;
  const Words smooth = Smooth(w, h);
  struct Case {
    const char* name;
    int components;
  };
  for (const Case& c : {Case{"colour 4:2:0", 3}, Case{"grey", 1}, Case{"cmyk", 4}}) {
    SCOPED_TRACE(c.name);
    const auto baseline = LibJpeg(w, h, smooth, {c.components});
    const auto reference = DecodePicture(baseline);
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->fileFormat, D3DXIMAGE_FILEFORMAT::JPG);
    EXPECT_FALSE(reference->hasAlpha);
    ASSERT_EQ(reference->width, uint32_t(w));
    ASSERT_EQ(reference->height, uint32_t(h));
    // stb_image's pixels, up to the rounding of its own IDCT, chroma upsampling and colour
    // conversion.
    EXPECT_LE(LargestDifference(reference->argb, StbJpeg(baseline)), 3);
    // Progressive, restart-marker and arithmetic coding store the same coefficients: the same
    // pixels (stb_image could not read arithmetic coding at all).
    for (const JpegLayout& layout :
         {JpegLayout{c.components, true}, JpegLayout{c.components, false, false, 1},
          JpegLayout{c.components, false, true}}) {
      const auto other = DecodePicture(LibJpeg(w, h, smooth, layout));
      ASSERT_TRUE(other);
      EXPECT_EQ(other->argb, reference->argb);
    }
  }
  // A JPEG from stb's own writer.
  const auto stbFile = EncodePicture(FileKind::Jpg, w, h, 3, smooth);
  const auto picture = DecodePicture(stbFile);
  ASSERT_TRUE(picture);
  EXPECT_LE(LargestDifference(picture->argb, StbJpeg(stbFile)), 3);
}

TEST(PictureDecoder, RowsComeOneAtATimeFromTheTop) {
  const PngFile png = LibPng(6, 5, PNG_COLOR_TYPE_RGB, 8, false);
  const auto jpeg = LibJpeg(6, 5, png.pixels, {});
  for (const auto* file : {&png.bytes, &jpeg}) {
    const auto whole = DecodePicture(*file);
    ASSERT_TRUE(whole);
    const auto rows = OpenPicture(*file);
    ASSERT_TRUE(rows);
    Words row(6);
    for (uint32_t y = 0; y < 5; ++y) {
      ASSERT_TRUE(rows->Read(row.data()));
      EXPECT_TRUE(std::equal(row.begin(), row.end(), whole->argb.begin() + y * 6)) << y;
    }
    EXPECT_FALSE(rows->Read(row.data()));
  }
}

// The bytes of a PNG with its IHDR's width and height replaced (checksums are not checked).
std::vector<uint8_t> PngClaiming(uint32_t width, uint32_t height) {
  auto png = LibPng(4, 4, PNG_COLOR_TYPE_GRAY, 8, false).bytes;
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = uint8_t(width >> (24 - 8 * i));
    png[20 + i] = uint8_t(height >> (24 - 8 * i));
  }
  return png;
}

// A JPEG with its frame header's height and width replaced.
std::vector<uint8_t> JpegClaiming(uint16_t width, uint16_t height) {
  auto jpeg = LibJpeg(8, 8, Words(64, 0xFF808080), {});
  for (size_t i = 2; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = uint8_t(height >> 8), jpeg[i + 6] = uint8_t(height);
      jpeg[i + 7] = uint8_t(width >> 8), jpeg[i + 8] = uint8_t(width);
      break;
    }
  }
  return jpeg;
}

std::vector<uint8_t> Base64(const std::string& text) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<uint8_t> out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    bits = bits << 6 | uint32_t(alphabet.find(c));
    if ((count += 6) >= 8) out.push_back(uint8_t(bits >> (count -= 8)));
  }
  return out;
}

TEST(PictureDecoder, DamagedFilesFailWithAReason) {
  auto truncatedPng = LibPng(40, 40, PNG_COLOR_TYPE_RGB, 8, false).bytes;
  truncatedPng.resize(truncatedPng.size() * 2 / 3);
  auto truncatedInterlaced = LibPng(40, 40, PNG_COLOR_TYPE_RGB, 8, true).bytes;
  truncatedInterlaced.resize(truncatedInterlaced.size() * 2 / 3);
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  const Case cases[] = {
      {"png cut in its pixels", truncatedPng},
      {"interlaced png cut in its pixels", truncatedInterlaced},
      // The 17 bytes on which stb_image wrote past its Huffman tables.
      {"jpeg of a broken Huffman table", Base64("/9j/////xAMAAAAtvu6+vr4=")},
      {"jpeg of only its start", {0xFF, 0xD8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(DecodePicture(c.file, &error));
    EXPECT_FALSE(error.empty());
  }
  // A damaged checksum is not checked, as before.
  auto png = LibPng(3, 3, PNG_COLOR_TYPE_RGB, 8, false);
  png.bytes[png.bytes.size() - 20] ^= 0xFF;  // inside the IDAT chunk's CRC
  const auto picture = DecodePicture(png.bytes);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->argb, png.pixels);
}

// Sizes past a bound, claimed by files of a few hundred bytes, are refused by their header with
// the bound they pass: a side (also where the pixels are few), the pixels, the pixels the bytes
// can hold. A header at the bound of a side reads.
TEST(PictureDecoder, ClaimedSizesPastTheBoundsAreRefusedNamingTheBound) {
  const auto file = [](bool png, uint16_t width, uint16_t height) {
    return png ? PngClaiming(width, height) : JpegClaiming(width, height);
  };
  const size_t jpegBytes = JpegClaiming(8192, 8192).size();
  const struct {
    bool png;
    uint16_t width, height;
    std::string past;
  } cases[] = {
      {true, 16385, 4, ", past the bound of 16384 a side"},
      {true, 4, 20000, ", past the bound of 16384 a side"},
      {false, 16385, 8, ", past the bound of 16384 a side"},
      {false, 60000, 60000, ", past the bound of 16384 a side"},
      {true, 16384, 16384, ", past the bound of 67108864 pixels"},
      {false, 8192, 8192,
       ", more than its " + std::to_string(jpegBytes) +
           " bytes can hold (the bound is 4096 pixels a byte)"},
      {true, 0, 4, ""},
  };
  for (const auto& c : cases) {
    const std::string claims =
        "it claims " + std::to_string(c.width) + " x " + std::to_string(c.height) + " pixels";
    SCOPED_TRACE(std::string(c.png ? "png: " : "jpeg: ") + claims);
    std::string error;
    EXPECT_FALSE(OpenPicture(file(c.png, c.width, c.height), &error));
    EXPECT_EQ(error, claims + c.past);
  }
  for (const bool png : {true, false}) {
    SCOPED_TRACE(png ? "png" : "jpeg");
    std::string error;
    const auto header = gfx::image::ReadPictureHeader(file(png, 16384, 8), &error);
    ASSERT_TRUE(header) << error;
    EXPECT_EQ(header->width, 16384u);
  }
}

// The pixels a file's bytes can hold: 4096 a byte and 1,048,576 more, each to the pixel.
TEST(PictureDecoder, TheBytesHoldTheirPixelsAndAMebipixelMore) {
  const struct {
    uint64_t width, height;
    size_t bytes;
    bool refused;
  } cases[] = {
      {1024, 1024, 0, false},     {1024, 1025, 0, true},  // 1,048,576 pixels without a byte
      {8224, 128, 1, false},      {8225, 128, 1, true},   // 4,096 more for one byte
      {16384, 2048, 7936, false}, {16384, 2049, 7936, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const std::string refusal = gfx::image::PictureSizeRefusal(c.width, c.height, c.bytes);
    EXPECT_EQ(!refusal.empty(), c.refused) << refusal;
  }
}

// The offsets of a JPEG's markers of `kind` (0xDA: the starts of its scans).
std::vector<size_t> Markers(const std::vector<uint8_t>& jpeg, uint8_t kind) {
  std::vector<size_t> at;
  for (size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == kind) at.push_back(i);
  return at;
}

// A progressive JPEG of `scans` scans: its last scan, a refinement, repeated.
std::vector<uint8_t> JpegOfScans(size_t scans) {
  const std::vector<uint8_t> jpeg =
      LibJpeg(8, 8, Words(64, 0xFF808080), {.components = 1, .progressive = true});
  const std::vector<size_t> starts = Markers(jpeg, 0xDA);
  const size_t end = Markers(jpeg, 0xD9).back();
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + ptrdiff_t(end));
  for (size_t n = starts.size(); n < scans; ++n)
    out.insert(out.end(), jpeg.begin() + ptrdiff_t(starts.back()), jpeg.begin() + ptrdiff_t(end));
  out.insert(out.end(), jpeg.begin() + ptrdiff_t(end), jpeg.end());
  return out;
}

// A progressive CMYK JPEG that claims 8192 x 8192 pixels, their bytes made up by a comment: its
// decoder needs 512 MiB for the coefficients alone.
std::vector<uint8_t> JpegNeedingHalfAGibibyte() {
  std::vector<uint8_t> jpeg =
      LibJpeg(8, 8, Words(64, 0xFF808080), {.components = 4, .progressive = true});
  const size_t frame = Markers(jpeg, 0xC2).front();
  for (const size_t at : {frame + 5, frame + 7}) {
    jpeg[at] = 8192 >> 8;
    jpeg[at + 1] = 0;
  }
  std::vector<uint8_t> comment = {0xFF, 0xFE, 0xFF, 0xFF};
  comment.resize(2 + 0xFFFF, ' ');
  jpeg.insert(jpeg.begin() + 2, comment.begin(), comment.end());
  return jpeg;
}

// A PNG with a chunk of `kind` that holds `data` before its pixels.
std::vector<uint8_t> PngWithChunk(const char* kind, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> png = LibPng(4, 4, PNG_COLOR_TYPE_GRAY, 8, false).bytes;
  const size_t bytes = data.size();
  std::vector<uint8_t> chunk = {uint8_t(bytes >> 24), uint8_t(bytes >> 16), uint8_t(bytes >> 8),
                                uint8_t(bytes)};
  chunk.insert(chunk.end(), kind, kind + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  const uLong sum = crc32(0, chunk.data() + 4, uInt(chunk.size() - 4));
  for (const int shift : {24, 16, 8, 0})
    chunk.push_back(uint8_t(sum >> shift));
  constexpr size_t kAfterTheHeader = 8 + 25;
  png.insert(png.begin() + kAfterTheHeader, chunk.begin(), chunk.end());
  return png;
}

// A PNG with a chunk of `kind` and `bytes` bytes before its pixels.
std::vector<uint8_t> PngWithChunk(const char* kind, size_t bytes) {
  return PngWithChunk(kind, std::vector<uint8_t>(bytes, 'x'));
}

// The data of a zTXt chunk whose text, `bytes` bytes, is compressed.
std::vector<uint8_t> CompressedText(size_t bytes) {
  const std::vector<uint8_t> text(bytes, 'x');
  uLongf size = compressBound(uLong(bytes));
  std::vector<uint8_t> data = {'k', 'e', 'y', 0, 0};  // the keyword, and zlib's method
  data.resize(data.size() + size);
  compress(&data[5], &size, text.data(), uLong(bytes));
  data.resize(5 + size);
  return data;
}

// The texts that libpng keeps of `png` read as the decoder has it read (LimitPngReading), but for
// the texts, which the decoder drops unread.
int TextsLibpngKeeps(const std::vector<uint8_t>& png) {
  struct Source {
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
  } source{png};
  png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr,
                                              [](png_structp, png_const_charp) {});
  png_infop info = png_create_info_struct(reader);
  int texts = -1;
  if (setjmp(png_jmpbuf(reader)) == 0) {
    png_set_read_fn(reader, &source, [](png_structp png, png_bytep out, size_t n) {
      auto& from = *static_cast<Source*>(png_get_io_ptr(png));
      if (n > from.bytes.size() - from.at) png_error(png, "truncated");
      std::copy_n(from.bytes.begin() + long(from.at), n, out);
      from.at += n;
    });
    gfx::image::LimitPngReading(reader);
    png_set_benign_errors(reader, 1);
    png_read_info(reader, info);
    png_textp text = nullptr;
    texts = 0;
    png_get_text(reader, info, &text, &texts);
  }
  png_destroy_read_struct(&reader, &info, nullptr);
  return texts;
}

// What a JPEG may make its decoder do, each bound at and past its value: the scans of a
// progressive picture, each of which passes over the whole picture (500), and the decoder's memory
// (512 MiB, refused before it is taken; a picture at the bound would take as much to decode).
TEST(PictureDecoder, WhatAJpegMakesItsDecoderDoIsBounded) {
  const struct {
    const char* what;
    std::vector<uint8_t> atTheBound, past;
    std::string why;
  } cases[] = {
      {"scans", JpegOfScans(500), JpegOfScans(501), "more than 500 scans"},
      {"memory",
       {},
       JpegNeedingHalfAGibibyte(),
       "decoding it would take more than 512 MiB, the bound of the JPEG decoder's memory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    if (!c.atTheBound.empty()) {
      EXPECT_TRUE(DecodePicture(c.atTheBound, &error)) << error;
    }
    const CallCost cost = CostOf([&] { EXPECT_FALSE(DecodePicture(c.past, &error)); });
    EXPECT_EQ(error, c.why);
    EXPECT_LT(cost.residentMiB, 64);
  }
}

// A PNG's ancillary chunks of every kind are passed over unread, however large: none that libpng
// keeps (a palette, transparency) can reach its bound of 8 MiB a chunk.
TEST(PictureDecoder, APngsAncillaryChunksArePassedOverUnread) {
  for (const char* kind : {"tEXt", "zTXt", "iTXt", "iCCP", "eXIf", "sPLT", "abCd"}) {
    SCOPED_TRACE(kind);
    const std::vector<uint8_t> png = PngWithChunk(kind, (size_t(8) << 20) + 1);
    std::string error;
    const CallCost cost = CostOf([&] { EXPECT_TRUE(DecodePicture(png, &error)) << error; });
    EXPECT_LT(cost.residentMiB, 4);
  }
}

// libpng keeps no chunk of more than 8 MiB, also of what a compressed one inflates to: with the
// decoder's bounds, a text that inflates to 8 MiB and 64 bytes is dropped, one of 64 bytes less
// than 8 MiB kept. (The decoder passes over texts unread besides.)
TEST(PictureDecoder, LibpngKeepsNoChunkOfMoreThan8MiB) {
  constexpr size_t kBound = size_t(8) << 20;
  EXPECT_EQ(TextsLibpngKeeps(PngWithChunk("zTXt", CompressedText(kBound - 64))), 1);
  EXPECT_EQ(TextsLibpngKeeps(PngWithChunk("zTXt", CompressedText(kBound + 64))), 0);
}

// The offset of the chunk of type `type` (its length field) after `from`; the file's size when
// there is none.
size_t ChunkAt(const std::vector<uint8_t>& png, const char* type, size_t from = 8) {
  for (size_t at = 8; at + 8 <= png.size();) {
    if (at >= from && std::equal(type, type + 4, &png[at + 4])) return at;
    at += 12 + (size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 |
                png[at + 3]);
  }
  return png.size();
}

// A large PNG's data is inflated on a thread of its own and handed to libpng: the rows of every
// layout are libpng's, and damaged data fails as libpng reading the file fails.
TEST(PictureDecoder, LargePngsInflatedAheadGiveTheirPixelsAndTheirErrors) {
  // Past a mebipixel, in IDAT chunks of 8 KiB.
  const int w = 1030, h = 1020;
  struct Layout {
    const char* name;
    int colorType, depth;
  };
  const Layout layouts[] = {
      {"rgb", PNG_COLOR_TYPE_RGB, 8},
      {"rgba 16-bit", PNG_COLOR_TYPE_RGB_ALPHA, 16},
      {"grey 1-bit", PNG_COLOR_TYPE_GRAY, 1},
      {"grey alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
      {"palette with transparency", PNG_COLOR_TYPE_PALETTE, 8},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    const PngFile png = LibPng(w, h, l.colorType, l.depth, false);
    std::string error;
    const auto picture = DecodePicture(png.bytes, &error);
    ASSERT_TRUE(picture) << error;
    EXPECT_TRUE(picture->argb == png.pixels);
  }

  const std::vector<uint8_t> rgb = LibPng(w, h, PNG_COLOR_TYPE_RGB, 8, false).bytes;
  const size_t firstIdat = ChunkAt(rgb, "IDAT");
  const size_t secondIdat = ChunkAt(rgb, "IDAT", firstIdat + 1);
  ASSERT_LT(secondIdat, rgb.size());
  struct Damage {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* error;
  };
  const Damage damages[] = {
      {"cut in its pixels", [](auto& png) { png.resize(png.size() / 2); }, "truncated picture"},
      {"a deflate block of no type", [firstIdat](auto& png) { png[firstIdat + 8 + 2] |= 0x06; },
       "IDAT: invalid block type"},
      {"fewer rows than its header says", [](auto& png) { ++png[22]; },  // 256 rows more
       "Not enough image data"},
      {"another chunk among its IDAT chunks",
       [secondIdat](auto& png) {
         const uint8_t text[12] = {0, 0, 0, 0, 't', 'E', 'X', 't', 0, 0, 0, 0};
         png.insert(png.begin() + std::ptrdiff_t(secondIdat), text, text + 12);
       },
       "Not enough image data"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    std::vector<uint8_t> png = rgb;
    d.damage(png);
    std::string error;
    EXPECT_FALSE(DecodePicture(png, &error));
    EXPECT_EQ(error, d.error);
  }
}

// The threads of this process named `name`.
int ThreadsNamed(const std::string& name) {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string comm;
    std::getline(std::ifstream(task.path() / "comm"), comm);
    count += comm == name ? 1 : 0;
  }
  return count;
}

// A PNG of kRowsAheadPixels pixels or more has its data inflated on a thread of its own while its
// rows are read; a smaller one, or an interlaced one, is read on the reading thread alone.
TEST(PictureDecoder, OnlyALargePngIsInflatedOnAThreadOfItsOwn) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    int inflating;
  };
  // Each inflates to 3 MiB or more, past what the ring holds: after a row, the thread waits on a
  // full ring.
  const int rows = int(gfx::image::kRowsAheadPixels / 1024);
  const Case cases[] = {
      {"1024 x 2048", LibPng(1024, 2048, PNG_COLOR_TYPE_RGB, 8, false).bytes, 1},
      {"1000 x 1000", LibPng(1000, 1000, PNG_COLOR_TYPE_RGB, 8, false).bytes, 0},
      {"1024 x 2048 interlaced", LibPng(1024, 2048, PNG_COLOR_TYPE_RGB, 8, true).bytes, 0},
      {"the bound's pixels", LibPng(1024, rows, PNG_COLOR_TYPE_RGB, 8, false).bytes, 1},
      {"a row fewer", LibPng(1024, rows - 1, PNG_COLOR_TYPE_RGB, 8, false).bytes, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read as the picture loader reads, on background work, whose threads carry their names.
    std::thread([&c] {
      sys::RunThisThreadInTheBackground("test loader");
      const auto picture = OpenPicture(c.file);
      ASSERT_TRUE(picture);
      Words row(picture->Info().width);
      ASSERT_TRUE(picture->Read(row.data()));
      EXPECT_EQ(ThreadsNamed("png inflate"), c.inflating);
    }).join();
  }
}

}  // namespace
}  // namespace gfx_image_test
