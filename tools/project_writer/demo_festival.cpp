/*
 * Builds one slide out of six generators laid over a background picture. Small factory functions
 * each make and set up one object, and AddFestivalSlide moves the results into the slide's
 * savedObjects, which then own them. The order of those pushes is the stacking order, so moving a
 * line changes what covers what. Place carries the set-up shared by the objects that stand at a
 * single point; the lightning and the glyph line set their own fields, since one runs between two
 * points and the other has a point for each letter.
 */
#include "tools/project_writer/demo_festival.h"

#include <memory>

#include "core/link/builtin_effects.h"
#include "core/link/builtin_pictures.h"
#include "objects/sprites/generators/ds_animated_font.h"
#include "objects/sprites/generators/ds_firework.h"
#include "objects/sprites/generators/ds_lightning_gn.h"
#include "objects/sprites/generators/ds_radial_rays.h"
#include "objects/sprites/generators/ds_smoke.h"
#include "player/scene/ds_slide_container.h"
#include "tools/project_writer/demo_looks.h"
#include "tools/project_writer/demo_text.h"
#include "tools/project_writer/project_builder.h"

namespace {

// Seconds, handed to AddSlideOn after the fade time; both are plain numbers, so swapping them
// would still compile.
constexpr float kFestivalHoldSeconds = 12.0f;

// Colours are COLORREF words, 0x00BBGGRR.
constexpr uint32_t kFestivalGold = 0x40C0FF;
// Red sits in the low byte: 0x8040FF is red 0xFF, green 0x40, blue 0x80. Read as RRGGBB it would
// come out violet instead of rose.
constexpr uint32_t kFestivalRose = 0x8040FF;
constexpr uint32_t kFestivalSmokeGrey = 0xB0B0B0;
constexpr uint32_t kBoltWhite = 0xFFF0F0;
constexpr uint32_t kBoltBlue = 0xFFA060;

// Expects bare effect and picture numbers and wraps them into built-in links itself. x and y are
// pixels of the background picture. Replaces the whole picture list with one entry, so further
// pictures must be added after this call.
void Place(DS_StaticGenerator& g, const char16_t* name, int64_t effect, int64_t picture, float x,
           float y) {
  g.name = name;
  g.effectLink = BuiltinEffect(effect);
  g.pictures = {BuiltinPicture(picture)};
  g.position.SetValue(D3DXVECTOR3(x, y, 0));
}

// Shared by both fireworks, which differ only in place, colours and the start of their hidden
// range.
std::unique_ptr<DS_FireworkSimple> Firework(float x, float y, uint32_t core, uint32_t glow,
                                            unsigned hiddenMin) {
  auto firework = std::make_unique<DS_FireworkSimple>();
  Place(*firework, u"Firework", kGeneratorTwoMasksEffect, kGlowPicture, x, y);
  firework->sparkCount.SetValue(48);
  firework->sparkSize.SetValue(5);
  firework->sparkSpeed.SetValue(22);
  firework->glowSize.SetValue(75);
  firework->ownSpeed.SetValue(50);
  firework->lifetime.SetValue(60);
  firework->emissionRate.SetValue(6);
  firework->auxiliary.SetValue(10);
  firework->startSpeed.SetValue(6);
  firework->emissionSwitch.SetValue(1);
  firework->colour1.SetValue(core);
  firework->colour2.SetValue(glow);
  // The colour words keep their top byte zero, so the strength of the glow is set separately
  // through alpha.
  firework->colour2.alpha.SetValue(40);
  // The hidden range is always 150 wide: 60 gives 60 to 210, 120 gives 120 to 270. The different
  // starts give the two fireworks different timelines to draw from.
  RandomPhases(*firework, hiddenMin, hiddenMin + 150, 20, 180, 260, 80);
  return firework;
}

std::unique_ptr<DS_Smoke> FestivalSmoke() {
  auto smoke = std::make_unique<DS_Smoke>();
  // The source lies at 262 in a picture 269 high, just above the lower edge, so the smoke seems to
  // come out of the ground.
  Place(*smoke, u"Smoke", kGeneratorLayerEffect, kSoftDotPicture, 120.0f, 262.0f);
  smoke->originLife.SetValue(110);
  smoke->originRate.SetValue(6);
  smoke->originSize.SetValue(44);
  smoke->sector.SetValue(90);
  smoke->sector.spread.SetValue(12);
  smoke->ownSpeed.SetValue(30);
  smoke->wind.SetValue(58);
  smoke->colour1.SetValue(kFestivalSmokeGrey);
  smoke->colour1.alpha.SetValue(55);
  return smoke;
}

std::unique_ptr<DS_LightningGN> Lightning() {
  auto lightning = std::make_unique<DS_LightningGN>();
  lightning->name = u"Lightning";
  lightning->effectLink = BuiltinEffect(kGeneratorTwoMasksEffect);
  // The bolt strip: a jagged white line in a blue glow, repeated along the bolt.
  lightning->pictures = {BuiltinPicture(kBlueBoltPicture)};
  // The bolt comes down from near the top edge, 196 pixels down and 50 to the left. These two
  // points take the place of the single position that Place would set.
  lightning->start.SetValue(D3DXVECTOR3(520, 4, 0));
  lightning->end.SetValue(D3DXVECTOR3(470, 200, 0));
  lightning->coreWidth.SetValue(5);
  lightning->glowWidth.SetValue(22);
  lightning->depth.SetValue(5);
  lightning->jitter.SetValue(45);
  lightning->seed.SetValue(2026);
  lightning->newShape.SetValue(1);
  lightning->branchLength.SetValue(45);
  lightning->branchAngle.SetValue(35);
  lightning->taper.SetValue(70);
  lightning->firstBranches.SetValue(3);
  lightning->secondBranches.SetValue(2);
  lightning->thirdBranches.SetValue(1);
  lightning->flicker.SetValue(35);
  lightning->colour1.SetValue(kBoltWhite);
  lightning->colour2.SetValue(kBoltBlue);
  lightning->colour2.alpha.SetValue(35);
  // The hidden range, 200 to 400, starts well above those of the fireworks, so the bolt shows up
  // more rarely than they do.
  RandomPhases(*lightning, 200, 400, 15, 40, 90, 30);
  return lightning;
}

std::unique_ptr<DS_RadialRays> FestivalRays() {
  auto rays = std::make_unique<DS_RadialRays>();
  Place(*rays, u"Radial rays", kGeneratorMaskEffect, kLightBeamPicture, 288.0f, 120.0f);
  // The only object of this slide that sets a blend mode; the others keep the one they are made
  // with.
  rays->blendMode.SetValue(3);
  rays->rayLength.SetValue(260);
  rays->rayWidth.SetValue(40);
  rays->rayCount.SetValue(14);
  rays->random.SetValue(1);
  rays->seed.SetValue(14);
  rays->jitter.SetValue(45);
  rays->raySpeed.SetValue(8);
  rays->colour1.SetValue(kFestivalGold);
  rays->colour1.alpha.SetValue(75);
  return rays;
}

// The festival's name in glyphs of the player's own picture packs, each cycling its warm tints,
// the line a little larger than drawn.
std::unique_ptr<DS_AnimatedFont> GlyphLine() {
  auto font = std::make_unique<DS_AnimatedFont>();
  font->name = u"Festival glyphs";
  font->effectLink = BuiltinEffect(kGeneratorLayerEffect);
  font->text.SetValue(kDemoGlyphLine);
  font->animationSpeed.SetValue(100);
  font->scale.SetValue(120);
  constexpr float kLeft = 222.0f, kTop = 196.0f, kAdvance = 32.0f;
  const std::u16string_view letters = kDemoGlyphLine;
  for (size_t i = 0; i < letters.size(); ++i) {
    // Ids follow the place in the text, not the letter: letter 0 takes kDemoGlyphFirstId, letter 3
    // that plus 3. The stored glyph pictures must therefore have consecutive ids in the order of
    // kDemoGlyphLine, and a change to the text needs matching pictures.
    const int64_t id = kDemoGlyphFirstId + static_cast<int64_t>(i);
    font->glyphPictures.emplace_back(kBuiltinLibrary, id);
    font->glyphMap.emplace(letters[i], DS_AnimatedFont::GlyphEntry{kBuiltinLibrary, id});
    font->sources.emplace_back(D3DXVECTOR3(kLeft + kAdvance * static_cast<float>(i), kTop, 0));
  }
  // Gives (286, 216), level with the third letter's x of 222 + 2 * 32. The factor 2 is fixed, so a
  // text of another length needs a new one, or this point no longer keeps its place within the
  // line.
  font->position.SetValue(D3DXVECTOR3(kLeft + kAdvance * 2.0f, kTop + 20.0f, 0));
  return font;
}

}  // namespace

void AddFestivalSlide(ProjectBuilder& project, const DS_ImageFileLink& background) {
  DS_SlideContainer& slide =
      AddSlideOn(project, background, kDemoFadeSeconds, kFestivalHoldSeconds);
  // Drawn from the last to the first: the rays behind everything, the glyph line in front.
  slide.savedObjects.push_back(GlyphLine());
  slide.savedObjects.push_back(FestivalSmoke());
  // The literals are COLORREF words too: this core is a warm white, red 0xFF over blue 0xE0, and
  // the next one is cooler, with blue highest.
  slide.savedObjects.push_back(Firework(180.0f, 80.0f, 0xE0F0FF, kFestivalGold, 60));
  slide.savedObjects.push_back(Firework(390.0f, 60.0f, 0xFFE0F0, kFestivalRose, 120));
  slide.savedObjects.push_back(Lightning());
  slide.savedObjects.push_back(FestivalRays());
}
