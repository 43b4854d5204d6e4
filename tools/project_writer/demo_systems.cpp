/*
 * Builds four demo slides of ready-made particle systems. A maker function allocates one system,
 * dresses its look with a picture from DemoSystemPictures, sets its numbers and hands over
 * ownership. Made gives the makers one common signature, so DemoSystemSlides can keep them in a
 * table without building anything. AddParticleSystemSlides then walks that table, adds a slide per
 * row on its background and runs the row's makers into it. Positions are in picture units with y
 * growing downwards, while flight angles count 90 as up and 270 as down.
 */
#include "tools/project_writer/demo_systems.h"

#include <array>
#include <memory>

#include "particles/classic/kinds/brown_animation.h"
#include "particles/classic/kinds/field_ptcl_sys.h"
#include "particles/classic/kinds/firefly.h"
#include "particles/classic/kinds/rain_on_glass.h"
#include "particles/classic/kinds/ray_of_light.h"
#include "particles/classic/kinds/single_object_path.h"
#include "particles/classic/kinds/splash_ptcl_sys.h"
#include "particles/classic/kinds/spray_presets.h"
#include "particles/classic/kinds/static_object.h"
#include "particles/classic/kinds/stream_ptcl_sys.h"
#include "particles/classic/kinds/through_space_ctrl.h"
#include "particles/classic/kinds/vortex_ptcl_sys.h"
#include "player/scene/ds_slide_container.h"
#include "renderers/light/ds_2d_light.h"
#include "tools/project_writer/demo_looks.h"
#include "tools/project_writer/demo_particles.h"
#include "tools/project_writer/project_builder.h"

namespace {

constexpr float kSystemsHoldSeconds = 10.0f;
// The size of the backgrounds. Several makers below also place things by plain numbers that fit
// this size, so changing it here alone does not move them.
constexpr float kWidth = 575.0f, kHeight = 269.0f;

// Colours are COLORREF words, 0x00BBGGRR.
constexpr uint32_t kGlassWhite = 0xFFF0E0;
// Read from the low byte up: red C0, green FF, blue 40, a yellowish green. Written in the usual
// RRGGBB order it would come out with red and blue swapped.
constexpr uint32_t kFireflyGreen = 0x40FFC0;
constexpr uint32_t kSystemsStarWhite = 0xFFF8F0;
constexpr uint32_t kWarmWhite = 0xB0E8FF;
constexpr uint32_t kAmber = 0x3090FF;
constexpr uint32_t kSystemsRose = 0x9060FF;
constexpr uint32_t kMistWhite = 0xF0F0F0;
constexpr uint32_t kSystemsSmokeGrey = 0x808890;
// Red 80, green C0, blue FF: a light blue, used as the glow around the stars of the flight.
constexpr uint32_t kSky = 0xFFC080;
constexpr uint32_t kSystemsGold = 0x40C0FF;

// Fills in the fade and hold shared by these slides. The inner call passes four arguments, so it
// picks the other overload and does not call itself.
DS_SlideContainer& AddSlideOn(ProjectBuilder& project, const DS_ImageFileLink& background) {
  return AddSlideOn(project, background, kDemoFadeSeconds, kSystemsHoldSeconds);
}

// One colour, seen through `transparency` percent.
void Colour(ParticleAppearance& look, uint32_t colour, unsigned transparency) {
  // Replaces the whole list, so colours set earlier are gone. Makers that need several colours
  // fill colorSet themselves.
  look.colorSet.colors.RawValue() = {colour};
  look.colorSet.mode1.SetValue(0);
  // The member is called opacity but takes the transparency: 0 shows the colour in full, and the
  // fog's 80 leaves a fifth of it.
  look.colorSet.opacity.SetValue(transparency);
}

// A fade in over the first `rise` percent of the life and out from `fall` percent on.
void Fade(ParticleAppearance& look, unsigned rise, unsigned fall) {
  // `rise` should not exceed `fall`. With 30 and 70 a particle is at full strength over the middle
  // 40 percent of its life; 50 and 50 gives a single peak halfway; a `rise` of 0 shows it in full
  // from birth, and a `fall` of 100 leaves no fade out.
  look.opacityEnvelope.riseEnd.SetValue(rise);
  look.opacityEnvelope.fallStart.SetValue(fall);
}

// Rain on the glass in front of the sea: drops land, slide down, merge and run off.
std::unique_ptr<DS_RainOnGlass> Rain(const DemoSystemPictures& p) {
  auto rain = std::make_unique<DS_RainOnGlass>();
  ParticleAppearance& look = rain->appearance;
  DressLook(look, p.dropAtlas, 2, 2);
  look.size.SetValue(16);
  Colour(look, kGlassWhite, 10);
  look.angleSpread.SetValue(25);
  // SetRect takes width, height and centre, so this pane spans the whole picture, from (0, 0) to
  // (575, 269).
  rain->pane.rect.SetRect(kWidth, kHeight, D3DXVECTOR3(kWidth / 2, kHeight / 2, 0));
  rain->counter.rate.SetValue(120);  // 24 drops a second
  rain->slideForce.SetValue(90);
  rain->flow.SetValue(270);  // down the glass
  return rain;
}

// Fireflies with glowing trails. The flies and their trails have separate looks, so the picture,
// blend and colour are set on both; a change of colour has to be made in each.
std::unique_ptr<ZKW_Firefly> SystemFireflies(const DemoSystemPictures& p) {
  auto flies = std::make_unique<ZKW_Firefly>();
  ParticleAppearance& look = flies->appearance;
  DressLook(look, p.softSpot, 1, 1);
  look.size.SetValue(9);
  look.blend.SetValue(1);
  Colour(look, kFireflyGreen, 0);
  look.glowMode.SetValue(ParticleAppearance::kGlow);
  look.glowColour.SetValue(kFireflyGreen);
  ParticleAppearance& trail = flies->tracer.look;
  DressLook(trail, p.softSpot, 1, 1);
  trail.size.SetValue(5);
  trail.blend.SetValue(1);
  Colour(trail, kFireflyGreen, 40);
  // Trails start at full strength and begin to fade after a fifth of their life, which leaves a
  // short bright piece behind the fly and a long dim end.
  Fade(trail, 0, 20);
  flies->tracer.lifetime.SetValue(90);  // 0.9 s
  flies->tracer.counter.rate.SetValue(40);
  flies->tracer.circleSize.SetValue(40);
  flies->tracer.expansion.SetValue(60);  // drifting off a little
  flies->count.SetValue(14);
  flies->walkSpeed.SetValue(12);
  flies->changeRate.SetValue(60);
  flies->accelerationTime.SetValue(30);
  // Spans x 40 to 300 and y 145 to 235, clear of the swarm on the same slide, which keeps to x 425
  // to 515.
  flies->region.rect.SetRect(260, 90, D3DXVECTOR3(170, 190, 0));
  return flies;
}

// A tight cloud of small warm dots wandering inside a 90 x 50 region.
std::unique_ptr<ZKW_BrownAnimation> SystemSwarm(const DemoSystemPictures& p) {
  auto swarm = std::make_unique<ZKW_BrownAnimation>();
  ParticleAppearance& look = swarm->appearance;
  DressLook(look, p.softSpot, 1, 1);
  look.size.SetValue(6);  // of the 64-pixel spot
  look.blend.SetValue(1);
  Colour(look, kWarmWhite, 20);
  swarm->count.SetValue(40);
  swarm->walkSpeed.SetValue(8);
  swarm->changeRate.SetValue(150);
  swarm->accelerationTime.SetValue(5);
  swarm->region.rect.SetRect(90, 50, D3DXVECTOR3(470, 200, 0));
  return swarm;
}

// Stars that come and go on fixed places of the sky.
std::unique_ptr<ZKW_FieldPtclSys> StarField(const DemoSystemPictures& p) {
  auto stars = std::make_unique<ZKW_FieldPtclSys>();
  ParticleAppearance& look = stars->appearance;
  DressLook(look, p.sparkAtlas, 2, 2);
  look.size.SetValue(9);
  look.blend.SetValue(1);
  Colour(look, kSystemsStarWhite, 0);
  Fade(look, 40, 60);
  std::vector<D3DXVECTOR3> places;
  // A fixed seed puts the stars on the same places in every run, so the project comes out alike
  // each time.
  uint32_t seed = 12345;
  for (int i = 0; i < 60; ++i) {
    // A linear congruential step; the unsigned product wraps modulo 2^32 by design. The low bits
    // of such a sequence repeat after a short period, so the low 8 are shifted away before the
    // remainder is taken.
    seed = seed * 1103515245u + 12345u;
    // The remainder needs an integer, so the width is written out again and must follow kWidth.
    // The first star gets seed 3554416254, shifted 13884438, hence x = 488; the next step gives y
    // = 25.
    const float x = float((seed >> 8) % 575);
    seed = seed * 1103515245u + 12345u;
    // Keeps y within 0 to 109, the upper part of the picture.
    const float y = float((seed >> 8) % 110);
    places.push_back({x, y, 0});
  }
  stars->slots.SetPositions(places);
  stars->fill.SetValue(50);
  stars->lifetime.SetValue(300);
  return stars;
}

// Large soft lights drifting slowly upwards from a band along the bottom, y 200 to 260, in three
// colours and uneven sizes.
std::unique_ptr<DS_BokehLights> Bokeh(const DemoSystemPictures& p) {
  auto bokeh = std::make_unique<DS_BokehLights>();
  ParticleAppearance& look = bokeh->appearance;
  DressLook(look, p.bokehDisc, 1, 1);
  look.size.SetValue(34);
  look.blend.SetValue(1);
  look.colorSet.colors.RawValue() = {kAmber, kSystemsRose, kWarmWhite};
  look.colorSet.mode1.SetValue(2);
  look.colorSet.mode2.SetValue(1);  // a colour per light
  look.colorSet.opacity.SetValue(55);
  look.sizeSpread.SetValue(50);
  Fade(look, 30, 60);
  bokeh->rectEmitter.rect.SetRect(kWidth, 60, D3DXVECTOR3(kWidth / 2, 230, 0));
  bokeh->lifetime.SetValue(450);
  bokeh->flight.SetValue(90);
  bokeh->flight.spread.SetValue(40);
  bokeh->flightSpeed.SetValue(6);
  bokeh->counter.rate.SetValue(15);
  return bokeh;
}

// A flight through space towards the moonlit middle, its stars in a screen glow.
std::unique_ptr<ZKW_ThroughSpaceCtrl> Flight(const DemoSystemPictures& p) {
  auto flight = std::make_unique<ZKW_ThroughSpaceCtrl>();
  ParticleAppearance& look = flight->appearance;
  DressLook(look, p.softSpot, 1, 1);
  look.size.SetValue(3);
  look.blend.SetValue(1);
  Colour(look, kSystemsStarWhite, 0);
  Fade(look, 10, 100);
  look.glowMode.SetValue(ParticleAppearance::kScreenGlow);
  look.glowColour.SetValue(kSky);
  look.glowBrightness.SetValue(40);
  flight->area.rect.SetRect(kWidth, kHeight, D3DXVECTOR3(kWidth / 2, kHeight / 2, 0));
  // The point the flight heads for is set apart from the area, so moving one calls for moving the
  // other to keep it in the middle.
  flight->centre.SetValue(D3DXVECTOR3(kWidth / 2, kHeight / 2, 0));
  flight->counter.rate.SetValue(150);
  flight->flightSpeed.SetValue(100);
  flight->rotationSpeed.SetValue(10);
  return flight;
}

// Big, faint puffs, mostly transparent, that drift sideways and turn slowly. Many overlap, and
// their sum makes the mist.
std::unique_ptr<DS_PtclFog> Fog(const DemoSystemPictures& p) {
  auto fog = std::make_unique<DS_PtclFog>();
  ParticleAppearance& look = fog->appearance;
  DressLook(look, p.smokePuff, 1, 1);
  look.size.SetValue(170);
  Colour(look, kMistWhite, 80);
  Fade(look, 30, 70);
  look.orientation.SetValue(ParticleAppearance::kSpinning);
  look.spinSpeed.SetValue(300);  // 0.15 radians a second
  look.spinDirection.SetValue(2);
  // Spans x -100 to 575, so puffs are also born beyond the left edge and drift in from there; a
  // rectangle ending at the edge would leave the left side thinner.
  fog->rectEmitter.rect.SetRect(kWidth + 100, 60, D3DXVECTOR3(kWidth / 2 - 50, 215, 0));
  fog->lifetime.SetValue(1200);
  fog->flight.SetValue(0);
  fog->flight.spread.SetValue(8);
  fog->flightSpeed.SetValue(1200);  // 12 units a second
  // The scale of a rate depends on the kind: 250 means 2.5 a second here, while 120 means 24 a
  // second for the rain. Speeds differ likewise, so numbers cannot be carried from one maker to
  // another.
  fog->counter.rate.SetValue(250);  // 2.5 a second
  return fog;
}

// Smoke rising through a widening quad from a chimney at `x`.
template <class Stream>
std::unique_ptr<Stream> Chimney(const DemoSystemPictures& p, float x) {
  // The two smoke kinds built here share these member names, which is all the template asks of
  // `Stream`.
  auto smoke = std::make_unique<Stream>();
  ParticleAppearance& look = smoke->appearance;
  DressLook(look, p.smokePuff, 1, 1);
  look.size.SetValue(34);
  Colour(look, kSystemsSmokeGrey, 50);
  // Growth lasts the whole life, so a puff keeps widening as the quad around it does.
  look.sizeEnvelope.riseEnd.SetValue(100);
  look.sizeEnvelope.startFactor.SetValue(30);
  Fade(look, 15, 50);
  // From a narrow edge at the chimney to a wide one high above it.
  smoke->area.corners[0].SetValue(D3DXVECTOR3(x - 6, 235, 0));
  // Corners 0 and 2 form the near edge, 1 and 3 the far one, and smoke runs from 0 to 1 and from 2
  // to 3. For x = 90 the near edge is 84 to 96 and the far edge 10 to 130, so the plume leans left
  // as it widens.
  smoke->area.corners[2].SetValue(D3DXVECTOR3(x + 6, 235, 0));
  smoke->area.corners[1].SetValue(D3DXVECTOR3(x - 80, 30, 0));
  smoke->area.corners[3].SetValue(D3DXVECTOR3(x + 40, 30, 0));
  smoke->lifetime.SetValue(400);
  smoke->speed.value.SetValue(25);  // 50 units a second
  smoke->speed.jitter.SetValue(40);
  smoke->scatter.SetValue(60);
  smoke->counter.rate.SetValue(60);
  return smoke;
}

// Smoke from a small rectangle near the right edge instead of a quad. Its angle of 100 is 10
// degrees off upright.
std::unique_ptr<DS_PtclSmoke3> RisingSmoke(const DemoSystemPictures& p) {
  auto smoke = std::make_unique<DS_PtclSmoke3>();
  ParticleAppearance& look = smoke->appearance;
  DressLook(look, p.smokePuff, 1, 1);
  look.size.SetValue(28);
  Colour(look, kSystemsSmokeGrey, 60);
  look.sizeEnvelope.riseEnd.SetValue(100);
  look.sizeEnvelope.startFactor.SetValue(40);
  Fade(look, 20, 40);
  smoke->rectEmitter.rect.SetRect(20, 4, D3DXVECTOR3(520, 240, 0));
  smoke->lifetime.SetValue(350);
  smoke->flight.SetValue(100);
  smoke->flight.spread.SetValue(12);
  smoke->flightSpeed.SetValue(35);
  smoke->counter.rate.SetValue(50);
  return smoke;
}

// Brief golden sparks twinkling in a strip near the bottom, x 100 to 500 and y 235 to 265,
// brightest halfway through their life.
std::unique_ptr<DS_Shimmer> Shimmer(const DemoSystemPictures& p) {
  auto shimmer = std::make_unique<DS_Shimmer>();
  ParticleAppearance& look = shimmer->appearance;
  DressLook(look, p.sparkAtlas, 2, 2);
  look.size.SetValue(7);
  look.blend.SetValue(1);
  Colour(look, kSystemsGold, 0);
  Fade(look, 50, 50);
  shimmer->rectEmitter.rect.SetRect(400, 30, D3DXVECTOR3(300, 250, 0));
  shimmer->lifetime.SetValue(80);
  shimmer->counter.rate.SetValue(200);
  return shimmer;
}

// A three-armed vortex in the upper right, in two colours. At 40 degrees a second its arms make a
// full turn in 9 seconds, just within the slide's hold.
std::unique_ptr<ZKW_VortexPtclSys> Vortex(const DemoSystemPictures& p) {
  auto vortex = std::make_unique<ZKW_VortexPtclSys>();
  ParticleAppearance& look = vortex->appearance;
  DressLook(look, p.softSpot, 1, 1);
  look.size.SetValue(7);
  look.blend.SetValue(1);
  look.colorSet.colors.RawValue() = {kSystemsGold, kSystemsRose};
  look.colorSet.mode1.SetValue(1);
  look.colorSet.mode2.SetValue(0);
  Fade(look, 10, 60);
  vortex->emitter.point.RawValue() = {420, 80, 0};
  vortex->radialSpeed.SetValue(12);  // 24 units a second
  vortex->swirl.SetValue(120);       // 1.2 radians a second
  vortex->arms.SetValue(3);
  vortex->sector.spread.SetValue(10);
  vortex->armRotation.SetValue(20);  // 40 degrees a second
  vortex->armDirection.SetValue(1);
  vortex->distance.SetValue(60);
  vortex->counter.rate.SetValue(300);
  return vortex;
}

// Water thrown up in a splash each time the object shows again.
std::unique_ptr<ZKW_SplashPtclSys> Splash(const DemoSystemPictures& p) {
  auto splash = std::make_unique<ZKW_SplashPtclSys>();
  ParticleAppearance& look = splash->appearance;
  DressLook(look, p.softSpot, 1, 1);
  look.size.SetValue(6);
  Colour(look, kMistWhite, 30);
  Fade(look, 0, 50);
  // Gravity is switched on by a flag, added with OR so that flags already set on the look stay.
  look.flags |= ParticleAppearance::kGravity;
  look.gravityDirection.SetValue(1);
  look.gravity.SetValue(30);
  splash->source.SetValue(1);
  splash->sectorEmitter.point.RawValue() = {150, 250, 0};
  splash->sectorEmitter.radius = 12;
  splash->sectorEmitter.opening = 360;
  splash->count.SetValue(70);
  splash->lifetime.SetValue(110);
  splash->flight.SetValue(90);
  splash->flight.spread.SetValue(35);
  splash->flightSpeed.SetValue(110);
  RandomPhases(*splash, 50, 100, 10, 150, 200, 30);
  return splash;
}

// A continuous jet of sparks from a tiny rectangle near the bottom, tilted 20 degrees from upright
// and bent by gravity.
std::unique_ptr<ZKW_SprayPtclSys> Spray(const DemoSystemPictures& p) {
  auto spray = std::make_unique<ZKW_SprayPtclSys>();
  ParticleAppearance& look = spray->appearance;
  DressLook(look, p.sparkAtlas, 2, 2);
  look.size.SetValue(6);
  look.blend.SetValue(1);
  Colour(look, kMistWhite, 20);
  Fade(look, 0, 40);
  look.flags |= ParticleAppearance::kGravity;
  look.gravityDirection.SetValue(1);
  look.gravity.SetValue(25);
  spray->rectEmitter.rect.SetRect(8, 4, D3DXVECTOR3(250, 255, 0));
  spray->lifetime.SetValue(140);
  spray->flight.SetValue(70);
  spray->flight.spread.SetValue(10);
  spray->flightSpeed.SetValue(95);
  spray->counter.rate.SetValue(250);
  return spray;
}

std::unique_ptr<DS_RayOfLight> SystemRays(const DemoSystemPictures& p) {
  auto rays = std::make_unique<DS_RayOfLight>();
  ParticleAppearance& look = rays->appearance;
  DressLook(look, p.lightBand, 1, 1);
  look.blend.SetValue(1);
  Colour(look, kWarmWhite, 55);
  // From the sky above the picture down to the ground, widening.
  rays->area.corners[0].SetValue(D3DXVECTOR3(120, -10, 0));
  // The corners pair up as in Chimney: 0 and 2 span 260 units along the top, 1 and 3 span 540
  // along the bottom.
  rays->area.corners[2].SetValue(D3DXVECTOR3(380, -10, 0));
  rays->area.corners[1].SetValue(D3DXVECTOR3(20, kHeight, 0));
  rays->area.corners[3].SetValue(D3DXVECTOR3(560, kHeight, 0));
  rays->count.SetValue(7);
  rays->lifetime.value.SetValue(70);  // 7 s
  rays->lifetime.jitter.SetValue(50);
  rays->width.value.SetValue(26);
  rays->width.jitter.SetValue(60);
  // Drift is a share of the edge, so a ray moves about 13 units a second at the top and 27 at the
  // bottom, following the widening quad.
  rays->drift.value.SetValue(250);  // 0.05 of the edge a second
  rays->drift.jitter.SetValue(100);
  rays->farWidth.SetValue(40);  // three times as wide below
  rays->head.SetValue(10);
  rays->tail.SetValue(45);
  rays->edgeFade.SetValue(20);
  return rays;
}

std::unique_ptr<ZKW_StaticObject> SpinningPicture(const DemoSystemPictures& p) {
  auto still = std::make_unique<ZKW_StaticObject>();
  ParticleAppearance& look = still->appearance;
  // Taken as 1 x 1, the atlas is shown whole, its four sparks turning together as one picture,
  // where the other makers cut it 2 x 2.
  DressLook(look, p.sparkAtlas, 1, 1);
  look.blend.SetValue(1);
  Colour(look, kSystemsGold, 0);
  still->corners.SetRect(70, 70, D3DXVECTOR3(480, 70, 0));
  // A full turn takes 18 seconds, so the 10-second hold shows a little over half of one.
  still->spinSpeed.SetValue(50);  // 20 degrees a second
  return still;
}

std::unique_ptr<ZKW_SigleObjectPath> PictureOnAPath(const DemoSystemPictures& p) {
  auto moving = std::make_unique<ZKW_SigleObjectPath>();
  ParticleAppearance& look = moving->appearance;
  DressLook(look, p.bokehDisc, 1, 1);
  look.size.SetValue(50);  // of the 64-pixel disc
  look.blend.SetValue(1);
  Colour(look, kAmber, 20);
  moving->pathSpeed.SetValue(12);  // 1.2 units a frame
  // The order of the points is the order of travel, left to right. Measured straight from point to
  // point they are about 435 units apart in all, some 362 frames at 1.2 units a frame.
  for (const D3DXVECTOR3& at : {D3DXVECTOR3(60, 150, 0), D3DXVECTOR3(200, 90, 0),
                                D3DXVECTOR3(330, 140, 0), D3DXVECTOR3(470, 170, 0)}) {
    DX_SmartPnt point;
    point.SetValueSilently(at);
    moving->path.AppendPoint(point, nullptr);
  }
  return moving;
}

// A chimney at `x` as the list of slides holds it.
template <class Stream, int x>
std::unique_ptr<Stream> ChimneyAt(const DemoSystemPictures& p) {
  // The table holds plain function pointers, which cannot carry a position, so `x` is fixed at
  // compile time and turned into a float here.
  return Chimney<Stream>(p, float(x));
}

// A maker of one system as the list of slides holds it.
template <auto make>
std::unique_ptr<DS_ABObj_Constructor> Made(const DemoSystemPictures& pictures) {
  // Makers return pointers to their own kinds, and such functions do not convert to the table's
  // pointer type. The returned unique_ptr does convert to one of the base, and that happens here.
  return make(pictures);
}

}  // namespace

const std::vector<std::vector<DemoSystem>>& DemoSystemSlides() {
  // Built once, on the first call, and shared by reference afterwards. A class name is paired with
  // its maker by hand, so for the chimneys the name and the template argument have to agree.
  static const std::vector<std::vector<DemoSystem>> slides = {
      {{u"DS_RainOnGlass", Made<Rain>}},
      {{u"ZKW_Firefly", Made<SystemFireflies>},
       {u"ZKW_BrownAnimation", Made<SystemSwarm>},
       {u"DS_BokehLights", Made<Bokeh>},
       {u"ZKW_FieldPtclSys", Made<StarField>},
       {u"ZKW_ThroughSpaceCtrl", Made<Flight>}},
      {{u"DS_PtclFog", Made<Fog>},
       {u"ZKW_SplashPtclSys", Made<Splash>},
       {u"ZKW_SprayPtclSys", Made<Spray>},
       {u"DS_Shimmer", Made<Shimmer>},
       {u"ZKW_VortexPtclSys", Made<Vortex>},
       {u"DS_StreamPtclSys", Made<ChimneyAt<DS_StreamPtclSys, 90>>},
       {u"DS_PtclSmoke2", Made<ChimneyAt<DS_PtclSmoke2, 330>>},
       {u"DS_PtclSmoke3", Made<RisingSmoke>}},
      {{u"ZKW_SigleObjectPath", Made<PictureOnAPath>},
       {u"ZKW_StaticObject", Made<SpinningPicture>},
       {u"DS_RayOfLight", Made<SystemRays>}}};
  return slides;
}

void AddParticleSystemSlides(ProjectBuilder& project, const DS_ImageFileLink& sea,
                             const DS_ImageFileLink& night, const DS_ImageFileLink& dawn,
                             const DemoSystemPictures& pictures) {
  // A slide added to the list needs its picture here.
  const std::array<const DS_ImageFileLink*, 4> backgrounds = {&sea, &night, &dawn, &dawn};
  const auto& slides = DemoSystemSlides();
  for (size_t i = 0; i < slides.size(); ++i) {
    // The background is looked up before the slide is added, and at() throws std::out_of_range for
    // a row with no picture instead of reading past the array.
    DS_SlideContainer& slide = AddSlideOn(project, *backgrounds.at(i));
    // Objects are stored in table order, which sets the drawing order: on the second slide the
    // fireflies come first and so lie on top of the flight.
    for (const DemoSystem& system : slides[i])
      slide.savedObjects.push_back(system.make(pictures));
  }
}
