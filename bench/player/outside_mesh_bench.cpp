// The Release player (as player_process.h starts it) on a project of one slide whose three
// drifting-copy objects each name an outside .x file of 1 GiB, the most the mesh reader takes (a
// small mesh padded with spaces; the three names are links to one file). Reports, against the
// demo project measured in the same run:
// - first_ms: from the start of the process to its first swap (the latest of --runs runs);
// - peak_MiB: the player's own peak resident size over its first --play_seconds of frames (the
//   mesh reader is a process of its own; the highest of the runs).
// Goals: the first frame within 3 s, however long the meshes take to read, and a peak within the
// demo's + 150 MiB: a mesh file is handed to the reader, not copied into the player. A goal missed
// labels the run, is named on stderr at the end, and ends the program with exit code 1.
//
//   outside_mesh_bench [--play_seconds=5] [--runs=1] [--player=PATH] [benchmark flags]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/zkw_string.h"
#include "objects/text3d/ds_3d_in_2d_array_constructor.h"
#include "platform/gfx/mesh/x_reply.h"
#include "player/entry/program_class_lists.h"
#include "player/player_bench_main.h"
#include "player/scene/ds_slide_container.h"
#include "tools/project_writer/project_builder.h"

namespace {

constexpr double kFirstFrameLimitSeconds = 3, kPeakAboveDemoMiB = 150;
constexpr int kMeshes = 3;

double playSeconds = 5;
int runs = 1;
std::string playerProgram = SCENE_PLAYER_PROGRAM;
std::filesystem::path folder;
std::vector<std::string> failures;
std::optional<double> demoPeakMiB;

// A unit square, two triangles, padded with spaces to the reader's bound.
void WritePaddedMesh(const std::filesystem::path& file) {
  const std::string mesh =
      "xof 0303txt 0032\nMesh Square {\n 4;\n 0.0;0.0;0.0;,\n 0.0;1.0;0.0;,\n 1.0;1.0;0.0;,\n"
      " 1.0;0.0;0.0;;\n 2;\n 3;0,1,2;,\n 3;0,2,3;;\n}\n";
  std::ofstream out(file, std::ios::binary);
  out << mesh;
  const std::string spaces(size_t(1) << 20, ' ');
  uint64_t left = gfx::xfile::kReaderAddressSpace - mesh.size();
  for (; left >= spaces.size(); left -= spaces.size())
    out.write(spaces.data(), std::streamsize(spaces.size()));
  out.write(spaces.data(), std::streamsize(left));
}

std::filesystem::path WriteMeshProject() {
  const std::filesystem::path mesh = folder / "padded0.x";
  WritePaddedMesh(mesh);
  ProjectBuilder project;
  DS_SlideContainer& slide = project.AddSlide(0.5f, 60.0f, 0.5f);
  for (int i = 0; i < kMeshes; ++i) {
    const std::filesystem::path name = folder / ("padded" + std::to_string(i) + ".x");
    if (i > 0) std::filesystem::create_hard_link(mesh, name);
    auto copies = std::make_unique<DS_3D_in_2D_array_Constructor>();
    copies->count.SetValue(4);
    copies->mesh.path = FromUtf8(name.string());
    slide.savedObjects.push_back(std::move(copies));
  }
  const std::filesystem::path file = folder / "meshes.prj";
  project.WriteFile(file);
  return file;
}

void Play(benchmark::State& state, const std::filesystem::path& project, bool demo) {
  // Of --runs runs, the latest first frame and the highest peak.
  std::optional<PlayerRun> run;
  for (auto _ : state) {
    for (int r = 0; r < runs; ++r) {
      const std::optional<PlayerRun> played = PlayInProcess(playerProgram, project, playSeconds);
      if (!played) {
        state.SkipWithError("the player showed no frame");
        failures.push_back(std::string(demo ? "demo" : "meshes") + ": the player showed no frame");
        return;
      }
      if (!run) run = played;
      run->first = std::max(run->first, played->first);
      run->peakKiB = std::max(run->peakKiB, played->peakKiB);
    }
    state.SetIterationTime(run->first);
  }
  const double peak = double(run->peakKiB) / 1024;
  state.counters["first_ms"] = run->first * 1e3;
  state.counters["peak_MiB"] = peak;
  if (demo) {
    demoPeakMiB = peak;
    return;
  }
  std::string missed;
  if (run->first > kFirstFrameLimitSeconds) missed += " first frame";
  if (demoPeakMiB) {
    state.counters["peak_above_demo_MiB"] = peak - *demoPeakMiB;
    if (peak - *demoPeakMiB > kPeakAboveDemoMiB) missed += " peak";
  }
  if (!missed.empty()) {
    state.SetLabel("GOAL MISSED:" + missed);
    failures.push_back("meshes: goal missed:" + missed);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!RunOnADisplay(argc, argv)) return 2;
  const auto made = StartPlayerBench(argc, argv, "outside_mesh", playSeconds, runs, playerProgram);
  if (!made) return 2;
  folder = *made;
  RegisterProgramClasses();
  const std::filesystem::path meshes = WriteMeshProject();
  benchmark::RegisterBenchmark(
      "demo", [](benchmark::State& state) { Play(state, SCENE_DEMO_PROJECT, true); })
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("three 1 GiB outside meshes",
                               [meshes](benchmark::State& state) { Play(state, meshes, false); })
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  return RunPlayerBench(folder, failures);
}
