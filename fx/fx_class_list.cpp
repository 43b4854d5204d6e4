/*
 * Holds the one table that ties each brush class to its record name, factory, reader and built-in
 * effect. Registration walks the table to fill the object registry, while linking looks a brush up
 * by its runtime type to find its effect. Both go through BrushKinds, so a new entry reaches them
 * without further changes here.
 */
#include "fx/fx_class_list.h"

#include "core/link/builtin_effects.h"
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
#include "fx/sky/ds_cloud_fx.h"
#include "fx/water/ds_water_fx.h"
#include "fx/waves/ds_radial_wave_fx.h"
#include "fx/waves/ds_waves_fx.h"
#include "renderers/brush/ds_fire_fx.h"

namespace {

// The entry of kind X, read by IOF_Virtual_ReaderT<X>.
template <class X>
BrushKind Kind(std::u16string_view className, int64_t effect,
               PictureBelow pictureBelow = PictureBelow::Read) {
  // One reader per class X, shared by later calls. Being static, it outlives the call, so the
  // pointer kept in the entry stays valid.
  static const IOF_Virtual_ReaderT<X> reader{};
  return {className,
          &typeid(X),
          []() -> std::unique_ptr<DS_FX_Constructor> { return std::make_unique<X>(); },
          &reader,
          effect,
          pictureBelow};
}

}  // namespace

// The bases (DS_DirectionBased, DS_CentralBased, DS_LineBased) are read only inside their kinds'
// records and have no entry.
std::span<const BrushKind> BrushKinds() {
  // Built on the first call and kept until the program ends. Each name has to equal the one the
  // class writes in its record header, as u"DS_BendFX" does, or its saved records would not match
  // their registry entry. An entry that gives no PictureBelow counts as reading the picture below;
  // the cloud and fire kinds opt out. Effects may repeat, as with the two saturation kinds, so an
  // effect does not identify a kind.
  static const BrushKind kKinds[] = {
      // Waves.
      Kind<DS_WavesFX>(u"DS_WavesFX", kWavesEffect),
      Kind<DS_RadialWaveFX>(u"DS_RadialWaveFX", kRadialWaveEffect),

      // Distortions about a centre.
      Kind<DS_ExpandFX>(u"DS_ExpandFX", kExpandEffect),
      Kind<DS_RotationFX>(u"DS_RotationFX", kRotationEffect),
      Kind<DS_BendFX>(u"DS_BendFX", kBendEffect),
      Kind<DS_QuorbelRadial>(u"DS_QuorbelRadial", kQuorbelRadialEffect),
      Kind<DS_QuorbelVortical>(u"DS_QuorbelVortical", kQuorbelVorticalEffect),

      // Distortions about a line.
      Kind<DS_PerspectiveFX>(u"DS_PerspectiveFX", kPerspectiveEffect),
      Kind<DS_StretchFX>(u"DS_StretchFX", kStretchEffect),

      // Colours.
      Kind<DS_ColorShiftFX>(u"DS_ColorShiftFX", kColorShiftEffect),
      Kind<DS_SaturationWaveFX>(u"DS_SaturationWaveFX", kSaturationWaveEffect),
      Kind<DS_SaturationFX>(u"DS_SaturationFX", kSaturationWaveEffect),
      Kind<DS_DayToNight>(u"DS_DayToNight", kDayToNightEffect),

      // Light.
      Kind<DS_LightFX>(u"DS_LightFX", kLightEffect),
      Kind<DS_LightFX_II>(u"DS_LightFX_II", kLightBlendEffect),
      Kind<DS_LightWaveFX>(u"DS_LightWaveFX", kLightBlendEffect),

      // Layers.
      Kind<DS_EraseLayerFX>(u"DS_EraseLayerFX", kEraseLayerEffect),
      Kind<DS_BlureFX>(u"DS_BlureFX", kBlurLayerEffect),
      Kind<DS_PatternBrush>(u"DS_PatternBrush", kPatternEffect),
      Kind<DS_PatternBrushC>(u"DS_PatternBrushC", kPatternEffect),

      // Heat and relief.
      Kind<DS_HeatDistortion>(u"DS_HeatDistortion", kHeatDistortionEffect),
      Kind<DS_BumpFX>(u"DS_BumpFX", kBumpEffect),

      // Along a direction.
      Kind<DS_MoveFX>(u"DS_MoveFX", kMoveEffect),
      Kind<DS_QuorbelLinear>(u"DS_QuorbelLinear", kQuorbelLinearEffect),
      Kind<DS_WaterfallFX>(u"DS_WaterfallFX", kWaterfallEffect),

      // Sky, water, copies and fire (the flame renderer embeds a fire of its own too).
      Kind<DS_CloudFX>(u"DS_CloudFX", kCloudsEffect, PictureBelow::NotRead),
      Kind<DS_WaterFX>(u"DS_WaterFX", kWaterEffect),
      Kind<DS_BackgroundCopy>(u"DS_BackgroundCopy", kBackgroundCopyEffect),
      Kind<DS_FireFX>(u"DS_FireFX", kFireEffect, PictureBelow::NotRead),
  };
  // The span only views the static table, so callers may keep it or pointers into it.
  return kKinds;
}

const BrushKind* BrushKindOf(const DS_FX_Constructor& brush) {
  // typeid on the reference gives the object's dynamic type, and the match is exact: a class
  // derived from a listed kind is not found through its parent. The search is linear, and the
  // address returned points into the static table.
  for (const BrushKind& kind : BrushKinds())
    if (*kind.type == typeid(brush)) return &kind;
  return nullptr;
}

void LinkEffect(DS_FX_Constructor& brush) {
  const BrushKind* kind = BrushKindOf(brush);
  // A link that already has a name is left alone, whether the constructor or a record set it, so
  // calling this again does not replace it. A brush of an unlisted class is left unchanged, since
  // its lookup gives null.
  if (kind != nullptr && brush.effectLink.name.empty())
    brush.effectLink = BuiltinEffect(kind->effect);
}

void RegisterFxClasses(ClassRegistries& registries) {
  // Names and readers come from the same entries that BrushKindOf searches, so a kind registered
  // here can also be linked. The readers are the static ones made in Kind, so they remain valid
  // after this call.
  for (const BrushKind& kind : BrushKinds())
    registries.objects.Add(kind.className, *kind.reader);
}
