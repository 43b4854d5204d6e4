// What pictures taken from modules cost the Release player as a user starts it (player_process.h:
// its own process, full screen on an X display of 640 x 480, two processors), against the demo
// project measured in the same run:
// - four 524 MB pictures: four slides, each showing the picture of a module of its own whose
//   resource is 524,288,000 bytes (a 64 x 64 PNG, then zeros left a hole of the file). Goals: the
//   first frame within 3 s, and a peak within the demo's + 300 MiB.
// - four 200 MiB pictures: the same within a picture's bound (256 MiB), read when their slides
//   come; no goal of its own, it shows what the show holds of such pictures.
// - 65,535 sections: one slide whose picture names a module of 65,535 sections and 65,536
//   resources (4 MB; ManySectionsModule). Goal: the first frame within 1.5 s.
// first_ms is the time from the start of the process to its first swap (the median of --runs
// runs), peak_MiB the player's peak resident size over --play_seconds of play. With --before=PATH
// the same projects are played by that player too, in the same run, before the player under test;
// the goals hold for the player under test only. A goal missed labels the run, is named on stderr
// at the end, and ends the program with exit code 1.
//
//   module_resources_bench [--before=PATH] [--play_seconds=10] [--runs=3] [--player=PATH]
//                          [benchmark flags]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/zkw_string.h"
#include "platform/gfx_image/picture_bytes.h"
#include "platform/res/pe_with_sections.h"
#include "player/entry/program_class_lists.h"
#include "player/scene/ds_slide_container.h"
#include "player/support/pe_module_writer.h"
#include "player_bench_main.h"
#include "renderers/light/ds_2d_light.h"
#include "tools/project_writer/project_builder.h"

namespace {

constexpr double kFirstFrameGoalSeconds = 3, kPeakAboveDemoGoalMiB = 300;
constexpr double kManySectionsGoalSeconds = 1.5;
constexpr uint64_t kLargeResource = 524'288'000, kBoundedResource = uint64_t(200) << 20;

double playSeconds = 10;
int runs = 3;
std::string playerProgram = SCENE_PLAYER_PROGRAM;
std::string beforeProgram;
std::filesystem::path folder;
std::vector<std::string> failures;

struct Figures {
  double first = 0, peakMiB = 0;
};

std::vector<uint8_t> SmallPng() {
  return gfx_image_test::EncodePicture(gfx_image_test::FileKind::Png, 64, 64, 3,
                                       gfx_image_test::Words(64 * 64, 0xFF3366AAu));
}

// A project of one slide for each module, its background the module's picture 1.
std::filesystem::path WriteProject(const std::string& name,
                                   const std::vector<std::filesystem::path>& modules) {
  ProjectBuilder project;
  for (const std::filesystem::path& module : modules) {
    DS_SlideContainer& slide = project.AddSlide(0.5f, 1.0f, 0.5f);
    if (DS_2D_Light* renderer = ProjectBuilder::RendererOf(slide))
      renderer->backgroundLink = DS_ImageFileLink(FromUtf8(module.string()), 1);
  }
  const std::filesystem::path file = folder / (name + ".prj");
  project.WriteFile(file);
  return file;
}

// Four modules of one picture of `size` bytes each, and the project that shows them.
std::filesystem::path WriteLargePictures(const std::string& name, uint64_t size) {
  std::vector<std::filesystem::path> modules;
  for (int i = 0; i < 4; ++i) {
    modules.push_back(folder / (name + std::to_string(i) + ".dll"));
    PeModuleWriter().AddLarge({u"DDS", 0}, 1, SmallPng(), size).WriteTo(modules.back());
  }
  return WriteProject(name, modules);
}

std::filesystem::path WriteManySections() {
  const std::filesystem::path module = folder / "many_sections.dll";
  const std::vector<uint8_t> bytes = ManySectionsModule(65535, 65536, SmallPng());
  std::ofstream(module, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return WriteProject("many_sections", {module});
}

// Plays `project` with `program` --runs times, the first for --play_seconds and the others to
// their first frame: the median first frame and the highest peak.
std::optional<Figures> Measure(benchmark::State& state, const std::string& program,
                               const std::filesystem::path& project, const std::string& name) {
  std::vector<PlayerRun> played;
  Figures f;
  for (auto _ : state) {
    if (!PlayRuns(state, program, project, playSeconds, runs, played)) {
      failures.push_back(name + ": the player showed no frame");
      return std::nullopt;
    }
    std::vector<double> firsts;
    for (const PlayerRun& run : played)
      firsts.push_back(run.first);
    std::sort(firsts.begin(), firsts.end());
    f.first = firsts[firsts.size() / 2];
    state.SetIterationTime(f.first);
  }
  for (const PlayerRun& run : played)
    f.peakMiB = std::max(f.peakMiB, double(run.peakKiB) / 1024);
  state.counters["first_ms"] = f.first * 1e3;
  state.counters["peak_MiB"] = f.peakMiB;
  return f;
}

struct Projects {
  std::filesystem::path large, bounded, manySections;
};

// The cases of one player; goals are checked when `checked`.
void Register(const std::string& label, const std::string& program, const Projects& projects,
              bool checked) {
  auto demo = std::make_shared<std::optional<Figures>>();
  const auto add = [&](const std::string& name, auto run) {
    benchmark::RegisterBenchmark((label + name).c_str(), run)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  };
  add("demo", [=](benchmark::State& state) {
    *demo = Measure(state, program, SCENE_DEMO_PROJECT, label + "demo");
  });
  add("four 524 MB module pictures", [=](benchmark::State& state) {
    const std::string name = label + "four 524 MB module pictures";
    const auto f = Measure(state, program, projects.large, name);
    if (!f) return;
    std::string missed;
    if (f->first > kFirstFrameGoalSeconds) missed += " first frame";
    if (*demo) {
      state.counters["peak_above_demo_MiB"] = f->peakMiB - (*demo)->peakMiB;
      if (f->peakMiB - (*demo)->peakMiB > kPeakAboveDemoGoalMiB) missed += " peak";
    }
    if (checked && !missed.empty()) {
      state.SetLabel("GOAL MISSED:" + missed);
      failures.push_back(name + ": goal missed:" + missed);
    }
  });
  add("four 200 MiB module pictures", [=](benchmark::State& state) {
    const auto f = Measure(state, program, projects.bounded, label + "four 200 MiB pictures");
    if (f && *demo) state.counters["peak_above_demo_MiB"] = f->peakMiB - (*demo)->peakMiB;
  });
  add("module of 65,535 sections", [=](benchmark::State& state) {
    const std::string name = label + "module of 65,535 sections";
    const auto f = Measure(state, program, projects.manySections, name);
    if (f && checked && f->first > kManySectionsGoalSeconds) {
      state.SetLabel("GOAL MISSED: first frame");
      failures.push_back(name + ": goal missed: first frame");
    }
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (!RunOnADisplay(argc, argv, "640x480x24")) return 2;
  const auto made = StartPlayerBench(argc, argv, "module_resources", playSeconds, runs,
                                     playerProgram, &beforeProgram);
  if (!made) return 2;
  folder = *made;
  RegisterProgramClasses();
  const Projects projects{WriteLargePictures("large", kLargeResource),
                          WriteLargePictures("bounded", kBoundedResource), WriteManySections()};
  if (!beforeProgram.empty()) Register("before/", beforeProgram, projects, false);
  Register(beforeProgram.empty() ? "" : "after/", playerProgram, projects, true);
  return RunPlayerBench(folder, failures);
}
