// The scenes an author makes (tools/project_writer/ordinary_scenes.h) against the frame's draw
// budget: each scene played by the player in a window of --width x --height (640 x 480), 10
// frames a second for --seconds (3), with the budget as users have it. A scene's row gives its
// costliest frame in millions of units (most_M), that against the budget (of_budget), the
// processor time of that frame (most_cpu_ms: run on one core with one rasteriser thread for the
// figure the budget is set against), and whether the budget took anything from it (cut). The
// last row gives the most of all and the budget's margin over it. A scene the budget cut is
// named on stderr at the end and the program ends with exit code 1.
//   LP_NUM_THREADS=1 taskset -c 3 ordinary_scenes_bench [--first=0] [--scenes=100]
//       [--width=640] [--height=480] [--seconds=3] [benchmark flags]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/frame_draw_budget.h"
#include "platform/stderr_capture.h"
#include "player/entry/program_class_lists.h"
#include "player/resources/texture_cache.h"
#include "player/support/demo_inputs.h"
#include "player/support/whole_demo_player.h"
#include "process_time.h"
#include "tools/project_writer/demo_project.h"
#include "tools/project_writer/model_meshes.h"
#include "tools/project_writer/ordinary_scenes.h"

namespace {

using Budget = gfx::FrameDrawBudget;

uint32_t first = 0, scenes = 100;
int width = 640, height = 480;
double seconds = 3;
std::filesystem::path folder;
uint64_t mostOfAll = 0;
uint32_t mostScene = 0;
std::vector<std::string> cutScenes;

void Scene(benchmark::State& state, uint32_t seed) {
  const std::vector<uint8_t> mesh = ModelMesh(std::max(OrdinaryModelFaces(seed), 1u));
  const DemoInputs& inputs = DemoInputs::Get();
  OrdinaryScene scene;
  const std::vector<uint8_t> bytes = WriteDemoProject(
      inputs.backgrounds, nullptr, inputs.pictures, inputs.meshes,
      [&](DS_SlideShow_Light& root) { scene = MakeOrdinaryScene(root, seed, 600.0f, mesh); });
  const std::filesystem::path project = folder / "scene.zrt";
  FILE* file = std::fopen(project.c_str(), "wb");
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    state.SkipWithError("cannot write the scene");
    if (file != nullptr) std::fclose(file);
    return;
  }
  std::fclose(file);
  uint64_t most = 0;
  double mostSeconds = 0;
  bool cut = false;
  std::string said;
  for (auto _ : state) {
    StderrCapture capture;
    {
      WholeDemoPlayer player(width, height, project, WholeDemoPlayer::InWindow{});
      if (!player.Ready()) {
        state.SkipWithError("the player did not start");
        return;
      }
      GetScenePlayer().music.Release();
      player.Frame(0.0);
      if (TextureCache* cache = TextureCache::Current()) cache->WaitForMeshes();
      for (int frame = 1; frame <= int(seconds * 10); ++frame) {
        const double start = ProcessSeconds();
        player.Frame(frame * 0.1);
        player.Device()->Gl().Finish();
        const double took = ProcessSeconds() - start;
        const Budget::Spending spent = Budget::LastFrame();
        cut = cut || spent.cut;
        if (spent.cost > most) most = spent.cost, mostSeconds = took;
      }
    }
    said = capture.Take();
    state.SetIterationTime(mostSeconds);
  }
  state.counters["most_M"] = double(most) / 1e6;
  state.counters["of_budget"] = double(most) / double(Budget::PerFrame());
  state.counters["most_cpu_ms"] = mostSeconds * 1e3;
  state.counters["cut"] = cut;
  state.SetLabel(scene.Describe());
  if (most > mostOfAll) mostOfAll = most, mostScene = seed;
  if (cut || said.find("budget") != std::string::npos)
    cutScenes.push_back("scene " + std::to_string(seed) + " was cut: " + said);
}

void Summary(benchmark::State& state) {
  for (auto _ : state) {
  }
  state.counters["most_M"] = double(mostOfAll) / 1e6;
  state.counters["of_budget"] = double(mostOfAll) / double(Budget::PerFrame());
  state.counters["margin"] = mostOfAll > 0 ? double(Budget::PerFrame()) / double(mostOfAll) : 0;
  state.SetLabel("the costliest: scene " + std::to_string(mostScene));
}

// Takes --name=value flags of this program out of argv.
void TakeFlags(int& argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&](const char* name) -> const char* {
      const std::string prefix = std::string("--") + name + "=";
      return arg.rfind(prefix, 0) == 0 ? argv[i] + prefix.size() : nullptr;
    };
    if (const char* v = value("first")) {
      first = uint32_t(std::atol(v));
    } else if (const char* v = value("scenes")) {
      scenes = uint32_t(std::atol(v));
    } else if (const char* v = value("width")) {
      width = std::atoi(v);
    } else if (const char* v = value("height")) {
      height = std::atoi(v);
    } else if (const char* v = value("seconds")) {
      seconds = std::atof(v);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
}

}  // namespace

int main(int argc, char** argv) {
  TakeFlags(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  RegisterProgramClasses();
  folder = std::filesystem::temp_directory_path() / ("ordinary_scenes_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  for (uint32_t seed = first; seed < first + scenes; ++seed)
    benchmark::RegisterBenchmark(("scene " + std::to_string(seed)).c_str(), Scene, seed)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("all scenes", Summary)->Iterations(1);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(folder);
  for (const std::string& line : cutScenes)
    std::fprintf(stderr, "%s\n", line.c_str());
  return cutScenes.empty() ? 0 : 1;
}
