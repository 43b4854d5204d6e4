/*
 * Turns encoded pictures into textures and checks the size, format, levels and pixels that come
 * out, as well as the result codes for data that cannot be loaded. Test pictures are built as
 * 0xAARRGGBB words or packed DDS levels, encoded to file bytes in memory, and passed through the
 * loaders of PictureTest. The texture is then read back, as words by LevelPixels or as stored
 * bytes by LevelBytes, and compared with what went in. Two tests also load from disk, and the one
 * about stopping calls the preparing step directly, without a device.
 */
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gfx/image/d3dx_texture.h"
#include "platform/gfx/texture_format.h"
#include "platform/gfx_image/image_fixture.h"
#include "platform/gfx_image/picture_bytes.h"

namespace gfx_image_test {
namespace {

// Level `level` of a texture as 0xAARRGGBB words (A8R8G8B8 or X8R8G8B8 textures).
Words LevelPixels(Texture* t, uint32_t level = 0) {
  std::vector<uint8_t> bytes;
  uint32_t pitch = 0;
  EXPECT_EQ(t->ReadLevel(level, &bytes, &pitch), kOk);
  SurfaceDesc d;
  EXPECT_EQ(t->GetLevelDesc(level, &d), kOk);
  Words out(size_t(d.width) * d.height);
  // The pitch may be longer than a row of pixels, so rows are copied one at a time and the result
  // is packed: pixel (x, y) is at y * width + x.
  for (uint32_t y = 0; y < d.height; ++y)
    std::memcpy(&out[size_t(y) * d.width], &bytes[size_t(y) * pitch], d.width * 4);
  return out;
}

// A level just as ReadLevel gives it, with no unpacking, so it also serves block-compressed and
// bump formats, which LevelPixels cannot read.
std::vector<uint8_t> LevelBytes(Texture* t, uint32_t level = 0) {
  std::vector<uint8_t> bytes;
  uint32_t pitch = 0;
  EXPECT_EQ(t->ReadLevel(level, &bytes, &pitch), kOk);
  return bytes;
}

// Loads pictures with the texture size left to the loader (D3DX_DEFAULT both ways), which rounds
// each side up to a power of two. A test that needs a size of its own calls
// D3DXCreateTextureFromFileInMemoryEx itself.
class PictureTest : public ImageTest {
 protected:
  // Mip levels default to D3DX_FILTER_NONE, which does not compute them from the level above; a
  // test that wants them made must pass mipFilter. Info may be null.
  HResult Load(const std::vector<uint8_t>& file, uint32_t filter, uint32_t levels,
               D3DXIMAGE_INFO* info, ComPtr<Texture>* out, Format format = Format::Unknown,
               uint32_t mipFilter = D3DX_FILTER_NONE) {
    return D3DXCreateTextureFromFileInMemoryEx(
        device_.Get(), file.data(), uint32_t(file.size()), D3DX_DEFAULT, D3DX_DEFAULT, levels, 0,
        format, Pool::Managed, filter, mipFilter, 0, info, out->Put());
  }
  // The same from a file, one level.
  HResult LoadFile(const std::filesystem::path& file, uint32_t filter, D3DXIMAGE_INFO* info,
                   ComPtr<Texture>* out) {
    return D3DXCreateTextureFromFileExW(device_.Get(), file, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                        Format::Unknown, Pool::Managed, filter, D3DX_FILTER_NONE, 0,
                                        info, out->Put());
  }
};

// A picture whose pixels say where they are: red = x, green = y, blue 0x80.
Words Ramp(int width, int height, uint32_t alpha = 0xFF) {
  // Coordinates are kept to 8 bits, so red and green start again at 0 after 256 pixels: x = 299
  // gives red 43.
  Words p;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      p.push_back(alpha << 24 | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | 0x80);
  return p;
}

TEST_F(PictureTest, FilterNonePutsThePictureInTheCornerOfAPowerOfTwoTexture) {
  const auto png = EncodePicture(FileKind::Png, 300, 200, 4, Ramp(300, 200, 0xC0));
  D3DXIMAGE_INFO info;
  ComPtr<Texture> t;
  ASSERT_EQ(Load(png, D3DX_FILTER_NONE, 1, &info, &t), kOk);
  EXPECT_EQ(info.Width, 300u);
  EXPECT_EQ(info.Height, 200u);
  EXPECT_EQ(info.Format, Format::A8R8G8B8);
  EXPECT_EQ(info.ImageFileFormat, D3DXIMAGE_FILEFORMAT::PNG);
  ASSERT_EQ(t->Width(), 512u);
  ASSERT_EQ(t->Height(), 256u);
  EXPECT_EQ(t->GetLevelCount(), 1u);
  EXPECT_EQ(t->GetFormat(), Format::A8R8G8B8);
  // The part of the texture the picture uses.
  EXPECT_EQ(float(info.Width) / float(t->Width()), 0.5859375f);
  // 300 / 512 and 200 / 256 are both exact in binary, so the floats can be compared for equality.
  EXPECT_EQ(float(info.Height) / float(t->Height()), 0.78125f);

  const Words px = LevelPixels(t.Get());
  EXPECT_EQ(px[0], 0xC0000080u);
  // The last pixel of the picture: red is 299 - 256 = 43 (0x2B) and green 199 (0xC7), so the word
  // is 0xC02BC780. It has index 199 * 512 + 299 because rows are as long as the texture, not the
  // picture.
  EXPECT_EQ(px[199 * 512 + 299], 0xC0000080u | 299 % 256 << 16 | 199 << 8);
  EXPECT_EQ(px[0 * 512 + 300], 0u);  // right of the picture: transparent black
  EXPECT_EQ(px[200 * 512 + 0], 0u);  // below it
  EXPECT_EQ(px[255 * 512 + 511], 0u);
}

// A picture of a million pixels or more is decoded on a thread of its own, ahead of the texture's
// rows: every row still lands where it belongs.
TEST_F(PictureTest, ALargePictureDecodedAheadFillsEveryRowInPlace) {
  // 1030 * 1020 is 1,050,600 pixels, just over the million. The width also passes 1024, so the
  // texture is 2048 wide and its rows differ in length from the picture's.
  constexpr int kWidth = 1030, kHeight = 1020;
  Words p;
  // Red and green hold the low 8 bits of x and y, and blue the bits above them (y >> 8 is at most
  // 3, x >> 8 at most 4). No two pixels are alike, so a row that lands 256 rows off still shows.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      p.push_back(0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 |
                  uint32_t(y >> 8) << 4 | uint32_t(x >> 8));
  const auto png = EncodePicture(FileKind::Png, kWidth, kHeight, 3, p);
  ComPtr<Texture> t;
  ASSERT_EQ(Load(png, D3DX_FILTER_NONE, 1, nullptr, &t), kOk);
  ASSERT_EQ(t->Width(), 2048u);
  const Words px = LevelPixels(t.Get());
  // Mismatches are counted and checked once, so a misplaced row does not print a failure for each
  // of its pixels.
  int wrong = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      wrong += px[size_t(y) * 2048 + size_t(x)] != p[size_t(y) * kWidth + size_t(x)] ? 1 : 0;
  EXPECT_EQ(wrong, 0);
}

TEST_F(PictureTest, FilterTriangleResamplesToFillTheTexture) {
  // Left half black, right half white: the texture keeps that split across its whole width.
  Words p;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x)
      p.push_back(x < 15 ? 0xFF000000 : 0xFFFFFFFF);
  const auto bmp = EncodePicture(FileKind::Bmp, 30, 20, 3, p);
  D3DXIMAGE_INFO info;
  ComPtr<Texture> t;
  ASSERT_EQ(Load(bmp, D3DX_FILTER_TRIANGLE, 1, &info, &t), kOk);
  EXPECT_EQ(info.ImageFileFormat, D3DXIMAGE_FILEFORMAT::BMP);
  EXPECT_EQ(info.Format, Format::X8R8G8B8);
  ASSERT_EQ(t->Width(), 32u);
  ASSERT_EQ(t->Height(), 32u);
  const Words px = LevelPixels(t.Get());
  // The split at column 15 of 30 scales to 15 * 32 / 30 = 16, the middle of the texture. The rows
  // tried are the first, a middle one and the last, since the height is stretched too, from 20 to
  // 32.
  for (uint32_t y : {0u, 16u, 31u}) {
    EXPECT_EQ(px[y * 32 + 0], 0xFF000000u);
    EXPECT_EQ(px[y * 32 + 31], 0xFFFFFFFFu);
    // The edge falls between pixels 15 and 16, which mix a little of the other side.
    EXPECT_LT(px[y * 32 + 15] & 0xFF, 0x40u);
    EXPECT_GT(px[y * 32 + 16] & 0xFF, 0xC0u);
    // Brightness may only rise from left to right, so a filter that overshoots or ripples beside
    // the edge fails here.
    for (uint32_t x = 1; x < 32; ++x)
      EXPECT_GE(px[y * 32 + x] & 0xFF, px[y * 32 + x - 1] & 0xFF);
  }
}

TEST_F(PictureTest, PicturesWiderThanTheDeviceAreScaledDownToIt) {
  // 6000 x 3, a grey ramp from black to white: rounded up to 8192, past the device's 4096.
  const uint32_t w = 6000, h = 3;
  Words p;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      p.push_back(0xFF000000u | (x * 255 / (w - 1)) * 0x010101u);
  // One channel makes a grey PNG; nothing is lost, as red, green and blue are equal in each pixel
  // of the ramp.
  const auto png = EncodePicture(FileKind::Png, int(w), int(h), 1, p);
  D3DXIMAGE_INFO info;
  ComPtr<Texture> t;
  ASSERT_EQ(Load(png, D3DX_FILTER_TRIANGLE, 1, &info, &t), kOk);
  EXPECT_EQ(info.Width, w);  // the file's size, as it is
  EXPECT_EQ(info.Height, h);
  // The width is limited to 4096 while the height follows its own rounding, 3 up to 4: the two
  // sides are scaled independently.
  ASSERT_EQ(t->Width(), 4096u);
  ASSERT_EQ(t->Height(), 4u);
  Words px = LevelPixels(t.Get());
  // The whole ramp fills the texture.
  EXPECT_EQ(px[0], 0xFF000000u);
  EXPECT_EQ(px[4095], 0xFFFFFFFFu);
  // Column 2048 is halfway across, near source column 3000, where 3000 * 255 / 5999 gives 127.
  // That is within 1 of 0x80. The last row is read to show that the ramp reaches the bottom as
  // well.
  EXPECT_TRUE(gfx_test::ColorNear(px[3 * 4096 + 2048], 0xFF808080, 1));
  // An assertion, so that the first step down ends the test instead of reporting up to 4095 of
  // them.
  for (uint32_t x = 1; x < 4096; ++x)
    ASSERT_GE(px[x] & 0xFF, px[x - 1] & 0xFF) << x;

  // Filter NONE keeps the part that fits: the left 4096 columns, unscaled.
  ASSERT_EQ(Load(png, D3DX_FILTER_NONE, 1, &info, &t), kOk);
  px = LevelPixels(t.Get());
  // Index x is in row 0 of both the texture and the picture, so the words compare directly though
  // the rows differ in length.
  for (uint32_t x : {0u, 1000u, 4095u})
    EXPECT_EQ(px[x], p[x]) << x;
  // The picture has rows 0 to 2, so row 3 is the first one it does not reach.
  EXPECT_EQ(px[3 * 4096], 0xFF000000u);  // below the picture: black (X8R8G8B8 is opaque)
}

TEST_F(PictureTest, FullMipChainAveragesEachLevelFromTheOneAbove) {
  // 2 x 2 checks of four colours: level 1 is their average, and so on down to 1 x 1.
  const Words p = {0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000};
  const auto tga = EncodePicture(FileKind::Tga, 2, 2, 4, p);
  D3DXIMAGE_INFO info;
  ComPtr<Texture> t;
  // The 2 x 2 picture is enlarged to 8 x 8 by point sampling, which makes each colour a flat 4 x 4
  // block, and D3DX_DEFAULT levels asks for the whole chain.
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_.Get(), tga.data(), uint32_t(tga.size()), 8,
                                                8, D3DX_DEFAULT, 0, Format::Unknown, Pool::Managed,
                                                D3DX_FILTER_POINT, D3DX_DEFAULT, 0, &info, t.Put()),
            kOk);
  EXPECT_EQ(info.ImageFileFormat, D3DXIMAGE_FILEFORMAT::TGA);
  ASSERT_EQ(t->GetLevelCount(), 4u);  // 8, 4, 2, 1
  EXPECT_EQ(LevelPixels(t.Get(), 0)[0], 0xFF000000u);
  EXPECT_EQ(LevelPixels(t.Get(), 0)[7], 0xFF0000FFu);
  // Averaging 2 x 2 pixels inside a flat block changes nothing, so at level 2 each colour is down
  // to one pixel, still unmixed.
  EXPECT_EQ(LevelPixels(t.Get(), 2), (Words{0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000}));
  // Only here do the four colours meet: each channel is 255 in one pixel of four, and 255 / 4 =
  // 63.75 rounds to 0x40. Alpha is 255 in all four and stays so.
  EXPECT_TRUE(gfx_test::ColorNear(LevelPixels(t.Get(), 3)[0], 0xFF404040, 1));
}

TEST_F(PictureTest, DecodedFormatFollowsAlpha) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    Format format;
    D3DXIMAGE_FILEFORMAT kind;
  };
  // Half-transparent in every pixel, so the format cannot depend on the alpha values given here:
  // for the encoded pictures it follows from whether the file stores an alpha channel.
  const Words four(4, 0x80FF8040);
  const Case cases[] = {
      {"png rgb", EncodePicture(FileKind::Png, 2, 2, 3, four), Format::X8R8G8B8,
       D3DXIMAGE_FILEFORMAT::PNG},
      {"png grey", EncodePicture(FileKind::Png, 2, 2, 1, four), Format::X8R8G8B8,
       D3DXIMAGE_FILEFORMAT::PNG},
      {"png grey alpha", EncodePicture(FileKind::Png, 2, 2, 2, four), Format::A8R8G8B8,
       D3DXIMAGE_FILEFORMAT::PNG},
      {"tga rgba", EncodePicture(FileKind::Tga, 2, 2, 4, four), Format::A8R8G8B8,
       D3DXIMAGE_FILEFORMAT::TGA},
      {"bmp rgb", EncodePicture(FileKind::Bmp, 2, 2, 3, four), Format::X8R8G8B8,
       D3DXIMAGE_FILEFORMAT::BMP},
      {"jpeg", EncodePicture(FileKind::Jpg, 2, 2, 3, four), Format::X8R8G8B8,
       D3DXIMAGE_FILEFORMAT::JPG},
      {"gif opaque", TwoPixelGif(false), Format::X8R8G8B8, D3DXIMAGE_FILEFORMAT::GIF},
      {"gif transparent", TwoPixelGif(true), Format::A8R8G8B8, D3DXIMAGE_FILEFORMAT::GIF},
      {"dds keeps its own",
       MakeDds(Format::A8R8G8B8, 2, 2, {PackedLevel(Format::A8R8G8B8, 2, 2, 1)}), Format::A8R8G8B8,
       D3DXIMAGE_FILEFORMAT::DDS},
  };
  // From memory, and from a file, whose first bytes are looked at before the rest is read.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("picture_" + std::to_string(getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DXIMAGE_INFO info;
    ComPtr<Texture> t;
    ASSERT_EQ(Load(c.file, D3DX_FILTER_NONE, 1, &info, &t), kOk);
    EXPECT_EQ(info.Format, c.format);
    EXPECT_EQ(t->GetFormat(), c.format);
    EXPECT_EQ(info.ImageFileFormat, c.kind);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // LoadFile opens the path. Opening it also empties the file, so no bytes of a longer earlier
    // case remain.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(c.file.data()), std::streamsize(c.file.size()));
    D3DXIMAGE_INFO fromFile;
    ComPtr<Texture> read;
    ASSERT_EQ(LoadFile(file, D3DX_FILTER_NONE, &fromFile, &read), kOk);
    EXPECT_EQ(fromFile.Format, c.format);
    EXPECT_EQ(fromFile.ImageFileFormat, c.kind);
  }
  std::filesystem::remove(file);
  // The GIF's pixels: red, then transparent black.
  D3DXIMAGE_INFO info;
  ComPtr<Texture> t;
  ASSERT_EQ(Load(TwoPixelGif(true), D3DX_FILTER_NONE, 1, &info, &t), kOk);
  EXPECT_EQ(LevelPixels(t.Get())[0], 0xFFFF0000u);
  EXPECT_EQ(LevelPixels(t.Get())[1], 0u);
}

TEST_F(PictureTest, CompressingToDxt1KeepsTransparentPixels) {
  // A GIF-like picture: opaque colours and fully transparent pixels, made DXT1.
  Words p(16 * 4, 0xFF3080F0);
  // Rows are 16 long and 16 leaves 1 when divided by 3, so the transparent pixels shift by one
  // each row. Every 4 x 4 block therefore holds both kinds, and the encoder must keep them apart
  // within a block.
  for (int i = 0; i < 16 * 4; i += 3)
    p[i] = 0;
  const auto png = EncodePicture(FileKind::Png, 16, 4, 4, p);
  D3DXIMAGE_INFO info;
  ComPtr<Texture> t;
  ASSERT_EQ(Load(png, D3DX_FILTER_NONE, 1, &info, &t, Format::Dxt1), kOk);
  ASSERT_EQ(t->GetFormat(), Format::Dxt1);
  const auto blocks = LevelBytes(t.Get());
  // 16 x 4 pixels are four blocks of 4 x 4, at 8 bytes each in DXT1.
  ASSERT_EQ(blocks.size(), 4u * 8);
  std::vector<uint8_t> bgra(16 * 4 * 4);
  // DXT1 has one bit's worth of alpha: a block in its three-colour mode uses the fourth index for
  // transparent black, which decodes to a zero word.
  DecodeDxt(Format::Dxt1, blocks.data(), 16, 4, bgra.data());
  // Transparent pixels must come back exactly, while opaque ones may be off by 8 a channel,
  // because DXT1 keeps its end colours in 5, 6 and 5 bits.
  for (int i = 0; i < 16 * 4; ++i) {
    uint32_t v;
    std::memcpy(&v, &bgra[4 * i], 4);
    if (i % 3 == 0)
      EXPECT_EQ(v, 0u) << i;
    else
      EXPECT_TRUE(gfx_test::ColorNear(v, 0xFF3080F0, 8)) << i;
  }
}

TEST_F(PictureTest, DdsKeepsItsFormatAndLevels) {
  for (Format format : {Format::A8R8G8B8, Format::X8R8G8B8, Format::A8, Format::V8U8,
                        Format::V16U16, Format::Dxt1, Format::Dxt3, Format::Dxt5}) {
    SCOPED_TRACE(uint32_t(format));
    // Each side halves but stops at 1: 8 x 4, 4 x 2, 2 x 1, 1 x 1. The last two are smaller than a
    // DXT block, yet still take a whole one.
    const std::vector<std::vector<uint8_t>> levels = {
        PackedLevel(format, 8, 4, 1), PackedLevel(format, 4, 2, 2), PackedLevel(format, 2, 1, 3),
        PackedLevel(format, 1, 1, 4)};
    const auto dds = MakeDds(format, 8, 4, levels);
    D3DXIMAGE_INFO info;
    ComPtr<Texture> t;
    // D3DX_DEFAULT asks for the full chain, which the file already holds, so the levels must be
    // the stored ones and not made anew; the mip filter is NONE.
    ASSERT_EQ(Load(dds, D3DX_FILTER_NONE, D3DX_DEFAULT, &info, &t), kOk);
    EXPECT_EQ(info.Format, format);
    EXPECT_EQ(info.ImageFileFormat, D3DXIMAGE_FILEFORMAT::DDS);
    EXPECT_EQ(info.MipLevels, 4u);
    ASSERT_EQ(t->GetFormat(), format);
    ASSERT_EQ(t->GetLevelCount(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
      // Read before the format is looked at, so that reading an X8R8G8B8 level is still checked
      // for success though its bytes are not compared.
      std::vector<uint8_t> stored = LevelBytes(t.Get(), i);
      if (format == Format::X8R8G8B8) continue;  // the unused byte need not survive
      EXPECT_EQ(stored, levels[i]) << "level " << i;
    }
  }
}

TEST_F(PictureTest, DdsOfOddSizeGoesToTheCornerAndGetsItsMissingLevels) {
  // 10 x 3 DXT1 in a 16 x 4 texture: three blocks copied, the fourth transparent black.
  const auto level0 = PackedLevel(Format::Dxt1, 10, 3, 9);
  const auto dds = MakeDds(Format::Dxt1, 10, 3, {level0});
  D3DXIMAGE_INFO info;
  ComPtr<Texture> t;
  ASSERT_EQ(Load(dds, D3DX_FILTER_NONE, 1, &info, &t), kOk);
  ASSERT_EQ(t->Width(), 16u);
  ASSERT_EQ(t->Height(), 4u);
  std::vector<uint8_t> expected = level0;
  // One more block completes the row of four. Equal end colours select DXT1's three-colour mode,
  // and the 0xFF bytes set every index to 3, its transparent entry.
  expected.insert(expected.end(), {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(LevelBytes(t.Get()), expected);

  // An A8R8G8B8 picture without levels asked for with a full chain: the levels are made.
  Words p(4 * 4, 0x80402010);
  std::vector<uint8_t> bytes(p.size() * 4);
  std::memcpy(bytes.data(), p.data(), bytes.size());
  const auto argb = MakeDds(Format::A8R8G8B8, 4, 4, {bytes});
  // The mip filter has to be given: with the helper's NONE, levels 1 and 2 would not be averaged
  // from level 0.
  ASSERT_EQ(Load(argb, D3DX_FILTER_NONE, D3DX_DEFAULT, &info, &t, Format::Unknown, D3DX_DEFAULT),
            kOk);
  ASSERT_EQ(t->GetLevelCount(), 3u);
  // Every pixel has the same colour, so averaging keeps it down to the 1 x 1 level, alpha
  // included.
  EXPECT_EQ(LevelPixels(t.Get(), 2), Words{0x80402010});
}

TEST_F(PictureTest, BadDataFailsAndLeavesTheInformationAlone) {
  const std::vector<uint8_t> truncatedDds = [] {
    // 8 x 8 in DXT5 is four blocks of 16 bytes; with 63 of the 64 left, a single missing byte must
    // be enough to fail.
    auto d = MakeDds(Format::Dxt5, 8, 8, {PackedLevel(Format::Dxt5, 8, 8, 0)});
    d.resize(d.size() - 1);
    return d;
  }();
  const std::vector<std::vector<uint8_t>> bad = {
      {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'},
      truncatedDds,
      [] {
        auto png = EncodePicture(FileKind::Png, 4, 4, 3, Words(16, 0xFF000000));
        png.resize(png.size() / 2);
        return png;
      }(),
      // A TGA header claiming 16000 x 16000 pixels in a few bytes.
      {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3E, 0x80, 0x3E, 32, 8, 1, 2, 3, 4},
  };
  for (const auto& file : bad) {
    D3DXIMAGE_INFO info;
    // A marker value: it must still be there after the failure, which shows that info is written
    // only when the load succeeds.
    info.Width = 800;
    ComPtr<Texture> t;
    EXPECT_EQ(Load(file, D3DX_FILTER_TRIANGLE, 1, &info, &t), D3DXERR_INVALIDDATA);
    EXPECT_EQ(t.Get(), nullptr);
    EXPECT_EQ(info.Width, 800u);
  }
  // A null pointer with size 0 is a wrong call, not a damaged picture, and has a result code of
  // its own.
  ComPtr<Texture> t;
  EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(
                device_.Get(), nullptr, 0, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, Format::Unknown,
                Pool::Managed, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr, t.Put()),
            kInvalidCall);
  // A colour picture cannot become a bump map.
  const auto png = EncodePicture(FileKind::Png, 2, 2, 3, Words(4, 0xFF000000));
  // The PNG itself is sound; it is the conversion to V8U8 that is unavailable, hence neither of
  // the two codes above.
  EXPECT_EQ(Load(png, D3DX_FILTER_NONE, 1, nullptr, &t, Format::V8U8), kNotAvailable);
}

// A decoding whose stop has turned true ends at its next row with nothing, whatever it decodes:
// rows of a picture, a DDS level resampled, a mip level made of the one above.
TEST_F(PictureTest, ADecodingToldToStopEndsWithNothing) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    uint32_t levels;
  };
  // The DDS is 48 x 40, so filling a power-of-two texture takes resampling. Levels 0 asks for a
  // full mip chain, and 1024 x 1024 is 1,048,576 pixels, enough for decoding ahead.
  const Case cases[] = {
      {"a PNG", EncodePicture(FileKind::Png, 64, 48, 3, Ramp(64, 48)), 1},
      {"a JPEG", EncodePicture(FileKind::Jpg, 64, 48, 3, Ramp(64, 48)), 1},
      {"a DDS resampled",
       MakeDds(Format::A8R8G8B8, 48, 40, {PackedLevel(Format::A8R8G8B8, 48, 40, 0)}), 1},
      {"a mip chain", EncodePicture(FileKind::Png, 64, 64, 3, Ramp(64, 64)), 0},
      {"a PNG decoded ahead", EncodePicture(FileKind::Png, 1024, 1024, 3, Ramp(1024, 1024)), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The run that is not stopped shows that the same arguments succeed, so the failure of the
    // other one comes from the stop alone.
    for (const bool stopped : {false, true}) {
      // Set before the decoding starts and never changed, so the outcome does not depend on timing
      // between threads.
      const std::atomic<bool> stop{stopped};
      const PreparedPicture prepared =
          D3DXPreparePictureInMemory(c.file, D3DX_DEFAULT, D3DX_DEFAULT, c.levels, Format::Unknown,
                                     D3DX_FILTER_TRIANGLE, D3DX_FILTER_BOX, 0, 4096, 4096, &stop);
      // A stopped decoding must both report failure and hand back no levels, so a caller cannot
      // take a partly filled picture for a whole one.
      EXPECT_EQ(Succeeded(prepared.result), !stopped);
      EXPECT_EQ(prepared.levels.empty(), stopped);
    }
  }
}

const char* const kAssimpModels = "/usr/share/assimp/models";

TEST_F(PictureTest, RealPngAndProgressiveJpeg) {
  struct Case {
    const char* file;
    D3DXIMAGE_FILEFORMAT kind;
    uint32_t size;
    std::vector<std::pair<uint32_t, uint32_t>> pixels;  // (y * size + x, colour)
  };
  const Case cases[] = {
      // Coloured squares with captions, white on the right.
      {"/X/test.png",
       D3DXIMAGE_FILEFORMAT::PNG,
       512,
       {{5 * 512 + 5, 0xFFFBBC31}, {5 * 512 + 300, 0xFF7DFC31}, {5 * 512 + 500, 0xFFFFFFFF}}},
      // A bright flare on black.
      {"/OBJ/engineflare1.jpg",
       D3DXIMAGE_FILEFORMAT::JPG,
       128,
       {{0, 0xFF070707}, {64 * 128 + 64, 0xFFF9F4F8}, {127 * 128 + 127, 0xFF070707}}},
  };
  for (const Case& c : cases) {
    const std::filesystem::path path = std::string(kAssimpModels) + c.file;
    // GTEST_SKIP returns from the whole test, so an absent file also ends the loop; cases before
    // it have already been checked.
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is absent (assimp-testmodels)";
    SCOPED_TRACE(path.string());
    D3DXIMAGE_INFO info;
    ComPtr<Texture> t;
    ASSERT_EQ(LoadFile(path, D3DX_FILTER_TRIANGLE, &info, &t), kOk);
    EXPECT_EQ(info.ImageFileFormat, c.kind);
    EXPECT_EQ(info.Format, Format::X8R8G8B8);
    EXPECT_EQ(info.Width, c.size);
    EXPECT_EQ(info.Height, c.size);
    // Both pictures have power-of-two sides, so the texture keeps their size and the offsets y *
    // size + x apply to it unchanged.
    ASSERT_EQ(t->Width(), c.size);
    const Words px = LevelPixels(t.Get());
    // JPEG decoders may round differently, so each channel may be off by 4.
    for (auto [at, colour] : c.pixels)
      EXPECT_TRUE(gfx_test::ColorNear(px[at], colour, 4)) << at;
  }
}

}  // namespace
}  // namespace gfx_image_test
