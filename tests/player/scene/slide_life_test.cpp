#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <typeinfo>

#include "bench/resident_size.h"
#include "core/scene/runtime_object_map.h"
#include "objects/sprites/generators/ds_firework.h"
#include "objects/text3d/ds_butterfly_constructor.h"
#include "particles/classic/control/particle_system_ctrl.h"
#include "platform/gfx/device.h"
#include "platform/gfx/image/level_buffers.h"
#include "player/device/device_values.h"
#include "player/document/zkw_losable_obj.h"
#include "player/support/demo_inputs.h"
#include "player/support/probe_object.h"
#include "player/support/scene_fixture.h"
#include "tools/project_writer/model_meshes.h"

namespace scene_test {
namespace {

const GUID kShared = GUID::Parse(u"{5EED0000-0000-0000-0000-000000000092}");

// How each slide of a written show holds its probes: their number, and whether they carry the
// shared GUID (kept by their run-time copies).
struct ProbeSlide {
  int probes = 1;
  bool shared = false;
  int mode = 0;
  float hold = 0.5f;
  int32_t value = 0;  // of each probe
};

class SlideLifeTest : public SceneTest {
 protected:
  // Slides of 0.25 s fade-in, 0.5 s held (or their hold) and 0.25 s fade-out, each with its probes
  // and an extra probe.
  DS_SlideShow_Light& PlayProbes(const std::vector<ProbeSlide>& slides) {
    ProjectBuilder project;
    for (const ProbeSlide& spec : slides) {
      DS_SlideContainer& slide = project.AddSlide(0.25f, spec.hold, 0.25f);
      slide.mode.SetValueSilently(spec.mode);
      ProjectBuilder::RendererOf(slide)->backgroundLink =
          project.StorePicture(u"white.png", SolidPng(0xFFFFFFFF));
      for (int i = 0; i < spec.probes; ++i) {
        auto probe = std::make_unique<ProbeDescription>();
        if (spec.shared) probe->guid = kShared;
        probe->value = spec.value;
        slide.savedObjects.push_back(std::move(probe));
      }
      slide.savedExtraObjects.push_back(std::make_unique<ProbeDescription>());
    }
    return Play(project.Write());
  }
  DS_SlideShow_Light& PlayProbes(size_t count) {
    return PlayProbes(std::vector<ProbeSlide>(count));
  }

  // The slides made, by index; a slide not made holds no object, but for the one that follows
  // the slide that shows, which may be made in part.
  static std::set<int> Made(const DS_SlideShow_Light& scene) {
    std::set<int> made;
    const size_t shows =
        size_t(std::find(scene.slides.begin(), scene.slides.end(), scene.currentSlide) -
               scene.slides.begin());
    for (size_t i = 0; i < scene.slides.size(); ++i) {
      const DS_SlideContainer& slide = *scene.slides[i];
      if (slide.Started()) {
        made.insert(int(i));
      } else if (i != (shows + 1) % scene.slides.size()) {
        EXPECT_TRUE(slide.objects.empty() && slide.extraObjects.empty()) << "slide " << i;
      }
    }
    return made;
  }

  // Frames 0.01 s apart from `t` until the slide that follows the one that shows is made: a few
  // milliseconds of each frame make it (one object at least), so that it takes a frame or a few,
  // as fast as the machine is. Answers the time of the last frame.
  double FramesUntilTheFollowerIsMade(DS_SlideShow_Light& scene, double t) {
    const auto next = [&] {
      const size_t shows =
          size_t(std::find(scene.slides.begin(), scene.slides.end(), scene.currentSlide) -
                 scene.slides.begin());
      return scene.slides[(shows + 1) % scene.slides.size()];
    };
    for (int frame = 0; frame < 20 && !next()->Started(); ++frame)
      Frame(t += 0.01);
    EXPECT_TRUE(next()->Started());
    return t;
  }

  static ProbeObject& ProbeOn(const DS_SlideShow_Light& scene, int slide, size_t k = 0) {
    return *static_cast<ProbeObject*>(scene.slides.at(size_t(slide))->objects.at(k).Get());
  }
};

// However long the show, the slide that shows and the one that follows it are made, the others
// hold no object: each slide change lets the slide left go with every object it made, and the
// frames after the new slide's first make the new follower. A slide shows the objects made for it
// before it showed.
TEST_F(SlideLifeTest, TheSlideThatShowsAndTheOneAfterItAreMadeTheOthersGiveTheirObjectsBack) {
  constexpr int kSlides = 5;
  const int live = ProbeObject::live;
  DS_SlideShow_Light& scene = PlayProbes(kSlides);
  EXPECT_EQ(Made(scene), (std::set<int>{0, 1})) << "before the first frame";
  int shown = -1, follower = 0, changes = 0;
  for (double t = 0.0; t < 2.0 * kSlides; t += 0.05) {
    SCOPED_TRACE(t);
    Frame(t);
    const int now = CurrentIndex(), next = (now + 1) % kSlides;
    if (now != shown && shown >= 0) {
      EXPECT_EQ(Made(scene), (std::set<int>{now})) << "its first frame";
      EXPECT_EQ(ProbeObject::live - live, 2);
    } else {
      // The follower is made, or being made.
      const std::set<int> made = Made(scene);
      EXPECT_TRUE(made == (std::set<int>{now, next}) || made == (std::set<int>{now}));
      // At most two slides of a probe and an extra probe each.
      EXPECT_LE(ProbeObject::live - live, 4);
    }
    if (now != shown && shown >= 0) {
      ++changes;
      EXPECT_EQ(ProbeOn(scene, now).serial, follower) << "made before it showed";
    }
    if ((now == shown || shown < 0) && scene.slides[size_t(next)]->Started())
      follower = ProbeOn(scene, next).serial;
    shown = now;
  }
  EXPECT_GT(changes, 2 * kSlides - 3);
  scene_.reset();
  EXPECT_EQ(ProbeObject::live, live);
}

// A slide made in steps while another shows makes each step's objects in its own view: what they
// fit to the picture (their targets' size) is their own slide's picture, not the one of the slide
// that shows, whose frames view it between the steps.
TEST_F(SlideLifeTest, ObjectsMadeInStepsSeeTheirOwnSlidesPicture) {
  const std::pair<const char16_t*, int> pictures[] = {
      {u"p16.png", 16}, {u"p32.png", 32}, {u"p64.png", 64}};
  ProjectBuilder project;
  for (const auto& [name, width] : pictures) {
    DS_SlideContainer& slide = project.AddSlide(0.25f, 0.5f, 0.25f);
    ProjectBuilder::RendererOf(slide)->backgroundLink =
        project.StorePicture(name, SolidPng(0xFFFFFFFF, width, 4));
    // Each takes longer to make than a frame's step: one a step.
    static_assert(ProbeDescription::kMakingSeconds > DS_SlideShow_Light::kMakingStep);
    for (int i = 0; i < 4; ++i) {
      auto probe = std::make_unique<ProbeDescription>();
      probe->value = ProbeDescription::kSlowToMake;
      slide.savedObjects.push_back(std::move(probe));
    }
  }
  DS_SlideShow_Light& scene = Play(project.Write());
  double t = 0.0;
  for (Frame(t); CurrentIndex() != 1 && t < 5;)
    Frame(t += 0.05);
  ASSERT_EQ(CurrentIndex(), 1);
  const DS_SlideContainer& third = *scene.slides[2];
  int steps = 0;
  for (; !third.Started() && t < 5; ++steps)
    Frame(t += 0.05);
  ASSERT_TRUE(third.Started());
  EXPECT_GT(steps, 2) << "made in steps";
  for (const auto& object : third.objects)
    EXPECT_EQ(static_cast<const ProbeObject&>(*object).pictureWidth, 64.0f);
}

// Counts the device resets the document passes on to what holds device objects (a recording
// object).
struct DeviceResetCount : ZKW_LosableObj {
  void OnLostDevice() override {}
  void OnResetDevice() override { ++resets; }
  int resets = 0;
};

// A slide is made while the slide before it shows, a few milliseconds a frame: the change into a
// slide whose making is heavy draws its first frames (the change's) with nothing of that making,
// nor of the making of the slide that follows it, and no frame makes more than one object that
// takes longer than a step to make. The slide that shows keeps its device objects meanwhile: they
// are made again (and their first writes cost the frame) only when a slide starts.
TEST_F(SlideLifeTest, ASlideIsMadeInStepsWhileTheSlideBeforeItShows) {
  ProbeSlide heavy;
  heavy.probes = 12;
  heavy.value = ProbeDescription::kSlowToMake;
  static_assert(ProbeDescription::kMakingSeconds > DS_SlideShow_Light::kMakingStep);
  DS_SlideShow_Light& scene = PlayProbes({{}, {}, heavy});
  const DeviceResetCount deviceObjects;
  int shown = -1, mostInAFrame = 0, slideFrames = 0;
  for (double t = 0.0; CurrentIndex() != 2 && t < 5; t += 0.05) {
    const int made = ProbeObject::made, resets = deviceObjects.resets;
    Frame(t);
    const int madeInTheFrame = ProbeObject::made - made;
    slideFrames = CurrentIndex() == shown ? slideFrames + 1 : 0;
    if (shown >= 0 && slideFrames < DS_SlideShow_Light::kChangeFrames) {
      SCOPED_TRACE(CurrentIndex());
      EXPECT_EQ(madeInTheFrame, 0) << "the change's frame " << slideFrames;
    } else if (shown >= 0) {
      EXPECT_EQ(deviceObjects.resets, resets) << "at " << t << ", " << madeInTheFrame << " made";
    }
    if (CurrentIndex() == 1) mostInAFrame = std::max(mostInAFrame, madeInTheFrame);
    shown = CurrentIndex();
  }
  ASSERT_EQ(CurrentIndex(), 2);
  EXPECT_EQ(mostInAFrame, 1);
  EXPECT_EQ(scene.slides[2]->objects.size(), 12u) << "whole when it showed";
}

// The slides after the one that shows that show within kAskAheadSeconds ask ahead, each for
// itself, and hold what they asked until they are made, or no longer show within it; a jump asks
// for the slides after its own.
TEST_F(SlideLifeTest, TheSlidesThatShowSoonAskAheadUntilTheyAreMade) {
  const auto holding = [](const DS_SlideShow_Light& scene) {
    std::multiset<int> slides;
    for (const ProbeDescription::AskedAhead& asked : ProbeDescription::askedAhead) {
      if (asked.hold.expired()) continue;
      for (size_t i = 0; i < scene.slides.size(); ++i)
        if (scene.slides[i].Get() == asked.slide) slides.insert(int(i));
    }
    return slides;
  };
  // Five slides of 1 s, each of a probe and an extra probe.
  ProbeDescription::askedAhead.clear();
  DS_SlideShow_Light& scene = PlayProbes(5);
  EXPECT_TRUE(holding(scene).empty()) << "nothing before the show";
  Frame(0.1);
  EXPECT_EQ(holding(scene), (std::multiset<int>{2, 2, 3, 3, 4, 4}));
  for (double t = 0.15; CurrentIndex() == 0 && t < 5; t += 0.05)
    Frame(t);
  ASSERT_EQ(CurrentIndex(), 1);
  EXPECT_EQ(holding(scene), (std::multiset<int>{2, 2, 3, 3, 4, 4, 0, 0})) << "2 is not made yet";
  FramesUntilTheFollowerIsMade(scene, scene.currentTime);
  EXPECT_EQ(holding(scene), (std::multiset<int>{3, 3, 4, 4, 0, 0}));
  scene.JumpTo(3);
  EXPECT_EQ(holding(scene), (std::multiset<int>{4, 4, 0, 0, 1, 1, 2, 2}));
  EXPECT_EQ(ProbeDescription::askedAhead.size(), 6u + 2u + 4u) << "each asks once while it holds";
  scene_.reset();
  EXPECT_TRUE(holding(scene).empty());

  // Slides of a minute: the third shows in two, the fourth later.
  ProbeDescription::askedAhead.clear();
  ProbeSlide minute;
  minute.hold = 59.5f;
  DS_SlideShow_Light& minutes = PlayProbes({minute, minute, minute, minute});
  Frame(minutes, 0.1);
  EXPECT_EQ(holding(minutes), (std::multiset<int>{2, 2}));
}

// A jump makes its slide at once, before a frame, and the slides left give their objects back;
// the one after it is made once its first frame has shown. A jump to the slide made to follow
// keeps its objects. A slide that stays until a jump has none after it.
TEST_F(SlideLifeTest, AJumpMakesItsSlideAtOnce) {
  DS_SlideShow_Light& scene =
      PlayProbes({{}, {}, {}, {}, {1, false, DS_SlideContainer::kStays}, {}});
  Frame(0.1);
  scene.JumpTo(2);
  EXPECT_EQ(Made(scene), (std::set<int>{2}));
  EXPECT_TRUE(ProbeOn(scene, 2).IsActive());
  Frame(0.15);  // its first frame
  EXPECT_EQ(Made(scene), (std::set<int>{2}));
  double t = FramesUntilTheFollowerIsMade(scene, 0.15);
  EXPECT_EQ(Made(scene), (std::set<int>{2, 3}));
  const int follower = ProbeOn(scene, 3).serial;
  scene.JumpTo(3);
  EXPECT_EQ(Made(scene), (std::set<int>{3}));
  EXPECT_EQ(ProbeOn(scene, 3).serial, follower);
  scene.JumpTo(4);
  Frame(t += 0.05);
  Frame(t += 0.05);
  EXPECT_EQ(Made(scene), (std::set<int>{4}));
  scene.JumpTo(0);
  EXPECT_EQ(Made(scene), (std::set<int>{0}));
}

// A jump's slide starts its time with its first frame, as every slide does, whether the jump had
// to make it or not: making it takes nothing of its fade-in.
TEST_F(SlideLifeTest, AJumpThatMakesItsSlideTakesNothingOfItsFadeIn) {
  DS_SlideShow_Light& scene = Play(WriteSlides({{}, {}, {}}));
  Frame(5.0);
  Frame(5.05);
  for (const char* jump : {"made now", "made already, and the one after it too"}) {
    SCOPED_TRACE(jump);
    scene.JumpTo(2);
    const double first = scene.currentTime + 1.0;  // a slow first frame
    Frame(first);
    EXPECT_NEAR(scene.FadeAlpha(), 1.0f, 1e-4f) << "at the start of its fade-in of 1 s";
    Frame(first + 0.5);
    EXPECT_NEAR(scene.FadeAlpha(), 0.8f, 1e-4f) << "0.2 s into it";
    Frame(first + 0.8);
    EXPECT_NEAR(scene.FadeAlpha(), 0.5f, 1e-4f) << "0.5 s into it";
  }
}

// Descriptions that share a GUID share one object each time their slide is made, and the
// run-time object map names a live object under every GUID that one holds: the slide that shows
// finds its own object under it, not that of the slide made to follow it; when a slide whose
// object held a GUID goes, an object of another slide made with the same GUID takes it back.
TEST_F(SlideLifeTest, ObjectsSharingAGuidShareOneObjectEachTimeTheirSlideIsMade) {
  DS_SlideShow_Light& scene = PlayProbes({{2, true}, {1, true}, {}, {}});
  const auto shared = [&](int slide) -> DS_ABObj* {
    const RuntimeObjectList& objects = scene.slides[size_t(slide)]->objects;
    EXPECT_EQ(objects.size(), 2u);
    if (objects.size() != 2) return nullptr;
    EXPECT_EQ(objects[0], objects[1]);
    return &ProbeOn(scene, slide);
  };
  Frame(0.1);
  ASSERT_NE(shared(0), nullptr);
  EXPECT_EQ(FindRuntimeObject(kShared), shared(0)) << "the showing slide's, made before the next";
  scene.JumpTo(1);  // slides 1 and 2
  EXPECT_EQ(FindRuntimeObject(kShared), &ProbeOn(scene, 1));
  scene.JumpTo(0);  // slides 0 and 1, the first made again after the second
  EXPECT_EQ(FindRuntimeObject(kShared), shared(0)) << "the showing slide's, made after the next";
  scene.JumpTo(3);  // slides 3 and 0: the second goes
  EXPECT_EQ(Made(scene), (std::set<int>{3, 0}));
  EXPECT_EQ(FindRuntimeObject(kShared), shared(0));
  scene.JumpTo(2);  // slides 2 and 3
  EXPECT_EQ(FindRuntimeObject(kShared), nullptr);
  const int before = ProbeObject::made;
  scene.JumpTo(0);  // slides 0 and 1, made again
  DS_ABObj* again = shared(0);
  ASSERT_NE(again, nullptr);
  EXPECT_GT(ProbeOn(scene, 0).serial, before);
  EXPECT_EQ(FindRuntimeObject(kShared), again);
}

// The device's loss reaches every object made, of the slide that shows and of the one made to
// follow it; the slides not made have none to tell.
TEST_F(SlideLifeTest, DeviceLossReachesEveryMadeObject) {
  DS_SlideShow_Light& scene = PlayProbes(3);
  Frame(0.1);
  scene.OnLostDevice();
  for (int slide : {0, 1})
    EXPECT_EQ(ProbeOn(scene, slide).Probe().lostDevices, 1) << slide;
  EXPECT_TRUE(scene.slides[2]->objects.empty());
}

// The effects only a slide let go used give back their linked programs, and link them again as
// their slide is made again, before it shows.
TEST_F(SlideLifeTest, EffectsOfASlideLetGoGiveBackTheirProgramsUntilItIsMadeAgain) {
  DS_SlideShow_Light& scene = PlayProbes({{.value = ProbeDescription::kHoldsEffect}, {}, {}});
  Frame(0.0);
  ASSERT_EQ(CurrentIndex(), 0);
  // Held by the slide's object and the document's cache.
  gfx::Effect* const effect = ProbeOn(scene, 0).effect.Get();
  ASSERT_NE(effect, nullptr);
  EXPECT_TRUE(effect->ProgramsLinked());

  double t = 0.0;
  while (CurrentIndex() == 0 && t < 5)
    Frame(t += 0.05);
  ASSERT_EQ(CurrentIndex(), 1);
  EXPECT_FALSE(effect->ProgramsLinked()) << "slide 0 was let go";

  while (!scene.slides[0]->Started() && t < 10)
    Frame(t += 0.05);
  ASSERT_TRUE(scene.slides[0]->Started());
  EXPECT_NE(CurrentIndex(), 0) << "made as the follower, ahead of its showing";
  EXPECT_EQ(ProbeOn(scene, 0).effect.Get(), effect) << "the document's one effect";
  EXPECT_TRUE(effect->ProgramsLinked());
}

// Once a slide change, in the first update within kFreshPagesAhead of it, the show asks for what
// the render targets not drawn into yet will take (the follower's, made by then) to be written
// ahead, within what the read-ahead budget leaves.
TEST_F(SlideLifeTest, WhatTheFollowersTargetsTakeIsAskedForOnceJustBeforeTheChange) {
  DS_SlideShow_Light& scene = PlayProbes({{}, {.value = ProbeDescription::kHoldsTarget}, {}});
  constexpr double kStep = 0.02;
  double t = 0;
  Frame(t);
  const auto left = [&] {
    const DS_SlideContainer& slide = *scene.currentSlide;
    return double(slide.fadeIn.Value() + slide.hold.Value() + slide.fadeOut.Value()) -
           (t - scene.slideStart);
  };
  while (scene.FreshPagesAsked().times == 0 && t < 5) {
    ASSERT_GT(left(), DS_SlideShow_Light::kFreshPagesAhead) << "asked too soon";
    ASSERT_EQ(CurrentIndex(), 0);
    scene.Update(t += kStep);
    if (scene.FreshPagesAsked().times != 0) break;
    CurrentDocument()->FinishFiles();
    Drawn(scene);
  }
  ASSERT_EQ(scene.FreshPagesAsked().times, 1);
  EXPECT_EQ(CurrentIndex(), 0);
  EXPECT_LE(left(), DS_SlideShow_Light::kFreshPagesAhead);
  ASSERT_TRUE(scene.slides[1]->Started());
  const size_t asked = scene.FreshPagesAsked().bytes;
  EXPECT_GE(asked, ProbeDescription::kTargetBytes) << "the follower's target";
  EXPECT_EQ(asked,
            std::min(CurrentDevice()->UnwrittenTargetBytes(), CurrentDocument()->ReadAheadLeft()));

  while (CurrentIndex() == 0 && t < 5)
    Frame(t += kStep);
  ASSERT_EQ(CurrentIndex(), 1);
  while (left() > DS_SlideShow_Light::kFreshPagesAhead + kStep)
    Frame(t += kStep);
  EXPECT_EQ(scene.FreshPagesAsked().times, 1) << "once a change";
  while (scene.FreshPagesAsked().times == 1 && t < 10)
    Frame(t += kStep);
  EXPECT_EQ(scene.FreshPagesAsked().times, 2) << "again before the next change";
  EXPECT_EQ(CurrentIndex(), 1);
}

class SlideMemory : public SlideLifeTest {
 protected:
  static constexpr long kHeldMiB = long(ProbeDescription::kHeldBytes >> 20);
  static constexpr long kLittleHeldMiB = long(ProbeDescription::kLittleHeldBytes >> 20);
  static_assert(ProbeDescription::kHeldBytes > DS_SlideShow_Light::kGiveBackFrom * 3 / 2 &&
                ProbeDescription::kLittleHeldBytes < DS_SlideShow_Light::kGiveBackFrom / 2);

  // Slide 0 holds kHeldMiB (kLittleHeldMiB with `holds` kHoldsLittleMemory); slide 2 is the
  // follower made after the change into slide 1, by default in a few frames (one slow probe a
  // frame). Frames every 0.05 s until the update that changes into slide 1 and lets slide 0 go,
  // which is not drawn. Answers its time; `holding` is the resident size while slide 0 showed.
  static constexpr ProbeSlide kSlowFollower{.probes = 3, .value = ProbeDescription::kSlowToMake};
  double PlayUntilTheHeavySlideGoes(long& holding, ProbeSlide follower = kSlowFollower,
                                    int32_t holds = ProbeDescription::kHoldsMemory) {
    DS_SlideShow_Light& scene = PlayProbes({{}, {}, follower});
    auto probe = std::make_unique<ProbeDescription>();
    probe->value = holds;
    scene.slides[0]->Release();
    scene.slides[0]->savedObjects.push_back(std::move(probe));
    const long before = StatusMiB("VmRSS");
    Frame(0.1);
    EXPECT_EQ(CurrentIndex(), 0);
    holding = StatusMiB("VmRSS");
    const long held = holds == ProbeDescription::kHoldsMemory ? kHeldMiB : kLittleHeldMiB;
    EXPECT_GT(holding, before + held / 2) << "the slide holds its probe's memory";
    double t = 0.15;
    for (; t < 5; t += 0.05) {
      scene.Update(t);
      if (CurrentIndex() != 0) break;
      CurrentDocument()->FinishFiles();
      Drawn(scene);
    }
    EXPECT_EQ(CurrentIndex(), 1);
    return t;
  }
};

// What a slide's objects held goes back to the system when the slide is let go, also where it lies
// below memory that stays in use: at the end of the frame in which the new follower is made, not in
// the change's frames, whose follower takes much of that memory again. (Release build only: the
// sanitizers' allocator is not glibc's.)
TEST_F(SlideMemory, WhatASlideHeldGoesBackOnceTheFollowerIsMade) {
  long holding = 0;
  double t = PlayUntilTheHeavySlideGoes(holding);
  CurrentDocument()->FinishFiles();
  Drawn(*scene_);
  EXPECT_GT(StatusMiB("VmRSS"), holding - kHeldMiB / 2) << "given back in the change's frame";
  const DS_SlideContainer& follower = *scene_->slides[2];
  int framesMaking = 0;
  for (; !follower.Started() && t < 5; ++framesMaking) {
    EXPECT_GT(StatusMiB("VmRSS"), holding - kHeldMiB / 2) << "given back before the follower";
    Frame(t += 0.05);
  }
  ASSERT_TRUE(follower.Started());
  EXPECT_GT(framesMaking, 1) << "the follower took frames to make";
  EXPECT_LT(StatusMiB("VmRSS"), holding - kHeldMiB / 2) << "it went back with the follower made";
}

// A follower made at once, which waits for the change's frames (its first kChangeFrames, and those
// its fade hides almost whole) to pass, leaves the give-back to the first frame past them too.
TEST_F(SlideMemory, WhatASlideHeldGoesBackPastTheChangesFramesWhenTheFollowerIsQuick) {
  long holding = 0;
  double t = PlayUntilTheHeavySlideGoes(holding, ProbeSlide{});
  const DS_SlideContainer& follower = *scene_->slides[2];
  int frame = 1;
  for (; t < 5; ++frame, scene_->Update(t += 0.05)) {
    CurrentDocument()->FinishFiles();
    const bool change = frame <= DS_SlideShow_Light::kChangeFrames ||
                        scene_->FadeAlpha() >= DS_SlideShow_Light::kChangeFade;
    Drawn(*scene_);
    if (!change) break;
    EXPECT_GT(StatusMiB("VmRSS"), holding - kHeldMiB / 2) << "given back in change frame " << frame;
    EXPECT_FALSE(follower.Started()) << "made in change frame " << frame;
  }
  EXPECT_GT(frame, DS_SlideShow_Light::kChangeFrames);
  EXPECT_TRUE(follower.Started()) << "made at once past the change's frames";
  EXPECT_LT(StatusMiB("VmRSS"), holding - kHeldMiB / 2) << "it went back past the change's frames";
}

// A change whose frame is not drawn (the show holds for files) gives the memory back at the next
// update: it has no draws to wait for.
TEST_F(SlideMemory, WhatASlideHeldGoesBackAtTheNextUpdateWhenTheChangeIsNotDrawn) {
  long holding = 0;
  const double t = PlayUntilTheHeavySlideGoes(holding);
  EXPECT_GT(StatusMiB("VmRSS"), holding - kHeldMiB / 2) << "given back in the change's update";
  scene_->Update(t + 0.05);
  EXPECT_LT(StatusMiB("VmRSS"), holding - kHeldMiB / 2) << "it went back at the next update";
}

// What a light slide freed stays with the heap: the slides that come take it again, and faulting
// it back in page by page cost the next change more than giving it back saved.
TEST_F(SlideMemory, WhatALightSlideHeldStaysForTheSlidesThatCome) {
  long holding = 0;
  double t =
      PlayUntilTheHeavySlideGoes(holding, kSlowFollower, ProbeDescription::kHoldsLittleMemory);
  const DS_SlideContainer& follower = *scene_->slides[2];
  for (int frame = 0; frame < 10 || (!follower.Started() && t < 5); ++frame) {
    CurrentDocument()->FinishFiles();
    Frame(t += 0.05);
  }
  ASSERT_TRUE(follower.Started());
  EXPECT_GT(StatusMiB("VmRSS"), holding - kLittleHeldMiB / 2) << "given back";
}

// What the show holds by its own counts: its slide's copies, its pictures, its kept decoding
// buffers, its triangle summaries and the device's resources.
struct ShowHolds {
  uint64_t copies = 0;
  size_t pictures = 0, kept = 0, summaries = 0, resources = 0;

  void Most(const ShowHolds& o) {
    copies = std::max(copies, o.copies);
    pictures = std::max(pictures, o.pictures);
    kept = std::max(kept, o.kept);
    summaries = std::max(summaries, o.summaries);
    resources = std::max(resources, o.resources);
  }
};

// A slide that stays holds no more after ten times the frames: the demo's first slide alone,
// staying, with a particle system and a firework of each kind the demo has (they make copies and
// let them go as they play) and butterflies whose bodies are a torus. What it holds at the most
// over its frames 20 to 40 bounds what it holds over its frames 180 to 200: its copies within a
// tenth more (particles are born and die at random), the rest no more.
TEST_F(SlideMemory, ASlideThatStaysHoldsNoMoreAfterTenTimesTheFrames) {
  constexpr int kFrames = 20;
  const DemoInputs& inputs = DemoInputs::Get();
  const std::vector<uint8_t> bytes = WriteDemoProject(
      inputs.backgrounds, nullptr, inputs.pictures, inputs.meshes, [](DS_SlideShow_Light& root) {
        std::unique_ptr<DS_3D_Obj_Ctrl> bodies;
        for (const auto& each : root.slides)
          for (const auto& object : each->savedObjects)
            if (const auto* butterfly = dynamic_cast<const DS_ButterflyConstructor*>(object.get());
                butterfly != nullptr && !bodies)
              bodies = butterfly->Clone();
        ASSERT_TRUE(bodies);
        DS_SafePtr<DS_SlideContainer> slide = root.slides.at(0);
        // One particle system and one firework of each kind of the other slides: they make
        // copies and let them go as they play.
        std::set<std::string> kinds;
        for (size_t other = 1; other < root.slides.size(); ++other)
          for (auto& object : root.slides[other]->savedObjects) {
            const auto* kind = object.get();
            if ((dynamic_cast<const ZKW_ParticleSystemCtrl*>(kind) != nullptr ||
                 dynamic_cast<const DS_Firework*>(kind) != nullptr) &&
                kinds.insert(typeid(*kind).name()).second)
              slide->savedObjects.push_back(std::move(object));
          }
        root.slides = {slide};
        slide->mode.RawValue() = DS_SlideContainer::kStays;
        auto* torus = static_cast<DS_ButterflyConstructor*>(bodies.get());
        torus->guid = GUID::Create();
        torus->count.RawValue() = 8;
        torus->bodyMesh = DS_MeshFile(u"body_torus.x", 1);
        ResourceDataRecord mesh;
        mesh.path = u"body_torus.x";
        mesh.bytes = TorusMesh(4096, 25.0f);
        CurrentDocument()->resourceRecords[torus->bodyMesh.Key()] = {std::move(mesh)};
        slide->savedObjects.push_back(std::move(bodies));
      });
  DS_SlideShow_Light& scene = Play(bytes);
  const auto holds = [this, &scene] {
    ShowHolds now;
    now.copies = scene.slides.at(0)->Budget().Held();
    now.pictures = DocumentTlsSlot::Get()->storedPictures.ResidentBytes() +
                   DocumentTlsSlot::Get()->Cache().Pictures().ResidentBytes();
    now.kept = gfx::image::KeptBufferBytes();
    now.summaries = device_->TriangleSummaryBytes();
    now.resources = device_->ResourceCount();
    return now;
  };
  ShowHolds early, late;
  for (int frame = 0; frame < 10 * kFrames; ++frame) {
    Frame(0.05 * frame);
    if (frame == 0) {
      ASSERT_TRUE(DocumentTlsSlot::Get()->Cache().WaitForMeshes());
    }
    if (frame >= kFrames && frame < 2 * kFrames) early.Most(holds());
    if (frame >= 9 * kFrames) late.Most(holds());
  }
  ASSERT_EQ(CurrentIndex(), 0);
  EXPECT_GT(early.copies, 0u);
  EXPECT_GT(early.summaries, 0u) << "the torus is priced from its summary";
  EXPECT_LE(late.copies, early.copies + early.copies / 10);
  EXPECT_LE(late.pictures, early.pictures);
  EXPECT_LE(late.kept, early.kept);
  EXPECT_LE(late.summaries, early.summaries);
  EXPECT_LE(late.resources, early.resources);
}

}  // namespace
}  // namespace scene_test
