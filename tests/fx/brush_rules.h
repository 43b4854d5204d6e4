#pragma once
// What the rules every brush keeps need to know of each kind, one entry per class name: the
// values of its own that give the picture back, how it follows its object's timeline, whether it
// moves points of the picture, and values that show it at work for the kinds that Readers()
// does not hold. The tests fail naming every entry of BrushKinds() that the table lacks.
#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "fx/reader_kinds.h"
#include "fx/sky/ds_cloud_fx.h"
#include "renderers/brush/ds_fire_fx.h"

namespace fx_test {

using Change = std::function<void(DS_FX_Constructor&)>;

// How a kind's brush follows its object's timeline, the value that fades the object in and out.
struct Timeline {
  // It draws nothing at timeline value 0 once `follow` is set (nothing to set: empty).
  static Timeline Fades(Change follow = {}) { return {true, std::move(follow), nullptr}; }
  // It draws at timeline value 0 all the same, for the reason given.
  static Timeline DrawsWhenHidden(const char* why) { return {false, {}, why}; }

  bool fades = true;
  Change follow;
  const char* why = nullptr;
};

struct KindRules {
  std::u16string_view kind;
  // Values of its own that give the picture back, set over those that show it at work.
  Change neutral;
  Timeline timeline;
  // For a kind that moves points of the picture: what makes it move them over a soft mask, set
  // over the values that show it at work (nothing to set: an empty change).
  std::optional<Change> moves = std::nullopt;
  // For a kind that reads no picture below, which Readers() does not hold: values that show it
  // at work.
  std::optional<Reader> drawer = std::nullopt;
  // Values that make it select techniques or set names that its working values do not.
  std::vector<Change> variants = {};
};

inline const Change kAsItIs = [](DS_FX_Constructor&) {};

// The pictures the drawers below draw with, and the waterfall's noise.
inline const DS_ImageFileLink kCloudPicture(u"clouds.png", 1);
inline const DS_ImageFileLink kNoisePicture(u"noise.png", 1);

// The rules of every brush kind.
inline const std::vector<KindRules>& BrushRules() {
  static const std::vector<KindRules> rules = {
      {.kind = u"DS_WavesFX",
       .neutral = [](DS_FX_Constructor& b) { As<DS_WavesFX>(b).amplitude.SetValue(0); },
       .timeline = Timeline::Fades(),
       .moves = kAsItIs},
      {.kind = u"DS_RadialWaveFX",
       .neutral = [](DS_FX_Constructor& b) { As<DS_RadialWaveFX>(b).amplitude.SetValue(0); },
       .timeline = Timeline::Fades(),
       .moves = kAsItIs},
      {.kind = u"DS_ExpandFX",
       .neutral =
           [](DS_FX_Constructor& b) {
             As<DS_ExpandFX>(b).expansion.SetValue(0);
             As<DS_ExpandFX>(b).contraction.SetValue(0);
           },
       .timeline = Timeline::Fades(),
       .moves = kAsItIs},
      {.kind = u"DS_RotationFX",
       .neutral =
           [](DS_FX_Constructor& b) {
             As<DS_RotationFX>(b).angleOffset.SetValue(0);
             b.speed.SetValue(0);
           },
       // Otherwise it turns by its phase and its angle offset, and the timeline only slows its
       // clock (time mode 2).
       .timeline = Timeline::Fades(
           [](DS_FX_Constructor& b) { As<DS_RotationFX>(b).timelineDriven.SetValue(1); }),
       .moves = kAsItIs},
      {.kind = u"DS_BendFX",
       .neutral =
           [](DS_FX_Constructor& b) {
             As<DS_BendFX>(b).bendAngleA.SetValue(0);
             As<DS_BendFX>(b).bendAngleB.SetValue(0);
           },
       .timeline = Timeline::Fades(),
       .moves = kAsItIs},
      {.kind = u"DS_QuorbelRadial",
       .neutral = [](DS_FX_Constructor& b) { As<DS_QuorbelRadial>(b).amplitude.SetValue(0); },
       .timeline = Timeline::DrawsWhenHidden("its amplitude and its travel take no timeline"),
       .moves = kAsItIs},
      {.kind = u"DS_QuorbelVortical",
       .neutral = [](DS_FX_Constructor& b) { As<DS_QuorbelVortical>(b).amplitude.SetValue(0); },
       .timeline = Timeline::DrawsWhenHidden("its amplitude and its travel take no timeline"),
       .moves = kAsItIs},
      {.kind = u"DS_PerspectiveFX",
       .neutral =
           [](DS_FX_Constructor& b) {
             As<DS_PerspectiveFX>(b).strengthA.SetValue(0);
             As<DS_PerspectiveFX>(b).strengthB.SetValue(0);
           },
       .timeline = Timeline::Fades(),
       .moves = kAsItIs},
      {.kind = u"DS_StretchFX",
       .neutral =
           [](DS_FX_Constructor& b) {
             As<DS_StretchFX>(b).strengthA.SetValue(0);
             As<DS_StretchFX>(b).strengthB.SetValue(0);
           },
       .timeline = Timeline::Fades(),
       .moves = kAsItIs},
      {.kind = u"DS_ColorShiftFX",
       .neutral =
           [](DS_FX_Constructor& b) {
             auto& shift = As<DS_ColorShiftFX>(b);
             shift.hueMode.SetValue(0);
             shift.hueShift.SetValue(0);
             shift.saturationShift.SetValue(100);
             shift.valueShift.SetValue(100);
           },
       .timeline = Timeline::Fades()},
      {.kind = u"DS_SaturationWaveFX",
       .neutral =
           [](DS_FX_Constructor& b) { As<DS_SaturationWaveFX>(b).saturationLevel.SetValue(0); },
       .timeline = Timeline::DrawsWhenHidden(
           "the timeline moves its band across the quad, at 0 to the quad's near edge; its level "
           "takes none")},
      {.kind = u"DS_SaturationFX",
       .neutral =
           [](DS_FX_Constructor& b) { As<DS_SaturationWaveFX>(b).saturationLevel.SetValue(0); },
       .timeline = Timeline::Fades()},
      {.kind = u"DS_DayToNight",
       .neutral =
           [](DS_FX_Constructor& b) {
             auto& night = As<DS_DayToNight>(b);
             night.multiplyColor.SetValue(0xFFFFFF);
             night.desaturation.SetValue(0);
             // Soft light of mid grey leaves a colour as it is.
             night.softLight.SetHSB(0, 0, 50);
           },
       .timeline = Timeline::Fades()},
      {.kind = u"DS_LightFX",
       .neutral = [](DS_FX_Constructor& b) { As<DS_LightFX>(b).strength.SetValue(0); },
       .timeline = Timeline::Fades()},
      {.kind = u"DS_LightFX_II",
       .neutral = [](DS_FX_Constructor& b) { As<DS_LightFX_II>(b).strength.SetValue(0); },
       .timeline = Timeline::Fades(),
       // Its blend modes select the techniques; 4 and others select none.
       .variants = {[](DS_FX_Constructor& b) { As<DS_LightFX_II>(b).blendMode.SetValue(1); },
                    [](DS_FX_Constructor& b) { As<DS_LightFX_II>(b).blendMode.SetValue(2); },
                    [](DS_FX_Constructor& b) { As<DS_LightFX_II>(b).blendMode.SetValue(3); },
                    [](DS_FX_Constructor& b) { As<DS_LightFX_II>(b).blendMode.SetValue(5); }}},
      {.kind = u"DS_LightWaveFX",
       .neutral = [](DS_FX_Constructor& b) { As<DS_LightWaveFX>(b).strength.SetValue(0); },
       // In pulse mode 0 the timeline moves the band from its start to its end instead.
       .timeline = Timeline::Fades(
           [](DS_FX_Constructor& b) { As<DS_LightWaveFX>(b).pulseMode.SetValue(1); })},
      {.kind = u"DS_EraseLayerFX",
       // It has no strength: it keeps what lies outside its mask (sense 0) or inside it (1), and
       // without a mask picture its mask reads white.
       .neutral =
           [](DS_FX_Constructor& b) {
             As<DS_EraseLayerFX>(b).maskSense.SetValue(1);
             b.maskId = GUID{};
           },
       .timeline = Timeline::DrawsWhenHidden("it erases by its mask alone")},
      {.kind = u"DS_BlureFX",
       .neutral = [](DS_FX_Constructor& b) { As<DS_BlureFX>(b).radius.SetValue(0); },
       .timeline = Timeline::Fades()},
      {.kind = u"DS_PatternBrush",
       // Without a pattern picture it draws nothing.
       .neutral = [](DS_FX_Constructor& b) { As<DS_PatternBrush>(b).patternLink = {}; },
       .timeline = Timeline::Fades()},
      {.kind = u"DS_PatternBrushC",
       .neutral = [](DS_FX_Constructor& b) { As<DS_PatternBrush>(b).patternLink = {}; },
       .timeline = Timeline::Fades()},
      {.kind = u"DS_HeatDistortion",
       .neutral = [](DS_FX_Constructor& b) { As<DS_HeatDistortion>(b).strength.SetValue(0); },
       .timeline = Timeline::DrawsWhenHidden("its strength and its clock take no timeline"),
       .moves = kAsItIs},
      {.kind = u"DS_BumpFX",
       .neutral = [](DS_FX_Constructor& b) { As<DS_BumpFX>(b).bumpStrength.SetValue(0); },
       .timeline = Timeline::Fades()},
      {.kind = u"DS_MoveFX",
       .neutral =
           [](DS_FX_Constructor& b) {
             As<DS_MoveFX>(b).baseStrength.SetValue(0);
             As<DS_MoveFX>(b).secondStrength.SetValue(0);
           },
       .timeline = Timeline::Fades(),
       // A tenth of the picture: no whole period of a pattern of squares.
       .moves = [](DS_FX_Constructor& b) { As<DS_MoveFX>(b).baseStrength.SetValue(500); }},
      {.kind = u"DS_QuorbelLinear",
       .neutral = [](DS_FX_Constructor& b) { As<DS_QuorbelLinear>(b).baseStrength.SetValue(0); },
       .timeline = Timeline::DrawsWhenHidden("its strength and its travel take no timeline"),
       .moves = kAsItIs},
      {.kind = u"DS_WaterfallFX",
       .neutral =
           [](DS_FX_Constructor& b) {
             As<DS_WaterfallFX>(b).noiseAmplitude.SetValue(0);
             As<DS_WaterfallFX>(b).translucency.SetValue(100);
           },
       .timeline = Timeline::DrawsWhenHidden("its shimmer and its streaks take no timeline"),
       // Its shimmer moves the picture by its noise picture.
       .moves =
           [](DS_FX_Constructor& b) {
             As<DS_WaterfallFX>(b).noiseLink = kNoisePicture;
             As<DS_WaterfallFX>(b).noiseAmplitude.SetValue(1500);
           },
       .variants = {[](DS_FX_Constructor& b) {
         As<DS_WaterfallFX>(b).noiseAmplitude.SetValue(300);
       }}},
      {.kind = u"DS_CloudFX",
       .neutral = [](DS_FX_Constructor& b) { As<DS_CloudFX>(b).density.SetValue(0); },
       .timeline = Timeline::DrawsWhenHidden("its clouds take no timeline"),
       .drawer = Reader{[] {
         auto b = LinkedBrush<DS_CloudFX>();
         b->cloudLink = kCloudPicture;
         b->density.SetValue(100);
         b->color1.SetValue(0xFFFFFF);
         b->color2.SetValue(0xFFFFFF);
         return b;
       }}},
      {.kind = u"DS_WaterFX",
       .neutral =
           [](DS_FX_Constructor& b) {
             As<DS_WaterFX>(b).bumpScale.SetValue(0);
             As<DS_WaterFX>(b).color.SetValue(0);
             As<DS_WaterFX>(b).shadows.SetValue(0);
           },
       .timeline = Timeline::DrawsWhenHidden("its surface takes no timeline"),
       .moves = kAsItIs},
      {.kind = u"DS_BackgroundCopy",
       .neutral =
           [](DS_FX_Constructor& b) { As<DS_BackgroundCopy>(b).rectangle.extra1.SetValue(0); },
       .timeline = Timeline::DrawsWhenHidden("its copy takes no timeline")},
      {.kind = u"DS_FireFX",
       // Density -1: nothing burns.
       .neutral = [](DS_FX_Constructor& b) { As<DS_FireFX>(b).density.SetValue(0); },
       .timeline = Timeline::Fades(),
       .drawer = Reader{[] { return LinkedBrush<DS_FireFX>(); }}},
  };
  return rules;
}

// The entry of a kind; null without one.
inline const KindRules* RulesOf(std::u16string_view kind) {
  for (const KindRules& rules : BrushRules())
    if (rules.kind == kind) return &rules;
  return nullptr;
}

// Values that show the kind at work: its entry in Readers() or its drawer; none without either.
inline std::optional<Reader> AtWork(const BrushKind& kind) {
  for (const Reader& reader : Readers())
    if (BrushKindOf(*reader.make()) == &kind) return reader;
  const KindRules* rules = RulesOf(kind.className);
  return rules != nullptr ? rules->drawer : std::nullopt;
}

// The kinds a loop over BrushKinds() checked. A loop that left a kind out (a condition, a
// continue, an early return) would pass for it: Every fails naming each kind that takes part yet
// was not checked.
class KindsChecked {
 public:
  void Checked(const BrushKind& kind) { checked_.insert(kind.className); }
  void Every(const std::function<bool(const BrushKind&)>& takesPart = {}) const {
    for (const BrushKind& kind : BrushKinds())
      if ((!takesPart || takesPart(kind)) && checked_.count(kind.className) == 0)
        ADD_FAILURE() << ToUtf8(kind.className) << " was not checked";
  }

 private:
  std::set<std::u16string_view> checked_;
};

}  // namespace fx_test
