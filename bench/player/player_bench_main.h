#pragma once

// The start, the runs and the end every benchmark of the player's process shares
// (player_process.h).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "player_process.h"

// Takes --before=PATH into `before` when it is given, the player's flags (TakePlayerFlags) and
// then the benchmark library's; makes a temporary folder of the benchmark's own, named after
// `name`, for the projects it writes. Nothing, with the usage on stderr where it helps, when the
// arguments are wrong.
inline std::optional<std::filesystem::path> StartPlayerBench(int& argc, char** argv,
                                                             const std::string& name,
                                                             double& playSeconds, int& runs,
                                                             std::string& program,
                                                             std::string* before = nullptr) {
  if (before != nullptr) TakeBeforeFlag(argc, argv, *before);
  if (!TakePlayerFlags(argc, argv, playSeconds, runs, program)) {
    std::fprintf(stderr,
                 "usage: %s %s[--play_seconds=S] [--runs=N] [--player=PATH] [benchmark flags]\n",
                 argv[0], before != nullptr ? "[--before=PATH] " : "");
    return std::nullopt;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return std::nullopt;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  return folder;
}

// Plays `project` with `program` `runs` times, the first for `playSeconds` and the others to their
// first frame, each waiting at most `firstFrameWait` seconds for it (the first also for
// `framesAfter` frames after its first, PlayInProcess); the runs are added to `played`. False when
// a run shows no frame: the benchmark is skipped, saying `noFrame`.
inline bool PlayRuns(benchmark::State& state, const std::string& program,
                     const std::filesystem::path& project, double playSeconds, int runs,
                     std::vector<PlayerRun>& played,
                     const char* noFrame = "the player showed no frame",
                     double firstFrameWait = 120, int framesAfter = 0) {
  for (int r = 0; r < runs; ++r) {
    const std::optional<PlayerRun> run = PlayInProcess(program, project, r == 0 ? playSeconds : 0.5,
                                                       firstFrameWait, r == 0 ? framesAfter : 0);
    if (!run) {
      state.SkipWithError(noFrame);
      return false;
    }
    played.push_back(*run);
  }
  return true;
}

// Runs the benchmarks registered, removes `folder`, and names each goal missed on stderr: the
// program's exit code, 1 when a goal was missed.
inline int RunPlayerBench(const std::filesystem::path& folder,
                          const std::vector<std::string>& failures) {
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // KEEP_BENCH_FOLDER set keeps the projects written, to play or profile them by hand.
  if (std::getenv("KEEP_BENCH_FOLDER") == nullptr) std::filesystem::remove_all(folder);
  for (const std::string& failure : failures)
    std::fprintf(stderr, "%s\n", failure.c_str());
  return failures.empty() ? 0 : 1;
}
