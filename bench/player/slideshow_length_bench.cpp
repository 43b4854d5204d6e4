// The Release player as a user starts it: a process of its own, full screen on an X display of
// 1920 x 1080 (Xvfb: without a display the benchmark runs itself again under xvfb-run), pinned to
// two processors with two rasteriser threads, playing an empty project and shows of 1, 20 and 200
// slides of full-HD JPEGs (twenty pictures, each slide's copy its own record). Every frame's swap
// is timed by a preloaded library (swap_clock_preload.cpp). Reports per show, against the empty
// project measured in the same run:
// - first_ms: from the start of the process to its first swap (the median of --runs runs);
// - peak_MiB: the peak resident size over the runs (the first plays for --play_seconds);
// - gap_ms: the longest time between two swaps while it plays, slide changes included.
// Goals for the 20- and 200-slide shows: a first frame within 1.5 x the empty project's, and for
// the 200-slide show a peak within the empty project's + 400 MiB and no gap above 100 ms. A show
// that misses one is labelled with it, stderr names it at the end and the program ends with exit
// code 1.
//
//   slideshow_length_bench [--play_seconds=24] [--runs=3] [--player=PATH] [benchmark flags]
// --player names another build of the player to measure (the one built with the benchmark by
// default).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/zkw_string.h"
#include "player/entry/program_class_lists.h"
#include "player/player_bench_main.h"
#include "tools/project_writer/photo_slides.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kDistinctPictures = 20;
constexpr double kFirstFrameLimit = 1.5, kPeakAboveEmptyMiB = 400, kGapLimitMs = 100;

double playSeconds = 24;
int runs = 3;
std::string playerProgram = SCENE_PLAYER_PROGRAM;
std::filesystem::path folder;
std::vector<std::string> failures;

// A project of `slides` slides of 0.5 s fade in, 1 s hold and 0.5 s fade out, each on its own
// record of one of the twenty photos; none for 0 slides: one slide without a picture.
std::filesystem::path WriteShow(int slides) {
  static std::vector<std::vector<uint8_t>> photos;
  for (int i = int(photos.size()); i < std::min(slides, kDistinctPictures); ++i)
    photos.push_back(PhotoJpeg(kWidth, kHeight, uint32_t(i) * 7919u + 1u));
  ProjectBuilder project;
  if (slides == 0) project.AddSlide(0.5f, 1.0f, 0.5f);
  for (int i = 0; i < slides; ++i) {
    DS_SlideContainer& slide = project.AddSlide(0.5f, 1.0f, 0.5f);
    const DS_ImageFileLink link = project.StorePicture(
        u"photo" + FromUtf8(std::to_string(i)) + u".jpg", photos[size_t(i) % photos.size()]);
    if (DS_2D_Light* renderer = ProjectBuilder::RendererOf(slide)) renderer->backgroundLink = link;
  }
  const std::filesystem::path file = folder / ("show_" + std::to_string(slides) + ".prj");
  project.WriteFile(file);
  return file;
}

struct Figures {
  double first = 0, gap = 0, peakMiB = 0;
};
std::optional<Figures> emptyProject;

void PlayShow(benchmark::State& state, int slides, const std::string& name) {
  const std::filesystem::path project = WriteShow(slides);
  std::vector<PlayerRun> played;
  for (auto _ : state) {
    // The first run plays; the others give more first frames.
    if (!PlayRuns(state, playerProgram, project, playSeconds, runs, played)) {
      failures.push_back(name + ": the player showed no frame");
      return;
    }
    std::vector<double> firsts;
    for (const PlayerRun& run : played)
      firsts.push_back(run.first);
    std::sort(firsts.begin(), firsts.end());
    state.SetIterationTime(firsts[firsts.size() / 2]);
  }
  Figures f;
  std::vector<double> firsts;
  for (const PlayerRun& run : played) {
    firsts.push_back(run.first);
    f.peakMiB = std::max(f.peakMiB, double(run.peakKiB) / 1024);
  }
  std::sort(firsts.begin(), firsts.end());
  f.first = firsts[firsts.size() / 2];
  f.gap = played.front().longestGap;
  state.counters["first_ms"] = f.first * 1e3;
  state.counters["peak_MiB"] = f.peakMiB;
  state.counters["gap_ms"] = f.gap * 1e3;
  state.counters["frames"] = played.front().frames;
  if (slides == 0) {
    emptyProject = f;
    return;
  }
  if (!emptyProject) return;
  const double ratio = f.first / emptyProject->first;
  const double above = f.peakMiB - emptyProject->peakMiB;
  state.counters["first_x_empty"] = ratio;
  state.counters["peak_above_empty_MiB"] = above;
  std::string missed;
  if (slides >= 20 && ratio > kFirstFrameLimit) missed += " first frame";
  if (slides >= 200 && above > kPeakAboveEmptyMiB) missed += " peak";
  if (slides >= 200 && f.gap * 1e3 > kGapLimitMs) missed += " frame gap";
  if (!missed.empty()) {
    state.SetLabel("GOAL MISSED:" + missed);
    failures.push_back(name + ": goal missed:" + missed);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!RunOnADisplay(argc, argv)) return 2;
  const auto made =
      StartPlayerBench(argc, argv, "slideshow_length", playSeconds, runs, playerProgram);
  if (!made) return 2;
  folder = *made;
  RegisterProgramClasses();
  for (const int slides : {0, 1, 20, 200}) {
    const std::string name = slides == 0 ? "empty project" : std::to_string(slides) + " slides";
    benchmark::RegisterBenchmark(
        name.c_str(), [slides, name](benchmark::State& state) { PlayShow(state, slides, name); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  return RunPlayerBench(folder, failures);
}
