// What the slides' objects hold as a show goes, played by the Release player as a user starts it
// (player_process.h: its own process, full screen on an X display of 640 x 480, two processors,
// two rasteriser threads), against the demo measured in the same run and, with --before=PATH,
// against another build of the player (one built without this change) on the same projects:
// - 64 slides: 64 slides of one butterfly object each, its count the fuzzer's 0xC4FFFFFF
//   (131,072 copies, AddButterflySlides). Goals: a first frame within 5 s, a peak within the
//   demo's + 300 MiB.
// - stripe tree: a node tree that asks for 131,072 particles, each with a fractal line of 5 levels
//   and a random line of 32 segments (AddTreeBombSlide). Goals: a first frame within 3 s, a peak
//   within the demo's + 300 MiB.
// first_ms is the time from the start of the process to its first swap, the median of --runs
// runs; peak_MiB the peak resident size over them (the first plays for --play_seconds). A project
// that misses a goal with the player built here is labelled with it, stderr names it at the end
// and the program ends with exit code 1; the other build's figures are only reported.
//
//   slide_life_bench [--play_seconds=10] [--runs=3] [--player=PATH] [--before=PATH]
//                    [benchmark flags]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "player/entry/program_class_lists.h"
#include "player_bench_main.h"
#include "tools/project_writer/butterfly_bomb.h"
#include "tools/project_writer/project_builder.h"
#include "tools/project_writer/tree_bomb.h"

namespace {

constexpr double kPeakAboveDemoGoalMiB = 300;

double playSeconds = 10;
int runs = 3;
std::string playerProgram = SCENE_PLAYER_PROGRAM;
std::string beforeProgram;
std::filesystem::path folder;
std::vector<std::string> failures;
std::optional<double> demoPeakMiB;

struct Figures {
  double first = 0, peakMiB = 0;
};

std::filesystem::path Write(const std::string& name,
                            const std::function<void(ProjectBuilder&)>& build) {
  ProjectBuilder project;
  build(project);
  const std::filesystem::path file = folder / (name + ".prj");
  project.WriteFile(file);
  return file;
}

// Plays `project` with `program` --runs times, the first for --play_seconds and the others to
// their first frame.
std::optional<Figures> Measure(benchmark::State& state, const std::string& program,
                               const std::filesystem::path& project) {
  std::vector<PlayerRun> played;
  Figures f;
  for (auto _ : state) {
    if (!PlayRuns(state, program, project, playSeconds, runs, played)) return std::nullopt;
    std::sort(played.begin(), played.end(),
              [](const PlayerRun& a, const PlayerRun& b) { return a.first < b.first; });
    f.first = played[played.size() / 2].first;
    state.SetIterationTime(f.first);
  }
  for (const PlayerRun& run : played)
    f.peakMiB = std::max(f.peakMiB, double(run.peakKiB) / 1024);
  state.counters["first_ms"] = f.first * 1e3;
  state.counters["peak_MiB"] = f.peakMiB;
  if (demoPeakMiB) state.counters["peak_above_demo_MiB"] = f.peakMiB - *demoPeakMiB;
  return f;
}

void Demo(benchmark::State& state) {
  if (const std::optional<Figures> f = Measure(state, playerProgram, SCENE_DEMO_PROJECT))
    demoPeakMiB = f->peakMiB;
}

// A project, played by the player built here and held to its goals, or by the other build.
struct Case {
  std::string name;
  double firstFrameGoalSeconds;
  std::function<void(ProjectBuilder&)> build;
};

void Play(benchmark::State& state, const Case& c, const std::filesystem::path& project,
          bool before) {
  const std::optional<Figures> f = Measure(state, before ? beforeProgram : playerProgram, project);
  if (before) return;
  if (!f) {
    failures.push_back(c.name + ": the player showed no frame");
    return;
  }
  std::string missed;
  if (f->first > c.firstFrameGoalSeconds) missed += " first frame";
  if (demoPeakMiB && f->peakMiB - *demoPeakMiB > kPeakAboveDemoGoalMiB) missed += " peak";
  if (missed.empty()) return;
  state.SetLabel("GOAL MISSED:" + missed);
  failures.push_back(c.name + ": goal missed:" + missed);
}

}  // namespace

int main(int argc, char** argv) {
  if (!RunOnADisplay(argc, argv, "640x480x24")) return 2;
  const auto made =
      StartPlayerBench(argc, argv, "slide_life", playSeconds, runs, playerProgram, &beforeProgram);
  if (!made) return 2;
  folder = *made;
  RegisterProgramClasses();
  const std::vector<Case> cases = {
      {"64 slides", 5.0, [](ProjectBuilder& p) { AddButterflySlides(p, 64, kButterflyBombCount); }},
      {"stripe tree", 3.0, [](ProjectBuilder& p) {
         TreeBombShape shape;
         shape.level = 5;
         AddTreeBombSlide(p, shape);
       }}};
  const auto configure = [](benchmark::internal::Benchmark* b) {
    b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  };
  configure(benchmark::RegisterBenchmark("demo", Demo));
  for (const Case& c : cases) {
    const std::filesystem::path project = Write(c.name.substr(0, c.name.find(' ')), c.build);
    for (const bool before : {false, true}) {
      if (before && beforeProgram.empty()) continue;
      const std::string name = c.name + (before ? " (before)" : "");
      configure(benchmark::RegisterBenchmark(
          name.c_str(),
          [&c, project, before](benchmark::State& state) { Play(state, c, project, before); }));
    }
  }
  return RunPlayerBench(folder, failures);
}
