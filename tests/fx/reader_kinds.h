#pragma once
// Every brush kind that reads the picture below (PictureBelow::Read in BrushKinds), with values
// that show each at work, and a slide for them: a picture of squares, the pictures some kinds draw
// with, a mask white on the left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "fx/colour/ds_color_shift_fx.h"
#include "fx/colour/ds_day_to_night.h"
#include "fx/colour/ds_saturation_fx.h"
#include "fx/colour/ds_saturation_wave_fx.h"
#include "fx/copy/ds_background_copy.h"
#include "fx/direction/ds_move_fx.h"
#include "fx/direction/ds_quorbel_linear.h"
#include "fx/direction/ds_waterfall_fx.h"
#include "fx/distortion/ds_bend_fx.h"
#include "fx/distortion/ds_expand_fx.h"
#include "fx/distortion/ds_quorbel_radial.h"
#include "fx/distortion/ds_quorbel_vortical.h"
#include "fx/distortion/ds_rotation_fx.h"
#include "fx/fx_class_list.h"
#include "fx/fx_fixture.h"
#include "fx/layer/ds_blure_fx.h"
#include "fx/layer/ds_erase_layer_fx.h"
#include "fx/layer/ds_pattern_brush.h"
#include "fx/light/ds_light_fx.h"
#include "fx/light/ds_light_fx_ii.h"
#include "fx/light/ds_light_wave_fx.h"
#include "fx/lines/ds_perspective_fx.h"
#include "fx/lines/ds_stretch_fx.h"
#include "fx/relief/ds_bump_fx.h"
#include "fx/relief/ds_heat_distortion.h"
#include "fx/water/ds_water_fx.h"
#include "fx/waves/ds_radial_wave_fx.h"
#include "fx/waves/ds_waves_fx.h"

namespace fx_test {

inline const D3DXVECTOR3 kMiddle(32, 32, 0);
inline const DS_ImageFileLink kTile(u"tile.png", 1);
inline const DS_ImageFileLink kHeights(u"heights.png", 1);

// A brush kind that reads the picture below, with values that show it at work.
struct Reader {
  std::function<std::unique_ptr<DS_FX_Constructor>()> make;
  // Sets what makes it a reader of mode 1 or 2; most kinds take it as their mode.
  std::function<void(DS_FX_Constructor&, int)> setMode = [](DS_FX_Constructor& b, int mode) {
    b.mode.SetValue(mode);
  };
  // Whether it changes what shows inside its mask in a mode, drawn right over the picture alone
  // (true) or over other objects.
  std::function<bool(int, bool)> changesOver = [](int, bool) { return true; };
  // The modes it reads in; the blended light kinds take no base mode (see SetTargetMode).
  std::vector<int> modes = {0, 1, 2};
  // Whether it works inside its mask quad, not through its mask picture: the quad then covers
  // only what the mask picture would.
  bool byQuad = false;
};

// The class name of the reader's kind.
inline std::string NameOf(const Reader& reader) {
  const BrushKind* kind = BrushKindOf(*reader.make());
  return kind != nullptr ? ToUtf8(kind->className) : "a brush of no listed kind";
}

// The light brushes of the blended kind read by their target mode: 0 switches, 1 copies.
inline void SetTargetMode(DS_FX_Constructor& brush, int mode) {
  dynamic_cast<DS_LightFX_II&>(brush).targetMode.SetValue(mode - 1);
}

inline std::vector<Reader> Readers() {
  return {
      {[] {
        auto b = LinkedBrush<DS_RotationFX>();
        b->centre.SetValue(kMiddle);
        b->ellipseRatio.SetValue(1000);
        b->angleOffset.SetValue(30);
        return b;
      }},
      {[] {
        auto b = LinkedBrush<DS_BendFX>();
        b->centre.SetValue(kMiddle);
        b->bendAngleA.SetValue(300);
        b->bendAngleB.SetValue(100);
        b->bendStrength.SetValue(50);
        return b;
      }},
      {[] {
        auto b = LinkedBrush<DS_QuorbelRadial>();
        b->centre.SetValue(kMiddle);
        b->amplitude.SetValue(10);
        return b;
      }},
      {[] {
        auto b = LinkedBrush<DS_QuorbelVortical>();
        b->centre.SetValue(kMiddle);
        b->amplitude.SetValue(20);
        return b;
      }},
      {[] {
        auto b = LinkedBrush<DS_PerspectiveFX>();
        b->centre.SetValue(kMiddle);
        b->lineDirection.SetValue(90);
        b->strengthA.SetValue(400);
        b->strengthB.SetValue(200);
        b->tilt.SetValue(5);
        return b;
      }},
      {[] {
        auto b = LinkedBrush<DS_StretchFX>();
        b->centre.SetValue(kMiddle);
        b->lineDirection.SetValue(90);
        b->strengthA.SetValue(100);
        b->strengthB.SetValue(50);
        return b;
      }},
      {[] {
        auto b = LinkedBrush<DS_WavesFX>();
        b->amplitude.SetValue(200);
        return b;
      }},
      {[] {
        auto b = LinkedBrush<DS_RadialWaveFX>();
        b->centre.SetValue(kMiddle);
        b->amplitude.SetValue(200);
        b->wavelength.SetValue(500);
        return b;
      }},
      {[] {
        auto b = LinkedBrush<DS_ExpandFX>();
        b->centre.SetValue(kMiddle);
        b->contraction.SetValue(40);
        b->swingMode.SetValue(1);
        return b;
      }},
      {[] {
        auto b = LinkedBrush<DS_MoveFX>();
        b->baseStrength.SetValue(1250);  // a quarter of the picture
        return b;
      }},
      {[] {
        auto b = LinkedBrush<DS_QuorbelLinear>();
        b->baseStrength.SetValue(50);
        return b;
      }},
      {[] {
        auto b = LinkedBrush<DS_WaterfallFX>();
        b->layerCount.SetValue(3);
        b->baseStrength.SetValue(20);
        b->threshold.SetValue(300);
        return b;
      }},
      {[] {
        auto b = LinkedBrush<DS_WaterFX>();
        b->surface.SetValue(3000);
        b->bumpScale.SetValue(300);
        return b;
      }},
      {[] {
        auto b = LinkedBrush<DS_ColorShiftFX>();
        b->hueMode.SetValue(0);
        b->hueShift.SetValue(33);
        return b;
      }},
      {[] { return LinkedBrush<DS_SaturationFX>(); }},
      {[] {
        auto b = LinkedBrush<DS_SaturationWaveFX>();
        b->bandWidth.SetValue(40);
        return b;
      }},
      {[] {
        auto b = LinkedBrush<DS_DayToNight>();
        b->multiplyColor.SetValue(0x00FF8040);
        b->desaturation.SetValue(50);
        return b;
      }},
      {.make = [] { return LinkedBrush<DS_EraseLayerFX>(); },
       // On a copy with nothing drawn since the picture below, what it erases shows that very
       // picture again; mode 0 erases the target's alpha alone, which the frame does not show.
       .changesOver = [](int mode, bool alone) { return mode == 1 || (mode == 2 && !alone); }},
      {[] {
        auto b = LinkedBrush<DS_BlureFX>();
        b->radius.SetValue(16);
        return b;
      }},
      {.make =
           [] {
             auto b = LinkedBrush<DS_BumpFX>();
             b->bumpPicture = kHeights;
             b->bumpStrength.SetValue(300);
             b->pulseMode.SetValue(0);
             return b;
           },
       .byQuad = true},
      {[] {
        auto b = LinkedBrush<DS_HeatDistortion>();
        b->strength.SetValue(500);
        return b;
      }},
      {[] {
        auto b = LinkedBrush<DS_LightFX>();
        b->strength.SetValue(80);
        return b;
      }},
      {[] {
         auto b = LinkedBrush<DS_LightFX_II>();
         b->strength.SetValue(70);
         b->lightColor.SetValue(0x00336699);
         return b;
       },
       SetTargetMode,
       [](int, bool) { return true; },
       {1, 2}},
      {[] {
         auto b = LinkedBrush<DS_LightWaveFX>();
         b->strength.SetValue(100);
         b->lightColor.SetValue(0x00FFFFFF);
         b->startPoint.SetValue(D3DXVECTOR3(64, 32, 0));
         b->endPoint.SetValue(D3DXVECTOR3(16, 32, 0));
         b->bandWidth.SetValue(16);
         return b;
       },
       SetTargetMode,
       [](int, bool) { return true; },
       {1, 2}},
      {[] {
        auto b = LinkedBrush<DS_PatternBrush>();
        b->patternLink = kTile;
        return b;
      }},
      {[] {
        auto b = LinkedBrush<DS_PatternBrushC>();
        b->patternLink = kTile;
        return b;
      }},
      {[] {
        auto b = LinkedBrush<DS_BackgroundCopy>();
        b->rectangle.extra1.SetValue(16);
        return b;
      }},
  };
}

class ReadersTest : public FxTest {
 protected:
  void SetUp() override {
    FxTest::SetUp();
    // Squares of 8 texels: the colour ramp in every other one, dark grey in the rest.
    std::vector<uint32_t> squares = renderer_test::Ramp(64);
    for (uint32_t i = 0; i < squares.size(); ++i)
      if ((i % 64 / 8 + i / 64 / 8) % 2 == 0) squares[i] = 0xFF202020;
    ProvidePicture(DS_ImageFileLink(u"glimres.dll", 5), 64, 64, 64, 64, squares);
    StartSlide(renderer_);
    Frame(renderer_);
    picture_ = BackBufferPixels();
    // The pictures some kinds draw with: a pattern tile, a relief, the water's slopes.
    std::vector<uint32_t> tile(16 * 8);
    for (uint32_t i = 0; i < tile.size(); ++i)
      tile[i] = (i % 16 < 8) == (i / 16 < 4) ? 0xFFFFFF00 : 0x40000000;
    ProvidePicture(kTile, 16, 8, 16, 8, tile);
    std::vector<uint32_t> ridge(64 * 64);
    for (uint32_t i = 0; i < ridge.size(); ++i) {
      const uint32_t h = uint32_t(std::max(0, 255 - std::abs(int(i % 64) - 32) * 16));
      ridge[i] = 0xFF000000u | h << 16 | h << 8 | h;
    }
    LinkTextureSet& heights = Doc().linkTextureSets[kHeights.Key()];
    heights.textures = {MakeTexture(64, 64, ridge)};
    heights.sourceWidth = heights.sourceHeight = 64;
    ProvidePicture(DS_ImageFileLink(u"glimres.dll", 89), 64, 64, 64, 64, renderer_test::Ramp(64));
    std::vector<uint32_t> mask(64 * 64);
    for (uint32_t i = 0; i < mask.size(); ++i)
      mask[i] = i % 64 < 40 ? kWhite : kBlack;
    mask_ = MakeTexture(64, 64, mask);
  }

  // The run-time object of `description` in `mode`, over the whole picture, its mask white on
  // the left (or its mask quad the left part, see Reader::byQuad), seen whole through its
  // timeline, then changed by `change`, its clock run for half a second.
  DS_SafePtr<ZKW_RenderObj> Made(const Reader& reader, int mode,
                                 const std::function<void(DS_FX_Constructor&)>& change = {}) {
    std::unique_ptr<DS_FX_Constructor> brush = reader.make();
    reader.setMode(*brush, mode);
    if (reader.byQuad)
      brush->maskQuad.SetRect(40, 64, D3DXVECTOR3(20, 32, 0));
    else
      brush->maskQuad.SetRect(64, 64, kMiddle);
    brush->timing.SetTiming(std::make_unique<FixedTimeline>(1.0f));
    GiveMask(*brush, mask_);
    if (change) change(*brush);
    DS_SafePtr<ZKW_RenderObj> object = MakeObject(*brush);
    EXPECT_TRUE(Brushed(object).Brush().effect) << NameOf(reader);
    Play(*object, 0.0f, 0.5f);
    return object;
  }

  // A rotation about the middle by `degrees`, whole, in `mode`.
  DS_SafePtr<ZKW_RenderObj> Rotation(unsigned degrees, int mode) {
    DS_RotationFX rotation;
    LinkEffect(rotation);
    rotation.centre.SetValue(kMiddle);
    rotation.ellipseRatio.SetValue(1000);
    rotation.speed.SetValue(0);
    rotation.angleOffset.SetValue(degrees);
    rotation.mode.SetValue(mode);
    DS_SafePtr<ZKW_RenderObj> object = MakeObject(rotation);
    Play(*object, 0.0f, 0.2f);
    return object;
  }

  // A third of a turn of hue, whole, in `mode`.
  DS_SafePtr<ZKW_RenderObj> HueShift(int mode) {
    DS_ColorShiftFX shift;
    LinkEffect(shift);
    shift.hueMode.SetValue(0);
    shift.hueShift.SetValue(33);
    shift.mode.SetValue(mode);
    shift.timing.SetTiming(std::make_unique<FixedTimeline>(1.0f));
    DS_SafePtr<ZKW_RenderObj> object = MakeObject(shift);
    Play(*object, 0.0f, 0.2f);
    return object;
  }

  // The frame of the objects, drawn from the last to the first as a slide draws them.
  std::vector<uint32_t> Shown(const RuntimeObjectList& objects) {
    Frame(renderer_, objects);
    return BackBufferPixels();
  }

  // The slide's renderer, whose picture below between objects the test may choose.
  class Renderer : public DS_2D_Light {
   public:
    ComRef<gfx::Texture> GetTargetTexture() override {
      return below ? below : DS_2D_Light::GetTargetTexture();
    }
    ComRef<gfx::Texture> below;
  };

  Renderer renderer_;
  std::vector<uint32_t> picture_;
  ComRef<gfx::Texture> mask_;
};

}  // namespace fx_test
