// Scenes an author makes (tools/project_writer/ordinary_scenes.h) played by the player as users
// start it, with the frame's draw budget and without it: the budget leaves nothing out of them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/crt_rand.h"
#include "platform/gfx/frame_draw_budget.h"
#include "platform/headless_sdl.h"
#include "platform/stderr_capture.h"
#include "platform/sys/local_time.h"
#include "player/resources/texture_cache.h"
#include "player/support/demo_inputs.h"
#include "player/support/every_class.h"
#include "player/support/whole_demo_player.h"
#include "tools/project_writer/model_meshes.h"
#include "tools/project_writer/ordinary_scenes.h"

namespace scene_test {
namespace {

using Budget = gfx::FrameDrawBudget;

// The heaviest scene of each renderer kind among the first 400 of the corpus (its costliest
// frame at 640 x 480, bench/player/ordinary_scenes_bench.cpp): 303 on the flame, 22 on the glass
// ball, 318 on the water ring, 349 on the plain renderer, 313 under water, 54 on the matrix code
// and 189 on the lake.
constexpr uint32_t kMatrixCode = 54;

// Scene `seed`'s project, written to a file of the test's.
std::filesystem::path WriteScene(uint32_t seed) {
  const std::vector<uint8_t> mesh = ModelMesh(std::max(OrdinaryModelFaces(seed), 1u));
  const DemoInputs& inputs = DemoInputs::Get();
  const std::vector<uint8_t> bytes = WriteDemoProject(
      inputs.backgrounds, nullptr, inputs.pictures, inputs.meshes,
      [&](DS_SlideShow_Light& root) { MakeOrdinaryScene(root, seed, 600.0f, mesh); });
  const std::filesystem::path project =
      std::filesystem::path(::testing::TempDir()) /
      ("ordinary_" + std::to_string(seed) + "_" + std::to_string(getpid()) + ".zrt");
  std::ofstream(project, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return project;
}

// What a play drew: each frame as the budget drew it and as it is drawn without the budget.
struct Played {
  std::vector<std::vector<uint32_t>> bounded, free;
  std::string said;   // on stderr
  uint64_t most = 0;  // the costliest frame
  bool cut = false;
};

// Scene `seed` in a window of `width` x `height`, frames from the first every 0.5 s for 3 s. Each
// frame is drawn twice, as the frame would be without the budget and with it, when `redraw`
// holds: nothing moves between the two. A renderer that steps as it draws (the matrix code) is
// played twice instead (`redraw` false, `bounded` saying which): the same random numbers and
// time of day give the same frames.
void Play(uint32_t seed, int width, int height, bool redraw, bool bounded, Played& played) {
  const std::filesystem::path project = WriteScene(seed);
  crt_srand(1);
  sys::SetLocalTimeSource([] { return sys::LocalTimeOfDay{10, 8, 30}; });
  {
    StderrCapture said;
    WholeDemoPlayer player(width, height, project, WholeDemoPlayer::InWindow{});
    EXPECT_TRUE(player.Ready());
    if (player.Ready()) {
      GetScenePlayer().music.Release();
      player.Frame(0.0);
      // The model is read off the drawing thread: every frame compared draws it.
      if (TextureCache* cache = TextureCache::Current()) cache->WaitForMeshes();
      for (int frame = 1; frame <= 6; ++frame) {
        player.Move(frame * 0.5);
        for (const bool withBudget : {false, true}) {
          if (!redraw && withBudget != bounded) continue;
          Budget::SetPerFrame(withBudget ? Budget::kPerFrame : UINT64_MAX);
          player.Redraw();
          (withBudget ? played.bounded : played.free).push_back(player.Pixels());
          if (!withBudget) continue;
          played.most = std::max(played.most, Budget::LastFrame().cost);
          played.cut = played.cut || Budget::LastFrame().cut;
        }
        player.Device()->Present();
      }
    }
    played.said += said.Take();
  }
  Budget::SetPerFrame(Budget::kPerFrame);
  sys::SetLocalTimeSource(nullptr);
  std::filesystem::remove(project);
}

class OrdinaryScenes : public ::testing::TestWithParam<std::tuple<int, int, uint32_t>> {
 protected:
  void SetUp() override {
    UseHeadlessSdl();
    RegisterEveryClass();
    if (!app::InitVideo()) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
  }
};

// Every frame of the scene is the frame drawn without the budget, pixel for pixel, what it costs
// lies within the budget, and the player says nothing of the budget.
TEST_P(OrdinaryScenes, DrawWholeUnderTheBudget) {
  const auto& [width, height, seed] = GetParam();
  Played played;
  if (seed == kMatrixCode) {
    Play(seed, width, height, false, true, played);
    Play(seed, width, height, false, false, played);
  } else {
    Play(seed, width, height, true, true, played);
  }
  ASSERT_EQ(played.bounded.size(), played.free.size());
  ASSERT_FALSE(played.bounded.empty());
  EXPECT_FALSE(played.cut);
  EXPECT_EQ(played.said.find("budget"), std::string::npos) << played.said;
  EXPECT_LT(played.most, Budget::kPerFrame);
  for (size_t f = 0; f < played.bounded.size(); ++f)
    EXPECT_TRUE(played.bounded[f] == played.free[f]) << "frame " << f + 1;
}

// Each renderer kind's heaviest scene at 640 x 480, the heaviest of all at two larger sizes.
INSTANTIATE_TEST_SUITE_P(AtEachSize, OrdinaryScenes,
                         ::testing::Values(std::tuple{640, 480, 303u}, std::tuple{640, 480, 22u},
                                           std::tuple{640, 480, 318u}, std::tuple{640, 480, 349u},
                                           std::tuple{640, 480, 313u},
                                           std::tuple{640, 480, kMatrixCode},
                                           std::tuple{640, 480, 189u}, std::tuple{1024, 768, 303u},
                                           std::tuple{1920, 1080, 303u}),
                         [](const auto& info) {
                           return "scene" + std::to_string(std::get<2>(info.param)) + "at" +
                                  std::to_string(std::get<0>(info.param)) + "x" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace scene_test
