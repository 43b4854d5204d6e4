// What the frame's draw budget leaves a frame of hostile projects, played by the Release player as
// a user starts it (player_process.h: its own process, full screen on an X display of --screen,
// 640x480 by default), each against the demo in the same run:
// - every object of the demo that holds a count of copies (sprites, god rays, 3D copies and
//   models, generators and classic particle systems), alone on its slide at the largest count the
//   player makes (131,072), and five of them together; the matrix code renderer at its smallest
//   cell;
// - 20 brushes of each kind the demo shows in each mode, on that kind's slide (over what the slide
//   shows besides), the other brushes taken off;
// - a butterfly object whose damaged count asks for 0xC4FFFFFF copies (the player makes 131,072);
// - drifting models of 375,000, 1,000,000 and 2,000,000 faces with 8 copies.
// Each project but the butterflies' is the demo's own, written with that one slide
// (WriteDemoProject's edit).
// first_cpu_ms is the player's processor time from its start to its first swap (first_ms the time,
// the median of --runs), largest_frame_cpu_ms the most processor time between two swaps after the
// first, frame_cpu_ms their mean, frame_x_demo that against the demo's, and told the lines the
// player wrote of what the budget left out. The player plays --play_seconds after its first frame
// and on until --frames frames followed it, waiting --wait seconds at most for the first and as
// long again for the others; a case whose first frame does not come within that is skipped, one
// whose next frames do not come is labelled so. Goals, in processor time: a first frame within
// 10 s and no frame above kFrameGoalSeconds, the time of a frame at the budget. A project that
// misses a goal is labelled with it, stderr names it at the end and the program ends with exit
// code 1. Each project also runs on --before=PATH (a player built from an earlier commit), which
// no goal holds. The goals are set for one core with one rasteriser thread:
//   LP_NUM_THREADS=1 taskset -c 3 frame_budget_bench [--before=PATH] [--screen=640x480]
//       [--play_seconds=4] [--frames=2] [--wait=60] [--shard=K/N] [--runs=1] [--player=PATH]
//       [benchmark flags]
// --shard=K/N plays only the cases whose place in the list leaves K when divided by N (and the
// demo), for runs on N cores at once.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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
#include "renderers/brush/ds_fx_constructor.h"
#include "renderers/matrix_code/ds_matrix_code_light.h"
#include "tools/project_writer/butterfly_bomb.h"
#include "tools/project_writer/model_meshes.h"
#include "tools/project_writer/ordinary_scenes.h"
#include "tools/project_writer/project_builder.h"

namespace {

constexpr double kFirstFrameGoalSeconds = 10.0, kFrameGoalSeconds = 5.0;
constexpr int kBrushesOfAKind = 20;

double playSeconds = 4, waitSeconds = 60;
int runs = 1, framesAfterFirst = 2;
std::string screen = "640x480";
std::string playerProgram = SCENE_PLAYER_PROGRAM;
std::string beforeProgram;
std::filesystem::path folder;
std::vector<std::string> failures;

// A case: the demo's slide `slide` alone, changed by `change`; or a project of its own.
struct Case {
  Case(std::string name, size_t slide, std::function<void(DS_SlideContainer&)> change)
      : name(std::move(name)), slide(slide), change(std::move(change)) {}
  Case(std::string name, std::function<void(ProjectBuilder&)> own)
      : name(std::move(name)), own(std::move(own)) {}

  std::string name;
  size_t slide = 0;
  std::function<void(DS_SlideContainer&)> change;
  std::function<void(ProjectBuilder&)> own;
  // Objects of other slides (slide, place) brought onto this one after `change`: at their
  // largest counts, a brush as 20 of it in mode 2.
  std::vector<std::pair<size_t, size_t>> gather;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  std::vector<std::string> brushKinds;
  // Objects with counts, taken five at a time onto the slide of the first of them.
  std::vector<std::pair<size_t, size_t>> allCounted, allBrushes;
  (void)WriteDemoVariant([&](DS_SlideShow_Light& root) {
    for (size_t s = 0; s < root.slides.size(); ++s) {
      DS_SlideContainer* slide = root.slides[s].Get();
      if (slide == nullptr) continue;
      if (dynamic_cast<DS_MatrixCodeLight*>(slide->renderer.Get()) != nullptr) {
        cases.push_back({"the matrix code at its smallest cell", s, [](DS_SlideContainer& on) {
                           if (auto* code = dynamic_cast<DS_MatrixCodeLight*>(on.renderer.Get()))
                             code->cellSize.RawValue() = 1;
                         }});
      }
      for (size_t o = 0; o < slide->savedObjects.size(); ++o) {
        DS_ABObj_Constructor* object = slide->savedObjects[o].get();
        if (object == nullptr) continue;
        const std::string kind = KindOf(*object);
        if (dynamic_cast<DS_FX_Constructor*>(object) != nullptr) {
          if (std::find(brushKinds.begin(), brushKinds.end(), kind) != brushKinds.end()) continue;
          brushKinds.push_back(kind);
          allBrushes.emplace_back(s, o);
          for (const int mode : {0, 1, 2}) {
            cases.push_back({"20 brushes of " + kind + " in mode " + std::to_string(mode), s,
                             [o, mode](DS_SlideContainer& on) {
                               auto& objects = on.savedObjects;
                               auto* brush = dynamic_cast<DS_FX_Constructor*>(objects[o].get());
                               if (brush == nullptr) return;
                               std::unique_ptr<DS_FX_Constructor> kept = brush->Clone();
                               std::erase_if(objects, [](const auto& other) {
                                 return dynamic_cast<DS_FX_Constructor*>(other.get()) != nullptr;
                               });
                               for (int i = 0; i < kBrushesOfAKind; ++i) {
                                 std::unique_ptr<DS_FX_Constructor> copy = kept->Clone();
                                 copy->guid = GUID::Create();
                                 copy->mode.RawValue() = mode;
                                 objects.push_back(std::move(copy));
                               }
                             }});
          }
          continue;
        }
        if (!RaiseToTheLargestCount(*object)) continue;
        allCounted.emplace_back(s, o);
        cases.push_back({kind + " of slide " + std::to_string(s), s, [o](DS_SlideContainer& on) {
                           auto& objects = on.savedObjects;
                           std::unique_ptr<DS_ABObj_Constructor> kept = std::move(objects[o]);
                           objects.clear();
                           on.savedExtraObjects.clear();
                           if (kept && RaiseToTheLargestCount(*kept))
                             objects.push_back(std::move(kept));
                         }});
      }
    }
  });
  // Five kinds at their largest counts together, on the first one's slide: the objects are moved
  // there from their own slides before that slide is kept alone.
  for (size_t group = 0; group + 5 <= allCounted.size(); group += 5) {
    Case together{"five kinds together, from " + std::to_string(group), allCounted[group].first,
                  [](DS_SlideContainer& on) {
                    on.savedObjects.clear();
                    on.savedExtraObjects.clear();
                  }};
    together.gather.assign(allCounted.begin() + std::ptrdiff_t(group),
                           allCounted.begin() + std::ptrdiff_t(group + 5));
    cases.push_back(std::move(together));
  }
  // 20 brushes of every kind together, in mode 2, on the first brush's slide.
  if (!allBrushes.empty()) {
    Case every{"20 brushes of every kind in mode 2", allBrushes.front().first,
               [](DS_SlideContainer& on) {
                 on.savedObjects.clear();
                 on.savedExtraObjects.clear();
               }};
    every.gather = allBrushes;
    cases.push_back(std::move(every));
  }
  cases.push_back({"butterflies of count 0xC4FFFFFF",
                   [](ProjectBuilder& p) { AddButterflySlide(p, kButterflyBombCount); }});
  // Models of 375,000 to 2,000,000 faces, 8 copies drifting over the garden's dawn.
  for (const uint32_t faces : {375000u, 1000000u, 2000000u}) {
    cases.push_back({"a model of " + std::to_string(faces) + " faces, 8 copies", 0,
                     [faces](DS_SlideContainer& on) {
                       auto model = std::make_unique<DS_3D_in_2D_array_Constructor>();
                       model->name = u"Model";
                       model->mesh.path = u"model.x";
                       model->mesh.bytes = ModelMesh(faces);
                       model->picture.path = u"leaf.png";
                       for (const NamedFile& picture : Inputs().pictures)
                         if (picture.name == u"leaf.png") model->picture.bytes = picture.bytes;
                       model->count.RawValue() = 8;
                       model->drift.size.SetValue(200);
                       model->drift.speed.SetValue(8);
                       on.savedObjects.clear();
                       on.savedExtraObjects.clear();
                       on.savedObjects.push_back(std::move(model));
                     }});
  }
  return cases;
}

// The demo with slide `c.slide` alone, changed, held a minute; or the case's own project.
std::filesystem::path Write(const Case& c, size_t index) {
  const std::filesystem::path file = folder / ("case_" + std::to_string(index) + ".prj");
  if (c.own) {
    ProjectBuilder project;
    c.own(project);
    project.WriteFile(file);
    return file;
  }
  const std::vector<uint8_t> bytes = WriteDemoVariant([&](DS_SlideShow_Light& root) {
    std::vector<std::unique_ptr<DS_ABObj_Constructor>> gathered;
    for (const auto& [from, place] : c.gather)
      gathered.push_back(std::move(root.slides.at(from)->savedObjects.at(place)));
    DS_SafePtr<DS_SlideContainer> slide = root.slides.at(c.slide);
    root.slides = {slide};
    slide->hold.RawValue() = 60.0f;
    c.change(*slide);
    for (auto& object : gathered) {
      if (!object) continue;
      // A brush comes as 20 of it in mode 2; any other object at its largest count.
      if (auto* brush = dynamic_cast<DS_FX_Constructor*>(object.get())) {
        for (int i = 0; i < kBrushesOfAKind; ++i) {
          std::unique_ptr<DS_FX_Constructor> copy = brush->Clone();
          copy->guid = GUID::Create();
          copy->mode.RawValue() = 2;
          slide->savedObjects.push_back(std::move(copy));
        }
      } else if (RaiseToTheLargestCount(*object)) {
        slide->savedObjects.push_back(std::move(object));
      }
    }
  });
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return file;
}

struct Figures {
  double first = 0, firstProcessor = 0, frame = 0, largestFrame = 0;
  int frames = 0;
};

// The lines a player wrote of what the frame's budget left out or cut.
int Told(const std::string& said) {
  int told = 0;
  for (size_t at = said.find("budget"); at != std::string::npos; at = said.find("budget", at + 1))
    ++told;
  return told;
}

std::optional<Figures> Measure(benchmark::State& state, const std::string& program,
                               const std::filesystem::path& project, const std::string& name) {
  std::vector<PlayerRun> played;
  const std::string noFrame = "no frame within " + std::to_string(int(waitSeconds)) + " s";
  for (auto _ : state) {
    if (!PlayRuns(state, program, project, playSeconds, runs, played, noFrame.c_str(), waitSeconds,
                  framesAfterFirst)) {
      failures.push_back(name + ": " + noFrame);
      return std::nullopt;
    }
  }
  Figures f;
  const PlayerRun& playedOn = played.front();
  f.frames = playedOn.frames;
  if (playedOn.frames > 1) f.frame = playedOn.playedProcessor / (playedOn.frames - 1);
  f.largestFrame = playedOn.longestProcessor;
  state.counters["told"] = Told(playedOn.said);
  std::sort(played.begin(), played.end(),
            [](const PlayerRun& a, const PlayerRun& b) { return a.first < b.first; });
  f.first = played[played.size() / 2].first;
  f.firstProcessor = played[played.size() / 2].firstProcessor;
  state.SetIterationTime(f.first);
  state.counters["first_ms"] = f.first * 1e3;
  state.counters["first_cpu_ms"] = f.firstProcessor * 1e3;
  state.counters["frame_cpu_ms"] = f.frame * 1e3;
  state.counters["largest_frame_cpu_ms"] = f.largestFrame * 1e3;
  state.counters["frames"] = playedOn.frames;
  return f;
}

std::optional<Figures> demo;

void Demo(benchmark::State& state) {
  demo = Measure(state, playerProgram, SCENE_DEMO_PROJECT, "demo");
}

// One case on `program`; the goals hold the player of this build (`after`) only.
void OneCase(benchmark::State& state, const Case& c, const std::filesystem::path& project,
             const std::string& program, bool after) {
  const std::optional<Figures> f = Measure(state, program, project, c.name);
  if (!f) return;
  if (demo && demo->frame > 0) state.counters["frame_x_demo"] = f->frame / demo->frame;
  std::string label;
  if (f->frames < 1 + framesAfterFirst)
    label = "only " + std::to_string(f->frames - 1) + " frames after the first within " +
            std::to_string(int(waitSeconds)) + " s; ";
  if (!after) {
    if (!label.empty()) state.SetLabel(label);
    return;
  }
  std::string missed;
  if (f->firstProcessor > kFirstFrameGoalSeconds) missed += "first frame within 10 s";
  // A frame that did not come within the wait is past the goal too.
  const double frameWait = std::max(playSeconds, waitSeconds);
  const double largest =
      f->frames < 1 + framesAfterFirst ? std::max(f->largestFrame, frameWait) : f->largestFrame;
  if (largest > kFrameGoalSeconds)
    missed += std::string(missed.empty() ? "" : ", ") + "every frame within 5 s";
  if (missed.empty()) {
    state.SetLabel(label + "goals met");
  } else {
    state.SetLabel(label + "GOAL MISSED: " + missed);
    failures.push_back(c.name + ": goal missed: " + missed);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The display is made of --screen's size; the program runs again on it with all its arguments.
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind("--screen=", 0) == 0) screen = argv[i] + 9;
  if (!RunOnADisplay(argc, argv, screen + "x24")) return 2;
  std::string frames, wait, shard = "0/1";
  TakeValueFlag(argc, argv, "--screen=", screen);
  TakeValueFlag(argc, argv, "--shard=", shard);
  size_t shardOf = 0, shards = 1;
  if (std::sscanf(shard.c_str(), "%zu/%zu", &shardOf, &shards) != 2 || shardOf >= shards) {
    std::fprintf(stderr, "%s: --shard=K/N needs K below N\n", argv[0]);
    return 2;
  }
  TakeValueFlag(argc, argv, "--frames=", frames);
  TakeValueFlag(argc, argv, "--wait=", wait);
  if (!frames.empty()) framesAfterFirst = std::atoi(frames.c_str());
  if (!wait.empty()) waitSeconds = std::atof(wait.c_str());
  if (framesAfterFirst < 0 || waitSeconds <= 0) {
    std::fprintf(stderr, "%s: --frames must be 0 or more and --wait above 0\n", argv[0]);
    return 2;
  }
  const auto made = StartPlayerBench(argc, argv, "frame_budget", playSeconds, runs, playerProgram,
                                     &beforeProgram);
  if (!made) return 2;
  benchmark::AddCustomContext("screen", screen);
  folder = *made;
  RegisterProgramClasses();
  static const std::vector<Case> cases = Cases();
  benchmark::RegisterBenchmark("demo", Demo)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  for (size_t i = shardOf; i < cases.size(); i += shards) {
    const std::filesystem::path project = Write(cases[i], i);
    for (const bool after : {false, true}) {
      const std::string program = after ? playerProgram : beforeProgram;
      if (program.empty()) continue;
      benchmark::RegisterBenchmark((cases[i].name + (after ? "/after" : "/before")).c_str(),
                                   [i, project, program, after](benchmark::State& state) {
                                     OneCase(state, cases[i], project, program, after);
                                   })
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  return RunPlayerBench(folder, failures);
}
