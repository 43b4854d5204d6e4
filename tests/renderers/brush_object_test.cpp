#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/link/builtin_links.h"
#include "core/scene/runtime_object_map.h"
#include "platform/gfx/frame_draw_budget.h"
#include "platform/gfx/lowered_budget.h"
#include "platform/stderr_capture.h"
#include "renderer_fixture.h"
#include "renderers/brush/ds_brush_obj.h"
#include "renderers/brush/ds_fire_fx.h"
#include "renderers/brush/ds_underwater_fx.h"
#include "renderers/light/picture_below_check.h"

namespace renderer_test {
namespace {

class BrushObjectTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    picture_ = StartStripedSlide(canvas_);
    breaches_.clear();
    previous_ = SetPictureBelowBreachHandler(
        [this](const std::string& message) { breaches_.push_back(message); });
  }
  void TearDown() override {
    SetPictureBelowBreachHandler(previous_);
    RendererTest::TearDown();
  }

  // An underwater brush of `mode` (with or without its effect) as a slide's run-time object.
  static DS_SafePtr<ZKW_RenderObj> MakeBrush(int mode, bool withEffect) {
    DS_UnderwaterFX brush;
    brush.mode.SetValue(mode);
    if (!withEffect) brush.effectLink = BuiltinEffect(1);  // no such effect
    return DS_SafePtr<ZKW_RenderObj>(brush.CreateRuntimeObject());
  }

  RecordingCanvas canvas_;
  std::vector<uint32_t> picture_;
  std::vector<std::string> breaches_;
  PictureBelowBreachHandler previous_;
};

// Mode 0 reads nothing; mode 2 switches in the pass (for its target copy); every other mode
// switches in the object's Render, those that ask for neither a switch nor a copy too, since
// they redraw the whole picture all the same. A brush without an effect neither reads nor draws.
// What is announced is what is switched, frame after frame.
TEST_F(BrushObjectTest, TheModeDecidesWhoSwitchesTheTarget) {
  struct Case {
    int mode;
    bool effect;
    int below;
    bool copy;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {-1, true, 1, false, {"switch replacing", "draw"}},
      {0, true, 0, false, {"draw"}},
      {1, true, 1, false, {"switch replacing", "draw"}},
      {2, true, 1, true, {"switch", "draw"}},
      {3, true, 1, false, {"switch replacing", "draw"}},
      {0, false, 0, false, {}},
      {1, false, 0, false, {}},
      {2, false, 0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.effect ? "" : " without effect"));
    DS_SafePtr<ZKW_RenderObj> object = MakeBrush(c.mode, c.effect);
    EXPECT_EQ(object->NeedsPictureBelow(), c.below);
    EXPECT_EQ(object->NeedsTargetCopy(), c.copy);
    for (int frame = 0; frame < 2; ++frame) {
      object->AdvanceTime(0.1f * float(frame));
      canvas_.events.clear();
      Frame(canvas_, {object});
      EXPECT_EQ(canvas_.events, c.events);
    }
    if (!c.effect) {
      EXPECT_LE(MaxDifference(BackBufferPixels(), picture_), 2) << "the slide stays";
    }
  }
  EXPECT_TRUE(breaches_.empty()) << (breaches_.empty() ? "" : breaches_.front());
}

TEST_F(BrushObjectTest, AnInactiveBrushReadsNothingButStillAsksForItsCopy) {
  DS_SafePtr<ZKW_RenderObj> object = MakeBrush(2, true);
  object->SetActive(false);
  EXPECT_EQ(object->NeedsPictureBelow(), 0);
  EXPECT_TRUE(object->NeedsTargetCopy());
  canvas_.events.clear();
  Frame(canvas_, {object});
  EXPECT_TRUE(canvas_.events.empty());
  EXPECT_TRUE(breaches_.empty());
}

TEST_F(BrushObjectTest, TheObjectOwnsAPreparedCopyAndPassesItsCallsOn) {
  DS_UnderwaterFX description;
  description.speed.SetValue(1);
  description.keepGuid = 0;
  gfx::Texture* mask = ProvidePicture(DS_ImageFileLink(u"masks.dll", 1), 4, 4, kWhite);
  Doc().guidTextures[GuidPictureKey{description.maskId, {}, 1}] = ComRef<gfx::Texture>(mask);
  mask->AddRef();

  DS_SafePtr<ZKW_RenderObj> handle(description.CreateRuntimeObject());
  auto& object = dynamic_cast<DS_BrushObj&>(*handle);
  DS_FX_Constructor& brush = object.Brush();
  EXPECT_NE(&brush, &description);
  EXPECT_TRUE(brush.effect);
  EXPECT_EQ(brush.maskTexture.Get(), mask) << "the document's picture under the mask id";
  EXPECT_FALSE(description.effect) << "the saved brush stays unprepared";
  EXPECT_FALSE(brush.guid.IsNull());
  EXPECT_EQ(FindRuntimeObject(brush.guid), &object);

  EXPECT_EQ(object.GetObjectKind(), DS_ABObj_Constructor::kBrushKind);
  EXPECT_EQ(description.GetObjectKind(), DS_ABObj_Constructor::kPlainKind);
  DS_FireFX fire;
  DS_SafePtr<ZKW_RenderObj> fireObject(fire.CreateRuntimeObject());
  EXPECT_EQ(dynamic_cast<DS_BrushObj&>(*fireObject).GetObjectKind(), 4);
  EXPECT_FALSE(object.KindFlag());

  object.SetTargetPoint(1, 2, 3);
  EXPECT_EQ(brush.targetPoint.z, 3.0f);

  // The brush ticks with the object's local time; the same time twice steps nothing.
  object.Update(1.0f);
  object.Update(1.1f);
  const float phase = brush.Phase();
  EXPECT_NEAR(phase, 0.1f, 1e-6f);
  object.Update(1.1f);
  EXPECT_EQ(brush.Phase(), phase);
  object.Restart();
  EXPECT_EQ(brush.Phase(), 0.0f);
}

// A brush is in its slide or out of it from its first frame to its last, whatever it reads:
// priced before its first frame from what it draws, it is admitted when that fits and left out
// when it does not, the picture below passing it unchanged (an object on the layer of a brush
// that reads through a copy too), and no switch or layer made for it. Left out, it costs nothing
// after: it is not priced again. A budget lowered or raised later in the slide changes nothing;
// the slide started again decides again.
TEST_F(BrushObjectTest, ABrushIsInItsSlideOrOutOfItFromItsFirstFrameToItsLast) {
  using Budget = gfx::FrameDrawBudget;
  const DS_SafePtr<ZKW_RenderObj> square(std::make_unique<RedSquare>());
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    RecordingCanvas canvas;
    StartStripedSlide(canvas);
    Frame(canvas, {square});
    const std::vector<uint32_t> without = BackBufferPixels();
    const uint64_t drawsWithout = Budget::LastFrame().draws;
    const auto drew = [&] {
      return std::find(canvas.events.begin(), canvas.events.end(), "draw") != canvas.events.end();
    };
    DS_SafePtr<ZKW_RenderObj> brush = MakeBrush(mode, true);
    brush->AdvanceTime(0.5f);
    // The square holds what it drew: a budget lowered below it leaves the square as it was.
    canvas.BudgetSlide().Restart("slide 1");
    Frame(canvas, {square});
    bool first = true;
    for (const uint64_t level : {uint64_t{1}, Budget::kPerFrame, Budget::kPerFrame}) {
      const LoweredBudget lowered(level);
      canvas.events.clear();
      Frame(canvas, {brush, square});
      EXPECT_FALSE(drew());
      EXPECT_LE(MaxDifference(BackBufferPixels(), without), 2) << "out of the slide";
      EXPECT_EQ(Budget::LastFrame().draws, drawsWithout) << "no switch made for it, no layer";
      EXPECT_EQ(Budget::LastFrame().priced > 0, first) << "priced before its first frame only";
      first = false;
    }
    canvas.BudgetSlide().Restart("slide 1");
    Frame(canvas, {square});
    Frame(canvas, {brush, square});
    const std::vector<uint32_t> with = BackBufferPixels();
    ASSERT_GT(MaxDifference(with, without), 16) << "the brush shows";
    for (const uint64_t level : {uint64_t{1}, Budget::kPerFrame}) {
      const LoweredBudget lowered(level);
      canvas.events.clear();
      Frame(canvas, {brush, square});
      EXPECT_TRUE(drew());
      EXPECT_LE(MaxDifference(BackBufferPixels(), with), 2) << "in the slide";
    }
  }
  EXPECT_TRUE(breaches_.empty()) << (breaches_.empty() ? "" : breaches_.front());
}

// A brush priced in its slide's first frame gets what is left after the frame's ground (the
// picture and the targets' switches), held before it is priced: at a level of its price and one
// unit it is left out with that unit less the ground, and at its price and the ground it is in.
TEST_F(BrushObjectTest, TheGroundIsHeldBeforeABrushIsPriced) {
  using Budget = gfx::FrameDrawBudget;
  const DS_SafePtr<ZKW_RenderObj> brush = MakeBrush(2, true);
  brush->AdvanceTime(0.5f);
  int slides = 0;
  // The brush's first frame in a slide of its own at `level`: what its line says, if any.
  const auto firstFrame = [&](uint64_t level) {
    const LoweredBudget lowered(level);
    canvas_.BudgetSlide().Restart("slide " + std::to_string(++slides));
    StderrCapture said;
    Frame(canvas_, {brush});
    struct {
      bool out = false;
      uint64_t price = 0, room = 0;
    } told;
    const std::string line = said.Take();
    const size_t at = line.find("would cost ");
    told.out = at != std::string::npos;
    if (told.out) {
      unsigned long long price = 0, budget = 0, room = 0;
      EXPECT_EQ(std::sscanf(line.c_str() + at,
                            "would cost %llu units a frame, and the frame's budget of %llu units "
                            "has %llu left",
                            &price, &budget, &room),
                3)
          << line;
      told.price = price, told.room = room;
    }
    return told;
  };
  const auto alone = firstFrame(1);
  ASSERT_TRUE(alone.out);
  const uint64_t price = alone.price;
  const auto justAbove = firstFrame(price + 1);
  ASSERT_TRUE(justAbove.out) << "the ground comes first";
  ASSERT_LT(justAbove.room, 1u + price);
  const uint64_t ground = price + 1 - justAbove.room;
  EXPECT_GT(ground, Budget::kPerDraw);
  EXPECT_FALSE(firstFrame(price + ground).out);
  EXPECT_TRUE(firstFrame(price + ground - 1).out);
}

}  // namespace
}  // namespace renderer_test
