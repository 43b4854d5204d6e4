/*
 * Follows picture records through the player's texture cache: a record with an id, a module name,
 * stored bytes or a path goes into GetLinkTexture, and the source that won is told by width,
 * aspect, first texel or texture identity. A record without a path tries its module first, then
 * its stored bytes; if the module cannot be read, the player's own picture of that id comes last.
 * A lookup that finds nothing gives no texture, yet still reports a size of 800 x 600. Two tests
 * capture stderr, because a picture left out is reported once and the wording is fixed. Others
 * check the built-in pictures and the raw bytes that LoadFromModule puts into a record.
 */
#include <gtest/gtest.h>

#include "platform/gfx/image/d3dx_image_types.h"
#include "platform/gfx/image/picture_decoder.h"
#include "platform/gfx/surface_pixels.h"
#include "platform/gfx_image/picture_bytes.h"
#include "platform/res/data_modules.h"
#include "platform/res/unread_modules.h"
#include "platform/stderr_capture.h"
#include "player/resources/module_resources.h"
#include "player/resources/picture_textures.h"
#include "player/resources/texture_cache.h"
#include "player/support/body_writer.h"
#include "player/support/document_fixture.h"
#include "player/support/pe_module_writer.h"

namespace document_test {
namespace {

using TextureCacheTest = DocumentTest;

TEST_F(TextureCacheTest, TheMostRecentLiveCacheIsCurrent) {
  TextureCache* documentCache = TextureCache::Current();
  ASSERT_NE(documentCache, nullptr);
  {
    TextureCache later;
    EXPECT_EQ(TextureCache::Current(), &later);
    // Doc().Cache() follows Current() instead of staying with the cache the document began with,
    // so a reference obtained before `later` existed names another object than a fresh call does.
    EXPECT_EQ(&Doc().Cache(), &later);
  }
  EXPECT_EQ(TextureCache::Current(), documentCache) << "a deleted cache is never current";
}

TEST_F(TextureCacheTest, MissingLibraryFallsBackToThePlayersOwnPictures) {
  EXPECT_EQ(res::GetDataModule(u"glimres.dll"), nullptr);
  // A null module handle selects the player's own resources, so the null from the failed lookup
  // leads to the same place as the explicit nullptr below. Equal data pointers show one shared
  // resource, not two equal copies.
  const auto viaMissing = res::FindResource(res::GetDataModule(u"glimres.dll"), u"DDS", 54);
  const auto own = res::FindResource(nullptr, u"DDS", 54);
  ASSERT_TRUE(viaMissing && own);
  EXPECT_EQ(viaMissing->data(), own->data());

  // The cache reads an empty module name as the player's own module...
  TextureCache& cache = Doc().Cache();
  const TextureRef first = cache.GetLinkTexture(Record(54, u""));
  ASSERT_TRUE(first.texture);
  EXPECT_EQ(first.width, 64u);
  EXPECT_EQ(cache.GetLinkTexture(Record(54, u"")).texture.Get(), first.texture.Get())
      << "cached under the null module";
  // ...and a named module that cannot be read as missing: the record's own bytes count first,
  // then the player's own picture of the id stands in.
  const TextureRef stored = cache.GetLinkTexture(Record(54, u"glimres.dll", Png(6, 3)));
  ASSERT_TRUE(stored.texture);
  // The aspect is height over width: 3 / 6 = 0.5 here, and 600 / 800 = 0.75 for the size reported
  // without a texture below.
  EXPECT_EQ(stored.aspect, 0.5f);
  // Id 57 has not been requested before, so no entry made by the requests above can answer in
  // place of the fallback.
  const TextureRef substitute = cache.GetLinkTexture(Record(57, u"glimres.dll"));
  ASSERT_TRUE(substitute.texture);
  EXPECT_EQ(substitute.width, 64u);
  const TextureRef missing = cache.GetLinkTexture(Record(3, u"glimres.dll"));
  EXPECT_FALSE(missing.texture) << "the player holds no picture 3";
  EXPECT_EQ(missing.width, 800u);
  EXPECT_EQ(missing.height, 600u);
  EXPECT_EQ(missing.aspect, 0.75f);
  // Has to come after the failed request for the same id and module name, since that request
  // leaves the entry without a texture. Only this record carries bytes.
  const TextureRef later = cache.GetLinkTexture(Record(3, u"glimres.dll", Png(6, 3)));
  EXPECT_TRUE(later.texture) << "an entry without a texture is tried again";
}

TEST_F(TextureCacheTest, ModulePictureWinsAndBrokenOnesFallBackToStoredBytes) {
  const std::string name = UniqueModuleName("pictures");
  // Picture 5 is a valid 8 x 4 image and picture 6 is three bytes that do not decode. The records
  // below store 2 x 2 images, so a width of 8 or 2 tells which source was used.
  PeModuleWriter().AddDds(5, Png(8, 4, 0xFFFF0000)).AddDds(6, {1, 2, 3}).WriteTo(folder_ / name);
  const zkw_string module = FromUtf8((folder_ / name).string());
  TextureCache& cache = Doc().Cache();
  const TextureRef fromModule = cache.GetLinkTexture(Record(5, module, Png(2, 2)));
  EXPECT_EQ(fromModule.width, 8u);
  EXPECT_EQ(FirstTexel(fromModule.texture.Get()), 0xFFFF0000u);
  const TextureRef fallback = cache.GetLinkTexture(Record(6, module, Png(2, 2, 0xFF00FF00)));
  EXPECT_EQ(fallback.width, 2u);
  EXPECT_EQ(FirstTexel(fallback.texture.Get()), 0xFF00FF00u);
}

TEST_F(TextureCacheTest, RecordsWithPathsUseTheirBytesOrTheirFile) {
  TextureCache& cache = Doc().Cache();
  const ResourceDataRecord withBytes = Record(0, u"", Png(4, 4), u"C:\\x.png");
  EXPECT_NE(cache.GetLinkTexture(withBytes).texture.Get(),
            cache.GetLinkTexture(withBytes).texture.Get())
      << "stored bytes are decoded at every request";

  const zkw_string path = WriteFile("file.png", Png(2, 6));
  const TextureRef file = cache.GetLinkTexture(Record(0, u"", {}, path));
  EXPECT_EQ(file.height, 6u);
  // Both calls share one texture for a path whose picture comes from the file, unlike the record
  // above whose stored bytes are decoded anew.
  EXPECT_EQ(cache.GetFileTexture(Record(0, u"", {}, path)).texture.Get(), file.texture.Get());
  const TextureRef missing = cache.GetLinkTexture(Record(0, u"", {}, path + u".missing"));
  EXPECT_FALSE(missing.texture);
  EXPECT_EQ(missing.width, 800u);
}

// A picture whose bytes cannot be decoded, and that nothing stands in for, is left out with one
// line that names it and says why, however often it is asked for: a header that claims more
// than the bounds, broken bytes, a stored file of either, a file that is not there. A broken
// picture that the record's own bytes replace says nothing.
TEST_F(TextureCacheTest, APictureLeftOutSaysSoOnce) {
  // PNGs whose IHDR claims another width and height.
  const auto claiming = [](uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = Png(4, 4);
    // In a PNG the signature, chunk length and chunk type take 16 bytes, so the width sits at
    // offset 16 and the height at 20, both big-endian: 30000 is 0x7530 and becomes 00 00 75 30.
    // The chunk's checksum stays that of the 4 x 4 image, yet the messages expected below speak of
    // the claimed size.
    for (int i = 0; i < 4; ++i) {
      png[16 + i] = uint8_t(width >> (24 - 8 * i));
      png[20 + i] = uint8_t(height >> (24 - 8 * i));
    }
    return png;
  };
  // Each claim is reported for a different bound, which also fixes their order. 30000 exceeds
  // 16384 a side, and that is named although the pixel count is too high as well. 8193 x 8193 =
  // 67125249 pixels passes the sides but not 67108864. 16000 x 100 = 1600000 pixels passes both,
  // but at 4096 pixels a byte it would need at least 391 bytes.
  const std::vector<uint8_t> lying = claiming(30000, 30000), greedy = claiming(16000, 100),
                             many = claiming(8193, 8193);
  const std::string name = UniqueModuleName("pictures");
  PeModuleWriter().AddDds(6, {1, 2, 3}).WriteTo(folder_ / name);
  const zkw_string module = FromUtf8((folder_ / name).string());
  const zkw_string lyingFile = WriteFile("lying.png", lying);
  TextureCache& cache = Doc().Cache();

  StderrCapture capture;
  // The second round must add nothing to the captured text. The lines expected below therefore
  // stand in the order of the requests of the first round.
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(cache.GetLinkTexture(Record(0, u"", lying, u"C:\\lying.png")).texture);
    EXPECT_FALSE(cache.GetLinkTexture(Record(0, u"", greedy, u"C:\\greedy.png")).texture);
    EXPECT_FALSE(cache.GetLinkTexture(Record(0, u"", many, u"C:\\many.png")).texture);
    EXPECT_FALSE(cache.GetLinkTexture(Record(6, module)).texture);
    EXPECT_FALSE(cache.GetLinkTexture(Record(0, u"", {}, lyingFile)).texture);
    EXPECT_FALSE(cache.GetLinkTexture(Record(0, u"", {}, lyingFile + u".missing")).texture);
  }
  EXPECT_TRUE(cache.GetLinkTexture(Record(6, module, Png(2, 2))).texture);
  const std::string pastTheSide =
      " is left out: it claims 30000 x 30000 pixels, past the bound of 16384 a side\n";
  EXPECT_EQ(capture.Take(),
            "Vornview: the picture C:\\lying.png" + pastTheSide +
                "Vornview: the picture C:\\greedy.png is left out: it claims 16000 x 100 pixels, "
                "more than its " +
                std::to_string(greedy.size()) +
                " bytes can hold (the bound is 4096 pixels a byte)\n"
                "Vornview: the picture C:\\many.png is left out: it claims 8193 x 8193 pixels, "
                "past the bound of 67108864 pixels\n"
                "Vornview: the picture 6 of " +
                ToUtf8(module) + " is left out: unknown image type\n" + "Vornview: the picture " +
                ToUtf8(lyingFile) + pastTheSide + "Vornview: the picture " + ToUtf8(lyingFile) +
                ".missing is left out: there is no such file\n");
}

// A picture of a named module that is left out says why in one line, once however often it is
// asked for: the module cannot be read (and what is wrong with it), or it holds no picture of
// the id. Bytes the project stores stand in without a line, and so does the player's own
// picture of the id for a module that cannot be read.
TEST_F(TextureCacheTest, AModulePictureLeftOutSaysWhyOnce) {
  const std::string name = UniqueModuleName("pictures");
  PeModuleWriter().AddDds(5, Png(8, 4)).WriteTo(folder_ / name);
  struct Case {
    zkw_string module;
    std::string why;
    // True when the module itself can be read and merely lacks the id. The player's own picture is
    // expected to stand in only where this is false.
    bool read;
  };
  std::vector<Case> cases = {
      {FromUtf8((folder_ / name).string()), "its module holds no picture of that id", true}};
  for (const UnreadModule& m : MakeUnreadModules(folder_ / "unread"))
    cases.push_back({FromUtf8(m.path.string()), "its module is not read: " + m.why, false});
  TextureCache& cache = Doc().Cache();
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.module));
    StderrCapture capture;
    EXPECT_FALSE(cache.GetLinkTexture(Record(4321, c.module)).texture);
    EXPECT_FALSE(cache.GetLinkTexture(Record(4321, c.module)).texture);
    // Id 4322 is new to the cache, so a line about it would not be hidden by the earlier report on
    // 4321; the exact comparison below would catch it.
    EXPECT_TRUE(cache.GetLinkTexture(Record(4322, c.module, Png(2, 2))).texture);
    if (!c.read) {
      EXPECT_TRUE(cache.GetLinkTexture(Record(57, c.module)).texture);
    }
    EXPECT_EQ(capture.Take(), "Vornview: the picture 4321 of " + ToUtf8(c.module) +
                                  " is left out: " + c.why + "\n");
  }
}

TEST_F(TextureCacheTest, BuiltinPictureTwoHasAFullMipChain) {
  ComRef<gfx::Texture> chain;
  ASSERT_EQ(LoadBuiltinTexture(2, chain, true), gfx::kOk);
  // The sides halve from 64 through 32, 16, 8, 4 and 2 to 1, which makes 7 levels.
  EXPECT_EQ(chain->GetLevelCount(), 7u) << "64 x 64 down to 1 x 1";
  ComRef<gfx::Texture> single;
  ASSERT_EQ(LoadBuiltinTexture(2, single, false), gfx::kOk);
  EXPECT_EQ(single->GetLevelCount(), 1u);
  ComRef<gfx::Texture> none;
  EXPECT_EQ(LoadBuiltinTexture(3, none, false), gfx::kFail);
  // The result depends on what the reference holds on entry: picture 3 does not exist, so the
  // empty `none` gives kFail, while `single` still holds picture 2 and gives kOk. Success here
  // does not mean that the requested picture was loaded.
  EXPECT_EQ(LoadBuiltinTexture(3, single, false), gfx::kOk)
      << "a missing picture keeps what is held";

  ComRef<gfx::Texture> cached = Doc().Cache().GetBuiltinTexture();
  EXPECT_EQ(cached->GetLevelCount(), 7u);
  EXPECT_EQ(Doc().Cache().GetBuiltinTexture().Get(), cached.Get());
}

TEST_F(TextureCacheTest, EveryBuiltinPictureDecodes) {
  // Together with the two loops this makes 4 + 29 + 40 = 73 ids, with id 73 itself left out.
  std::vector<uint16_t> ids = {2, 54, 57, 228};
  for (uint16_t id = 60; id <= 89; ++id)
    if (id != 73) ids.push_back(id);
  for (uint16_t id = 2000; id <= 2039; ++id)
    ids.push_back(id);
  for (uint16_t id : ids) {
    const auto bytes = res::FindResource(nullptr, u"DDS", id);
    ASSERT_TRUE(bytes) << id;
    const TextureRef made = CreateTextureFromBytes(*bytes);
    EXPECT_TRUE(made.texture) << id;
    // A width of 800 is what a failed lookup reports, so it would mean that no picture was
    // decoded.
    EXPECT_NE(made.width, 800u) << id;
  }
}

TEST_F(TextureCacheTest, TrailPictureIsWhiteAndClearAtBothEdges) {
  const auto bytes = res::FindResource(nullptr, u"DDS", 228);
  ASSERT_TRUE(bytes);
  const auto picture = gfx::image::DecodePicture(*bytes);
  ASSERT_TRUE(picture && picture->hasAlpha);
  const uint32_t w = picture->width;
  ASSERT_GE(w, 16u);
  for (uint32_t y = 0; y < picture->height; ++y) {
    // Rows are packed without padding, so row y starts at y * w. Each texel holds alpha in its top
    // byte and colour in the lower 24 bits, which must be white even where the texel is clear.
    const uint32_t* row = &picture->argb[size_t{y} * w];
    for (uint32_t x = 0; x < w; ++x)
      EXPECT_EQ(row[x] & 0xFFFFFF, 0xFFFFFFu) << x << ", " << y;
    EXPECT_LE(row[0] >> 24, 2u) << "clear at u = 0";
    EXPECT_LE(row[w - 1] >> 24, 2u) << "clear at u = 1";
    EXPECT_GE(row[w / 2] >> 24, 250u) << "opaque in the middle";
    // Starts at 1 because each texel is compared with its left neighbour. At a width of 64, x = 1
    // pairs with 62 and x = 31 with 32; the outermost pair is held to an alpha of at most 2 above.
    for (uint32_t x = 1; x < w / 2; ++x) {
      EXPECT_GE(row[x] >> 24, row[x - 1] >> 24) << "rises towards the middle at " << x;
      EXPECT_EQ(row[x] >> 24, row[w - 1 - x] >> 24) << "symmetric at " << x;
    }
  }
}

TEST_F(TextureCacheTest, ModuleResourcesReplaceRecordBytesWithoutRunningCode) {
  const std::string name = UniqueModuleName("records");
  PeModuleWriter().AddDds(7, {1, 2}).AddRcData(8, {3, 4, 5}).WriteTo(folder_ / name);
  const zkw_string module = FromUtf8((folder_ / name).string());
  // The single byte 9 marks the record's old contents: it must be gone after a successful load and
  // still be there after a failed one. The bytes {1, 2} are no picture, so the load copies them
  // without decoding.
  ResourceDataRecord dds = Record(7, module, {9});
  ASSERT_TRUE(LoadFromModule(dds));
  EXPECT_EQ(dds.bytes, (std::vector<uint8_t>{1, 2}));
  // The low 16 bits of 0x30008 give resource number 8, which is found among the raw data
  // resources, whereas the plain id 7 above was found among the DDS ones.
  ResourceDataRecord rc = Record(0x30008, module, {9});
  ASSERT_TRUE(LoadFromModule(rc));
  EXPECT_EQ(rc.bytes, (std::vector<uint8_t>{3, 4, 5}));
  ResourceDataRecord none = Record(9, module, {9});
  EXPECT_FALSE(LoadFromModule(none));
  EXPECT_EQ(none.bytes, (std::vector<uint8_t>{9}));
}

}  // namespace
}  // namespace document_test
