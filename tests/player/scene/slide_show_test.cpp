#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/stderr_capture.h"
#include "platform/sys/background_work.h"
#include "player/resources/picture_store.h"
#include "player/support/probe_object.h"
#include "player/support/scene_fixture.h"

namespace scene_test {
namespace {

using SlideShowTest = SceneTest;

// The back buffer's clear: nothing drawn.
constexpr uint32_t kBlack = 0xFF000000;

// Two slides of fade-in 1, hold 10, fade-out 1: the first opens at its full picture, the second
// comes in from black, and after it the first comes again. Each slide's first frame is followed
// by one on time, so that its time runs from the first frame on. The frames of a change (a
// slide's first two, and those that hide nine tenths of it or more) hold the work beside the
// frames back while they are drawn.
TEST_F(SlideShowTest, FadesFollowTheSlideTimingAndWrap) {
  DS_SlideShow_Light& scene = Play(WriteSlides({{}, {}}));
  struct Step {
    double time;
    int slide;
    float alpha;
    int red;  // of the white picture under the black overlay
    bool held;
  };
  const Step steps[] = {
      {5.0, 0, 0.0f, 255, true},     // opens at the end of its fade-in: slide start 4.0
      {5.05, 0, 0.0f, 255, true},    //
      {15.0, 0, 0.0f, 255, false},   // (11 - 11) / 1
      {15.5, 0, 0.5f, 127, false},   // half way through the fade-out
      {15.95, 0, 0.95f, 13, true},   //
      {16.01, 1, 1.0f, 0, true},     // the next slide starts from black
      {16.06, 1, 0.95f, 13, true},   //
      {16.1, 1, 0.91f, 23, true},    // its third frame, nine tenths hidden
      {16.51, 1, 0.5f, 127, false},  //
      {17.01, 1, 0.0f, 255, false},  // fully in
      {28.0, 1, 1.0f, 0, true},      // 11.99 s in: its fade-out is about over
      {28.05, 0, 1.0f, 0, true},     // the first slide again
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.time);
    const sys::FrameDrawn drawn;
    scene.Update(step.time);
    CurrentDocument()->FinishFiles();
    // A frame that holds the work beside it back writes nothing ahead for the slides after it.
    EXPECT_EQ(scene.WritesAhead(), !step.held);
    const uint32_t pixel = Drawn(scene);
    EXPECT_EQ(CurrentIndex(), step.slide);
    EXPECT_NEAR(scene.FadeAlpha(), step.alpha, 0.01f);
    EXPECT_NEAR(Red(pixel), step.red, 3);
    EXPECT_EQ(sys::FrameHeldWhole(), step.held);
  }
  EXPECT_DOUBLE_EQ(scene.slideStart, 28.05);
}

// A slide's time starts when its first frame shows: the time its first frame took to make
// counts as one clock step of at most 0.2 s, so a slow first frame takes nothing of the slide's
// fade-in or its length, and the frames after it keep the slide's timing.
TEST_F(SlideShowTest, ASlowFirstFrameTakesNothingOfTheSlidesTime) {
  DS_SlideShow_Light& scene = Play(WriteSlides({{}, {}}));
  struct Step {
    double time;
    int slide;
    float alpha;
  };
  const Step steps[] = {
      {5.0, 0, 0.0f},    // the first slide opens at the end of its fade-in
      {9.0, 0, 0.0f},    // its first frame took 4 s: it is 1.2 s in (start 7.8)
      {18.0, 0, 0.0f},   // 10.2 s in: still held
      {19.3, 0, 0.5f},   // half way through its fade-out
      {19.81, 1, 1.0f},  // the next slide starts from black
      {22.81, 1, 0.8f},  // its first frame took 3 s: 0.2 s of its fade-in (start 22.61)
      {23.11, 1, 0.5f},  // then its fade-in runs on with the frames
      {23.61, 1, 0.0f},  //
      {34.6, 1, 1.0f},   // its whole length: 11.99 s in
      {34.62, 0, 1.0f},  // and then the first again
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.time);
    Frame(step.time);
    EXPECT_EQ(CurrentIndex(), step.slide);
    EXPECT_NEAR(scene.FadeAlpha(), step.alpha, 0.01f);
  }
}

// The fade overlay is drawn only while it darkens the picture.
TEST_F(SlideShowTest, AClearFadeOverlayIsNotDrawn) {
  Play(WriteSlides({{}, {}}));
  device_->EnableFrameLog(true);
  auto draws = [&](double t) {
    const size_t before = device_->CurrentFrameLog().size();
    Frame(t);
    const auto& log = device_->CurrentFrameLog();
    return std::count_if(log.begin() + ptrdiff_t(before), log.end(),
                         [](const auto& e) { return e.kind == gfx::FrameLogEntry::Kind::Draw; });
  };
  const auto clear = draws(5.0);
  Frame(5.05);
  const auto fading = draws(15.5);
  EXPECT_EQ(fading, clear + 1);
  EXPECT_EQ(draws(6.0), clear);
  device_->EnableFrameLog(false);
}

TEST_F(SlideShowTest, ASlideOfModeOneStaysAndFadesOnlyIn) {
  SlideSpec stays;
  stays.mode = DS_SlideContainer::kStays;
  DS_SlideShow_Light& scene = Play(WriteSlides({stays, stays}));
  for (double t : {5.0, 16.5, 100.0, 10000.0}) {
    Frame(t);
    EXPECT_EQ(CurrentIndex(), 0) << t;
    EXPECT_EQ(scene.FadeAlpha(), 0.0f) << t;
  }
  // The jump makes the slide: its first frame comes at once, as the player draws it.
  scene.JumpTo(1);
  Frame(10000.0);
  Frame(10000.05);
  EXPECT_NEAR(Red(Frame(10000.5)), 127, 3);
  EXPECT_EQ(Red(Frame(20000.0)), 255);
  EXPECT_EQ(CurrentIndex(), 1);
}

TEST_F(SlideShowTest, ASingleSlideNeverFades) {
  DS_SlideShow_Light& scene = Play(WriteSlides({{1.0f, 1.0f, 1.0f}}));
  for (double t : {0.0, 2.5, 3.5, 50.0}) {
    EXPECT_EQ(Red(Frame(t)), 255) << t;
    EXPECT_EQ(scene.FadeAlpha(), 0.0f);
    EXPECT_EQ(CurrentIndex(), 0);
  }
}

TEST_F(SlideShowTest, ZeroFadesNeverDivideByZero) {
  DS_SlideShow_Light& scene = Play(WriteSlides({{0.0f, 2.0f, 0.0f}, {0.0f, 2.0f, 0.0f}}));
  EXPECT_EQ(Red(Frame(1.0)), 255);
  Frame(1.05);
  EXPECT_EQ(Red(Frame(2.9)), 255);
  EXPECT_EQ(Red(Frame(3.1)), 255);  // changed at once, with nothing to fade
  EXPECT_EQ(CurrentIndex(), 1);
  EXPECT_EQ(scene.FadeAlpha(), 0.0f);
}

TEST_F(SlideShowTest, JumpsRestartTheSlideAndIgnoreIndexesPastTheEnd) {
  DS_SlideShow_Light& scene = Play(WriteSlides({{}, {}}));
  Frame(5.0);
  Frame(7.0);
  scene.JumpTo(0);  // the current slide: it restarts at the last update's time
  EXPECT_EQ(scene.slideStart, 7.0);
  EXPECT_NEAR(scene.FadeAlpha(), 0.0f, 0.0f);
  Frame(7.25);  // its first frame: its time starts here, from black
  EXPECT_EQ(scene.slideStart, 7.25);
  EXPECT_NEAR(scene.FadeAlpha(), 1.0f, 1e-5f);
  Frame(7.45);
  EXPECT_NEAR(scene.FadeAlpha(), 0.8f, 1e-5f);
  EXPECT_EQ(scene.nextSlide, 1u);

  scene.JumpTo(2);  // the slide count
  scene.JumpTo(~0u);
  EXPECT_EQ(scene.slideStart, 7.25);
  EXPECT_EQ(CurrentIndex(), 0);

  scene.JumpTo(1);
  EXPECT_EQ(CurrentIndex(), 1);
  EXPECT_EQ(scene.nextSlide, 0u);
  EXPECT_EQ(scene.slideStart, 7.45);
}

// The first slide's first frame waits for its files: until its picture is written into its
// texture nothing is drawn, and the slide opens at the end of its fade-in when it is.
TEST_F(SlideShowTest, TheFirstSlidesFirstFrameWaitsForItsFiles) {
  DS_SlideShow_Light& scene = Play(WriteSlides({{}, {}}));
  EXPECT_EQ(UnreadyFrame(0.5), kBlack) << "nothing drawn";
  EXPECT_TRUE(scene.Holding());
  EXPECT_TRUE(scene.WritesAhead()) << "its own files are written in the frames it waits";
  EXPECT_EQ(UnreadyFrame(2.0), kBlack);
  EXPECT_DOUBLE_EQ(scene.slideStart, 1.0) << "its time waits at the end of its fade-in";
  EXPECT_EQ(Red(Frame(3.0)), 255) << "whole";
  EXPECT_FALSE(scene.Holding());
  EXPECT_DOUBLE_EQ(scene.slideStart, 2.0);
}

// A slide change waits for the files of the slide that comes before the slide that shows fades
// out: its last whole frame stays on screen, nothing is drawn and its time stands still until
// they are ready; then it fades out and the next slide's first frame comes at once. Past 10 s the
// show goes on without them, saying in one line what was late, and a late file is drawn once it
// is ready.
TEST_F(SlideShowTest, ASlideChangeWaitsForTheNextSlidesFilesTenSecondsAtMost) {
  SlideSpec white{0.01f, 1.0f, 0.01f}, red = white, blue = white;
  red.colour = 0xFFFF0000;
  blue.colour = 0xFF0000FF;
  DS_SlideShow_Light& scene = Play(WriteSlides({white, red, blue}));
  EXPECT_EQ(Red(Frame(0.0)), 255);  // the red slide's picture is written with it
  Frame(0.1);
  UnreadyFrame(1.1);  // the red slide's first frame; the blue one is made, its picture unwritten
  EXPECT_EQ(CurrentIndex(), 1);
  EXPECT_EQ(Red(UnreadyFrame(1.15)), 255);
  // Its fade-out is due at 2.11: it waits, whole, for the blue slide's picture.
  EXPECT_EQ(Red(UnreadyFrame(2.05)), 255) << "the last frame drawn: whole";
  device_->EnableFrameLog(true);
  EXPECT_EQ(UnreadyFrame(2.2), kBlack) << "nothing drawn";
  const auto& log = device_->CurrentFrameLog();
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const auto& e) { return e.kind == gfx::FrameLogEntry::Kind::Draw; }),
            0);
  device_->EnableFrameLog(false);
  EXPECT_TRUE(scene.Holding());
  EXPECT_EQ(scene.FadeAlpha(), 0.0f) << "not faded";
  UnreadyFrame(5.0);
  EXPECT_EQ(CurrentIndex(), 1);
  EXPECT_NEAR(scene.slideStart, 5.0 - 1.01, 1e-6) << "its time stands at its fade-out";
  Frame(6.0);  // the blue slide's picture is written after this update
  EXPECT_TRUE(scene.Holding());
  Frame(6.05);  // ready: the red slide fades out at once, and the blue slide comes
  EXPECT_FALSE(scene.Holding());
  EXPECT_EQ(CurrentIndex(), 2);
  EXPECT_DOUBLE_EQ(scene.slideStart, 6.05) << "its first frame, from black, with no wait";
  EXPECT_EQ(Blue(Frame(6.1)), 255);
}

// With no pictures read ahead past the next slide's, the wait says so as it begins, once.
TEST_F(SlideShowTest, ASlideChangeWaitsTenSecondsAtMostAndSaysWhatWasLate) {
  const PictureStore::AheadBytesScope nothingAhead(0);
  SlideSpec white{0.01f, 1.0f, 0.01f}, red = white, blue = white;
  red.colour = 0xFFFF0000;
  blue.colour = 0xFF0000FF;
  DS_SlideShow_Light& scene = Play(WriteSlides({white, red, blue}));
  Frame(0.0);
  Frame(0.1);
  UnreadyFrame(1.1);
  UnreadyFrame(1.15);
  {
    StderrCapture full;
    UnreadyFrame(2.2);  // the wait begins
    EXPECT_EQ(full.Take(),
              "Vornview: the show waits for the files of slide 2 \"Slide 2\": it reads no more "
              "pictures and models ahead than fit in 0 MiB\n");
  }
  {
    StderrCapture quiet;
    EXPECT_EQ(UnreadyFrame(12.1), kBlack);
    EXPECT_TRUE(scene.Holding()) << "9.9 s";
    EXPECT_EQ(CurrentIndex(), 1);
    EXPECT_EQ(quiet.Take(), "");
  }
  StderrCapture said;
  UnreadyFrame(12.3);  // 10.1 s: the red slide fades out, and the blue one shows without it
  EXPECT_FALSE(scene.Holding()) << "10.1 s: it shows";
  EXPECT_EQ(CurrentIndex(), 2);
  EXPECT_EQ(said.Take(),
            "Vornview: slide 2 \"Slide 2\" shows without what was not ready after 10 s: the "
            "picture slide.png\n");
  EXPECT_DOUBLE_EQ(scene.slideStart, 12.3);
  EXPECT_EQ(Blue(Frame(12.4)), 255) << "drawn once it is ready";
  StderrCapture once;
  UnreadyFrame(12.5);
  EXPECT_EQ(once.Take(), "") << "said once";
}

// Past the wait a slide shows and fades in without its late picture, which draws as black until
// a draw finds it decoded and writes it, and from then on whole, faded only as the slide is: it
// has no fade of its own, and the slide's fade-in neither waits nor starts again for it.
TEST_F(SlideShowTest, ALateFileShowsWholeOnceReadyWithoutAFadeOfItsOwn) {
  const PictureStore::AheadBytesScope nothingAhead(0);
  SlideSpec white{0.01f, 1.0f, 0.01f}, red = white, blue{1.0f, 10.0f, 1.0f};
  red.colour = 0xFFFF0000;
  blue.colour = 0xFF0000FF;
  DS_SlideShow_Light& scene = Play(WriteSlides({white, red, blue}));
  Frame(0.0);
  Frame(0.1);
  for (const double t : {1.1, 1.15, 2.2})
    UnreadyFrame(t);
  {
    StderrCapture said;
    UnreadyFrame(12.3);  // 10.1 s: the blue slide shows without its picture
    EXPECT_NE(said.Take(), "");
  }
  EXPECT_EQ(CurrentIndex(), 2);
  bool written = false;
  for (double t = 12.4; t < 13.65; t += 0.1) {
    SCOPED_TRACE(t);
    const uint32_t pixel = UnreadyFrame(t);
    if (pixel == kBlack && !written) continue;
    written = true;
    EXPECT_EQ(pixel & 0xFFFFFF00u, kBlack) << "blue alone";
    EXPECT_NEAR(Blue(pixel), 255 * (1 - scene.FadeAlpha()), 3) << "faded as the slide only";
  }
  EXPECT_EQ(scene.FadeAlpha(), 0.0f);
  EXPECT_EQ(Frame(13.7), 0xFF0000FFu) << "whole";
}

// The slides coming, in the order they will show: from the one that shows, each slide gives way
// to the next playable one (wrapping), up to one that stays until a jump; a jump puts its slide
// first. Each comes with when it shows and goes, from now: the slide that shows goes when its
// time is over, each next one shows then and stays its length, and one that stays never goes.
// The document's stores follow this order.
TEST_F(SlideShowTest, TheComingSlidesFollowTheShowFromTheSlideThatShows) {
  SlideSpec stays;
  stays.mode = DS_SlideContainer::kStays;
  // Each slide 1 s of fade in, 10 s held and 1 s of fade out.
  DS_SlideShow_Light& scene = Play(WriteSlides({{}, {}, stays, {}, {}}));
  scene.slides[3]->renderer = DS_SafePtr<DS_2D_Light>();  // cannot play: passed over
  struct Coming {
    int slide;
    double showsIn, goesIn;
    bool operator==(const Coming&) const = default;
  };
  const auto coming = [&] {
    std::vector<Coming> named;
    for (const ComingSlide& each : scene.Coming()) {
      int index = -1;
      for (size_t i = 0; i < scene.slides.size(); ++i)
        if (scene.slides[i].Get() == each.slide) index = int(i);
      named.push_back({index, each.showsIn, each.goesIn});
    }
    return named;
  };
  constexpr double kNever = ComingSlide::kNever;
  EXPECT_TRUE(scene.Coming().empty());
  // The first slide opens at the end of its fade in: at 5 s, 10 s of hold and fade out are left.
  Frame(5.0);
  EXPECT_EQ(coming(), (std::vector<Coming>{{0, 0, 11}, {1, 11, 23}, {2, 23, kNever}}));
  scene.JumpTo(4);
  EXPECT_EQ(coming(), (std::vector<Coming>{{4, 0, 12}, {0, 12, 24}, {1, 24, 36}, {2, 36, kNever}}));
  scene.JumpTo(2);
  EXPECT_EQ(coming(), (std::vector<Coming>{{2, 0, kNever}}));
  scene.JumpTo(1);
  EXPECT_EQ(coming(), (std::vector<Coming>{{1, 0, 12}, {2, 12, kNever}}));
}

// Slide time stays exact long after start: the absolute time is kept in double until the slide
// time is taken.
TEST_F(SlideShowTest, SlideTimeKeepsItsPrecisionAfterDays) {
  DS_SlideShow_Light& scene = Play(WriteSlides({{}, {}}));
  const double start = 3.0 * 24 * 3600;  // three days of play: a float step is 1/64 s here
  Frame(start);                          // the slide started at start - 1
  Frame(start + 0.05);
  Frame(start + 10.0 + 0.4321);  // 0.4321 s into its fade-out
  EXPECT_NEAR(scene.FadeAlpha(), 0.4321f, 1e-4f);
}

// Entries without a slide or without a renderer are passed over; with nothing playable the
// scene draws nothing and the frame stays black.
TEST_F(SlideShowTest, SlidesThatCannotPlayArePassedOver) {
  DS_SlideShow_Light& scene = Play(WriteSlides({{}, {}}));
  scene.slides[0]->renderer = DS_SafePtr<DS_2D_Light>();  // a renderer class that was unknown
  scene.slides.emplace_back();                            // a slide class that was unknown

  EXPECT_EQ(Red(Frame(scene, 5.0)), 255);
  EXPECT_EQ(CurrentIndex(scene), 1);
  // The only playable slide: nothing changes and nothing fades.
  EXPECT_EQ(Red(Frame(scene, 50.0)), 255);
  EXPECT_EQ(CurrentIndex(scene), 1);
  scene.JumpTo(0);
  scene.JumpTo(2);
  EXPECT_EQ(CurrentIndex(scene), 1);

  DS_SlideShow_Light nothing;
  nothing.slides.emplace_back();
  EXPECT_EQ(Frame(nothing, 1.0), 0xFF000000u);
  EXPECT_FALSE(nothing.currentSlide);
}

// A device reset may bring a back buffer of another size (going full screen does): the slide
// that shows is fitted into the new one, and the fade covers all of it.
TEST_F(SlideShowTest, AResetToAnotherBackBufferSizeRefitsTheSlide) {
  DS_SlideShow_Light& scene = Play(WriteSlides({{}, {}}));  // 8 x 4 white pictures
  EXPECT_EQ(Red(Frame(5.0)), 255);
  Frame(5.05);

  scene.OnLostDevice();
  gfx::PresentParameters params = device_->GetPresentParameters();
  params.backBufferWidth = width_ = 128;
  params.backBufferHeight = height_ = 96;
  ASSERT_EQ(device_->Reset(params), gfx::kOk);
  GetDeviceValues() = DeviceValues{device_.Get(), width_, height_, 3};
  scene.ResetRenderer(0);

  // Fitted inside: 128 x 64 with bars of 16 rows above and below, half faded out.
  Frame(15.5);
  const auto px = BackBufferPixels();
  for (const auto& [x, y] : {std::pair{1, 17}, {126, 17}, {1, 78}, {126, 78}, {64, 48}})
    EXPECT_NEAR(Red(px[y * 128 + x]), 127, 3) << x << "," << y;
  for (const auto& [x, y] : {std::pair{64, 14}, {64, 81}})
    EXPECT_EQ(px[y * 128 + x] & 0xFFFFFF, 0u) << x << "," << y;
}

// Pictures keep no copy in memory once uploaded (their textures are managed and GL keeps
// their bytes across a loss): after a loss and reset the slide shows exactly what it showed.
TEST_F(SlideShowTest, AResetAfterPicturesDroppedTheirCopiesShowsTheSamePixels) {
  const int w = 32, h = 16;
  gfx_image_test::Words pattern(size_t(w) * h);
  for (size_t i = 0; i < pattern.size(); ++i)
    pattern[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8 & 0xFFFFFF);
  ProjectBuilder project;
  for (int i = 0; i < 2; ++i) {
    DS_SlideContainer& slide = project.AddSlide(1.0f, 10.0f, 1.0f);
    ProjectBuilder::RendererOf(slide)->backgroundLink = project.StorePicture(
        u"pattern.png",
        gfx_image_test::EncodePicture(gfx_image_test::FileKind::Png, w, h, 3, pattern));
  }
  DS_SlideShow_Light& scene = Play(project.Write());
  Frame(5.0);
  const std::vector<uint32_t> before = BackBufferPixels();

  scene.OnLostDevice();
  device_->SimulateLoss();
  device_->EndSimulatedLoss();
  ASSERT_EQ(device_->Reset(device_->GetPresentParameters()), gfx::kOk);
  scene.ResetRenderer(0);
  Frame(5.0);
  EXPECT_EQ(BackBufferPixels(), before);
}

ProbeObject& ProbeOf(const DS_SafePtr<ZKW_RenderObj>& object) {
  return *static_cast<ProbeObject*>(object.Get());
}

// Objects get the time since their slide started; a slide that ends or is left deactivates
// its objects, a slide that starts activates them.
TEST_F(SlideShowTest, ObjectsFollowTheirSlide) {
  ProjectBuilder project;
  for (int i = 0; i < 2; ++i) {
    DS_SlideContainer& slide = project.AddSlide(1.0f, 1.0f, 1.0f);
    ProjectBuilder::RendererOf(slide)->backgroundLink =
        project.StorePicture(u"white.png", SolidPng(0xFFFFFFFF));
    slide.savedObjects.push_back(std::make_unique<ProbeDescription>());
    slide.savedExtraObjects.push_back(std::make_unique<ProbeDescription>());
  }
  DS_SlideShow_Light& scene = project.Root();
  scene.MakeFirstSlides();
  ProbeObject& first = ProbeOf(scene.slides[0]->objects[0]);
  ProbeObject& firstExtra = ProbeOf(scene.slides[0]->extraObjects[0]);
  ProbeObject& second = ProbeOf(scene.slides[1]->objects[0]);

  Frame(scene, 10.0);
  ASSERT_FALSE(first.updates.empty());
  EXPECT_FLOAT_EQ(first.updates.back(), 1.0f);  // the slide started 1 s (its fade-in) ago
  EXPECT_FALSE(firstExtra.updates.empty());
  EXPECT_TRUE(second.updates.empty());
  EXPECT_EQ(first.activations, std::vector<bool>{true});

  Frame(scene, 10.05);
  Frame(scene, 12.5);  // 3.5 s in: the slide changes
  EXPECT_EQ(first.activations, (std::vector<bool>{true, false}));
  EXPECT_EQ(firstExtra.activations, (std::vector<bool>{true, false}));
  EXPECT_EQ(second.activations, std::vector<bool>{true});
  EXPECT_FALSE(first.IsActive());
  ASSERT_FALSE(second.updates.empty());

  scene.JumpTo(0);
  EXPECT_EQ(second.activations, (std::vector<bool>{true, false}));
  EXPECT_TRUE(first.IsActive());
}

// Render targets belong to the slide that shows, and only while a pass reads the picture below:
// a plain slide makes none, a slide whose renderer draws off screen makes them on its first
// frame, and they go when another slide takes over, so that playing on holds no more: the next
// slide that draws off screen takes the very textures given back.
TEST_F(SlideShowTest, OnlyTheShowingSlideHoldsRenderTargetsAndOnlyWithReaders) {
  ProjectBuilder project;
  const char16_t* renderers[] = {u"FakeUndervater", u"DS_2D_Light", u"FakeUndervater"};
  for (const char16_t* renderer : renderers) {
    DS_SlideContainer& slide = project.AddSlide(1.0f, 1.0f, 1.0f, renderer);
    ProjectBuilder::RendererOf(slide)->backgroundLink =
        project.StorePicture(u"white.png", SolidPng(0xFFFFFFFF));
  }
  DS_SlideShow_Light& scene = Play(project.Write());
  auto holds = [&](int index) {
    return bool(scene.slides[size_t(index)]->renderer->Targets().current);
  };
  EXPECT_FALSE(holds(0) || holds(1) || holds(2)) << "nothing is made before a frame";
  auto textures = [&](int index) {
    std::set<gfx::Texture*> out;
    for (const auto& t : scene.slides[size_t(index)]->renderer->Targets().textures)
      out.insert(t.Get());
    return out;
  };
  Frame(10.0);
  EXPECT_TRUE(holds(0));
  const std::set<gfx::Texture*> first = textures(0);
  Frame(10.05);
  Frame(12.5);  // the plain slide: no reader
  ASSERT_EQ(CurrentIndex(), 1);
  EXPECT_FALSE(holds(0) || holds(1) || holds(2));
  Frame(12.55);
  Frame(15.6);
  ASSERT_EQ(CurrentIndex(), 2);
  EXPECT_TRUE(holds(2));
  EXPECT_EQ(textures(2), first);
  EXPECT_FALSE(holds(0) || holds(1));
  scene.JumpTo(0);
  Frame(15.7);
  EXPECT_TRUE(holds(0));
  EXPECT_FALSE(holds(1) || holds(2));
}

}  // namespace
}  // namespace scene_test
