/*
 * Fills two demo slides, one with lines drawn as strips and one with particles carried along
 * paths. Each builder function makes one object, lays its course over the 575 x 269 picture,
 * dresses it and returns it with its ownership; AddLineSlide and AddPathSlide add a slide and push
 * the objects into its list, whose order decides what covers what. The line kinds keep two looks,
 * lineAppearance for the strip and appearance for the particles on it, while the path kinds are
 * dressed through appearance alone.
 */
#include "tools/project_writer/demo_lines.h"

#include <initializer_list>
#include <memory>

#include "particles/classic/lines/groving_line.h"
#include "particles/classic/lines/shooting_line.h"
#include "particles/classic/lines/sliding_line.h"
#include "particles/classic/lines/waving_line.h"
#include "particles/classic/paths/particle_path.h"
#include "particles/classic/paths/particle_trace.h"
#include "player/scene/ds_slide_container.h"
#include "tools/project_writer/demo_looks.h"

namespace {

constexpr float kLinesHoldSeconds = 12.0f;

// Colours are COLORREF words, 0x00BBGGRR.
constexpr uint32_t kLinesGold = 0x50D0FF;
// Read from the low byte up: 0x0080FF has red 0xFF, green 0x80 and blue 0x00, which is orange.
constexpr uint32_t kLinesOrange = 0x0080FF;
constexpr uint32_t kCyan = 0xFFE060;
constexpr uint32_t kPaleBlue = 0xFFD0A0;
constexpr uint32_t kLinesWhite = 0xFFFFFF;
constexpr uint32_t kViolet = 0xC06088;
constexpr uint32_t kLinesRose = 0x8060FF;
constexpr uint32_t kGreen = 0x60FF90;

// A look of `size` units and one colour drawn with `picture` (an atlas of columns x rows).
void DressLine(ParticleAppearance& look, const DS_ImageFileLink& picture, unsigned size,
               uint32_t colour, uint32_t columns = 1, uint32_t rows = 1) {
  DressLook(look, picture, columns, rows);
  look.size.SetValue(size);
  // Replaces the whole colour list with one entry, so FadeColours has to come after DressLine; the
  // other way round its two colours would be cut to one.
  look.colorSet.colors.RawValue() = {colour};
}

// The path through `points` (picture units), smoothed by the automatic handles.
void Through(SplinePath& path, std::initializer_list<D3DXVECTOR3> points) {
  // Points join the end of the path in the order given, which is also the direction of travel.
  // Nothing is cleared here, so a second call on the same path would lengthen it.
  for (const D3DXVECTOR3& at : points) {
    DX_SmartPnt point;
    point.SetValueSilently(at);
    path.AppendPoint(point, nullptr);
  }
}

std::unique_ptr<ZKW_GrovingLine> GrowingLine(const DemoLinePictures& p) {
  auto line = std::make_unique<ZKW_GrovingLine>();
  Through(line->path, {{30, 70, 0}, {140, 30, 0}, {250, 85, 0}, {330, 40, 0}});
  DressLine(line->lineAppearance, p.softStreak, 6, kLinesGold);
  line->width.SetValue(7);
  line->widthEnvelope.fallStart.SetValue(60);  // thinning towards the start
  line->particlesOn.SetValue(1);
  DressLine(line->appearance, p.softSpot, 22, kLinesWhite);
  line->appearance.blend.SetValue(1);
  line->appearance.glowMode.SetValue(ParticleAppearance::kGlow);
  line->appearance.glowColour.SetValue(kLinesOrange);
  line->retract.SetValue(1);
  // A cycle takes from 0.4 + 2.5 + 1.5 + 2.0 = 6.4 seconds to 0.8 + 2.5 + 2.5 + 2.0 = 7.8 seconds,
  // so a whole one fits in the 12-second hold.
  RandomPhases(*line, 40, 80, 250, 150, 250, 200);
  return line;
}

std::unique_ptr<ZKW_SlidingLine> SlidingLine(const DemoLinePictures& p) {
  auto line = std::make_unique<ZKW_SlidingLine>();
  Through(line->path, {{40, 235, 0}, {200, 200, 0}, {380, 240, 0}, {545, 205, 0}});
  DressLine(line->lineAppearance, p.softStreak, 8, kCyan);
  line->width.SetValue(8);
  line->widthEnvelope.riseEnd.SetValue(100);  // from nothing at the tail
  line->opacityEnvelope.riseEnd.SetValue(60);
  line->slideLength.SetValue(160);
  line->alternate.SetValue(1);
  line->particlesOn.SetValue(1);
  // The 2 x 2 must match the four sparks of the picture; with the default 1 x 1 a particle would
  // show all four together.
  DressLine(line->appearance, p.sparkAtlas, 16, kCyan, 2, 2);
  line->appearance.blend.SetValue(1);
  // Both fades are 0, so the line appears and vanishes without a transition. A cycle takes 0.3 +
  // 2.2 = 2.5 to 0.6 + 2.8 = 3.4 seconds.
  RandomPhases(*line, 30, 60, 0, 220, 280, 0);
  return line;
}

std::unique_ptr<ZKW_ShootingLine> ShootingLine(const DemoLinePictures& p) {
  auto line = std::make_unique<ZKW_ShootingLine>();
  Through(line->path, {{345, 20, 0}, {450, 65, 0}, {565, 30, 0}});
  DressLine(line->lineAppearance, p.softStreak, 5, kLinesWhite);
  line->lineAppearance.blend.SetValue(0);
  line->lineAppearance.opacityEnvelope.riseEnd.SetValue(100);  // fading out behind the shot
  line->width.SetValue(5);
  line->shotSpeed.SetValue(230);
  line->trailLength.SetValue(110);
  line->lateralOffset.SetValue(10);
  // One full wave takes 2 pi / 0.03, about 209 units, close to the 220 units the path covers from
  // left to right.
  line->wobbleFrequency.SetValue(150);  // 0.03 radians a unit
  line->shotCounter.minimum.SetValue(0.3f);
  line->shotCounter.maximum.SetValue(0.9f);
  line->particlesOn.SetValue(1);
  DressLine(line->appearance, p.softSpot, 12, kLinesWhite);
  line->appearance.blend.SetValue(1);
  return line;
}

std::unique_ptr<ZKW_Tears> Tears(const DemoLinePictures& p) {
  auto tears = std::make_unique<ZKW_Tears>();
  // y grows downwards, so listing the points from 95 to 255 makes the drops run down; in reverse
  // order they would climb.
  Through(tears->path, {{505, 95, 0}, {512, 170, 0}, {498, 255, 0}});
  DressLine(tears->lineAppearance, p.softStreak, 3, kPaleBlue);
  tears->lineAppearance.opacityEnvelope.riseEnd.SetValue(100);
  tears->width.SetValue(3);
  tears->shotSpeed.SetValue(90);
  tears->trailLength.SetValue(45);
  tears->lateralOffset.SetValue(3);
  tears->wobbleFrequency.SetValue(400);
  tears->shotCounter.minimum.SetValue(0.6f);
  tears->shotCounter.maximum.SetValue(1.6f);
  tears->particlesOn.SetValue(1);
  DressLine(tears->appearance, p.tearDrop, 12, kLinesWhite);
  return tears;
}

std::unique_ptr<ZKW_WavingLine> WavingLine(const DemoLinePictures& p) {
  auto line = std::make_unique<ZKW_WavingLine>();
  // This kind runs between two end points instead of along a path, so Through is not used; equal y
  // values keep its base line level, 210 units long.
  line->start.SetValue({60, 145, 0});
  line->end.SetValue({270, 145, 0});
  DressLine(line->lineAppearance, p.softStreak, 6, kLinesRose);
  line->width.SetValue(6);
  line->amplitude.SetValue(28);
  line->ripple.SetValue(45);
  line->particlesOn.SetValue(1);
  DressLine(line->appearance, p.sparkAtlas, 18, kLinesRose, 2, 2);
  line->appearance.blend.SetValue(1);
  line->appearance.orientation.SetValue(ParticleAppearance::kSpinning);
  line->appearance.spinSpeed.SetValue(40);
  return line;
}

// A broad violet band that darkens what lies below it.
std::unique_ptr<ZKW_GrovingLine> MultipliedLine(const DemoLinePictures& p) {
  auto line = std::make_unique<ZKW_GrovingLine>();
  Through(line->path, {{300, 135, 0}, {420, 110, 0}, {545, 150, 0}});
  DressLine(line->lineAppearance, p.softStreak, 20, kViolet);
  // Set on the strip's look, this is what makes the band multiply with the picture; the other
  // builders set 1 only on the particles' look.
  line->lineAppearance.blend.SetValue(1);
  line->width.SetValue(22);
  return line;
}

std::unique_ptr<ZKW_ParticlePath> HarmonicPath(const DemoLinePictures& p) {
  auto path = std::make_unique<ZKW_ParticlePath>();
  Through(path->path, {{25, 205, 0}, {180, 110, 0}, {330, 185, 0}, {490, 95, 0}});
  DressLine(path->appearance, p.softSpot, 9, kLinesGold);
  FadeColours(path->appearance, kLinesGold, kLinesOrange);
  path->appearance.blend.SetValue(1);
  path->counter.rate.SetValue(200);  // 40 a second
  path->pathSpeed.SetValue(90);
  path->speedSpread.SetValue(40);
  path->lateralOffset.SetValue(44);
  // Scaled differently from the shooting line's field of the same name: there 150 gives 0.03, here
  // 250 gives 0.1, so values cannot be carried over from one kind to the other.
  path->wobbleFrequency.SetValue(250);  // 0.1 radians a unit
  path->rampInEnd.SetValue(15);
  path->rampOutStart.SetValue(85);
  return path;
}

std::unique_ptr<ZKW_ParticlePath> PerlinPath(const DemoLinePictures& p) {
  auto path = std::make_unique<ZKW_ParticlePath>();
  Through(path->path, {{40, 55, 0}, {250, 25, 0}, {545, 70, 0}});
  DressLine(path->appearance, p.sparkAtlas, 11, kCyan, 2, 2);
  FadeColours(path->appearance, kLinesWhite, kCyan);
  path->appearance.blend.SetValue(1);
  path->appearance.orientation.SetValue(ParticleAppearance::kSpinning);
  path->appearance.spinSpeed.SetValue(30);
  path->appearance.spinDirection.SetValue(2);
  path->counter.rate.SetValue(150);
  path->pathSpeed.SetValue(70);
  path->speedSpread.SetValue(30);
  path->lateralOffset.SetValue(70);
  // Chooses the Perlin wobble; HarmonicPath leaves the mode at its default, which is the harmonic
  // one.
  path->wobbleMode.SetValue(1);
  path->wobbleFrequency.SetValue(600);
  path->startWidth.SetValue(20);
  path->endWidth.SetValue(100);
  path->rampInEnd.SetValue(10);
  path->rampOutStart.SetValue(90);
  return path;
}

std::unique_ptr<ZKW_ParticleTrace> Trace(const DemoLinePictures& p) {
  auto trace = std::make_unique<ZKW_ParticleTrace>();
  Through(trace->path, {{90, 250, 0}, {190, 165, 0}, {310, 235, 0}, {430, 150, 0}, {545, 225, 0}});
  DressLine(trace->appearance, p.softSpot, 10, kGreen);
  FadeColours(trace->appearance, kLinesWhite, kGreen);
  trace->appearance.blend.SetValue(1);
  trace->appearance.opacityEnvelope.fallStart.SetValue(40);
  trace->points.SetValue(140);
  trace->lifetime.SetValue(260);
  trace->scatter.SetValue(2);
  trace->drift.SetValue(6);
  // A cycle takes 0.5 + 0.4 + 3.0 + 0.6 = 4.5 to 0.8 + 0.4 + 3.8 + 0.6 = 5.6 seconds, so the hold
  // is long enough for two.
  RandomPhases(*trace, 50, 80, 40, 300, 380, 60);
  return trace;
}

}  // namespace

void AddLineSlide(ProjectBuilder& project, const DS_ImageFileLink& background,
                  const DemoLinePictures& pictures) {
  DS_SlideContainer& slide = AddSlideOn(project, background, kDemoFadeSeconds, kLinesHoldSeconds);
  // The first object is drawn last, on top; the multiplied band lies beneath the others.
  slide.savedObjects.push_back(GrowingLine(pictures));
  slide.savedObjects.push_back(SlidingLine(pictures));
  slide.savedObjects.push_back(ShootingLine(pictures));
  slide.savedObjects.push_back(Tears(pictures));
  slide.savedObjects.push_back(WavingLine(pictures));
  slide.savedObjects.push_back(MultipliedLine(pictures));
}

void AddPathSlide(ProjectBuilder& project, const DS_ImageFileLink& background,
                  const DemoLinePictures& pictures) {
  DS_SlideContainer& slide = AddSlideOn(project, background, kDemoFadeSeconds, kLinesHoldSeconds);
  // The first object is on top here too: the harmonic particles cover the Perlin ones, and the
  // trace lies beneath both.
  slide.savedObjects.push_back(HarmonicPath(pictures));
  slide.savedObjects.push_back(PerlinPath(pictures));
  slide.savedObjects.push_back(Trace(pictures));
}
