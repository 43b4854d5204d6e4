/*
 * Builds a slide of seven classic particle systems, one function to each. Such a function makes
 * its kind, sets the look, then aims it and says how many particles it gives off; AddParticleSlide
 * hands the results over to the slide, which owns them from then on. Aim and Fall hold the
 * settings that several kinds share, in stored units that differ from the picture's. The emitters
 * stand from x = 70 to x = 520 across the picture, so moving one may bring it over its neighbour.
 */
#include "tools/project_writer/demo_particles.h"

#include <memory>

#include "particles/classic/kinds/burst_ptcl_sys.h"
#include "particles/classic/kinds/fontain_ptcl_sys.h"
#include "particles/classic/kinds/fountain_presets.h"
#include "player/scene/ds_slide_container.h"
#include "tools/project_writer/demo_looks.h"
#include "tools/project_writer/project_builder.h"

namespace {

constexpr float kParticlesHoldSeconds = 10.0f;

// Colours are COLORREF words, 0x00BBGGRR.
constexpr uint32_t kYellow = 0x40E0FF;
// Red is the low byte: 0x0080FF is red FF, green 80, blue 0.
constexpr uint32_t kParticlesOrange = 0x0080FF;
constexpr uint32_t kDeepRed = 0x0010A0;
constexpr uint32_t kGrey = 0x909090;
constexpr uint32_t kWater = 0xFFD090;
constexpr uint32_t kPaleLight = 0xC0F0FF;

// Where and how fast: the emitter in picture units, the direction and spread in degrees, the
// start speed (stored x 4 units a second) and the distance a particle flies.
void Aim(ZKW_BurstPtclSys& kind, float x, float y, unsigned direction, unsigned spread,
         unsigned speed, unsigned distance) {
  kind.emitter.point.RawValue() = {x, y, 0.0f};
  kind.sector.SetValue(direction);
  // The spread is part of the sector, beside the direction; 90 points up the picture and 275 down
  // it, a little to the right.
  kind.sector.spread.SetValue(spread);
  // A speed of 40 is 160 units a second, so the sparks' distance of 150 would take about 0.94
  // seconds at a steady pace.
  kind.startSpeed.SetValue(speed);
  kind.distance.SetValue(distance);
}

// Gravity down the picture (stored x 5 units a second squared).
void Fall(ParticleAppearance& look, unsigned gravity) {
  // Added to the flags so that those already set stay. A gravity of 30 is 150 units a second
  // squared.
  look.flags |= ParticleAppearance::kGravity;
  look.gravityDirection.SetValue(1);
  look.gravity.SetValue(gravity);
}

std::unique_ptr<ZKW_FontainPtclSys> Sparks(const DemoParticlePictures& p) {
  auto sparks = std::make_unique<ZKW_FontainPtclSys>();
  // The demo's brushes look this system up by name, so it has to keep the shared constant.
  sparks->name = kDemoSparksName;
  ParticleAppearance& look = sparks->appearance;
  // Called before the other look settings here and in the other functions, so that those have the
  // last word over whatever it sets.
  DressLook(look, p.sparkAtlas, 2, 2);
  look.size.SetValue(12);
  look.blend.SetValue(1);
  look.glowMode.SetValue(ParticleAppearance::kGlow);
  look.glowColour.SetValue(kParticlesOrange);
  FadeColours(look, kYellow, kParticlesOrange);
  look.opacityEnvelope.fallStart.SetValue(60);
  look.orientation.SetValue(ParticleAppearance::kSpinning);
  look.spinSpeed.SetValue(60);
  look.spinDirection.SetValue(2);
  Fall(look, 30);
  // Sparks sent straight up at 160 units a second against a pull of 150 rise about 85 units, from
  // y = 215 to about y = 130.
  Aim(*sparks, 70, 215, 90, 35, 40, 150);
  sparks->counter.rate.SetValue(300);
  return sparks;
}

std::unique_ptr<DS_PtclFire> Fire(const DemoParticlePictures& p) {
  auto fire = std::make_unique<DS_PtclFire>();
  ParticleAppearance& look = fire->appearance;
  DressLook(look, p.softSpot, 1, 1);
  look.size.SetValue(34);
  look.blend.SetValue(1);
  FadeColours(look, kParticlesOrange, kDeepRed);
  look.sizeEnvelope.fallStart.SetValue(30);
  look.sizeEnvelope.endFactor.SetValue(20);
  look.opacityEnvelope.riseEnd.SetValue(15);
  look.opacityEnvelope.fallStart.SetValue(50);
  // Set directly and not through Fall, which would turn the pull down the picture and so against
  // the rising flame.
  look.gravity.SetValue(8);  // the flame speeds up along its direction
  look.sizeOscillation.mode.SetValue(OscillationParams::kPerlin);
  Aim(*fire, 150, 235, 90, 25, 6, 55);
  fire->counter.rate.SetValue(250);
  return fire;
}

std::unique_ptr<DS_PtclFireStream> FireStream(const DemoParticlePictures& p) {
  auto stream = std::make_unique<DS_PtclFireStream>();
  ParticleAppearance& look = stream->appearance;
  DressLook(look, p.softSpot, 1, 1);
  look.size.SetValue(18);
  look.blend.SetValue(1);
  FadeColours(look, kYellow, kDeepRed);
  look.sizeEnvelope.startFactor.SetValue(40);
  // The size grows from 40 % of 18, about 7 units, to the full 18 by 60 % of the life.
  look.sizeEnvelope.riseEnd.SetValue(60);
  look.opacityEnvelope.fallStart.SetValue(70);
  Aim(*stream, 215, 240, 60, 8, 25, 130);
  stream->counter.rate.SetValue(300);
  return stream;
}

std::unique_ptr<DS_PtclSmoke> ParticleSmoke(const DemoParticlePictures& p) {
  auto smoke = std::make_unique<DS_PtclSmoke>();
  ParticleAppearance& look = smoke->appearance;
  DressLook(look, p.smokePuff, 1, 1);
  look.size.SetValue(46);
  // One colour for the whole life, so FadeColours is not needed. Blend is not set to 1 here as it
  // is for the fire: added up, grey smoke would brighten the picture.
  look.colorSet.colors.RawValue() = {kGrey};
  look.colorSet.opacity.SetValue(45);
  // With a rise that ends at 100, a puff swells all its life, from 25 % of 46, or 11.5 units, to
  // 46.
  look.sizeEnvelope.riseEnd.SetValue(100);
  look.sizeEnvelope.startFactor.SetValue(25);
  look.opacityEnvelope.riseEnd.SetValue(20);
  look.opacityEnvelope.fallStart.SetValue(50);
  look.orientation.SetValue(ParticleAppearance::kSpinning);
  look.spinSpeed.SetValue(10);
  look.spinDirection.SetValue(2);
  look.airResistance.SetValue(60);
  smoke->wind.SetValue(54);  // 40 units a second to the right
  // The puffs start at 5 x 4 = 20 units a second, half the wind's speed, so the wind soon bends
  // the column over.
  Aim(*smoke, 300, 240, 90, 20, 5, 70);
  smoke->counter.rate.SetValue(70);
  return smoke;
}

std::unique_ptr<DS_WaterJet> WaterJet(const DemoParticlePictures& p) {
  auto jet = std::make_unique<DS_WaterJet>();
  ParticleAppearance& look = jet->appearance;
  DressLook(look, p.softSpot, 1, 1);
  look.size.SetValue(7);
  look.colorSet.colors.RawValue() = {kWater};
  look.colorSet.opacity.SetValue(20);
  look.sizeSpread.SetValue(50);
  // Turns each drop the way it flies, so it tips over with the arc.
  look.orientation.SetValue(ParticleAppearance::kAlongVelocity);
  Fall(look, 36);
  // The upward part of 160 units a second at 75 degrees is about 155; against a pull of 180 the
  // jet climbs about 66 units and is back at its starting height after about 1.7 seconds. The
  // distance of 330 has to be long enough for that fall to be seen.
  Aim(*jet, 380, 262, 75, 6, 40, 330);
  jet->counter.rate.SetValue(600);
  return jet;
}

std::unique_ptr<DS_LightBeams> LightBeams(const DemoParticlePictures& p) {
  auto beams = std::make_unique<DS_LightBeams>();
  beams->name = kDemoLightBeamsName;
  ParticleAppearance& look = beams->appearance;
  DressLook(look, p.softSpot, 1, 1);
  look.size.SetValue(40);
  look.colorSet.colors.RawValue() = {kPaleLight};
  look.colorSet.opacity.SetValue(70);
  look.opacityEnvelope.riseEnd.SetValue(30);
  look.opacityEnvelope.fallStart.SetValue(60);
  look.glowMode.SetValue(ParticleAppearance::kScreenGlow);
  look.glowColour.SetValue(kPaleLight);
  look.glowBrightness.SetValue(60);
  // The emitter stands near the top edge, so the beams are sent downwards.
  Aim(*beams, 470, 40, 275, 30, 12, 170);
  beams->counter.rate.SetValue(60);
  return beams;
}

std::unique_ptr<ZKW_BurstPtclSys> Burst(const DemoParticlePictures& p) {
  auto burst = std::make_unique<ZKW_BurstPtclSys>();
  ParticleAppearance& look = burst->appearance;
  DressLook(look, p.sparkAtlas, 2, 2);
  look.size.SetValue(10);
  look.blend.SetValue(1);
  FadeColours(look, kPaleLight, kParticlesOrange);
  look.opacityEnvelope.fallStart.SetValue(50);
  Fall(look, 6);
  // A spread of 360 covers the full circle, so the direction of 90 makes no difference here.
  Aim(*burst, 520, 120, 90, 360, 22, 110);
  // A burst takes a number of particles, where the fountains take a rate.
  burst->count.SetValue(160);
  // Shown and hidden by turns; each fade-in bursts anew.
  RandomPhases(*burst, 100, 200, 30, 150, 250, 50);
  return burst;
}

}  // namespace

void AddParticleSlide(ProjectBuilder& project, const DS_ImageFileLink& background,
                      const DemoParticlePictures& pictures) {
  DS_SlideContainer& slide =
      AddSlideOn(project, background, kDemoFadeSeconds, kParticlesHoldSeconds);
  // The first object is drawn last, on top.
  slide.savedObjects.push_back(Burst(pictures));
  slide.savedObjects.push_back(Sparks(pictures));
  slide.savedObjects.push_back(Fire(pictures));
  slide.savedObjects.push_back(FireStream(pictures));
  slide.savedObjects.push_back(ParticleSmoke(pictures));
  slide.savedObjects.push_back(WaterJet(pictures));
  // Last in the list and so drawn first, beneath the other systems; a new system's place in this
  // list decides what it covers.
  slide.savedObjects.push_back(LightBeams(pictures));
}
