// Scenes an author makes (tools/project_writer/ordinary_scenes.h) played by the player as users
// start it, with the frame's draw budget and without it: the budget leaves nothing out of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <tuple>

#include "platform/gfx/frame_draw_budget.h"
#include "platform/headless_sdl.h"
#include "player/support/every_class.h"
#include "player/support/ordinary_scene_play.h"

namespace scene_test {
namespace {

using Budget = gfx::FrameDrawBudget;

class OrdinaryScenes : public ::testing::TestWithParam<std::tuple<int, int, uint32_t>> {
 protected:
  void SetUp() override {
    UseHeadlessSdl();
    RegisterEveryClass();
    if (!app::InitVideo()) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
  }
};

// Every frame of the scene is the frame drawn without the budget, pixel for pixel, what it costs
// lies within the budget, and the player says nothing: of the budget, nor of a photo or model of
// the scene it could not read.
TEST_P(OrdinaryScenes, DrawWholeUnderTheBudget) {
  const auto& [width, height, seed] = GetParam();
  const WrittenScene written(seed, ::testing::TempDir());
  SCOPED_TRACE(written.Scene().Describe());
  const ScenePlay play = PlayOrdinaryScene(written, width, height);
  ASSERT_GT(play.frames, 0u);
  EXPECT_FALSE(play.cut);
  EXPECT_EQ(play.said, "");
  EXPECT_LT(play.most, Budget::PerFrame());
  EXPECT_EQ(play.framesDiffering, 0u) << "the first at frame " << play.firstDiffering << ", "
                                      << play.mostPixelsDiffering << " pixels at most";
}

// Scenes of the corpus on each renderer kind at 640 x 480, one at two larger sizes, and the
// corpus's costliest (scene 789, 983 million units), against which the level is set.
INSTANTIATE_TEST_SUITE_P(AtEachSize, OrdinaryScenes,
                         ::testing::Values(std::tuple{640, 480, 303u}, std::tuple{640, 480, 22u},
                                           std::tuple{640, 480, 318u}, std::tuple{640, 480, 349u},
                                           std::tuple{640, 480, 313u}, std::tuple{640, 480, 54u},
                                           std::tuple{640, 480, 189u}, std::tuple{1024, 768, 22u},
                                           std::tuple{1920, 1080, 22u}, std::tuple{640, 480, 789u}),
                         [](const auto& info) {
                           return "scene" + std::to_string(std::get<2>(info.param)) + "at" +
                                  std::to_string(std::get<0>(info.param)) + "x" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace scene_test
