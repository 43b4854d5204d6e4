// The Release player (as player_process.h starts it: pinned to two processors) on projects whose
// meshes are outside .x files, on a display of 640 x 480, its frames seen through the swap clock
// (swap_clock_preload.cpp: each slide has a background of its own colour, and a frame shows a
// mesh where its pixels are grey: the meshes' picture is white) and its .x readers through /proc (a
// reader reads its file from its standard input). Cases:
// - five heavy slides, then the leaf: five slides of 2 s, each naming a valid 64 MiB .x of
//   3,000,000 faces (the reader takes about 8 s for one), then a slide of a small leaf. Reports
//   when the leaf's reading starts after its slide first shows (leaf_start_s), and whether the
//   leaf is drawn while that slide shows (leaf_drawn); goals: within 2 s, and drawn.
// - heavy before leaf: one slide naming the heavy mesh, then the leaf: when the leaf's reading
//   starts after the slide shows (leaf_start_s) and when the leaf is first drawn (leaf_drawn_s);
//   goal: the leaf's reading within 1 s.
// - one file, ten objects: ten objects of one slide name one file of 2,000,000 faces: the readers
//   started for it in the time played (readers); goal: one.
// Each case runs on --before=PATH too (a player built from an earlier commit), so that the run
// shows both; only this build's player is held to the goals. A goal missed labels the run, is
// named on stderr at the end and ends the program with exit code 1.
//
//   mesh_order_bench [--before=PATH] [--player=PATH] [benchmark flags]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/zkw_string.h"
#include "mesh_slides.h"
#include "objects/text3d/ds_3d_in_2d_array_constructor.h"
#include "platform/process_state.h"
#include "player/entry/program_class_lists.h"
#include "player/player_bench_main.h"
#include "player/scene/ds_slide_container.h"
#include "renderers/light/ds_2d_light.h"
#include "tools/project_writer/dds_picture.h"
#include "tools/project_writer/project_builder.h"

namespace {

namespace fs = std::filesystem;

constexpr double kLeafStartLimit = 2, kLeafBesideHeavyLimit = 1;
// Each slide's background, 0xRRGGBB; the leaf's picture is white.
constexpr uint32_t kBackgrounds[] = {0x203040, 0x304020, 0x402030, 0x204030, 0x302040, 0x403020};

std::string playerProgram = SCENE_PLAYER_PROGRAM;
std::string beforeProgram;
fs::path folder;
std::vector<std::string> failures;

// A slide of 2 s (or `hold`) on its own background colour.
DS_SlideContainer& AddSlide(ProjectBuilder& project, int index, float hold = 1.8f) {
  return AddColouredSlide(project, index, kBackgrounds[index], 0.1f, hold);
}

struct Frame {
  double at;            // seconds from the player's start
  uint32_t background;  // its commonest colour that is no grey
  int meshPixels;       // its grey pixels (of a sample)
};

// What a run showed: its frames, and when each reader started, by the file it read.
struct Watched {
  std::vector<Frame> frames;
  std::map<std::string, std::vector<double>> readerStarts;

  // The index of the slide a frame shows by its background; -1 in a fade or elsewhere.
  static int SlideOf(const Frame& frame) {
    for (int i = 0; i < int(std::size(kBackgrounds)); ++i) {
      int off = 0;
      for (int shift : {0, 8, 16})
        off = std::max(off, std::abs(int((frame.background >> shift) & 0xFF) -
                                     int((kBackgrounds[i] >> shift) & 0xFF)));
      if (off <= 6) return i;
    }
    return -1;
  }
  // When the slide first shows, and when that showing ends; nothing when it never shows.
  std::optional<std::pair<double, double>> FirstShowing(int slide) const {
    std::optional<std::pair<double, double>> showing;
    for (const Frame& frame : frames) {
      const int shows = SlideOf(frame);
      if (!showing && shows == slide) showing = {frame.at, frame.at};
      if (showing && shows == slide) showing->second = frame.at;
      if (showing && shows != slide && shows != -1) break;
    }
    return showing;
  }
  // When a frame of `slide` first shows a mesh, within [from, to].
  std::optional<double> FirstDrawn(int slide, double from, double to) const {
    for (const Frame& frame : frames)
      if (frame.at >= from && frame.at <= to && SlideOf(frame) == slide && frame.meshPixels > 0)
        return frame.at;
    return std::nullopt;
  }
  std::vector<double> StartsOf(const fs::path& file) const {
    const auto found = readerStarts.find(file.string());
    return found != readerStarts.end() ? found->second : std::vector<double>();
  }
};

// The .x readers among the children of `player`, with the file each reads.
std::map<pid_t, std::string> Readers(pid_t player) {
  std::map<pid_t, std::string> readers;
  for (const pid_t reader : ChildrenNamed(player, "scene_x_reader")) {
    std::error_code error;
    const fs::path input = fs::read_symlink("/proc/" + std::to_string(reader) + "/fd/0", error);
    readers[reader] = error ? std::string() : input.string();
  }
  return readers;
}

// Plays `project` on `program` for `seconds`, as PlayInProcess starts it, watching its frames
// and its readers.
std::optional<Watched> Watch(const std::string& program, const fs::path& project, double seconds) {
  int swaps[2];
  if (pipe(swaps) != 0) return std::nullopt;
  const double start = MonotonicSeconds();
  const pid_t child = StartPlayerProcess(program, project, swaps, true);
  if (child < 0) return std::nullopt;
  Watched watched;
  std::set<pid_t> seen;
  while (MonotonicSeconds() < start + seconds) {
    pollfd wait{swaps[0], POLLIN, 0};
    if (poll(&wait, 1, 1) > 0) {
      double swap[4] = {};
      if (read(swaps[0], swap, sizeof swap) != sizeof swap) break;  // the player ended
      watched.frames.push_back({swap[0] - start, uint32_t(swap[2]), int(swap[3])});
    }
    for (const auto& [reader, file] : Readers(child))
      if (seen.insert(reader).second)
        watched.readerStarts[file].push_back(MonotonicSeconds() - start);
  }
  kill(child, SIGTERM);
  close(swaps[0]);
  waitpid(child, nullptr, 0);
  if (watched.frames.empty()) return std::nullopt;
  return watched;
}

// The players to run: this build's, and the one before when given.
std::vector<std::pair<std::string, std::string>> Players() {
  std::vector<std::pair<std::string, std::string>> players{{"after", playerProgram}};
  if (!beforeProgram.empty()) players.insert(players.begin(), {"before", beforeProgram});
  return players;
}

void Missed(benchmark::State& state, const std::string& what, const std::string& which,
            const std::string& missed) {
  if (missed.empty() || which != "after") return;
  state.SetLabel("GOAL MISSED:" + missed);
  failures.push_back(what + ": goal missed:" + missed);
}

void FiveHeavySlidesThenTheLeaf(benchmark::State& state, const std::string& which,
                                const std::string& program, const fs::path& project,
                                const fs::path& leaf) {
  for (auto _ : state) {
    const std::optional<Watched> run = Watch(program, project, 38);
    if (!run) {
      state.SkipWithError("the player showed no frame");
      return;
    }
    const auto showing = run->FirstShowing(5);
    const std::vector<double> starts = run->StartsOf(leaf);
    if (!showing) {
      state.SkipWithError("the leaf's slide never showed");
      return;
    }
    const double start = starts.empty() ? NAN : starts.front() - showing->first;
    const std::optional<double> drawn = run->FirstDrawn(5, showing->first, showing->second);
    state.counters["slide6_shows_s"] = showing->first;
    state.counters["leaf_start_s"] = start;
    state.counters["leaf_drawn"] = drawn ? 1 : 0;
    std::string missed;
    if (!(start <= kLeafStartLimit)) missed += " leaf start";
    if (!drawn) missed += " leaf drawn";
    Missed(state, "five heavy slides, then the leaf", which, missed);
  }
}

void HeavyBeforeLeaf(benchmark::State& state, const std::string& which, const std::string& program,
                     const fs::path& project, const fs::path& leaf) {
  for (auto _ : state) {
    const std::optional<Watched> run = Watch(program, project, 15);
    const auto showing = run ? run->FirstShowing(0) : std::nullopt;
    if (!showing) {
      state.SkipWithError("the player showed no frame of the slide");
      return;
    }
    const std::vector<double> starts = run->StartsOf(leaf);
    const double start = starts.empty() ? NAN : starts.front() - showing->first;
    const std::optional<double> drawn = run->FirstDrawn(0, showing->first, showing->second);
    state.counters["leaf_start_s"] = start;
    state.counters["leaf_drawn_s"] = drawn ? *drawn - showing->first : NAN;
    Missed(state, "heavy before leaf", which, start <= kLeafBesideHeavyLimit ? "" : " leaf start");
  }
}

void OneFileTenObjects(benchmark::State& state, const std::string& which,
                       const std::string& program, const fs::path& project, const fs::path& file) {
  for (auto _ : state) {
    const std::optional<Watched> run = Watch(program, project, 12);
    if (!run) {
      state.SkipWithError("the player showed no frame");
      return;
    }
    const size_t readers = run->StartsOf(file).size();
    state.counters["readers"] = double(readers);
    Missed(state, "one file, ten objects", which, readers == 1 ? "" : " one reader");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!RunOnADisplay(argc, argv, "640x480x24")) return 2;
  double unusedSeconds = 1;
  int unusedRuns = 1;
  const auto made = StartPlayerBench(argc, argv, "mesh_order", unusedSeconds, unusedRuns,
                                     playerProgram, &beforeProgram);
  if (!made) return 2;
  folder = *made;
  RegisterProgramClasses();

  // One 64 MiB mesh under five names (links: five files to the player), a leaf, and a mesh of
  // 2,000,000 faces.
  const fs::path heavy = folder / "heavy1.x", leaf = folder / "leaf.x";
  WriteGridMesh(heavy, 3000000);
  for (int i = 2; i <= 5; ++i)
    fs::create_hard_link(heavy, folder / ("heavy" + std::to_string(i) + ".x"));
  WriteLeaf(leaf);
  const fs::path shared = folder / "shared.x";
  WriteGridMesh(shared, 2000000);

  const fs::path fiveThenLeaf = folder / "five_then_leaf.prj";
  {
    ProjectBuilder project;
    for (int i = 0; i < 5; ++i)
      AddCopies(AddSlide(project, i), folder / ("heavy" + std::to_string(i + 1) + ".x"));
    AddCopies(AddSlide(project, 5), leaf);
    project.WriteFile(fiveThenLeaf);
  }
  const fs::path heavyThenLeaf = folder / "heavy_then_leaf.prj";
  {
    ProjectBuilder project;
    DS_SlideContainer& slide = AddSlide(project, 0, 60.0f);
    AddCopies(slide, heavy);
    AddCopies(slide, leaf);
    project.WriteFile(heavyThenLeaf);
  }
  const fs::path tenObjects = folder / "ten_objects.prj";
  {
    ProjectBuilder project;
    DS_SlideContainer& slide = AddSlide(project, 0, 60.0f);
    for (int i = 0; i < 10; ++i)
      AddCopies(slide, shared);
    project.WriteFile(tenObjects);
  }

  for (const auto& [which, program] : Players()) {
    const std::string w = which, p = program;
    benchmark::RegisterBenchmark(
        ("five heavy slides, then the leaf/" + w).c_str(),
        [=](benchmark::State& s) { FiveHeavySlidesThenTheLeaf(s, w, p, fiveThenLeaf, leaf); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        ("heavy before leaf/" + w).c_str(),
        [=](benchmark::State& s) { HeavyBeforeLeaf(s, w, p, heavyThenLeaf, leaf); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        ("one file, ten objects/" + w).c_str(),
        [=](benchmark::State& s) { OneFileTenObjects(s, w, p, tenObjects, shared); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  return RunPlayerBench(folder, failures);
}
