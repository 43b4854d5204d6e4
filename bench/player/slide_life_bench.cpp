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
// - 64 arrays: 64 slides of 1 s, each drifting copies of the demo's leaf model at the largest
//   count the player makes (131,072); leaf copies: one slide of them held a minute. Goals as the
//   64 slides'.
// - staying torus: the demo's first slide alone, staying, with 8 butterflies whose bodies are a
//   torus of 1,566,720 faces. first_MiB is the player's peak resident size over the 5 s up to
//   10 s after its first frame, last_MiB over the 5 s up to --stay_seconds later: each frame
//   draws the torus with the rasteriser's memory for it taken and given back (tens of MiB), so
//   that a single reading of the resident size would fall on either side of it. Goal: last_MiB
//   within first_MiB + 10 %.
// - changes/<show>/<n> cores: three-slide ordinary shows (MakeOrdinaryShow, two seeds, the
//   heavy slide first, in the middle and last), each played on one and on two processors until
//   every slide has come; and the demo until its first 12 changes (with DISPLAY set to a screen
//   of 1920 x 1080 it plays at that size), each --runs times. For each change, the median over
//   the runs: change<k>_<slide>_ms is the longest time between two frames about the change into
//   that slide and own<k>_<slide>_ms the slide's own frame; drawing<k>_<slide>_ms the drawing
//   thread's processor time in that longest time, and most_drawing_over_own_ms the most any
//   change's exceeds the new slide's own frames' (the work that lands on the drawing thread at the
//   change). Goals: on two processors no change longer than its slide's own frame + 100 ms; on one,
//   no change longer than the --before player's on the same show (most_x_before).
// first_ms is the time from the start of the process to its first swap, the median of --runs
// runs; peak_MiB the peak resident size over them (the first plays for --play_seconds). A project
// that misses a goal with the player built here is labelled with it, stderr names it at the end
// and the program ends with exit code 1; the other build's figures are only reported.
//
//   slide_life_bench [--play_seconds=10] [--runs=3] [--stay_seconds=100] [--player=PATH]
//                    [--before=PATH] [benchmark flags]
// With DUMP_FRAMES set, each frame a show drew is printed to stderr (time, drawing, brightness).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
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
#include <vector>

#include "demo_variants.h"
#include "objects/text3d/ds_butterfly_constructor.h"
#include "player/document/doc_res_manager.h"
#include "player/entry/program_class_lists.h"
#include "player/scene/ds_slide_container.h"
#include "player/scene/ds_slide_show_light.h"
#include "player_bench_main.h"
#include "slide_changes.h"
#include "tools/project_writer/butterfly_bomb.h"
#include "tools/project_writer/model_meshes.h"
#include "tools/project_writer/project_builder.h"
#include "tools/project_writer/tree_bomb.h"

namespace {

constexpr double kPeakAboveDemoGoalMiB = 300;

double playSeconds = 10;
int runs = 3;
constexpr int showSeeds = 2;
std::string playerProgram = SCENE_PLAYER_PROGRAM;
std::string beforeProgram;
std::filesystem::path folder;
std::vector<std::string> failures;
std::optional<double> demoPeakMiB;

struct Figures {
  double first = 0, peakMiB = 0;
};

// A case's name as a file's: its spaces as underscores.
std::string FileName(std::string name) {
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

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

// The demo, whose peak the other cases' goals are counted from; the other build's only reported.
void Demo(benchmark::State& state, bool before) {
  const std::optional<Figures> f =
      Measure(state, before ? beforeProgram : playerProgram, SCENE_DEMO_PROJECT);
  if (f && !before) demoPeakMiB = f->peakMiB;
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

// `copies` drifting copies of `mesh` (the demo's leaf when empty) in the demo's leaf picture.
std::unique_ptr<DS_3D_in_2D_array_Constructor> DriftingLeaves(uint32_t copies,
                                                              std::vector<uint8_t> mesh = {}) {
  auto model = std::make_unique<DS_3D_in_2D_array_Constructor>();
  model->name = u"Leaves";
  model->mesh.path = u"model.x";
  model->mesh.bytes = std::move(mesh);
  for (const NamedFile& file : Inputs().meshes)
    if (file.name == u"leaf.x" && model->mesh.bytes.empty()) model->mesh.bytes = file.bytes;
  model->picture.path = u"leaf.png";
  for (const NamedFile& picture : Inputs().pictures)
    if (picture.name == u"leaf.png") model->picture.bytes = picture.bytes;
  model->count.RawValue() = copies;
  return model;
}

// ---- a slide that stays ----

// The torus of the slide that stays, and its copies.
constexpr uint32_t kStayingTorusFaces = 1'566'720, kStayingTorusCopies = 8;
// When the staying slide's memory is read first, after its first frame; the second reading is
// --stay_seconds after it. Each reading is the peak over the kStayingWindow seconds before it.
constexpr double kStayingFirstReading = 10, kStayingWindow = 5;
// How much the staying slide's memory may grow between the two readings.
constexpr double kStayingGrowthGoal = 0.10;
double staySeconds = 100;

// The demo's first slide alone, staying, with kStayingTorusCopies butterflies whose bodies are
// the torus as its only object.
std::filesystem::path WriteStayingSlide() {
  const std::vector<uint8_t> bytes = WriteDemoVariant([](DS_SlideShow_Light& root) {
    // Copied before the slides that hold it go.
    std::unique_ptr<DS_3D_Obj_Ctrl> copy;
    for (const auto& each : root.slides)
      for (const auto& object : each->savedObjects)
        if (const auto* butterfly = dynamic_cast<const DS_ButterflyConstructor*>(object.get());
            butterfly != nullptr && !copy)
          copy = butterfly->Clone();
    DS_SafePtr<DS_SlideContainer> slide = root.slides.at(0);
    root.slides = {slide};
    slide->mode.RawValue() = DS_SlideContainer::kStays;
    slide->savedObjects.clear();
    slide->savedExtraObjects.clear();
    if (!copy) return;
    auto* bodies = static_cast<DS_ButterflyConstructor*>(copy.get());
    bodies->guid = GUID::Create();
    bodies->count.RawValue() = kStayingTorusCopies;
    bodies->bodyMesh = DS_MeshFile(u"body_torus.x", 1);
    ResourceDataRecord mesh;
    mesh.path = u"body_torus.x";
    mesh.bytes = TorusMesh(kStayingTorusFaces, 25.0f);
    CurrentDocument()->resourceRecords[bodies->bodyMesh.Key()] = {std::move(mesh)};
    slide->savedObjects.push_back(std::move(copy));
  });
  const std::filesystem::path file = folder / "staying.prj";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return file;
}

// Plays the staying slide and reads the player's peak resident size over the kStayingWindow
// seconds up to kStayingFirstReading seconds after its first frame and up to --stay_seconds later:
// first_MiB, last_MiB and their ratio, growth.
// Goal for the player built here: growth within kStayingGrowthGoal.
void PlayStaying(benchmark::State& state, const std::filesystem::path& project, bool before) {
  double firstMiB = 0, lastMiB = 0;
  long peakKiB = 0;
  int frames = 0;
  for (auto _ : state) {
    int swaps[2];
    if (pipe(swaps) != 0) return;
    const pid_t child =
        StartPlayerProcess(before ? beforeProgram : playerProgram, project, swaps, false);
    if (child < 0) return;
    const double start = MonotonicSeconds();
    std::optional<double> firstFrame;
    const std::vector<double> readings = {kStayingFirstReading, kStayingFirstReading + staySeconds};
    std::vector<double> resident;
    bool windowOpen = false;
    while (resident.size() < readings.size()) {
      const double now = MonotonicSeconds();
      if (!firstFrame && now - start > 120) break;
      double wait = 1;
      if (firstFrame) {
        const double reading = *firstFrame + readings[resident.size()];
        if (!windowOpen && now >= reading - kStayingWindow) {
          peakKiB = std::max(peakKiB, PeakKiB(child));
          windowOpen = ResetPeakKiB(child);
          if (!windowOpen) break;
        }
        wait = (windowOpen ? reading : reading - kStayingWindow) - now;
      }
      if (wait <= 0) {
        resident.push_back(double(PeakKiB(child)) / 1024);
        windowOpen = false;
        continue;
      }
      pollfd swap{swaps[0], POLLIN, 0};
      if (poll(&swap, 1, int(wait * 1000) + 1) <= 0) continue;
      double seen[2] = {};
      if (read(swaps[0], seen, sizeof seen) != sizeof seen) break;  // the player ended
      if (!firstFrame) firstFrame = MonotonicSeconds();
      ++frames;
    }
    peakKiB = std::max(peakKiB, PeakKiB(child));
    kill(child, SIGTERM);
    close(swaps[0]);
    waitpid(child, nullptr, 0);
    if (resident.size() < readings.size()) {
      state.SkipWithError("the player ended or showed no frame");
      if (!before) failures.push_back("staying slide: the player ended or showed no frame");
      return;
    }
    firstMiB = resident[0];
    lastMiB = resident[1];
    state.SetIterationTime(staySeconds);
  }
  state.counters["first_MiB"] = firstMiB;
  state.counters["last_MiB"] = lastMiB;
  state.counters["growth"] = lastMiB / firstMiB - 1;
  state.counters["frames"] = frames;
  state.counters["peak_MiB"] = double(peakKiB) / 1024;
  if (before || lastMiB <= firstMiB * (1 + kStayingGrowthGoal)) return;
  state.SetLabel("GOAL MISSED: growth");
  failures.push_back("staying slide: goal missed: growth");
}

// ---- slide changes ----

// The time a change may take on two processors past the new slide's own frame.
constexpr double kChangeGoalSeconds = 0.1;
// The longest a show plays after its first frame: until its slides have all come once again.
constexpr double kShowSeconds = 45;

struct ShowPlay {
  std::vector<LitFrame> frames;
  long peakKiB = 0;
};

// Plays `project` on `program` on `processors` processors, each frame seen by the swap clock with
// its brightness, until `changes` slide changes of a show of `slides` are seen or `seconds` after
// its first frame; nothing when no frame showed.
std::optional<ShowPlay> PlayShow(const std::string& program, const std::filesystem::path& project,
                                 int processors, int slides, size_t changes, double seconds) {
  int swaps[2];
  if (pipe(swaps) != 0) return std::nullopt;
  const double start = MonotonicSeconds();
  setenv("SWAP_CLOCK_PIXELS", "hues", 1);
  const pid_t child = StartPlayerProcess(program, project, swaps, false, {}, processors);
  unsetenv("SWAP_CLOCK_PIXELS");
  if (child < 0) return std::nullopt;
  ShowPlay play;
  for (;;) {
    const double now = MonotonicSeconds() - start;
    const double end = play.frames.empty() ? 120 : play.frames.front().at + seconds;
    if (now >= end) break;
    pollfd wait{swaps[0], POLLIN, 0};
    if (poll(&wait, 1, int((end - now) * 1000) + 1) <= 0) continue;
    double swap[12] = {};
    if (read(swaps[0], swap, sizeof swap) != sizeof swap) break;  // the player ended
    play.frames.push_back({swap[0] - start, swap[2], swap[11]});
    if (SeeChanges(play.frames, slides).size() >= changes) break;
  }
  play.peakKiB = PeakKiB(child);
  kill(child, SIGTERM);
  close(swaps[0]);
  waitpid(child, nullptr, 0);
  if (play.frames.empty()) return std::nullopt;
  return play;
}

// A show whose changes are measured: an ordinary one, slide `heavy` of three heavy
// (MakeOrdinaryShow), or the demo; played until `changes` changes are seen, `seconds` at most.
struct MeasuredShow {
  std::string name;
  std::filesystem::path project;
  int slides = int(kOrdinaryShowSlides);
  size_t changes = kOrdinaryShowSlides;
  double seconds = kShowSeconds;
};

// The demo's first changes, slide 11's included.
constexpr size_t kDemoChanges = 12;

MeasuredShow DemoShow() {
  MeasuredShow show{.name = "demo", .project = SCENE_DEMO_PROJECT};
  WriteDemoVariant([&show](DS_SlideShow_Light& root) { show.slides = int(root.slides.size()); });
  show.changes = kDemoChanges;
  show.seconds = 180;
  return show;
}

MeasuredShow WriteOrdinaryShow(uint32_t seed, size_t heavy) {
  static const char* const kAt[] = {"first", "middle", "last"};
  MeasuredShow show;
  show.name = "heavy " + std::string(kAt[heavy]) + " " + std::to_string(seed);
  const OrdinaryOptions options{.folder = folder};
  OrdinaryScene scene;
  const std::vector<uint8_t> bytes = WriteDemoVariant(
      [&](DS_SlideShow_Light& root) { scene = MakeOrdinaryShow(root, seed, heavy, options); });
  show.project = folder / ("show_" + std::to_string(seed) + "_" + kAt[heavy] + ".prj");
  const auto write = [](const std::filesystem::path& path, const std::vector<uint8_t>& data) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  };
  write(show.project, bytes);
  for (const OutsideFile& file : scene.files)
    write(file.path, file.bytes);
  std::fprintf(stderr, "%s: %s\n", show.name.c_str(), scene.Describe().c_str());
  return show;
}

// Each change's longest time between frames, by the show, the processors and the change's place.
std::map<std::string, std::vector<double>> beforeChanges;

// Plays a show --runs times and reports each change's medians: change<k>_<n>_ms, the longest time
// between frames about the k-th change, into slide n (from 0), own<k>_<n>_ms the new slide's own
// frame. Goals for the player built here: on two processors each change within its
// slide's own frame and kChangeGoalSeconds; on one, no change longer than the --before player's.
void PlayChanges(benchmark::State& state, const MeasuredShow& show, int processors, bool before) {
  const std::string key = show.name + "/" + std::to_string(processors);
  std::vector<std::vector<SlideChange>> plays;
  long peakKiB = 0;
  for (auto _ : state) {
    double played = 0;
    for (int r = 0; r < runs; ++r) {
      const std::optional<ShowPlay> play =
          PlayShow(before ? beforeProgram : playerProgram, show.project, processors, show.slides,
                   show.changes, show.seconds);
      if (!play) {
        state.SkipWithError("the player showed no frame");
        return;
      }
      played += play->frames.back().at - play->frames.front().at;
      peakKiB = std::max(peakKiB, play->peakKiB);
      plays.push_back(SeeChanges(play->frames, show.slides));
      if (std::getenv("DUMP_FRAMES") != nullptr)
        for (const LitFrame& f : play->frames)
          std::fprintf(stderr, "%s %d %s %d: %.3f %.3f %.1f\n", show.name.c_str(), processors,
                       before ? "before" : "main", r, f.at, f.drawing, f.light);
    }
    state.SetIterationTime(played);
  }
  const std::vector<SlideChange> changes = MedianChanges(plays);
  std::vector<double> longest;
  double overOwn = 0, drawingOverOwn = 0;
  for (size_t k = 0; k < changes.size(); ++k) {
    const SlideChange& c = changes[k];
    const std::string n = std::to_string(k + 1) + "_" + std::to_string(c.slide);
    state.counters["change" + n + "_ms"] = c.longest * 1e3;
    state.counters["own" + n + "_ms"] = c.own * 1e3;
    state.counters["drawing" + n + "_ms"] = c.drawing * 1e3;
    longest.push_back(c.longest);
    overOwn = std::max(overOwn, c.longest - c.own);
    drawingOverOwn = std::max(drawingOverOwn, c.drawing - c.ownDrawing);
  }
  state.counters["most_drawing_over_own_ms"] = drawingOverOwn * 1e3;
  state.counters["changes"] = double(changes.size());
  state.counters["most_over_own_ms"] = overOwn * 1e3;
  state.counters["peak_MiB"] = double(peakKiB) / 1024;
  if (before) {
    beforeChanges[key] = longest;
    return;
  }
  std::string missed;
  for (const std::vector<SlideChange>& play : plays)
    if (play.size() < show.changes) missed = " changes seen";
  if (processors >= 2 && overOwn > kChangeGoalSeconds) missed += " change past its own frame";
  if (const auto was = beforeChanges.find(key); processors == 1 && was != beforeChanges.end()) {
    double most = 0;
    for (size_t k = 0; k < std::min(longest.size(), was->second.size()); ++k)
      if (was->second[k] > 0) most = std::max(most, longest[k] / was->second[k]);
    state.counters["most_x_before"] = most;
    if (most > 1) missed += " change longer than before";
  }
  if (missed.empty()) return;
  state.SetLabel("GOAL MISSED:" + missed);
  failures.push_back(show.name + " on " + std::to_string(processors) + ": goal missed:" + missed);
}

}  // namespace

int main(int argc, char** argv) {
  if (!RunOnADisplay(argc, argv, "640x480x24")) return 2;
  std::string stay;
  TakeValueFlag(argc, argv, "--stay_seconds=", stay);
  if (!stay.empty()) staySeconds = std::atof(stay.c_str());
  if (staySeconds <= 0) return 2;
  const auto made =
      StartPlayerBench(argc, argv, "slide_life", playSeconds, runs, playerProgram, &beforeProgram);
  if (!made) return 2;
  folder = *made;
  RegisterProgramClasses();
  const std::vector<Case> cases = {
      {"64 slides", 5.0, [](ProjectBuilder& p) { AddButterflySlides(p, 64, kButterflyBombCount); }},
      {"stripe tree", 3.0,
       [](ProjectBuilder& p) {
         TreeBombShape shape;
         shape.level = 5;
         AddTreeBombSlide(p, shape);
       }},
      {"64 arrays", 5.0,
       [](ProjectBuilder& p) {
         for (int i = 0; i < 64; ++i)
           p.AddSlide(0.5f, 1.0f, 0.5f)
               .savedObjects.push_back(DriftingLeaves(kMaxParticlesPerList));
       }},
      {"leaf copies", 5.0, [](ProjectBuilder& p) {
         p.AddSlide(0.5f, 60.0f, 0.5f).savedObjects.push_back(DriftingLeaves(kMaxParticlesPerList));
       }}};
  const auto configure = [](benchmark::internal::Benchmark* b) {
    b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  };
  configure(benchmark::RegisterBenchmark("demo", [](benchmark::State& s) { Demo(s, false); }));
  if (!beforeProgram.empty())
    configure(
        benchmark::RegisterBenchmark("demo (before)", [](benchmark::State& s) { Demo(s, true); }));
  for (const Case& c : cases) {
    const std::filesystem::path project = Write(FileName(c.name), c.build);
    for (const bool before : {false, true}) {
      if (before && beforeProgram.empty()) continue;
      const std::string name = c.name + (before ? " (before)" : "");
      configure(benchmark::RegisterBenchmark(
          name.c_str(),
          [&c, project, before](benchmark::State& state) { Play(state, c, project, before); }));
    }
  }
  const std::filesystem::path staying = WriteStayingSlide();
  for (const bool before : {false, true}) {
    if (before && beforeProgram.empty()) continue;
    configure(benchmark::RegisterBenchmark(
        before ? "staying torus (before)" : "staying torus",
        [staying, before](benchmark::State& state) { PlayStaying(state, staying, before); }));
  }
  std::vector<MeasuredShow> shows;
  for (uint32_t seed = 1; seed <= uint32_t(showSeeds); ++seed)
    for (size_t heavy = 0; heavy < kOrdinaryShowSlides; ++heavy)
      shows.push_back(WriteOrdinaryShow(seed, heavy));
  shows.push_back(DemoShow());
  for (const MeasuredShow& show : shows)
    for (const int processors : {2, 1})
      for (const bool before : {true, false}) {
        if (before && beforeProgram.empty()) continue;
        const std::string name = "changes/" + show.name + "/" + std::to_string(processors) +
                                 (processors == 1 ? " core" : " cores") +
                                 (before ? " (before)" : "");
        configure(benchmark::RegisterBenchmark(
            name.c_str(), [&show, processors, before](benchmark::State& state) {
              PlayChanges(state, show, processors, before);
            }));
      }
  return RunPlayerBench(folder, failures);
}
