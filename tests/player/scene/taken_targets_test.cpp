// What a slide shows in its first frames through the back-buffer-sized render targets that the
// slide before it gave back (player/render/shared_targets.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/crt_rand.h"
#include "core/link/builtin_effects.h"
#include "fx/copy/ds_background_copy.h"
#include "particles/classic/appearance/particle_appearance.h"
#include "particles/classic/kinds/fontain_ptcl_sys.h"
#include "platform/gfx/surface_pixels.h"
#include "player/support/scene_fixture.h"
#include "renderers/matrix_code/ds_matrix_code_light.h"
#include "renderers/water_ring/ds_water_ring_light.h"

namespace scene_test {
namespace {

// The earlier slide's picture: a colour that no later slide draws.
constexpr uint32_t kLoud = 0xFFFF00FF;

bool IsLoud(uint32_t pixel) {
  return (pixel & 0xFFFFFF) == (kLoud & 0xFFFFFF);
}

size_t LoudPixels(const std::vector<uint32_t>& pixels) {
  size_t count = 0;
  for (const uint32_t pixel : pixels)
    count += IsLoud(pixel);
  return count;
}

// A picture copy brush (effect 75) of `mode` over the whole slide: in mode 1 it draws the
// picture below it again, which it reads from the slide's targets.
std::unique_ptr<DS_BackgroundCopy> CopyBrush(int mode) {
  auto copy = std::make_unique<DS_BackgroundCopy>();
  copy->mode.SetValueSilently(mode);
  return copy;
}

// A fountain of white particles in screen glow (effect 202): it reads the picture below and
// switches the slide's target without a clear.
std::unique_ptr<ZKW_FontainPtclSys> ScreenGlow(const DS_ImageFileLink& white) {
  auto fountain = std::make_unique<ZKW_FontainPtclSys>();
  fountain->appearance.picture.SetValue(DS_NamedFileLinkData({white}));
  fountain->appearance.effectLink = BuiltinEffect(kBlurGlowEffect);
  fountain->appearance.size.SetValue(2);
  fountain->appearance.glowMode.SetValue(ParticleAppearance::kScreenGlow);
  fountain->distance.SetValue(1);
  fountain->emitter.point.RawValue() = {4, 2, 0};
  return fountain;
}

// A later slide: its renderer's class, and what to set on the renderer and put on the slide.
struct LaterSlide {
  const char* name;
  const char16_t* renderer;
  std::function<void(ProjectBuilder&, DS_SlideContainer&)> make;
};

class TakenTargetsTest : public SceneTest {
 protected:
  // The first frames of `later`, shown after a slide of the loud colour that holds for a second
  // and gives way at once. With `loudReads` the loud slide's brushes read its picture, so that
  // it draws into all three of its targets (`loudTargets` gets what they hold at its last
  // frame); without, it takes no targets and the later slide gets new ones.
  std::vector<std::vector<uint32_t>> LaterFrames(const LaterSlide& later, bool loudReads,
                                                 std::vector<std::vector<uint32_t>>* loudTargets) {
    ProjectBuilder project;
    DS_SlideContainer& loud = project.AddSlide(0.0f, 1.0f, 0.0f);
    ProjectBuilder::RendererOf(loud)->backgroundLink =
        project.StorePicture(u"loud.png", SolidPng(kLoud));
    // Drawn from the last to the first: a brush of mode 0 on a layer under two brushes on a
    // copy (mode 2), then a brush over all that is below it. The picture lies aside in one
    // target, the layer in another, and the first copy's drawing for the next in the third.
    if (loudReads) {
      for (int mode : {1, 2, 2, 0})
        loud.savedObjects.push_back(CopyBrush(mode));
    }
    DS_SlideContainer& slide = project.AddSlide(0.0f, 10.0f, 0.0f, later.renderer);
    ProjectBuilder::RendererOf(slide)->backgroundLink =
        project.StorePicture(u"blue.png", SolidPng(0xFF2040C0));
    later.make(project, slide);
    DS_SlideShow_Light& scene = Play(project.Write());
    crt_srand(7);
    // The loud slide's first frame on time, so that it gives way at 11 s.
    for (double t : {10.0, 10.1, 10.5, 10.9})
      Frame(scene, t);
    if (loudTargets != nullptr) {
      for (const ComRef<gfx::Texture>& target : scene.slides[0]->renderer->Targets().textures)
        loudTargets->push_back(target ? gfx_test::TexturePixels(target.Get())
                                      : std::vector<uint32_t>{});
    }
    std::vector<std::vector<uint32_t>> frames;
    for (double t : {11.05, 11.1, 11.15}) {
      Frame(scene, t);
      EXPECT_EQ(CurrentIndex(scene), 1) << t;
      frames.push_back(BackBufferPixels());
    }
    return frames;
  }
};

// A slide that takes over the targets of the slide before it shows nothing of that slide: its
// first frames are those it shows on new targets, whatever its renderer leaves undrawn under
// its readers (the water ring's surface in mode 0 draws without a clear, the matrix code's
// background "nothing" draws none) and whatever its readers leave undrawn on a target they
// switch to (the screen glow switches without a clear).
TEST_F(TakenTargetsTest, ASlideShowsNothingOfTheSlideWhoseTargetsItTakesOver) {
  auto matrixOverNothing = [](DS_SlideContainer& slide) {
    static_cast<DS_MatrixCodeLight*>(ProjectBuilder::RendererOf(slide))->backgroundMode.SetValue(2);
  };
  const LaterSlide cases[] = {
      {"water ring in mode 0 under a brush", u"DS_WaterRingLight",
       [](ProjectBuilder&, DS_SlideContainer& slide) {
         static_cast<DS_WaterRingLight*>(ProjectBuilder::RendererOf(slide))->mode.SetValue(0);
         slide.savedObjects.push_back(CopyBrush(1));
       }},
      {"screen glow under a brush", u"DS_2D_Light",
       [](ProjectBuilder& project, DS_SlideContainer& slide) {
         slide.savedObjects.push_back(CopyBrush(1));
         slide.savedObjects.push_back(
             ScreenGlow(project.StoreFramePicture(u"white.png", SolidPng(~0u, 4, 4))));
       }},
      {"matrix code over nothing under a brush", u"DS_MatrixCodeLight",
       [&](ProjectBuilder&, DS_SlideContainer& slide) {
         matrixOverNothing(slide);
         slide.savedObjects.push_back(CopyBrush(1));
       }},
      {"matrix code over nothing under a screen glow", u"DS_MatrixCodeLight",
       [&](ProjectBuilder& project, DS_SlideContainer& slide) {
         matrixOverNothing(slide);
         slide.savedObjects.push_back(
             ScreenGlow(project.StoreFramePicture(u"white.png", SolidPng(~0u, 4, 4))));
       }},
  };
  for (const LaterSlide& later : cases) {
    SCOPED_TRACE(later.name);
    const auto fresh = LaterFrames(later, false, nullptr);
    std::vector<std::vector<uint32_t>> loudTargets;
    const auto taken = LaterFrames(later, true, &loudTargets);
    ASSERT_EQ(loudTargets.size(), 3u);
    for (const std::vector<uint32_t>& target : loudTargets) {
      ASSERT_FALSE(target.empty());
      ASSERT_EQ(LoudPixels(target), target.size()) << "every target of the loud slide is loud";
    }
    ASSERT_EQ(fresh.size(), taken.size());
    for (size_t frame = 0; frame < taken.size(); ++frame) {
      SCOPED_TRACE(testing::Message() << "frame " << frame);
      EXPECT_EQ(LoudPixels(taken[frame]), 0u);
      EXPECT_EQ(LoudPixels(fresh[frame]), 0u);
      size_t differ = 0;
      for (size_t i = 0; i < taken[frame].size(); ++i)
        differ += (taken[frame][i] & 0xFFFFFF) != (fresh[frame][i] & 0xFFFFFF);
      EXPECT_EQ(differ, 0u) << "as on new targets";
    }
  }
}

}  // namespace
}  // namespace scene_test
