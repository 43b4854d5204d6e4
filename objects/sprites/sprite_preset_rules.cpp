/*
 * Works out the pulse, fade and sway values that sprite presets share, and builds their run-time
 * object and fixed timeline. The functions keep no state of their own: what changes lives in the
 * preset, sprite or timing passed in. The count fades only in time mode 0 and the opacity only in
 * time mode 1, so the two never fade together.
 */
#include "objects/sprites/sprite_preset_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/float_to_int.h"
#include "core/math/angles.h"
#include "core/math/ratio.h"
#include "core/timing/random_timeline.h"
#include "core/timing/timing_registry.h"
#include "objects/sprites/ds_sprite_array_obj.h"

void ApplyPulse(DS_ParticleSystemCtrl& preset, SpriteRecord& sprite, bool respawn) {
  sprite.alphaFactor += sprite.alphaRate * preset.motionStep;
  if (sprite.alphaFactor < preset.pulseMin) {
    if (respawn) preset.SpawnParticle(sprite);
    // Set after the spawn, so it replaces any alpha the hook left. Clamping also stops a small
    // next step from finding the factor still out of bounds and turning the rate again.
    sprite.alphaFactor = preset.pulseMin;
    sprite.alphaRate = -sprite.alphaRate;
  } else if (sprite.alphaFactor > preset.pulseMax) {
    sprite.alphaFactor = preset.pulseMax;
    sprite.alphaRate = -sprite.alphaRate;
  }
  sprite.colour = preset.SpriteColour(sprite.alphaFactor);
}

std::unique_ptr<ZKW_RenderObj> MakeSpriteArrayObject(DS_ParticleSystemCtrl& preset) {
  preset.ResolveEmbeddedPictures();
  return std::make_unique<DS_SpriteArrayObj>(preset.Clone());
}

int FadingParticleCount(const DS_BaseSpriteProp& preset) {
  const unsigned n = preset.count.Value();
  const unsigned shown =
      preset.timing.timeMode.Value() == 0 && n > 1
          ? SaturatingTruncate<unsigned>(static_cast<double>(n) * preset.TimelineValue())
          : n;
  // Held at the int maximum so that a huge count cannot turn negative in the cast.
  return static_cast<int>(std::min<unsigned>(shown, std::numeric_limits<int>::max()));
}

uint32_t FadingOpacity(const DS_BaseSpriteProp& preset, uint32_t colour) {
  if (preset.timing.timeMode.Value() != 1) return colour;
  return ColourWithAlpha(colour, static_cast<float>(colour >> 24) * preset.TimelineValue());
}

void UseFixedRandomTimeline(ZKW_SmartTiming& timing, unsigned hidden, unsigned shown,
                            unsigned fadeIn, unsigned fadeOut) {
  std::unique_ptr<ZKW_Timing> created = CreateTimingByName(u"ZKW_RandomTimeLine");
  auto* random = dynamic_cast<ZKW_RandomTimeLine*>(created.get());
  if (random == nullptr) return;
  RandomTimeLineParams& p = random->params;
  p.hiddenMin.SetValue(hidden);
  p.hiddenMax.SetValue(hidden);
  p.shownMin.SetValue(shown);
  p.shownMax.SetValue(shown);
  p.fadeOut.SetValue(fadeOut);
  p.fadeIn.SetValue(fadeIn);
  // Equal limits draw nothing: the reset only takes the shown time of these limits.
  random->Reset();
  timing.RawValue() = 1;
  // Ownership moves here, so `random` has to be finished with by now.
  timing.SetTiming(std::move(created));
}

float SwayLean(float s, float amplitude) {
  // With amplitude 30, s = 1 gives 60 degrees and a lean of about 0.577, and s = -1 gives 120
  // degrees and about -0.577.
  const float degrees = 180.0f - (s * amplitude + 90.0f);
  return RatioOr0(1.0f, std::tan(DegreesToRadians360(degrees)));
}
