#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "player/support/whole_demo_fixture.h"

namespace scene_test {
namespace {

// Every slide of the demo plays at full-HD size through the player's own frame path: a frame at
// the jump, in the fade-in and after it. Nothing may crash, leave a GL error or be refused by the
// graphics layer, and each slide must be the one showing. After the fade-in a slide with objects
// draws something over its picture, and each of its drawing objects counts: the frame drawn
// again with one object left out differs from it. Each object is checked at a moment it shows:
// after the fade-in, or, when its code draws nothing then (DrawsNothingNow), in the frames that
// follow: when its timeline has come half up, or, for sprites and particles, when they draw
// enough to see; one that does not show within kLongestWait fails, named with the object drawn
// after it that hides it ("X hides Y") when leaving that one out too makes it count. Every slide
// moves: two frames half a second apart differ (the camera drifts or something on the slide
// moves; a drift over a smooth sky changes pixels by a level or two).
TEST_F(WholeDemoTest, EverySlidePlaysDrawsAndMovesWithoutAnErrorOrARefusal) {
  // A part of the picture that small objects and slow drifts still pass.
  constexpr size_t kSomePixels = size_t(kWidth) * kHeight / 2000;
  // A patch of 10 x 10 pixels. Left out, the smallest object of the demo changes a thousand
  // pixels and more; an object that draws nothing changes none by more than the tolerance,
  // although a reader of the picture below takes the frame through an off-screen target, which
  // changes many pixels by a level or two.
  constexpr size_t kAFewPixels = size_t(kWidth) * kHeight / 20000;
  // The frame steps that follow while an object waits to show: 0.2 s apart, the longest step
  // the objects' clocks take in a frame, for at most the longest period of a timeline in the
  // demo (11 s) and a second.
  constexpr double kWaitStep = 0.2;
  constexpr double kLongestWait = 12.0;
  DS_SlideShow_Light& scene = Scene();
  ASSERT_GE(scene.slides.size(), 30u);
  double t = 0.0;
  Frame(t);
  for (size_t i = 0; i < scene.slides.size(); ++i) {
    SCOPED_TRACE(SlideName(i));
    const uint64_t refusedBefore = gfx::RefusalCount();
    refusals_.clear();
    t = PlaySlide(i, t, {0.0, 0.1, 1.0, 2.0});
    EXPECT_EQ(scene.currentSlide, scene.slides[i]);
    std::vector<uint32_t> last = BackBufferPixels();
    const auto& slide = *scene.slides[i];
    if (!slide.objects.empty() || !slide.extraObjects.empty()) {
      const std::vector<uint32_t> alone = BackgroundAlone();
      EXPECT_GT(PixelsApart(last, alone, kTolerance), kSomePixels)
          << SlideName(i) << ": its objects draw nothing over its picture";
      // Object k left out of the last frame drawn: on a slide of one object that is the picture
      // alone, at the first moment.
      const auto apartWithout = [&](size_t k, bool first) {
        return PixelsApart(last, slide.objects.size() == 1 && first ? alone : FrameWithout({k}),
                           kTolerance);
      };
      // Object k does not count, left out changing `apart` pixels: named with the object drawn
      // after it that hides it, when one does.
      const auto unseen = [&](size_t k, size_t apart) {
        const std::string hidden = HiddenBy(k, kAFewPixels);
        const std::string pixels = std::to_string(apart) + " pixels";
        if (hidden.empty()) return ObjectName(k) + ": left out, it changes " + pixels;
        return hidden + ": left out, the second changes " + pixels + ", more than " +
               std::to_string(kAFewPixels) + " with the first left out too";
      };
      // The objects that do not show yet. One that only its timeline holds back is checked once,
      // at the first frame its timeline is half up. One that its own drawing holds back (sprites
      // still dark, no particle yet), whose quads come, brighten and go over frames, is checked
      // at each frame from the first at which it draws until leaving it out changes the frame.
      struct Waiting {
        size_t index;
        bool byItsTimeline;
        size_t mostApart = 0;
      };
      std::vector<Waiting> waiting;
      for (size_t k = 0; k < slide.objects.size(); ++k) {
        ZKW_RenderObj* object = slide.objects[k].Get();
        if (object == nullptr || !Draws(*object)) continue;
        if (!DrawsNothingNow(*object).empty()) {
          waiting.push_back({k, HeldByItsDrawing(*object).empty()});
          continue;
        }
        const size_t apart = apartWithout(k, true);
        if (apart <= kAFewPixels) ADD_FAILURE() << SlideName(i) << ", " << unseen(k, apart);
      }
      const auto shows = [&](const Waiting& w) {
        ZKW_RenderObj& object = *slide.objects[w.index];
        return DrawsNothingNow(object).empty() && HalfUp(object);
      };
      for (double waited = 0.0; !waiting.empty() && waited < kLongestWait; waited += kWaitStep) {
        t += kWaitStep;
        // Sprites and particles make their quads as they draw: while they wait, every frame is
        // drawn. A timeline steps on in the frame move alone; the frame is drawn when it shows.
        if (std::any_of(waiting.begin(), waiting.end(),
                        [](const Waiting& w) { return !w.byItsTimeline; })) {
          EXPECT_EQ(Frame(t), uint32_t(GL_NO_ERROR));
          last = BackBufferPixels();
        } else {
          Move(t);
          if (std::none_of(waiting.begin(), waiting.end(), shows)) continue;
          last = DrawNow();
        }
        std::erase_if(waiting, [&](Waiting& w) {
          if (!shows(w)) return false;
          const size_t apart = apartWithout(w.index, false);
          w.mostApart = std::max(w.mostApart, apart);
          if (!w.byItsTimeline) return apart > kAFewPixels;
          if (apart <= kAFewPixels)
            ADD_FAILURE() << SlideName(i) << ", its timeline half up after " << waited + kWaitStep
                          << " s more: " << unseen(w.index, apart);
          return true;
        });
      }
      for (const Waiting& w : waiting) {
        ZKW_RenderObj& object = *slide.objects[w.index];
        std::string why = DrawsNothingNow(object);
        if (why.empty() && !HalfUp(object)) why = "its timeline stays below half";
        if (!why.empty()) {
          ADD_FAILURE() << SlideName(i) << ", " << ObjectName(w.index) << ": in " << kLongestWait
                        << " s more it never shows: " << why;
        } else {
          ADD_FAILURE() << SlideName(i) << ", in " << kLongestWait
                        << " s more it never shows: " << unseen(w.index, w.mostApart);
        }
      }
    }
    // A drifting camera pauses now and then for half a second, and its clock takes at most 0.2 s
    // a frame: the half second is drawn in two frames, and a still pair is looked past, up to a
    // few times.
    size_t moved = 0;
    std::vector<uint32_t> before = std::move(last);
    for (int step = 0; step < 6 && moved <= kSomePixels; ++step) {
      for (int half = 0; half < 2; ++half) {
        t += 0.25;
        EXPECT_EQ(Frame(t), uint32_t(GL_NO_ERROR));
      }
      std::vector<uint32_t> after = BackBufferPixels();
      moved = PixelsApart(before, after, 0);
      before = std::move(after);
    }
    EXPECT_GT(moved, kSomePixels) << SlideName(i) << ": nothing moves in half a second";
    EXPECT_EQ(gfx::RefusalCount(), refusedBefore) << ::testing::PrintToString(refusals_);
    t += 0.05;
  }
  EXPECT_TRUE(errors_.empty()) << ::testing::PrintToString(errors_);
}

}  // namespace
}  // namespace scene_test
