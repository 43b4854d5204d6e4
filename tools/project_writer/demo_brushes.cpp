#include "tools/project_writer/demo_brushes.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/link/builtin_effects.h"
#include "core/link/builtin_pictures.h"
#include "core/timing/manual_timeline.h"
#include "fx/colour/ds_color_shift_fx.h"
#include "fx/colour/ds_day_to_night.h"
#include "fx/copy/ds_background_copy.h"
#include "fx/direction/ds_move_fx.h"
#include "fx/direction/ds_waterfall_fx.h"
#include "fx/distortion/ds_expand_fx.h"
#include "fx/distortion/ds_quorbel_vortical.h"
#include "fx/distortion/ds_rotation_fx.h"
#include "fx/layer/ds_blure_fx.h"
#include "fx/layer/ds_erase_layer_fx.h"
#include "fx/layer/ds_pattern_brush.h"
#include "fx/light/ds_light_fx.h"
#include "fx/light/ds_light_wave_fx.h"
#include "fx/lines/ds_perspective_fx.h"
#include "fx/lines/ds_stretch_fx.h"
#include "fx/relief/ds_bump_fx.h"
#include "fx/relief/ds_heat_distortion.h"
#include "fx/sky/ds_cloud_fx.h"
#include "fx/water/ds_water_fx.h"
#include "fx/waves/ds_radial_wave_fx.h"
#include "fx/waves/ds_waves_fx.h"
#include "objects/text3d/zkw_2d_tex.h"
#include "platform/gfx/image/dds_writer.h"
#include "platform/gfx/image/picture_decoder.h"
#include "player/scene/ds_slide_container.h"
#include "renderers/brush/ds_fire_fx.h"
#include "tools/project_writer/dds_picture.h"
#include "tools/project_writer/demo_particles.h"
#include "tools/project_writer/project_builder.h"

namespace {

// The sea picture's horizon, as a fraction of its height.
constexpr float kSeaHorizon = 0.52f;
// The title's GUID, through which its mirror image finds it; the same on every run.
constexpr char16_t kTitleGuid[] = u"{5449544C-454D-4952-524F-520000000001}";
// The cloud layer's GUID, through which its mirror image finds it; the same on every run.
constexpr char16_t kCloudLayerGuid[] = u"{434C4F55-4453-4B59-0000-000000000087}";
// The light beams' GUID, through which their echo finds them; the same on every run.
constexpr char16_t kLightBeamsGuid[] = u"{4C494748-5442-4541-4D53-000000000060}";

// The night picture's highest hilltop, as a fraction of its height: below it lie hills and
// ground, and only sky above.
constexpr float kNightHilltop = 0.57f;

// Brush modes: 0 draws over the slide from its picture, 1 redraws all that is drawn below it.
constexpr int kOverPicture = 0;
constexpr int kOverBelow = 1;
constexpr int kOnCopy = 2;

// A sine swing between a brush's two strengths; the wave types of the pulses (type + 1).
constexpr int kSineSwing = 3;
constexpr int kSinePulse = 2;
// The timeline kind that repeats its intervals.
constexpr int kManualTimeline = 2;

// Directions on screen, counter-clockwise from the right.
constexpr unsigned kRightwards = 0;
constexpr unsigned kDownwards = 270;

// A mask picture (a 4 x 64 A8R8G8B8 DDS, stretched over the slide) of grey `level` below the
// horizon at `horizon` of the height and black above it, with an edge two rows soft.
std::vector<uint8_t> BelowHorizonMask(float horizon, float level) {
  constexpr uint32_t kWide = 4, kHigh = 64;
  gfx::image::DdsImage mask{gfx::Format::A8R8G8B8, kWide, kHigh, {{}}};
  for (uint32_t y = 0; y < kHigh; ++y) {
    const float below = std::clamp((float(y) + 0.5f - horizon * kHigh) / 2.0f + 0.5f, 0.0f, 1.0f);
    const auto grey = static_cast<uint8_t>(std::lround(255.0f * level * below));
    for (uint32_t x = 0; x < kWide; ++x)
      mask.levels[0].insert(mask.levels[0].end(), {grey, grey, grey, 0xFF});  // B, G, R, A
  }
  return gfx::image::WriteDds(mask);
}

// Appends a brush of kind Brush to the slide. The slide draws its objects from the last to the
// first, so each brush added is drawn before those added earlier.
template <class Brush>
Brush& AddBrush(DS_SlideContainer& slide, const char16_t* name, int mode) {
  auto brush = std::make_unique<Brush>();
  Brush& added = *brush;
  added.name = name;
  added.mode.SetValueSilently(mode);
  slide.savedObjects.push_back(std::move(brush));
  return added;
}

// A mask picture (a 128 x 64 A8R8G8B8 DDS, stretched over a width x height picture) white
// within the rectangle from `low` to `high` (picture units) and `soft` units away from its edges,
// fading smoothly to nothing at them.
std::vector<uint8_t> SoftRectangle(float width, float height, const D3DXVECTOR3& low,
                                   const D3DXVECTOR3& high, float soft) {
  constexpr uint32_t kWide = 128, kHigh = 64;
  return DdsPicture(kWide, kHigh, [&](uint32_t x, uint32_t y) {
    const float px = (float(x) + 0.5f) / kWide * width, py = (float(y) + 0.5f) / kHigh * height;
    const float inside = std::min({px - low.x, high.x - px, py - low.y, high.y - py});
    const float s = std::clamp(inside / soft, 0.0f, 1.0f);
    return static_cast<uint32_t>(std::lround(s * s * (3.0f - 2.0f * s) * 255.0f)) << 24 | 0xFFFFFF;
  });
}

// A mask picture (a 128 x 64 A8R8G8B8 DDS, stretched over a width x height picture) white between
// `low` and `high` (picture units), `level` at the top fading to nothing at the bottom, and
// nothing elsewhere.
std::vector<uint8_t> FadingDown(float width, float height, const D3DXVECTOR3& low,
                                const D3DXVECTOR3& high, float level) {
  constexpr uint32_t kWide = 128, kHigh = 64;
  return DdsPicture(kWide, kHigh, [&](uint32_t x, uint32_t y) {
    const float px = (float(x) + 0.5f) / kWide * width, py = (float(y) + 0.5f) / kHigh * height;
    const bool inside = px >= low.x && px <= high.x && py >= low.y && py <= high.y;
    const float down = inside ? 1.0f - (py - low.y) / std::max(high.y - low.y, 1.0f) : 0.0f;
    return static_cast<uint32_t>(std::lround(level * down * 255.0f)) << 24 | 0xFFFFFF;
  });
}

// A 64 x 64 tile of a few soft white stars on nothing, which the pattern brush repeats.
std::vector<uint8_t> StarTile() {
  struct Star {
    float x, y, radius;
  };
  const Star stars[] = {
      {12, 10, 2.5f}, {44, 22, 1.5f}, {26, 40, 2.0f}, {54, 54, 1.2f}, {6, 52, 1.0f}};
  return DdsPicture(64, 64, [&](uint32_t x, uint32_t y) {
    float light = 0.0f;
    for (const Star& s : stars) {
      const float d = std::hypot(float(x) + 0.5f - s.x, float(y) + 0.5f - s.y);
      light = std::max(light, std::clamp(1.0f - d / (s.radius * 2.0f), 0.0f, 1.0f));
    }
    return static_cast<uint32_t>(std::lround(light * light * 255.0f)) << 24 | 0xFFFFFF;
  });
}

// The part of the fire's band, from its foot up, over which its heat dies away.
constexpr float kFireFootFade = 0.22f;

// The flame tongues of `tongues` (heat in alpha and brightness alike, hottest along the foot) as
// a DDS whose heat dies away smoothly over the lowest kFireFootFade of its height, to nothing
// at the foot: the fire's base cools from yellow through red into the ground instead of ending
// on a straight edge of full heat.
std::vector<uint8_t> CooledFoot(const gfx::image::Picture& tongues) {
  const uint32_t width = tongues.width, height = tongues.height;
  return DdsPicture(width, height, [&](uint32_t x, uint32_t y) {
    const float above = 1.0f - (float(y) + 0.5f) / float(height);
    const float s = std::clamp(above / kFireFootFade, 0.0f, 1.0f);
    const float heat = s * s * (3.0f - 2.0f * s);
    const uint32_t argb = tongues.argb[size_t(y) * width + x];
    uint32_t cooled = 0;
    for (int shift : {0, 8, 16, 24})
      cooled |= static_cast<uint32_t>(std::lround(float((argb >> shift) & 0xFF) * heat)) << shift;
    return cooled;
  });
}

// A manual timeline that shows its object over `key` of a period of `seconds`.
void ShowOver(DS_FX_Constructor& brush, float seconds, const TimeKey& key) {
  brush.timing.SetValue(kManualTimeline);
  if (auto* timeline = dynamic_cast<ZKW_ManualTimeLine*>(brush.timing.Current())) {
    timeline->period.SetValue(static_cast<unsigned>(std::lround(seconds * 100.0f)));
    timeline->keys.insert(key);
  }
}

}  // namespace

void AddTitleBrushes(ProjectBuilder& project, DS_SlideContainer& slide, float width, float height) {
  // The title mirrored below itself, fading downwards: a copy linked to the title, which it draws
  // alone each frame ...
  auto title = std::find_if(slide.savedObjects.begin(), slide.savedObjects.end(),
                            [](const auto& object) { return object->name == u"Title"; });
  if (auto* text =
          title != slide.savedObjects.end() ? dynamic_cast<ZKW_2DTex*>(title->get()) : nullptr) {
    text->guid = GUID::Parse(kTitleGuid);
    const D3DXVECTOR3 low = text->quad.corners[0].Value(), high = text->quad.corners[3].Value();
    const float foot = high.y, depth = (high.y - low.y) * 0.8f;
    auto& mirror = AddBrush<DS_BackgroundCopy>(slide, u"Title mirror", kOverPicture);
    mirror.source.SetValue(GUID::Parse(kTitleGuid));
    mirror.verticalFlag.SetValue(1);
    mirror.rectangle.extra2.SetValue(static_cast<int>(std::lround(height - 2.0f * foot)));
    mirror.maskQuad.SetRect(high.x - low.x, depth,
                            D3DXVECTOR3((low.x + high.x) * 0.5f, foot + depth * 0.5f, 0.0f));
    project.StoreGuidPicture(mirror.maskId, FadingDown(width, height, D3DXVECTOR3(low.x, foot, 0),
                                                       D3DXVECTOR3(high.x, foot + depth, 0), 0.5f));
  }
  // ... and the title rippling under a brush in copy mode.
  auto& ripple = AddBrush<DS_WavesFX>(slide, u"Ripple", kOnCopy);
  ripple.amplitude.SetValue(40);
  ripple.wavelength.SetValue(80);
  ripple.directionAngle.SetValue(90);
  // First in the list, so drawn last: right above the title.
  std::rotate(slide.savedObjects.begin(), slide.savedObjects.end() - 1, slide.savedObjects.end());
}

void AddParticleBrushes(ProjectBuilder& project, DS_SlideContainer& slide, float width,
                        float height) {
  const auto named = [&](const char16_t* name) {
    return std::find_if(slide.savedObjects.begin(), slide.savedObjects.end(),
                        [&](const auto& object) { return object->name == name; });
  };
  if (named(kDemoSparksName) == slide.savedObjects.end() ||
      named(kDemoLightBeamsName) == slide.savedObjects.end())
    return;
  // The light beams fall from near the top right; a copy linked to them shows them again a
  // quarter of the picture further left, screening the sky there as they screen it where they
  // are.
  auto& beams = *named(kDemoLightBeamsName)->get();
  beams.guid = GUID::Parse(kLightBeamsGuid);
  auto& echo = AddBrush<DS_BackgroundCopy>(slide, u"Beam echo", kOverPicture);
  echo.source.SetValue(beams.guid);
  echo.rectangle.extra1.SetValue(static_cast<int>(std::lround(width * 0.25f)));
  project.StoreGuidPicture(echo.maskId,
                           SoftRectangle(width, height, D3DXVECTOR3(width * 0.45f, 0.0f, 0.0f),
                                         D3DXVECTOR3(width * 0.7f, height * 0.8f, 0.0f),
                                         width * 0.04f));
  // First in the list, so drawn last, over all the particles.
  std::rotate(slide.savedObjects.begin(), slide.savedObjects.end() - 1, slide.savedObjects.end());

  // The sparks rise from the lower left to about half the picture's height: the upper half of
  // their arc turns blue, glow and all, under a hue shift of half a turn right above them.
  auto& cool = AddBrush<DS_ColorShiftFX>(slide, u"Cool sparks", kOnCopy);
  cool.effectLink = BuiltinEffect(kColorShiftEffect);
  cool.hueMode.SetValue(0);
  cool.hueShift.SetValue(50);
  const float soft = height * 0.08f;
  project.StoreGuidPicture(
      cool.maskId, SoftRectangle(width, height, D3DXVECTOR3(-soft, -soft, 0.0f),
                                 D3DXVECTOR3(width * 0.4f, height * 0.65f, 0.0f), soft));
  // Right before the sparks in the list, so drawn right after them.
  std::rotate(named(kDemoSparksName), slide.savedObjects.end() - 1, slide.savedObjects.end());
}

void AddSeaWaves(ProjectBuilder& project, DS_SlideContainer& slide, float width, float height,
                 const std::vector<uint8_t>& radialMask) {
  auto& rings = AddBrush<DS_RadialWaveFX>(slide, u"Rings", kOverBelow);
  rings.centre.SetValueSilently(D3DXVECTOR3(width * 0.5f, height * 0.75f, 0.0f));
  rings.amplitude.SetValue(60);
  rings.wavelength.SetValue(150);
  if (!radialMask.empty()) project.StoreGuidPicture(rings.maskId, radialMask);
  auto& waves = AddBrush<DS_WavesFX>(slide, u"Waves", kOverPicture);
  waves.amplitude.SetValue(15);
  waves.wavelength.SetValue(60);
  waves.directionAngle.SetValue(90);
}

void AddDistortions(ProjectBuilder& project, DS_SlideContainer& slide, float width, float height,
                    const std::vector<uint8_t>& radialMask) {
  const D3DXVECTOR3 middle(width * 0.5f, height * 0.5f, 0.0f);
  const D3DXVECTOR3 sun(width * 0.66f, height * 0.54f, 0.0f);

  // Four readers of the picture below, each redrawing all drawn under it. The whole picture
  // tilts to and fro about an upright line through the sun ...
  auto& tilt = AddBrush<DS_PerspectiveFX>(slide, u"Tilt", kOverBelow);
  tilt.effectLink = BuiltinEffect(kPerspectiveEffect);
  tilt.centre.SetValueSilently(sun);
  tilt.lineDirection.SetValue(90);
  tilt.strengthA.SetValue(100);
  tilt.strengthB.SetValue(100);
  tilt.swingMode.SetValueSilently(kSineSwing);
  tilt.speed.SetValue(40);

  // ... and breathes up and down from the horizon, ...
  auto& stretch = AddBrush<DS_StretchFX>(slide, u"Breath", kOverBelow);
  stretch.effectLink = BuiltinEffect(kStretchEffect);
  stretch.centre.SetValueSilently(D3DXVECTOR3(width * 0.5f, height * 0.6f, 0.0f));
  stretch.strengthA.SetValue(12);
  stretch.strengthB.SetValue(8);
  stretch.swingMode.SetValueSilently(kSineSwing);
  stretch.speed.SetValue(15);

  // ... over a swirl in the middle, under the radial mask, ...
  auto& swirl = AddBrush<DS_QuorbelVortical>(slide, u"Swirl", kOverBelow);
  swirl.effectLink = BuiltinEffect(kQuorbelVorticalEffect);
  swirl.centre.SetValueSilently(middle);
  swirl.amplitude.SetValue(16);
  swirl.ellipseDeformation.SetValue(400);
  swirl.ellipseTilt.SetValue(20);
  swirl.speed.SetValue(2);
  swirl.scale.SetValue(15);
  if (!radialMask.empty()) project.StoreGuidPicture(swirl.maskId, radialMask);

  // ... over the picture rocking about the sun by up to 5 degrees every 6 seconds, ...
  auto& rocking = AddBrush<DS_RotationFX>(slide, u"Rocking", kOverBelow);
  rocking.effectLink = BuiltinEffect(kRotationEffect);
  rocking.centre.SetValueSilently(sun);
  rocking.ellipseRatio.SetValue(1000);
  rocking.timelineDriven.SetValue(1);
  rocking.angleOffset.SetValue(5);
  ShowOver(rocking, 6.0f, TimeKey{0.5f, 5.5f, 2.5f, 3.5f});

  // ... over a lens on the hills that swells and shrinks.
  auto& lens = AddBrush<DS_ExpandFX>(slide, u"Lens", kOverPicture);
  lens.centre.SetValueSilently(D3DXVECTOR3(width * 0.2f, height * 0.7f, 0.0f));
  lens.expansion.SetValue(60);
  lens.contraction.SetValue(30);
  lens.swingMode.SetValueSilently(kSineSwing);
  lens.scale.SetValue(15);
}

void AddColourBrushes(ProjectBuilder& project, DS_SlideContainer& slide, float width, float height,
                      const std::vector<uint8_t>& radialMask) {
  const D3DXVECTOR3 middle(width * 0.5f, height * 0.5f, 0.0f);

  // Night falls over all that is drawn and lifts again, ...
  auto& night = AddBrush<DS_DayToNight>(slide, u"Night", kOverBelow);
  night.effectLink = BuiltinEffect(kDayToNightEffect);
  night.maskQuad.SetRect(width, height, middle);
  night.multiplyColor.SetValue(0x00D0A080);  // a cool blue
  night.softLight.SetHSB(225, 60, 35);
  night.desaturation.SetValue(45);
  ShowOver(night, 11.0f, TimeKey{0.5f, 10.5f, 6.0f, 8.5f});

  // ... over a glow pulsing in the middle, which brightens all drawn under it, ...
  auto& glow = AddBrush<DS_LightFX>(slide, u"Glow", kOverBelow);
  glow.strength.SetValue(45);
  glow.speed.SetValue(10);  // a pulse of about 3 seconds
  if (!radialMask.empty()) project.StoreGuidPicture(glow.maskId, radialMask);

  // ... over a band of warm light sweeping from left to right, ...
  auto& band = AddBrush<DS_LightWaveFX>(slide, u"Band", kOverPicture);
  band.effectLink = BuiltinEffect(kLightBlendEffect);
  band.startPoint.SetValue(D3DXVECTOR3(-width * 0.1f, height * 0.5f, 0.0f));
  band.endPoint.SetValue(D3DXVECTOR3(width * 1.1f, height * 0.5f, 0.0f));
  band.bandWidth.SetValue(static_cast<unsigned>(width * 0.15f));
  band.strength.SetValue(35);
  band.lightColor.SetValue(0x0060C0FF);  // orange
  band.pulseMode.SetValue(1);
  band.oneWay.SetValue(1);
  band.speed.SetValue(25);

  // ... and a hue that swings a little.
  auto& hue = AddBrush<DS_ColorShiftFX>(slide, u"Hue", kOverPicture);
  hue.effectLink = BuiltinEffect(kColorShiftEffect);
  hue.hueMode.SetValue(kSineSwing);
  hue.hueSwing.SetValue(12);  // 6 % of a turn either way
  hue.saturationShift.SetValue(115);
}

void AddLayerBrushes(ProjectBuilder& project, DS_SlideContainer& slide, float width, float height,
                     const std::vector<uint8_t>& radialMask) {
  const D3DXVECTOR3 middle(width * 0.5f, height * 0.5f, 0.0f);

  // The middle is blurred, deeper and shallower, under the radial mask, ...
  auto& blur = AddBrush<DS_BlureFX>(slide, u"Blur", kOverBelow);
  blur.effectLink = BuiltinEffect(kBlurLayerEffect);
  blur.radius.SetValue(14);
  blur.pulseMode.SetValue(kSinePulse);
  blur.speed.SetValue(40);
  if (!radialMask.empty()) project.StoreGuidPicture(blur.maskId, radialMask);

  // ... stars laid over the whole picture are erased from the hills and the ground: the erase
  // keeps the layer they are drawn on over the sky, fading out above the hills, ...
  auto& erase = AddBrush<DS_EraseLayerFX>(slide, u"Erase", kOnCopy);
  erase.effectLink = BuiltinEffect(kEraseLayerEffect);
  erase.maskSense.SetValue(5);  // keeps what the mask covers
  const float fade = 0.15f * height;
  project.StoreGuidPicture(
      erase.maskId,
      SoftRectangle(width, height, D3DXVECTOR3(-fade, -fade, 0.0f),
                    D3DXVECTOR3(width + fade, (kNightHilltop - 0.02f) * height, 0.0f), fade));
  auto& stars = AddBrush<DS_PatternBrush>(slide, u"Stars", kOverPicture);
  stars.patternLink = project.StorePicture(u"stars.dds", StarTile());
  stars.patternScale.SetValue(150);
  stars.patternAngle.SetValue(15);

  // ... a haze shimmers over the hills' skyline, ...
  auto& heat = AddBrush<DS_HeatDistortion>(slide, u"Haze", kOverPicture);
  heat.effectLink = BuiltinEffect(kHeatDistortionEffect);
  heat.maskQuad.SetRect(width, height / 4.0f, D3DXVECTOR3(middle.x, height * 0.62f, 0.0f));
  heat.strength.SetValue(80);
  heat.heatSpeed.SetValue(120);
  heat.bumpScale.SetValue(40);

  // ... and the sky on the left stands out in relief.
  auto& relief = AddBrush<DS_BumpFX>(slide, u"Relief", kOverPicture);
  relief.effectLink = BuiltinEffect(kBumpEffect);
  relief.bumpPicture = BuiltinPicture(kReliefBumpPicture);
  relief.maskQuad.SetRect(width * 0.5f, height * 0.5f,
                          D3DXVECTOR3(width * 0.25f, height * 0.25f, 0.0f));
  relief.bumpStrength.SetValue(300);
  relief.pulseMode.SetValue(0);  // steady, as deep as the timeline has come
  relief.lightAzimuth.SetValue(30);
}

void AddSkyAndWater(ProjectBuilder& project, DS_SlideContainer& slide, float width, float height) {
  const float horizon = height * kSeaHorizon;
  const std::vector<uint8_t> sea = BelowHorizonMask(kSeaHorizon, 1.0f);

  // Drawn last: the sea, and all drawn on it, sways gently to and fro ...
  auto& sway = AddBrush<DS_MoveFX>(slide, u"Sway", kOverBelow);
  sway.moveMode.SetValueSilently(kSineSwing);
  sway.baseStrength.SetValue(15);
  sway.secondStrength.SetValue(15);
  sway.directionAngle.SetValue(kRightwards);
  project.StoreGuidPicture(sway.maskId, sea);

  // ... under a rippling, lit water surface ...
  auto& water = AddBrush<DS_WaterFX>(slide, u"Water", kOverBelow);
  water.surface.SetValue(2500);
  water.bumpScale.SetValue(40);
  water.shadows.SetValue(30);
  water.lightHeight.SetValue(5);
  project.StoreGuidPicture(water.maskId, sea);

  // ... with the sun's glitter streaming down the water below it ...
  auto& glitter = AddBrush<DS_WaterfallFX>(slide, u"Glitter", kOverPicture);
  glitter.effectLink = BuiltinEffect(kWaterfallEffect);
  glitter.noiseLink = BuiltinPicture(kFineNoisePicture);
  glitter.directionAngle.SetValue(kDownwards);
  glitter.baseStrength.SetValue(8);
  glitter.threshold.SetValue(350);
  glitter.translucency.SetValue(40);
  glitter.noiseAmplitude.SetValue(80);
  glitter.layerCount.SetValue(4);
  // Its copies stream down from as far above as its strength reaches: its top lies below the
  // horizon by more than that, so that it copies nothing of the sky. It fades in at its top and
  // its sides under a soft mask, and runs on to the foot of the picture.
  const float reach = glitter.baseStrength.Scaled() * height;
  const float soft = width * 0.04f;
  const D3DXVECTOR3 low(width * 0.19f, horizon + reach + height * 0.01f, 0.0f);
  const D3DXVECTOR3 high(width * 0.41f, height, 0.0f);
  glitter.maskQuad.SetRect(high.x - low.x, high.y - low.y, (low + high) * 0.5f);
  project.StoreGuidPicture(glitter.maskId,
                           SoftRectangle(width, height, low, high + D3DXVECTOR3(0, soft, 0), soft));

  // ... and the clouds mirrored into the sea, upside down about the horizon, faintly ...
  auto& reflection = AddBrush<DS_BackgroundCopy>(slide, u"Reflection", kOverPicture);
  reflection.source.SetValue(GUID::Parse(kCloudLayerGuid));
  reflection.verticalFlag.SetValue(1);
  reflection.rectangle.extra2.SetValue(static_cast<int>(std::lround(height - 2.0f * horizon)));
  project.StoreGuidPicture(reflection.maskId, BelowHorizonMask(kSeaHorizon, 0.45f));

  // ... of the clouds drifting over the sky, which lie flat towards the horizon.
  auto& clouds = AddBrush<DS_CloudFX>(slide, u"Clouds", kOverPicture);
  clouds.guid = GUID::Parse(kCloudLayerGuid);
  clouds.effectLink = BuiltinEffect(kCloudsEffect);
  clouds.cloudLink = BuiltinPicture(kCloudPicture);
  clouds.color1.SetValue(0xC0B0B0);
  clouds.color2.SetValue(0xFFFFFF);
  clouds.threshold.SetValue(20);
  clouds.density.SetValue(120);
  clouds.perspective.depthB.SetValue(100);
  clouds.perspective.flipFlag.SetValueSilently(1);
  clouds.directionAngle.SetValue(kRightwards);
  clouds.speed.SetValue(25);
  clouds.maskQuad.SetRect(width, horizon, D3DXVECTOR3(width * 0.5f, horizon * 0.5f, 0.0f));
  // They thin out to nothing just above the horizon: the picture's horizon is soft over a few
  // rows, and clouds laid to its very edge would light the upper of them.
  const float haze = height * 0.06f;
  project.StoreGuidPicture(
      clouds.maskId,
      SoftRectangle(width, height, D3DXVECTOR3(-haze, -haze, 0.0f),
                    D3DXVECTOR3(width + haze, horizon - height * 0.005f, 0.0f), haze));
}

void AddFireAlongTheFoot(ProjectBuilder& project, DS_SlideContainer& slide, float width,
                         float height, const std::vector<uint8_t>& flameTongues) {
  auto& fire = AddBrush<DS_FireFX>(slide, u"Fire", kOverPicture);
  fire.maskQuad.SetRect(width, height * 0.35f, D3DXVECTOR3(width * 0.5f, height * 0.725f, 0.0f));
  if (auto tongues = gfx::image::DecodePicture(flameTongues); tongues && tongues->width > 0)
    fire.patternLink = project.StorePicture(u"fire.dds", CooledFoot(*tongues));
  // The pattern three times across the picture.
  fire.stretch.SetValue(33);
}
