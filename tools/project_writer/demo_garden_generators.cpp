/*
 * Builds a garden slide out of seven generators over a background picture. Each factory function
 * returns one finished object, and AddGeneratorGardenSlide moves them into the slide's
 * savedObjects, which own them from then on. Objects are placed in three ways: the walker by the
 * points of a path, the lamp and the stalks by a rectangle, the stars and fireflies by a region
 * they appear in. Rectangles and regions are given as width, height and centre, in pixels of the
 * background.
 */
#include "tools/project_writer/demo_garden_generators.h"

#include <memory>

#include "core/link/builtin_effects.h"
#include "core/link/builtin_pictures.h"
#include "objects/sprites/generators/ds_brown_animation.h"
#include "objects/sprites/generators/ds_falling_stars.h"
#include "objects/sprites/generators/ds_path_animtion.h"
#include "objects/sprites/generators/ds_plant.h"
#include "objects/sprites/generators/ds_static_animation.h"
#include "player/scene/ds_slide_container.h"
#include "tools/project_writer/demo_looks.h"
#include "tools/project_writer/project_builder.h"

namespace {

constexpr float kGardenHoldSeconds = 12.0f;

// A small figure that walks a zigzag along the lawn and back, mirrored while it goes left.
std::unique_ptr<DS_PathAnimtion> Walker() {
  auto walker = std::make_unique<DS_PathAnimtion>();
  walker->name = u"Walker";
  walker->effectLink = BuiltinEffect(kGeneratorLayerEffect);
  walker->pictures = {BuiltinPicture(kWarmDotPicture)};
  walker->pictureScale.SetValue(60);
  walker->pathSpeed.SetValue(20);
  walker->orientationMode.SetValue(2);
  for (const D3DXVECTOR3& at : {D3DXVECTOR3(60, 230, 0), D3DXVECTOR3(200, 215, 0),
                                D3DXVECTOR3(330, 240, 0), D3DXVECTOR3(510, 220, 0)}) {
    // A fresh point for each stop, given its place before it joins the path. The order of the list
    // is the order of the walk: x grows from 60 to 510 while y goes down and up, which makes the
    // zigzag.
    DX_SmartPnt point;
    point.SetValueSilently(at);
    walker->path.AppendPoint(point, nullptr);
  }
  return walker;
}

// A lamp by the path that flickers: its picture's frames played backwards, on a timeline that
// dims and brightens it now and then.
std::unique_ptr<DS_StaticAnimation> Lamp() {
  auto lamp = std::make_unique<DS_StaticAnimation>();
  lamp->name = u"Lamp";
  // No effect is linked here, unlike in the other functions of this file, so the lamp keeps the
  // one it is made with.
  lamp->pictures = {BuiltinPicture(kWarmDotPicture)};
  lamp->rectangle.SetRect(40, 40, D3DXVECTOR3(470, 180, 0));
  lamp->frameSpeed.SetValue(150);
  lamp->reverse.SetValue(1);
  // A COLORREF word, 0x00BBGGRR, like the other colours here: red 0xFF, green 0xE0, blue 0x80, a
  // warm yellow.
  lamp->colour1.SetValue(0x80E0FF);
  RandomPhases(*lamp, 20, 60, 10, 80, 200, 10);
  return lamp;
}

// A stalk of light standing on the lawn at `x`, swaying at its own pace.
std::unique_ptr<DS_Plant> Stalk(float x, float height, unsigned frequency) {
  auto plant = std::make_unique<DS_Plant>();
  plant->name = u"Plant";
  plant->effectLink = BuiltinEffect(kPlantEffect);
  plant->pictures = {BuiltinPicture(kLightBeamPicture)};
  // The centre is raised by half the height, so the foot stays at 262 whatever the height. A
  // height of 70 gives a width of 28 and a centre at 227, spanning 192 to 262.
  plant->rectangle.SetRect(height * 0.4f, height, D3DXVECTOR3(x, 262.0f - height * 0.5f, 0));
  plant->plantSpeed.SetValue(50);
  plant->frequency.SetValue(frequency);
  plant->swayMagnitude.SetValue(60);
  plant->bendMagnitude.SetValue(40);
  return plant;
}

// Stars falling slantwise through the sky above the lawn, trailing sparks.
std::unique_ptr<DS_FallingStars> FallingStars() {
  auto stars = std::make_unique<DS_FallingStars>();
  stars->name = u"Falling stars";
  stars->effectLink = BuiltinEffect(kGeneratorTwoMasksEffect);
  // Four entries, though only three pictures differ: the glow fills the last two places, so
  // removing the repeat would shorten the list.
  stars->pictures = {BuiltinPicture(kStarPicture), BuiltinPicture(kSoftDotPicture),
                     BuiltinPicture(kGlowPicture), BuiltinPicture(kGlowPicture)};
  // Covers x from 17 to 557 and y from 5 to 115, which keeps the region in the sky above the lawn.
  stars->region.SetRect(540.0f, 110.0f, D3DXVECTOR3(287.0f, 60.0f, 0));
  stars->fallSpeed.SetValue(12);
  // This is 30 degrees off 270, the angle that means down for the leaves in demo_garden.cpp, hence
  // the slant.
  stars->fallDirection.SetValue(240);
  stars->starRate.SetValue(60);
  stars->starSize.SetValue(12);
  stars->glowSize.SetValue(60);
  stars->shownTime.SetValue(120);
  stars->fadeInTime.SetValue(30);
  stars->fadeOutTime.SetValue(60);
  stars->emissionSwitch.SetValue(1);
  stars->emissionRate.SetValue(15);
  stars->lifetime.SetValue(60);
  stars->auxiliary.SetValue(35);
  stars->startSpeed.SetValue(4);
  stars->colour1.SetValue(0xE0F8FF);
  stars->colour2.SetValue(0xFFC080);
  stars->colour2.alpha.SetValue(50);
  return stars;
}

// Fireflies wandering over the flower beds.
std::unique_ptr<DS_BrownAnimation> GardenFireflies() {
  auto flies = std::make_unique<DS_BrownAnimation>();
  flies->name = u"Fireflies";
  flies->effectLink = BuiltinEffect(kGeneratorLayerEffect);
  flies->pictures = {BuiltinPicture(kWarmDotPicture)};
  // Covers x from 77 to 497 and y from 165 to 235, so it overlaps the lamp and much of the
  // walker's path.
  flies->region.SetRect(420.0f, 70.0f, D3DXVECTOR3(287.0f, 200.0f, 0));
  flies->wandererCount.SetValue(14);
  flies->pictureScale.SetValue(25);
  flies->motionScale.SetValue(12);
  flies->meanWait.SetValue(20);
  flies->impulseTime.SetValue(20);
  flies->colour1.SetValue(0x80FFE0);
  return flies;
}

}  // namespace

void AddGeneratorGardenSlide(ProjectBuilder& project, const DS_ImageFileLink& background) {
  DS_SlideContainer& slide = AddSlideOn(project, background, kDemoFadeSeconds, kGardenHoldSeconds);
  // Objects are drawn from the last to the first, so the stars come out in front of everything and
  // the fireflies pass over the walker, the lamp and the stalks.
  slide.savedObjects.push_back(FallingStars());
  slide.savedObjects.push_back(GardenFireflies());
  slide.savedObjects.push_back(Walker());
  slide.savedObjects.push_back(Lamp());
  // The taller the stalk, the lower its frequency: 90 high takes 10, 70 takes 14 and 60 takes 18,
  // so the three do not sway in step.
  slide.savedObjects.push_back(Stalk(90.0f, 70.0f, 14));
  slide.savedObjects.push_back(Stalk(250.0f, 90.0f, 10));
  slide.savedObjects.push_back(Stalk(420.0f, 60.0f, 18));
}
