// The scenes an author makes (tools/project_writer/ordinary_scenes.h) against the frame's draw
// budget: each scene played by the player in a window of each --sizes (640x480), a frame every
// 0.5 s through each of its slides, with the budget as users have it, each frame against the same
// frame of a play without the budget (ordinary_scene_play.h). A scene's row gives its costliest
// frame in millions of units (most_M), that against the budget (of_budget), the processor time of
// that frame (most_cpu_ms: run on one core with one rasteriser thread for the figure the budget is
// set against), the most its slide's objects and ground held together at once (held_M: each holds
// the most it cost in a frame, so this can pass any one frame), and whether the budget took
// anything from it or said so (cut, told) or any frame differs by a pixel from the frame drawn
// without it (differing_frames). The last rows give the most of all at each size and the budget's
// margin over it. With --out=FILE each scene at each size is also a JSON line of FILE (appended),
// for runs in shards: tools/ordinary_corpus.sh runs the corpus so on several cores and sums the
// lines up. With --level the budget plays at that level (off: none, so that what still differs
// is not the budget's). With --list it plays nothing and prints each scene's description. A scene
// the budget changed is named on stderr at the end and the program ends with exit code 1.
//   LP_NUM_THREADS=1 taskset -c 3 ordinary_scenes_bench [--first=0] [--scenes=100]
//       [--sizes=640x480,1024x768,1920x1080] [--corpus=widened|first] [--level=UNITS|off]
//       [--out=FILE] [--list]
//       [benchmark flags]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/frame_draw_budget.h"
#include "platform/headless_sdl.h"
#include "player/entry/program_class_lists.h"
#include "player/support/ordinary_scene_play.h"

namespace {

using Budget = gfx::FrameDrawBudget;

struct WindowSize {
  int width = 640, height = 480;
  std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

uint32_t first = 0, scenes = 100;
std::vector<WindowSize> sizes{{}};
OrdinaryCorpus corpus = OrdinaryCorpus::kWidened;
std::string outPath;
bool list = false;
std::filesystem::path folder;

// The most of all at a size, and the scenes that set it.
struct Most {
  uint64_t cost = 0, held = 0;
  uint32_t costScene = 0, heldScene = 0;
  double costSeconds = 0;
};
std::map<std::string, Most> mostAt;
std::vector<std::string> changed;

// `text` as a JSON string.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(static_cast<unsigned char>(c)));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The lines of `said` that speak of the budget.
std::string BudgetLines(const std::string& said) {
  std::istringstream lines(said);
  std::string line, out;
  while (std::getline(lines, line))
    if (line.find("budget") != std::string::npos) out += line + "\n";
  return out;
}

void WriteLine(const OrdinaryScene& scene, const WindowSize& size, const ScenePlay& play,
               bool told) {
  if (outPath.empty()) return;
  std::string renderers, slideMost;
  for (const OrdinarySlide& slide : scene.slides)
    renderers += (renderers.empty() ? "" : ",") + Quoted(slide.renderer);
  for (const uint64_t most : play.slideMost)
    slideMost += (slideMost.empty() ? "" : ",") + std::to_string(most);
  char numbers[512];
  std::snprintf(numbers, sizeof numbers,
                "\"most\":%llu,\"held\":%llu,\"most_cpu_ms\":%.3f,\"level\":%llu,\"frames\":%zu,"
                "\"cut\":%s,\"told\":%s,\"differing_frames\":%zu,\"most_pixels_differing\":%zu,"
                "\"first_differing\":%d,\"played_twice\":%s",
                static_cast<unsigned long long>(play.most),
                static_cast<unsigned long long>(play.held), play.mostSeconds * 1e3,
                static_cast<unsigned long long>(Budget::PerFrame()), play.frames,
                play.cut ? "true" : "false", told ? "true" : "false", play.framesDiffering,
                play.mostPixelsDiffering, play.firstDiffering, play.playedTwice ? "true" : "false");
  const std::string line = "{\"seed\":" + std::to_string(scene.seed) +
                           ",\"size\":" + Quoted(size.Name()) +
                           ",\"slides\":" + std::to_string(scene.slides.size()) +
                           ",\"renderers\":[" + renderers + "],\"slide_most\":[" + slideMost +
                           "]," + numbers + ",\"budget_lines\":" + Quoted(BudgetLines(play.said)) +
                           ",\"description\":" + Quoted(scene.Describe()) + "}\n";
  std::ofstream(outPath, std::ios::app) << line;
}

void Scene(benchmark::State& state, uint32_t seed, WindowSize size) {
  for (auto _ : state) {
    const WrittenScene written(seed, folder, corpus);
    const ScenePlay play = PlayOrdinaryScene(written, size.width, size.height);
    if (play.frames == 0) {
      state.SkipWithError("the player did not start");
      return;
    }
    state.SetIterationTime(play.mostSeconds);
    const bool told = play.said.find("budget") != std::string::npos;
    state.counters["most_M"] = double(play.most) / 1e6;
    state.counters["of_budget"] = double(play.most) / double(Budget::PerFrame());
    state.counters["held_M"] = double(play.held) / 1e6;
    state.counters["most_cpu_ms"] = play.mostSeconds * 1e3;
    state.counters["cut"] = play.cut;
    state.counters["told"] = told;
    state.counters["differing_frames"] = double(play.framesDiffering);
    state.SetLabel(written.Scene().Describe());
    WriteLine(written.Scene(), size, play, told);
    Most& most = mostAt[size.Name()];
    if (play.most > most.cost)
      most.cost = play.most, most.costScene = seed, most.costSeconds = play.mostSeconds;
    if (play.held > most.held) most.held = play.held, most.heldScene = seed;
    if (play.cut || told || play.framesDiffering > 0)
      changed.push_back("scene " + std::to_string(seed) + " at " + size.Name() +
                        (play.cut ? " was cut" : "") + (told ? ", told" : "") + ", " +
                        std::to_string(play.framesDiffering) +
                        " frames differ: " + BudgetLines(play.said));
  }
}

void Summary(benchmark::State& state, WindowSize size) {
  for (auto _ : state) {
  }
  const Most& most = mostAt[size.Name()];
  state.counters["most_M"] = double(most.cost) / 1e6;
  state.counters["of_budget"] = double(most.cost) / double(Budget::PerFrame());
  state.counters["margin"] = most.cost > 0 ? double(Budget::PerFrame()) / double(most.cost) : 0;
  state.counters["most_cpu_ms"] = most.costSeconds * 1e3;
  state.counters["held_M"] = double(most.held) / 1e6;
  state.SetLabel("the costliest: scene " + std::to_string(most.costScene) +
                 "; the most held: scene " + std::to_string(most.heldScene));
}

// "640x480,1920x1080" as sizes; none when a part is no size.
std::vector<WindowSize> SizesOf(const std::string& list) {
  std::vector<WindowSize> out;
  std::istringstream parts(list);
  std::string part;
  while (std::getline(parts, part, ',')) {
    WindowSize size;
    if (std::sscanf(part.c_str(), "%dx%d", &size.width, &size.height) != 2 || size.width <= 0 ||
        size.height <= 0)
      return {};
    out.push_back(size);
  }
  return out;
}

// Takes --name=value flags of this program out of argv; false for a value it cannot take.
bool TakeFlags(int& argc, char** argv) {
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
    } else if (const char* v = value("sizes")) {
      sizes = SizesOf(v);
      if (sizes.empty()) return false;
    } else if (const char* v = value("corpus")) {
      if (std::strcmp(v, "first") != 0 && std::strcmp(v, "widened") != 0) return false;
      corpus = std::strcmp(v, "first") == 0 ? OrdinaryCorpus::kFirst : OrdinaryCorpus::kWidened;
    } else if (const char* v = value("out")) {
      outPath = v;
    } else if (const char* v = value("level")) {
      // "off" plays both with no budget: what differs then is not the budget's.
      const uint64_t level =
          std::strcmp(v, "off") == 0 ? UINT64_MAX : std::strtoull(v, nullptr, 10);
      if (level == 0) return false;
      Budget::SetPerFrame(level);
    } else if (arg == "--list") {
      list = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!TakeFlags(argc, argv)) {
    std::fprintf(stderr, "ordinary_scenes_bench: a flag's value is not one it takes\n");
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // Each scene makes and ends a device of its own: the driver stays mapped between them.
  KeepGlDriversLoaded();
  RegisterProgramClasses();
  folder = std::filesystem::temp_directory_path() / ("ordinary_scenes_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  if (list) {
    for (uint32_t seed = first; seed < first + scenes; ++seed)
      std::printf("%s\n", WrittenScene(seed, folder, corpus).Scene().Describe().c_str());
    std::filesystem::remove_all(folder);
    return 0;
  }
  for (uint32_t seed = first; seed < first + scenes; ++seed)
    for (const WindowSize& size : sizes)
      benchmark::RegisterBenchmark(("scene " + std::to_string(seed) + " at " + size.Name()).c_str(),
                                   Scene, seed, size)
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
  for (const WindowSize& size : sizes)
    benchmark::RegisterBenchmark(("all scenes at " + size.Name()).c_str(), Summary, size)
        ->Iterations(1);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(folder);
  for (const std::string& line : changed)
    std::fprintf(stderr, "%s\n", line.c_str());
  return changed.empty() ? 0 : 1;
}
