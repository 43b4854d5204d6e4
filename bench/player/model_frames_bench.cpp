// What a frame of large 3D models costs the Release player, as a user starts it (player_process.h:
// its own process, on an X display of --screen, 640x480 by default), against the player of
// --before=PATH in the same run: drifting models of 130,000 to 1,460,000 faces with 1 to 8 copies
// over the garden's dawn, and the demo itself. A frame's processor time is taken from the swaps
// of the second half of --play_seconds, when every model has long been read: frame_cpu_ms is their
// median, frame_x_before that against the same project on the --before player. The frame's draw
// budget prices every draw of a frame; this measures what that pricing adds to a frame that draws
// large meshes, where it was dearest. Run on one core with one rasteriser thread:
//   LP_NUM_THREADS=1 taskset -c 3 model_frames_bench [--before=PATH] [--play_seconds=12]
//       [--screen=640x480] [--player=PATH] [benchmark flags]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "demo_variants.h"
#include "player/entry/program_class_lists.h"
#include "player/scene/ds_slide_container.h"
#include "player/scene/ds_slide_show_light.h"
#include "player_bench_main.h"
#include "tools/project_writer/model_meshes.h"

namespace {

double playSeconds = 12;
int runs = 1;
std::string playerProgram = SCENE_PLAYER_PROGRAM;
std::string beforeProgram;
std::string screen = "640x480";
std::filesystem::path folder;
// The median frame of each case on the --before player, for the ratio.
std::map<std::string, double> beforeFrame;

struct Case {
  std::string name;
  uint32_t faces = 0, copies = 0;  // none: the demo as it is
};

std::vector<Case> Cases() {
  return {{"the demo", 0, 0},
          {"a model of 130,000 faces, 8 copies", 130'000, 8},
          {"a model of 293,000 faces, 8 copies", 293'000, 8},
          {"a model of 1,460,000 faces, 1 copy", 1'460'000, 1}};
}

// The demo's first slide alone, held a minute, with the case's drifting model as its only object.
std::filesystem::path Write(const Case& c, size_t index) {
  if (c.copies == 0) return SCENE_DEMO_PROJECT;
  const std::vector<uint8_t> bytes = WriteDemoVariant([&](DS_SlideShow_Light& root) {
    DS_SafePtr<DS_SlideContainer> slide = root.slides.at(0);
    root.slides = {slide};
    slide->hold.RawValue() = 60.0f;
    auto model = std::make_unique<DS_3D_in_2D_array_Constructor>();
    model->name = u"Model";
    model->mesh.path = u"model.x";
    model->mesh.bytes = ModelMesh(c.faces);
    model->picture.path = u"leaf.png";
    for (const NamedFile& picture : Inputs().pictures)
      if (picture.name == u"leaf.png") model->picture.bytes = picture.bytes;
    model->count.RawValue() = c.copies;
    model->drift.size.SetValue(200);
    model->drift.speed.SetValue(8);
    slide->savedObjects.clear();
    slide->savedExtraObjects.clear();
    slide->savedObjects.push_back(std::move(model));
  });
  const std::filesystem::path file = folder / ("case_" + std::to_string(index) + ".prj");
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return file;
}

// Plays `project` for playSeconds after its first swap; the processor time of each frame of the
// second half. Nothing when the player shows no frame within a minute.
std::optional<std::vector<double>> LateFrames(const std::string& program,
                                              const std::filesystem::path& project) {
  int swaps[2];
  if (pipe(swaps) != 0) return std::nullopt;
  const pid_t child = StartPlayerProcess(program, project, swaps);
  if (child < 0) return std::nullopt;
  std::vector<std::pair<double, double>> seen;  // each swap's time and processor time
  const double start = MonotonicSeconds();
  for (;;) {
    const double now = MonotonicSeconds();
    const double end = seen.empty() ? start + 60 : seen.front().first + playSeconds;
    if (now >= end) break;
    pollfd wait{swaps[0], POLLIN, 0};
    if (poll(&wait, 1, int((end - now) * 1000) + 1) <= 0) continue;
    double swap[2] = {};
    if (read(swaps[0], swap, sizeof swap) != sizeof swap) break;
    seen.emplace_back(swap[0], swap[1]);
  }
  kill(child, SIGTERM);
  close(swaps[0]);
  int status = 0;
  (void)waitpid(child, &status, 0);
  if (seen.size() < 2) return std::nullopt;
  const double half = seen.front().first + playSeconds / 2;
  std::vector<double> frames;
  for (size_t i = 1; i < seen.size(); ++i)
    if (seen[i - 1].first >= half) frames.push_back(seen[i].second - seen[i - 1].second);
  return frames;
}

void OneCase(benchmark::State& state, const std::string& name, const std::filesystem::path& project,
             const std::string& program, bool after) {
  std::vector<double> frames;
  for (auto _ : state) {
    for (int r = 0; r < runs; ++r) {
      const std::optional<std::vector<double>> late = LateFrames(program, project);
      if (!late || late->empty()) {
        state.SkipWithError("no frame in the second half of the play");
        return;
      }
      frames.insert(frames.end(), late->begin(), late->end());
    }
  }
  std::sort(frames.begin(), frames.end());
  const double median = frames[frames.size() / 2];
  state.SetIterationTime(median);
  state.counters["frame_cpu_ms"] = median * 1e3;
  state.counters["frames"] = double(frames.size());
  if (!after) {
    beforeFrame[name] = median;
  } else if (const auto found = beforeFrame.find(name); found != beforeFrame.end()) {
    state.counters["frame_x_before"] = median / found->second;
  }
}

// Takes --screen=WxH out of the arguments.
void TakeScreen(int& argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--screen=", 0) == 0) {
      screen = arg.substr(9);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
}

}  // namespace

int main(int argc, char** argv) {
  TakeScreen(argc, argv);
  if (!RunOnADisplay(argc, argv, screen + "x24")) return 2;
  const auto made = StartPlayerBench(argc, argv, "model_frames", playSeconds, runs, playerProgram,
                                     &beforeProgram);
  if (!made) return 2;
  folder = *made;
  RegisterProgramClasses();
  static const std::vector<Case> cases = Cases();
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::filesystem::path project = Write(cases[i], i);
    for (const bool after : {false, true}) {
      const std::string program = after ? playerProgram : beforeProgram;
      if (program.empty()) continue;
      const std::string name = cases[i].name;
      benchmark::RegisterBenchmark((name + (after ? "/after" : "/before")).c_str(),
                                   [name, project, program, after](benchmark::State& state) {
                                     OneCase(state, name, project, program, after);
                                   })
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  return RunPlayerBench(folder, {});
}
