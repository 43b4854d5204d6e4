// The colour, light, layer, heat and bump brushes drawn for real on a 64 x 64 back buffer: each
// changes the picture as its effect says, inside its mask only.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/link/builtin_effects.h"
#include "core/link/builtin_pictures.h"
#include "fx/colour/ds_color_shift_fx.h"
#include "fx/colour/ds_day_to_night.h"
#include "fx/colour/ds_saturation_wave_fx.h"
#include "fx/fx_fixture.h"
#include "fx/layer/ds_blure_fx.h"
#include "fx/layer/ds_erase_layer_fx.h"
#include "fx/layer/ds_pattern_brush.h"
#include "fx/light/ds_light_fx.h"
#include "fx/light/ds_light_fx_ii.h"
#include "fx/light/ds_light_wave_fx.h"
#include "fx/relief/ds_bump_fx.h"
#include "fx/relief/ds_heat_distortion.h"

namespace fx_test {
namespace {

using renderer_test::Channel;

constexpr int kRed = 16, kGreen = 8, kBlue = 0;

class ColourLayerPixelsTest : public FxTest {
 protected:
  void SetUp() override {
    FxTest::SetUp();
    std::vector<uint32_t> mask(64 * 64);
    for (uint32_t i = 0; i < mask.size(); ++i)
      mask[i] = i % 64 < 32 ? kWhite : kBlack;
    leftHalf_ = MakeTexture(64, 64, mask);
  }

  // The slide started on a 64 x 64 picture of those texels; answers its first frame.
  std::vector<uint32_t> StartOn(const std::vector<uint32_t>& texels) {
    ProvidePicture(BuiltinPicture(kDefaultBackgroundPicture), 64, 64, 64, 64, texels);
    StartSlide(renderer_);
    Frame(renderer_);
    return BackBufferPixels();
  }
  std::vector<uint32_t> StartOn(uint32_t colour) {
    return StartOn(std::vector<uint32_t>(64 * 64, colour));
  }

  // Black on the left half, white on the right: a hard edge for the blur.
  static std::vector<uint32_t> EdgeDownTheMiddle() {
    std::vector<uint32_t> texels(64 * 64);
    for (uint32_t i = 0; i < texels.size(); ++i)
      texels[i] = i % 64 < 32 ? kBlack : kWhite;
    return texels;
  }

  // The frame with the brush (limited to the left half, seen whole through the timeline) after
  // its clock ran for `seconds`, drawn right above the objects `below`.
  std::vector<uint32_t> Shown(DS_FX_Constructor& brush, float seconds = 0.5f,
                              RuntimeObjectList below = {}) {
    GiveMask(brush, leftHalf_);
    brush.timing.SetTiming(std::make_unique<FixedTimeline>(1.0f));
    DS_SafePtr<ZKW_RenderObj> object = MakeObject(brush);
    EXPECT_TRUE(Brushed(object).Brush().effect);
    Play(*object, 0.0f, seconds);
    below.insert(below.begin(), object);
    Frame(renderer_, below);
    return BackBufferPixels();
  }

  static uint32_t At(const std::vector<uint32_t>& frame, uint32_t x, uint32_t y) {
    return frame[size_t(y) * 64 + x];
  }

  // Whether `test` holds for every pixel of the left half, and for every one of the right half.
  template <class Test>
  static std::pair<bool, bool> Halves(const std::vector<uint32_t>& frame, Test test) {
    std::pair<bool, bool> all{true, true};
    for (uint32_t y = 0; y < 64; ++y)
      for (uint32_t x = 0; x < 64; ++x)
        (x < 32 ? all.first : all.second) &= test(At(frame, x, y), x, y);
    return all;
  }

  static bool Near(uint32_t colour, int shift, int value, int tolerance = 3) {
    return std::abs(int(Channel(colour, shift)) - value) <= tolerance;
  }

  DS_2D_Light renderer_;
  ComRef<gfx::Texture> leftHalf_;
};

TEST_F(ColourLayerPixelsTest, AThirdOfATurnMakesRedGreenInsideTheMask) {
  StartOn(0xFFFF0000);
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    DS_ColorShiftFX brush;
    brush.effectLink = BuiltinEffect(kColorShiftEffect);
    brush.mode.SetValue(mode);
    brush.hueMode.SetValue(0);
    brush.hueShift.SetValue(33);
    const auto frame = Shown(brush);
    const auto [inside, outside] = Halves(frame, [](uint32_t c, uint32_t x, uint32_t) {
      return x < 32 ? Near(c, kGreen, 255) && Channel(c, kRed) < 12 && Near(c, kBlue, 0)
                    : c == 0xFFFF0000u;
    });
    EXPECT_TRUE(inside) << std::hex << At(frame, 10, 10);
    EXPECT_TRUE(outside) << std::hex << At(frame, 50, 10);
  }
}

TEST_F(ColourLayerPixelsTest, FullDesaturationGivesGrey) {
  StartOn(0xFFFF0000);
  DS_DayToNight night;
  night.effectLink = BuiltinEffect(kDayToNightEffect);
  night.maskQuad.SetRect(64, 64, D3DXVECTOR3(32, 32, 0));
  night.multiplyColor.SetValue(0x00FFFFFF);
  night.softLight.SetHSB(0, 0, 50);  // grey: no soft light
  night.desaturation.SetValue(100);
  // Red's brightness: 0.299.
  const auto [grey, red] = Halves(Shown(night), [](uint32_t c, uint32_t x, uint32_t) {
    return x < 32 ? Near(c, kRed, 76) && Near(c, kGreen, 76) && Near(c, kBlue, 76)
                  : c == 0xFFFF0000u;
  });
  EXPECT_TRUE(grey);
  EXPECT_TRUE(red);

  // The saturation band taking all saturation away: red goes to its value, white.
  DS_SaturationWaveFX band;
  band.effectLink = BuiltinEffect(kSaturationWaveEffect);
  band.maskQuad.SetRect(64, 64, D3DXVECTOR3(32, 32, 0));
  band.bandWidth.SetValue(0);
  band.speed.SetValue(100);  // 1 a second
  band.sweepMode.SetValue(1);
  // Sweep mode 1 in an odd whole phase desaturates behind the band's front: at phase 1.99 the
  // front has nearly crossed the quad.
  const auto frame = Shown(band, 1.99f);
  EXPECT_EQ(At(frame, 5, 32), kWhite);
  EXPECT_EQ(At(frame, 40, 32), 0xFFFF0000u) << "outside the mask";
}

TEST_F(ColourLayerPixelsTest, LightLiftsGreyByItsStrength) {
  StartOn(0xFF808080);
  DS_LightFX light;
  light.pulseMode.SetValue(1);  // on at phase 8 (0.2 s)
  const auto [lifted, kept] = Halves(Shown(light, 0.2f), [](uint32_t c, uint32_t x, uint32_t) {
    return x < 32 ? Near(c, kRed, 179, 2) && Near(c, kBlue, 179, 2) : c == 0xFF808080u;
  });
  EXPECT_TRUE(lifted);
  EXPECT_TRUE(kept);
}

TEST_F(ColourLayerPixelsTest, BlendedLightNormalGivesItsColourAndScreenNeverDarkens) {
  const auto picture = StartOn(renderer_test::Stripes(64, 64, 8, kBlack, 0xFF406080));
  DS_LightFX_II light;
  light.effectLink = BuiltinEffect(kLightBlendEffect);
  light.strength.SetValue(100);
  light.lightColor.SetValue(0x00336699);  // red 0x99, green 0x66, blue 0x33
  const auto normal = Shown(light);
  const auto [coloured, kept] = Halves(normal, [&](uint32_t c, uint32_t x, uint32_t y) {
    return MaxDifference({c}, {x < 32 ? 0xFF996633u : At(picture, x, y)}) <= 2;
  });
  EXPECT_TRUE(coloured) << std::hex << At(normal, 4, 4);
  EXPECT_TRUE(kept);

  light.blendMode.SetValue(1);
  light.lightColor.SetValue(0x00808080);
  const auto screen = Shown(light);
  for (size_t i = 0; i < screen.size(); ++i) {
    for (int shift : {kRed, kGreen, kBlue})
      ASSERT_GE(int(Channel(screen[i], shift)) + 1, int(Channel(picture[i], shift))) << i;
  }
  EXPECT_TRUE(Near(At(screen, 2, 2), kRed, 128, 2)) << "black lit to the colour";
  EXPECT_LE(MaxDifference({At(screen, 34, 2)}, {kBlack}), 2) << "outside the mask";
}

TEST_F(ColourLayerPixelsTest, TheLightBandIsOneBandOfItsWidth) {
  StartOn(kBlack);
  DS_LightWaveFX band;
  band.effectLink = BuiltinEffect(kLightBlendEffect);
  band.strength.SetValue(100);
  band.lightColor.SetValue(0x00FFFFFF);
  band.startPoint.SetValue(D3DXVECTOR3(64, 32, 0));
  band.endPoint.SetValue(D3DXVECTOR3(32, 32, 0));  // reached at timeline value 1
  band.bandWidth.SetValue(16);
  leftHalf_.Reset();
  const auto frame = Shown(band);
  EXPECT_GT(Channel(At(frame, 32, 10), kGreen), 245) << "its middle";
  EXPECT_LT(Channel(At(frame, 23, 10), kGreen), 3) << "half its width away";
  EXPECT_GT(Channel(At(frame, 28, 10), kGreen), Channel(At(frame, 26, 10), kGreen));
  for (uint32_t x : {0u, 4u, 12u, 52u, 60u})
    EXPECT_EQ(At(frame, x, 10), kBlack) << x << ": no band beyond";
}

// A reader after the erase, which notes the picture it reads: the target the erase drew on.
class BelowReader : public ZKW_RenderObj {
 public:
  BelowReader() : ZKW_RenderObj(nullptr) {}
  void Update(float) override {}
  int NeedsPictureBelow() const override { return 1; }
  void Draw(DS_2D_Light& renderer) override {
    gfx::Texture* texture = renderer.GetTargetTextureSlot()->Get();
    width = texture != nullptr ? texture->Width() : 0;
    below = gfx_test::TexturePixels(texture);
  }
  uint32_t width = 0;
  std::vector<uint32_t> below;
};

// The erase keeps the share of what it draws over that its mask gives. Over the picture (mode 0)
// it scales the alpha the target holds and leaves the colour; on the fresh target a switch gives
// it (mode 1) it redraws the picture and leaves what it erases as the target was cleared,
// transparent black. That alpha is read where the erase drew on an offscreen target, before a
// reader; the frame shows mode 1's erasing, mode 0's only in alpha.
TEST_F(ColourLayerPixelsTest, EraseClearsAlphaInsideOrOutsideTheMask) {
  StartOn(0xFF3366CC);
  for (int mode : {0, 1}) {
    for (int sense : {0, 5}) {
      SCOPED_TRACE(::testing::Message() << "sense " << sense << " in mode " << mode);
      DS_EraseLayerFX erase;
      erase.effectLink = BuiltinEffect(kEraseLayerEffect);
      erase.mode.SetValue(mode);
      erase.maskSense.SetValue(sense);
      GiveMask(erase, leftHalf_);
      DS_SafePtr<ZKW_RenderObj> eraser = MakeObject(erase);
      auto* reader = new BelowReader;
      const DS_SafePtr<ZKW_RenderObj> readerHandle(std::unique_ptr<ZKW_RenderObj>{reader});
      Frame(renderer_, {readerHandle, eraser});
      ASSERT_GT(reader->width, 0u);
      const uint32_t erasedColour = mode == 0 ? 0x003366CCu : 0x00000000u;
      // The target is a multiple of the frame's size; the mask's edge, filtered, is passed over.
      bool kept = true, erased = true;
      for (size_t i = 0; i < reader->below.size(); ++i) {
        const uint32_t x = uint32_t(i % reader->width * 64 / reader->width);
        if (x == 31 || x == 32) continue;
        if ((x < 32) == (sense == 0)) {
          erased &= MaxDifference({reader->below[i]}, {erasedColour}) <= 1;
        } else {
          kept &= MaxDifference({reader->below[i]}, {0xFF3366CCu}) <= 1;
        }
      }
      EXPECT_TRUE(erased);
      EXPECT_TRUE(kept);

      Frame(renderer_, {eraser});
      const auto [left, right] = Halves(BackBufferPixels(), [&](uint32_t c, uint32_t x, uint32_t) {
        const bool gone = mode == 1 && (x < 32) == (sense == 0);
        return MaxDifference({c}, {gone ? kBlack : 0xFF3366CCu}) <= 1;
      });
      EXPECT_TRUE(left) << "as shown";
      EXPECT_TRUE(right) << "as shown";
    }
  }
}

// On a copy (mode 2, its default) it erases the layer of the objects drawn since the picture
// below was set aside: the picture shows again where it erases.
TEST_F(ColourLayerPixelsTest, EraseOnACopyErasesTheLayerDrawnOverThePicture) {
  StartOn(0xFFFF0000);
  DS_ColorShiftFX green;
  green.effectLink = BuiltinEffect(kColorShiftEffect);
  green.hueMode.SetValue(0);
  green.hueShift.SetValue(33);
  green.timing.SetTiming(std::make_unique<FixedTimeline>(1.0f));
  DS_SafePtr<ZKW_RenderObj> layer = MakeObject(green);
  DS_EraseLayerFX erase;
  erase.effectLink = BuiltinEffect(kEraseLayerEffect);
  GiveMask(erase, leftHalf_);
  DS_SafePtr<ZKW_RenderObj> eraser = MakeObject(erase);
  Play(*layer, 0.0f, 0.3f);
  Play(*eraser, 0.0f, 0.3f);
  // The slide draws its objects from the last to the first: the green layer, then the erase.
  Frame(renderer_, {eraser, layer});
  const auto [picture, shifted] = Halves(BackBufferPixels(), [](uint32_t c, uint32_t x, uint32_t) {
    return x < 32 ? MaxDifference({c}, {0xFFFF0000u}) <= 2
                  : Near(c, kGreen, 255) && Channel(c, kRed) < 12;
  });
  EXPECT_TRUE(picture);
  EXPECT_TRUE(shifted);
}

// A layer that covers the picture in part, a pattern of yellow squares on nothing: where the
// erase keeps it the squares lie over the picture, which shows between them; where it erases it
// the picture shows alone. Without its alpha the layer's empty part wiped the picture out.
TEST_F(ColourLayerPixelsTest, EraseOnACopyKeepsThePictureWhereTheLayerIsEmpty) {
  StartOn(0xFFFF0000);
  std::vector<uint32_t> tile(16 * 8);
  for (uint32_t i = 0; i < tile.size(); ++i)
    tile[i] = i % 16 < 8 ? 0xFFFFFF00 : 0x00000000;
  DS_PatternBrush squares;
  squares.patternLink = DS_ImageFileLink(u"tile.png", 1);
  ProvidePicture(squares.patternLink, 16, 8, 16, 8, tile);
  squares.timing.SetTiming(std::make_unique<FixedTimeline>(1.0f));
  DS_SafePtr<ZKW_RenderObj> layer = MakeObject(squares);
  DS_EraseLayerFX erase;
  erase.effectLink = BuiltinEffect(kEraseLayerEffect);
  GiveMask(erase, leftHalf_);
  DS_SafePtr<ZKW_RenderObj> eraser = MakeObject(erase);
  Play(*layer, 0.0f, 0.3f);
  Play(*eraser, 0.0f, 0.3f);
  Frame(renderer_, {eraser, layer});
  const std::vector<uint32_t> frame = BackBufferPixels();
  size_t red = 0, yellow = 0;
  const auto [erased, kept] = Halves(frame, [&](uint32_t c, uint32_t x, uint32_t) {
    if (x == 31 || x == 32) return true;  // the mask's filtered edge
    const bool isRed = MaxDifference({c}, {0xFFFF0000u}) <= 3;
    const bool isYellow = MaxDifference({c}, {0xFFFFFF00u}) <= 3;
    if (x > 32) {
      red += isRed ? 1 : 0;
      yellow += isYellow ? 1 : 0;
    }
    // Between a square and the picture the pattern's filtering mixes the two: red to yellow.
    return x < 32 ? isRed : Near(c, kRed, 255) && Near(c, kBlue, 0);
  });
  EXPECT_TRUE(erased) << "the picture alone where the layer is erased";
  EXPECT_TRUE(kept) << "the squares over the picture, nothing else";
  EXPECT_GT(red, 400u) << "the picture between the squares";
  EXPECT_GT(yellow, 400u) << "the squares";
}

TEST_F(ColourLayerPixelsTest, BlurRampsAHardEdgeOverAboutItsRadiusInsideTheMask) {
  const auto picture = StartOn(EdgeDownTheMiddle());
  // Masked over the top half; the edge runs down the middle.
  std::vector<uint32_t> topHalf(64 * 64);
  for (uint32_t i = 0; i < topHalf.size(); ++i)
    topHalf[i] = i / 64 < 32 ? kWhite : kBlack;
  const ComRef<gfx::Texture> top = MakeTexture(64, 64, topHalf);
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    DS_BlureFX blur;
    blur.effectLink = BuiltinEffect(kBlurLayerEffect);
    blur.mode.SetValue(mode);
    blur.radius.SetValue(16);  // 8 pixels with pulse mode 0
    leftHalf_ = top;
    const auto frame = Shown(blur);
    for (uint32_t y : {4u, 20u}) {
      SCOPED_TRACE(y);
      int previous = -1;
      for (uint32_t x = 20; x < 44; ++x) {
        const int v = int(Channel(At(frame, x, y), kGreen));
        EXPECT_GE(v, previous) << x << ": the ramp rises";
        previous = v;
        if (x >= 27 && x < 37) {
          EXPECT_GT(v, 4) << x;
          EXPECT_LT(v, 251) << x;
        }
      }
      for (uint32_t x : {0u, 20u, 22u, 42u, 44u, 63u})
        EXPECT_LE(MaxDifference({At(frame, x, y)}, {At(picture, x, y)}), 2) << x;
    }
    for (uint32_t y : {44u, 60u}) {
      for (uint32_t x = 0; x < 64; ++x)
        EXPECT_LE(MaxDifference({At(frame, x, y)}, {At(picture, x, y)}), 2) << "outside " << x;
    }
  }
}

// A hard mask edge leaves no seam: under a mask that covers the band x = 44 to 55 of the white
// half, 12 pixels and more from the picture's edge, every tap of a reach up to 10 pixels reads
// white, inside the mask and across its edges, so no pixel between the flat white on the left
// of the band and that on its right may come out darker than both.
TEST_F(ColourLayerPixelsTest, TheBlurLeavesNoDarkSeamAlongAHardMaskEdge) {
  StartOn(EdgeDownTheMiddle());
  std::vector<uint32_t> band(64 * 64);
  for (uint32_t i = 0; i < band.size(); ++i)
    band[i] = i % 64 >= 44 && i % 64 < 56 ? kWhite : kBlack;
  leftHalf_ = MakeTexture(64, 64, band);
  // Half the radius in pixels with pulse mode 0.
  for (unsigned radius : {2u, 8u, 14u, 20u}) {
    for (int mode : {0, 1, 2}) {
      SCOPED_TRACE(::testing::Message() << "radius " << radius << ", mode " << mode);
      DS_BlureFX blur;
      blur.effectLink = BuiltinEffect(kBlurLayerEffect);
      blur.mode.SetValue(mode);
      blur.radius.SetValue(radius);
      const auto frame = Shown(blur);
      for (uint32_t y : {0u, 21u, 42u, 63u}) {
        const int flat =
            std::min(Channel(At(frame, 40, y), kGreen), Channel(At(frame, 63, y), kGreen));
        EXPECT_GE(flat, 253) << "row " << y << ": white on both sides";
        for (uint32_t x = 40; x < 64; ++x)
          EXPECT_GE(int(Channel(At(frame, x, y), kGreen)), flat - 2) << x << ", " << y;
      }
    }
  }
}

// The blur's look held to what it was when every pixel took 33 reads, within 2 levels: a hard
// edge under a mask that grows from nothing at the top to whole at the bottom, so that the
// reach runs from under a texel to 48 texels of the blur's targets (16 pixels). Each row gives
// the green level of pixels 16 to 47 across the edge, in mode 0 (laid on by the mask's weight)
// and mode 1 (the whole picture redrawn).
TEST_F(ColourLayerPixelsTest, TheBlurKeepsItsLookAtEveryReach) {
  struct Row {
    int mode;
    uint32_t y;
    std::array<int, 32> green;
  };
  constexpr Row kRows[] = {
      {0, 4, {0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   3,
              252, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
      {0, 8, {0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   1,   9,
              246, 254, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
      {0, 14, {0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   2,   9,   21,
               234, 246, 253, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
      {0, 40, {0,   0,   0,   0,   0,   0,   0,   2,   5,   10,  17,  25,  34,  46,  58,  72,
               183, 197, 209, 221, 230, 238, 245, 250, 253, 255, 255, 255, 255, 255, 255, 255}},
      {1, 4, {0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   42,
              213, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
      {1, 8, {0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   11,  74,
              181, 244, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
      {1, 14, {0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   11,  43,  94,
               161, 212, 244, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
      {1, 40, {0,   0,   0,   0,   0,   0,   0,   3,   8,   16,  27,  39,  54,  73,  92,  114,
               141, 163, 182, 201, 216, 228, 239, 247, 252, 255, 255, 255, 255, 255, 255, 255}},
  };
  StartOn(EdgeDownTheMiddle());
  std::vector<uint32_t> deeper(64 * 64);
  for (uint32_t i = 0; i < deeper.size(); ++i) {
    const uint32_t g = i / 64 * 255 / 63;
    deeper[i] = 0xFF000000u | g << 16 | g << 8 | g;
  }
  leftHalf_ = MakeTexture(64, 64, deeper);
  for (int mode : {0, 1}) {
    DS_BlureFX blur;
    blur.effectLink = BuiltinEffect(kBlurLayerEffect);
    blur.mode.SetValue(mode);
    blur.radius.SetValue(32);  // 16 pixels with pulse mode 0
    const auto frame = Shown(blur);
    for (const Row& row : kRows) {
      if (row.mode != mode) continue;
      for (uint32_t x = 16; x < 48; ++x)
        EXPECT_NEAR(int(Channel(At(frame, x, row.y), kGreen)), row.green[x - 16], 2)
            << "mode " << mode << ", pixel " << x << ", " << row.y;
    }
  }
}

TEST_F(ColourLayerPixelsTest, APatternRepeatsAtItsPeriod) {
  StartOn(kBlack);
  std::vector<uint32_t> tile(16 * 8);
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 16; ++x)
      tile[y * 16 + x] = 0xFF000000u | (x * 16) << 16 | (y * 32) << 8;
  DS_PatternBrush pattern;
  pattern.patternLink = DS_ImageFileLink(u"tile.png", 1);
  ProvidePicture(pattern.patternLink, 16, 8, 16, 8, tile);
  leftHalf_.Reset();  // no mask: the whole picture
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    pattern.mode.SetValue(mode);
    const auto frame = Shown(pattern);
    int most = 0;
    for (uint32_t y = 0; y < 56; ++y) {
      for (uint32_t x = 0; x < 48; ++x) {
        ASSERT_LE(MaxDifference({At(frame, x, y)}, {At(frame, x + 16, y)}), 2) << x << ", " << y;
        ASSERT_LE(MaxDifference({At(frame, x, y)}, {At(frame, x, y + 8)}), 2) << x << ", " << y;
        most = std::max(most, MaxDifference({At(frame, x, y)}, {At(frame, 0, 0)}));
      }
    }
    EXPECT_GT(most, 150) << "the tile shows";
    EXPECT_TRUE(Near(At(frame, 8, 0), kRed, 128, 4)) << std::hex << At(frame, 8, 0);
  }
}

// In copy mode the pattern textures what it reads, the layer of the square right below it, and
// leaves the picture wherever that layer is empty; over all that is drawn (mode 1) it textures
// the whole masked picture.
TEST_F(ColourLayerPixelsTest, APatternInCopyModeTexturesOnlyTheLayer) {
  StartOn(0xFF808080);
  DS_PatternBrush pattern;
  pattern.patternLink = DS_ImageFileLink(u"tile.png", 1);
  std::vector<uint32_t> tile(16 * 8);
  for (uint32_t i = 0; i < tile.size(); ++i)
    tile[i] = i % 16 < 8 ? 0xFFFFFF00 : 0xFF0000FF;
  ProvidePicture(pattern.patternLink, 16, 8, 16, 8, tile);
  const DS_SafePtr<ZKW_RenderObj> square(std::make_unique<renderer_test::RedSquare>());
  Frame(renderer_, {square});
  const auto without = BackBufferPixels();
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    pattern.mode.SetValue(mode);
    const auto frame = Shown(pattern, 0.5f, {square});
    // The largest differences from the frame without the pattern: inside the mask on the square,
    // inside it beside the square, and outside the mask.
    int onSquare = 0, beside = 0, outside = 0;
    for (uint32_t y = 0; y < 64; ++y) {
      for (uint32_t x = 0; x < 64; ++x) {
        const bool covered = x >= 16 && x < 48 && y >= 16 && y < 48;
        int& most = x >= 32 ? outside : covered ? onSquare : beside;
        most = std::max(most, MaxDifference({At(frame, x, y)}, {At(without, x, y)}));
      }
    }
    EXPECT_GT(onSquare, 150);
    if (mode == 2) {
      EXPECT_LE(beside, 2) << "where the layer is empty";
    } else {
      EXPECT_GT(beside, 100);
    }
    EXPECT_LE(outside, 2);
  }
}

TEST_F(ColourLayerPixelsTest, HeatOfNoStrengthIsThePictureAndShimmersOtherwise) {
  const auto picture = StartOn(renderer_test::Stripes(64, 64, 4, kBlack, kWhite));
  DS_HeatDistortion heat;
  heat.effectLink = BuiltinEffect(kHeatDistortionEffect);
  heat.maskQuad.SetRect(64, 32, D3DXVECTOR3(32, 16, 0));  // the top half
  EXPECT_LE(MaxDifference(Shown(heat), picture), 2);
  heat.strength.SetValue(500);
  const auto frame = Shown(heat);
  // Inside: the masked left half of the quad over the top half.
  int inside = 0, outside = 0;
  for (uint32_t y = 0; y < 64; ++y) {
    for (uint32_t x = 0; x < 64; ++x) {
      int& most = x < 32 && y < 32 ? inside : outside;
      most = std::max(most, MaxDifference({At(frame, x, y)}, {At(picture, x, y)}));
    }
  }
  EXPECT_GT(inside, 100);
  EXPECT_LE(outside, 2);
}

TEST_F(ColourLayerPixelsTest, TheSunFacingSlopeOfABumpRidgeIsBrighter) {
  StartOn(0xFF808080);
  // A ridge down the middle: heights rising from x = 16 to 32 and falling to x = 48.
  std::vector<uint32_t> ridge(64 * 64);
  for (uint32_t i = 0; i < ridge.size(); ++i) {
    const int x = int(i % 64);
    const uint32_t h = uint32_t(std::max(0, 255 - std::abs(x - 32) * 16));
    ridge[i] = 0xFF000000u | h << 16 | h << 8 | h;
  }
  DS_BumpFX bump;
  bump.effectLink = BuiltinEffect(kBumpEffect);
  bump.bumpPicture = DS_ImageFileLink(u"ridge.png", 1);
  LinkTextureSet& frames = Doc().linkTextureSets[bump.bumpPicture.Key()];
  frames.textures = {MakeTexture(64, 64, ridge)};
  frames.sourceWidth = frames.sourceHeight = 64;
  bump.maskQuad.SetRect(64, 64, D3DXVECTOR3(32, 32, 0));
  bump.pulseMode.SetValue(0);  // the light comes from the left (azimuth 0), 45 degrees up
  leftHalf_.Reset();
  const auto frame = Shown(bump);
  auto mean = [&](uint32_t from, uint32_t to) {
    int sum = 0;
    for (uint32_t x = from; x < to; ++x)
      sum += int(Channel(At(frame, x, 32), kGreen));
    return sum / int(to - from);
  };
  EXPECT_GT(mean(20, 30), mean(35, 45) + 60);
  EXPECT_GT(mean(20, 30), 140);
  EXPECT_LT(mean(35, 45), 110);
  EXPECT_NEAR(mean(0, 12), 128, 2) << "flat: as it was";
  EXPECT_NEAR(mean(52, 64), 128, 2);
}

}  // namespace
}  // namespace fx_test
