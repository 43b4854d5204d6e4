// What the budgets of a frame's draws and of a slide's node trees leave of two hostile projects,
// played by the Release player as a user starts it (player_process.h: its own process, full
// screen on an X display of 640 x 480, two processors, two rasteriser threads), each against a
// baseline measured in the same run:
// - butterflies: one butterfly object whose count is the fuzzer's 0xC4FFFFFF (131,072 copies,
//   AddButterflySlide), against the same object of 3 copies. first_ms is the time from the start
//   of the process to its first swap, the median of --runs runs; first_cpu_ms the player's
//   processor time until then; frame_ms the mean time between its swaps after the first over
//   --play_seconds. Goal: a first frame within 5 s.
// - four trees: four node trees on one slide, each asking for 131,072 particles with their lines
//   (AddTreeBombSlide), against the demo project. peak_MiB is the peak resident size over
//   --play_seconds of play. Goal: within the demo's + 300 MiB.
// A project that misses its goal is labelled with it, stderr names it at the end and the program
// ends with exit code 1.
//
//   hostile_budgets_bench [--play_seconds=10] [--runs=3] [--player=PATH] [benchmark flags]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

using Run = PlayerRun;

constexpr double kFirstFrameGoalSeconds = 5.0, kPeakAboveDemoGoalMiB = 300;

double playSeconds = 10;
int runs = 3;
std::string playerProgram = SCENE_PLAYER_PROGRAM;
std::filesystem::path folder;
std::vector<std::string> failures;

std::filesystem::path Write(const std::string& name,
                            const std::function<void(ProjectBuilder&)>& build) {
  ProjectBuilder project;
  build(project);
  const std::filesystem::path file = folder / (name + ".prj");
  project.WriteFile(file);
  return file;
}

struct Figures {
  double first = 0, firstProcessor = 0, peakMiB = 0, frame = 0;
};

// Plays `project` --runs times, the first for --play_seconds and the others to their first frame.
std::optional<Figures> Measure(benchmark::State& state, const std::filesystem::path& project,
                               const std::string& name) {
  std::vector<Run> played;
  Figures f;
  for (auto _ : state) {
    if (!PlayRuns(state, playerProgram, project, playSeconds, runs, played)) {
      failures.push_back(name + ": the player showed no frame");
      return std::nullopt;
    }
    const Run playedOn = played.front();
    if (playedOn.frames > 1) f.frame = playedOn.played / (playedOn.frames - 1);
    std::sort(played.begin(), played.end(),
              [](const Run& a, const Run& b) { return a.first < b.first; });
    f.first = played[played.size() / 2].first;
    f.firstProcessor = played[played.size() / 2].firstProcessor;
    state.SetIterationTime(f.first);
  }
  for (const Run& run : played)
    f.peakMiB = std::max(f.peakMiB, double(run.peakKiB) / 1024);
  state.counters["first_ms"] = f.first * 1e3;
  state.counters["first_cpu_ms"] = f.firstProcessor * 1e3;
  state.counters["peak_MiB"] = f.peakMiB;
  state.counters["frame_ms"] = f.frame * 1e3;
  return f;
}

void Missed(benchmark::State& state, const std::string& name, const std::string& goal) {
  state.SetLabel("GOAL MISSED: " + goal);
  failures.push_back(name + ": goal missed: " + goal);
}

std::optional<Figures> fewButterflies, demo;

void FewButterflies(benchmark::State& state) {
  fewButterflies =
      Measure(state, Write("few_butterflies", [](ProjectBuilder& p) { AddButterflySlide(p, 3); }),
              "3 butterflies");
}

void ButterflyBomb(benchmark::State& state) {
  const std::string name = "butterflies of count 0xC4FFFFFF";
  const std::optional<Figures> f = Measure(
      state,
      Write("butterfly_bomb", [](ProjectBuilder& p) { AddButterflySlide(p, kButterflyBombCount); }),
      name);
  if (!f) return;
  if (fewButterflies) state.counters["first_x_3_butterflies"] = f->first / fewButterflies->first;
  if (f->first > kFirstFrameGoalSeconds) Missed(state, name, "first frame");
}

void Demo(benchmark::State& state) {
  demo = Measure(state, SCENE_DEMO_PROJECT, "demo");
}

void FourTrees(benchmark::State& state) {
  const std::string name = "four tree bombs";
  const std::optional<Figures> f = Measure(state,
                                           Write("four_trees",
                                                 [](ProjectBuilder& p) {
                                                   TreeBombShape shape;
                                                   shape.trees = 4;
                                                   AddTreeBombSlide(p, shape);
                                                 }),
                                           name);
  if (!f || !demo) return;
  const double above = f->peakMiB - demo->peakMiB;
  state.counters["peak_above_demo_MiB"] = above;
  if (above > kPeakAboveDemoGoalMiB) Missed(state, name, "peak");
}

}  // namespace

int main(int argc, char** argv) {
  if (!RunOnADisplay(argc, argv, "640x480x24")) return 2;
  const auto made =
      StartPlayerBench(argc, argv, "hostile_budgets", playSeconds, runs, playerProgram);
  if (!made) return 2;
  folder = *made;
  RegisterProgramClasses();
  const struct {
    const char* name;
    void (*run)(benchmark::State&);
  } projects[] = {{"3 butterflies", FewButterflies},
                  {"butterflies of count 0xC4FFFFFF", ButterflyBomb},
                  {"demo", Demo},
                  {"four tree bombs", FourTrees}};
  for (const auto& project : projects)
    benchmark::RegisterBenchmark(project.name, project.run)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  return RunPlayerBench(folder, failures);
}
