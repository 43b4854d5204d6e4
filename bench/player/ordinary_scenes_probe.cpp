// ordinary_scenes_probe [first seed] [scenes] [width] [height] [seconds]
// Plays ordinary scenes (tools/project_writer/ordinary_scenes.h) through the player, headless,
// with the frame's draw budget off, 10 frames a second for `seconds`, and prints for each scene
// the most a frame cost (millions of units), the frame it was and the processor time of the
// costliest frame; the last line gives the most of all the scenes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/frame_draw_budget.h"
#include "player/entry/program_class_lists.h"
#include "player/resources/texture_cache.h"
#include "player/support/demo_inputs.h"
#include "player/support/whole_demo_player.h"
#include "process_time.h"
#include "tools/project_writer/demo_project.h"
#include "tools/project_writer/ordinary_scenes.h"

int main(int argc, char** argv) {
  const uint32_t first = argc > 1 ? uint32_t(std::atol(argv[1])) : 0;
  const uint32_t scenes = argc > 2 ? uint32_t(std::atol(argv[2])) : 20;
  const int width = argc > 3 ? std::atoi(argv[3]) : 640;
  const int height = argc > 4 ? std::atoi(argv[4]) : 480;
  const double seconds = argc > 5 ? std::atof(argv[5]) : 4.0;
  // With a level (millions of units), the budget is on and each scene says whether it cut.
  const double level = argc > 6 ? std::atof(argv[6]) : 0.0;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  RegisterProgramClasses();
  gfx::FrameDrawBudget::SetPerFrame(level > 0 ? uint64_t(level * 1e6) : UINT64_MAX);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("ordinary_scenes_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  uint64_t most = 0;
  uint32_t mostSeed = 0;
  for (uint32_t seed = first; seed < first + scenes; ++seed) {
    OrdinaryScene scene;
    const std::vector<uint8_t> mesh = ModelMesh(std::max(OrdinaryModelFaces(seed), 1u));
    const DemoInputs& inputs = DemoInputs::Get();
    const std::vector<uint8_t> bytes = WriteDemoProject(
        inputs.backgrounds, nullptr, inputs.pictures, inputs.meshes,
        [&](DS_SlideShow_Light& root) { scene = MakeOrdinaryScene(root, seed, 600.0f, mesh); });
    const std::filesystem::path project = folder / "scene.zrt";
    std::ofstream(project, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    WholeDemoPlayer player(width, height, project, WholeDemoPlayer::InWindow{});
    if (!player.Ready()) {
      std::fprintf(stderr, "the player did not start\n");
      return 1;
    }
    GetScenePlayer().music.Release();
    player.Frame(0.0);
    if (TextureCache* cache = TextureCache::Current()) cache->WaitForMeshes();
    uint64_t sceneMost = 0;
    bool cut = false;
    gfx::FrameDrawBudget::Spending mostSpent;
    int mostFrame = 0;
    double mostSeconds = 0;
    const int frames = int(seconds * 10);
    for (int frame = 1; frame <= frames; ++frame) {
      const double start = ProcessSeconds();
      player.Frame(frame * 0.1);
      player.Device()->Gl().Finish();
      const double took = ProcessSeconds() - start;
      const uint64_t cost = gfx::FrameDrawBudget::LastFrame().cost;
      cut = cut || gfx::FrameDrawBudget::LastFrame().cut;
      if (cost > sceneMost)
        sceneMost = cost, mostFrame = frame, mostSeconds = took,
        mostSpent = gfx::FrameDrawBudget::LastFrame();
    }
    std::printf(
        "%s%8.1f M at frame %3d, %6.0f ms (%llu draws, %.2f M triangles, %.1f M edges, "
        "%.1f M pixels)  %s\n",
        cut ? "cut " : "", double(sceneMost) / 1e6, mostFrame, mostSeconds * 1e3,
        static_cast<unsigned long long>(mostSpent.draws), double(mostSpent.triangles) / 1e6,
        double(mostSpent.edges) / 1e6, double(mostSpent.pixels) / 1e6, scene.Describe().c_str());
    std::fflush(stdout);
    if (sceneMost > most) most = sceneMost, mostSeed = seed;
  }
  std::printf("most: %.1f M (scene %u)\n", double(most) / 1e6, mostSeed);
  std::filesystem::remove_all(folder);
  return 0;
}
