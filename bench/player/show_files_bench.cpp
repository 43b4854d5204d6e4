// What the files of a show cost the Release player while it plays, as a user starts it
// (player_process.h: its own process on an X display of 640 x 480; the goals are set for one core
// with one rasteriser thread, LP_NUM_THREADS=1 under taskset -c N), against the demo measured in
// the same run and, with --before=PATH, the player of an earlier commit on the same projects:
// - outside pictures: 16 slides of 1 s, each a few drifting copies of a leaf whose picture is an
//   outside 4096 x 4096 PNG of its own (a record that names the file and carries no bytes).
//   Goals: a peak within the demo's + 300 MiB, no frame over 100 ms.
// - module pictures: 40 slides of 0.3 s, each on a 100 MiB picture of a module of its own (a PNG
//   of 5,120 x 5,120 pixels, stored), which change faster than the pictures decode. Goal: no
//   frame over 100 ms.
// - meshes: 30 slides of 0.5 s, each a drifting copy of its own 16 MiB .x (65,000 vertices,
//   750,000 faces). Each frame is seen through the swap clock (each slide has a background of its
//   own colour; a frame shows a model where its pixels are grey), each .x reader through /proc
//   (the file it reads, its processor time until it ends). A reading cut short (its slide went, or
//   would have before it ended) is one that used less than 80 % of the processor time a whole
//   reading of the file takes (whole_reading_cpu_s, the reader run alone on it). Goal: the
//   processor time of the readings cut short, which no model shows, at most 10 % of the readers'
//   time; drawn_first_frame, drawn_later and not_drawn count the slides' showings by what their
//   frames show of the model (one copy of 750,000 faces: a frame that draws it is slow).
// - 100 slides: the demo's objects, each alone on a slide of 1 s, each of the demo's 96 kinds
//   first, those that hold a count of copies at the largest the player makes (131,072), played
//   125 s: through the show and back to its first, light, slides. Goals: a peak within the demo's
//   + 300 MiB, and the least memory of the last 10 s within the demo's + 300 MiB too (what the
//   heavy slides took is given back).
// - endings: SIGTERM at five moments of two plain slides, while pictures decode (the outside
//   pictures' show), while meshes are read (the meshes' show) and while sounds load (eight WAVE
//   sounds of 582 s on the first slide): the time from the signal to the player's end. Goal:
//   within 100 ms.
// longest_frame_ms is the longest time between two frames after the first, frames_over_100ms how
// many took longer than 100 ms; peak_MiB the player's peak resident size, end_MiB its least
// resident size in the last 10 s of the play. A goal missed by this build's player labels the
// run, is named on stderr at the end and ends the program with exit code 1.
//
//   LP_NUM_THREADS=1 taskset -c 3 show_files_bench [--before=PATH] [--player=PATH]
//       [benchmark flags]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "demo_variants.h"
#include "mesh_slides.h"
#include "objects/text3d/ds_3d_in_2d_array_constructor.h"
#include "platform/audio/wave_bytes.h"
#include "platform/gfx/mesh/x_reply.h"
#include "platform/gfx_image/library_pictures.h"
#include "platform/gfx_image/picture_bytes.h"
#include "platform/process_state.h"
#include "player/entry/program_class_lists.h"
#include "player/scene/ds_slide_container.h"
#include "player/scene/ds_slide_show_light.h"
#include "player/sound/ds_wav_constructor.h"
#include "player/support/pe_module_writer.h"
#include "player_bench_main.h"
#include "renderers/light/ds_2d_light.h"
#include "tools/project_writer/dds_picture.h"
#include "tools/project_writer/project_builder.h"

namespace {

namespace fs = std::filesystem;

constexpr double kPeakAboveDemoGoalMiB = 300, kFrameGoalSeconds = 0.1, kEndingGoalSeconds = 0.1;
constexpr double kUnshownShareGoal = 0.1;

std::string playerProgram = SCENE_PLAYER_PROGRAM;
std::string beforeProgram;
fs::path folder;
std::vector<std::string> failures;
std::map<std::string, double> demoPeakMiB;  // by player

// ---- projects ----

// The background colour (0xRRGGBB) of slide `index` of `count`: hues around the circle, none grey.
uint32_t BackgroundOf(int index, int count) {
  const double hue = 6.0 * index / count;
  const int sector = int(hue) % 6;
  const double f = hue - std::floor(hue);
  const int high = 160, low = 40, rise = low + int((high - low) * f), fall = high - (rise - low);
  const int rgb[6][3] = {{high, rise, low}, {fall, high, low}, {low, high, rise},
                         {low, fall, high}, {rise, low, high}, {high, low, fall}};
  return uint32_t(rgb[sector][0]) << 16 | uint32_t(rgb[sector][1]) << 8 | uint32_t(rgb[sector][2]);
}

// A slide on a background of its own colour, the `index`th of `count` around the circle of hues.
DS_SlideContainer& AddColouredSlide(ProjectBuilder& project, int index, int count, float fade,
                                    float hold) {
  return AddColouredSlide(project, index, BackgroundOf(index, count), fade, hold);
}

// `count` names of one file: the first written by `write`, the others hard links to it, so that
// the player reads each as a file of its own.
std::vector<fs::path> FileTimes(const std::string& name, const std::string& extension, int count,
                                const std::function<void(const fs::path&)>& write) {
  std::vector<fs::path> files;
  for (int i = 0; i < count; ++i) {
    files.push_back(folder / (name + std::to_string(i) + extension));
    if (i == 0) {
      write(files.front());
    } else {
      fs::create_hard_link(files.front(), files.back());
    }
  }
  return files;
}

// A PNG of `side` x `side` pixels of a photo's detail (gradients under a little noise), at zlib's
// `level` of compression (0: stored, a byte a sample).
void WriteNoisyPng(const fs::path& file, int side, int channels, int level) {
  const std::vector<uint8_t> png = gfx_image_test::WritePng(
      {side, side, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, 8, false, level},
      [side, channels](int y, uint8_t* row) {
        uint32_t noise = uint32_t(y) * 2654435761u + 1;
        for (int x = 0; x < side; ++x) {
          noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
          uint8_t* pixel = row + size_t(x) * channels;
          pixel[0] = uint8_t(x / 16 + (noise & 7));
          pixel[1] = uint8_t(y / 16 + ((noise >> 3) & 7));
          pixel[2] = uint8_t((x + y) / 32 + ((noise >> 6) & 7));
          if (channels == 4) pixel[3] = 0xFF;
        }
      });
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

fs::path OutsidePictures() {
  const fs::path leaf = folder / "leaf.x";
  WriteLeaf(leaf);
  const std::vector<fs::path> pictures =
      FileTimes("large", ".png", 16, [](const fs::path& file) { WriteNoisyPng(file, 4096, 3, 6); });
  ProjectBuilder project;
  for (int i = 0; i < 16; ++i) {
    DS_SlideContainer& slide = AddColouredSlide(project, i, 16, 0.1f, 0.8f);
    ResourceDataRecord picture;
    picture.path = FromUtf8(pictures[size_t(i)].string());
    AddCopies(slide, leaf, std::move(picture));
  }
  const fs::path file = folder / "outside_pictures.prj";
  project.WriteFile(file);
  return file;
}

fs::path ModulePictures() {
  // 5,120 x 5,120 pixels of four bytes, stored: 100 MiB, scaled down to 4,096 x 4,096.
  const fs::path picture = folder / "module_picture.png";
  WriteNoisyPng(picture, 5120, 4, 0);
  const std::optional<std::vector<uint8_t>> bytes = sys::ReadWholeFile(picture);
  const std::vector<fs::path> modules = FileTimes("module", ".dll", 40, [&](const fs::path& file) {
    PeModuleWriter().Add({u"DDS", 0}, 1, bytes.value_or(std::vector<uint8_t>())).WriteTo(file);
  });
  fs::remove(picture);
  ProjectBuilder project;
  for (int i = 0; i < 40; ++i) {
    DS_SlideContainer& slide = project.AddSlide(0.05f, 0.2f, 0.05f);
    if (DS_2D_Light* renderer = ProjectBuilder::RendererOf(slide))
      renderer->backgroundLink = DS_ImageFileLink(FromUtf8(modules[size_t(i)].string()), 1);
  }
  const fs::path file = folder / "module_pictures.prj";
  project.WriteFile(file);
  return file;
}

constexpr int kMeshSlides = 30;

std::vector<fs::path> meshFiles;

fs::path Meshes() {
  meshFiles = FileTimes("mesh", ".x", kMeshSlides,
                        [](const fs::path& file) { WriteGridMesh(file, 750000); });
  ProjectBuilder project;
  for (int i = 0; i < kMeshSlides; ++i)
    AddCopies(AddColouredSlide(project, i, kMeshSlides, 0.1f, 0.3f), meshFiles[size_t(i)],
              WhitePicture(), 1);
  const fs::path file = folder / "meshes.prj";
  project.WriteFile(file);
  return file;
}

// 100 slides of 1 s, each of one object of the demo on its renderer (the first of each of the
// demo's kinds, then the next objects of the demo), those that hold a count of copies at the
// largest the player makes.
fs::path HundredSlides() {
  const std::vector<uint8_t> bytes = WriteDemoVariant([](DS_SlideShow_Light& root) {
    struct Object {
      std::unique_ptr<DS_ABObj_Constructor> description;
      DS_SafePtr<DS_2D_Light> renderer;
    };
    std::vector<Object> firsts, others;
    std::set<std::string> kinds;
    for (const DS_SafePtr<DS_SlideContainer>& demo : root.slides) {
      if (!demo) continue;
      for (std::unique_ptr<DS_ABObj_Constructor>& object : demo->savedObjects) {
        if (!object) continue;
        (kinds.insert(KindOf(*object)).second ? firsts : others)
            .push_back({std::move(object), demo->renderer});
      }
    }
    for (Object& other : others)
      firsts.push_back(std::move(other));
    std::vector<DS_SafePtr<DS_SlideContainer>> slides;
    for (Object& object : firsts) {
      if (slides.size() == 100) break;
      (void)RaiseToTheLargestCount(*object.description);
      DS_SafePtr<DS_SlideContainer> slide(std::make_unique<DS_SlideContainer>());
      slide->renderer = object.renderer;
      slide->fadeIn.RawValue() = 0.1f;
      slide->hold.RawValue() = 0.8f;
      slide->fadeOut.RawValue() = 0.1f;
      slide->savedObjects.push_back(std::move(object.description));
      slides.push_back(std::move(slide));
    }
    root.slides = std::move(slides);
  });
  const fs::path file = folder / "hundred_slides.prj";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return file;
}

// Eight WAVE sounds of 582 s of 8 kHz 8-bit mono (98 MiB each decoded for the device) on the
// first of two slides of 3 s.
fs::path Sounds() {
  using namespace wave_bytes;
  std::vector<uint8_t> samples(size_t(8000 * 582));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = uint8_t(128 + 40 * ((i / 20) % 2));
  const std::vector<uint8_t> wave =
      Riff({Chunk("fmt ", Format(1, 1, 8000, 8)), Chunk("data", samples)});
  ProjectBuilder project;
  for (int s = 0; s < 2; ++s) {
    DS_SlideContainer& slide = AddColouredSlide(project, s, 2, 0.5f, 2.0f);
    if (s > 0) continue;
    for (int i = 0; i < 8; ++i) {
      auto sound = std::make_unique<DS_WAV_Constructor>();
      sound->link = project.StorePicture(u"sound" + FromUtf8(std::to_string(i)) + u".wav", wave);
      slide.savedObjects.push_back(std::move(sound));
    }
  }
  const fs::path file = folder / "sounds.prj";
  project.WriteFile(file);
  return file;
}

// Two plain slides of 3 s, for the time an ending takes with nothing to read.
fs::path PlainSlides() {
  ProjectBuilder project;
  for (int s = 0; s < 2; ++s)
    AddColouredSlide(project, s, 2, 0.5f, 2.0f);
  const fs::path file = folder / "plain.prj";
  project.WriteFile(file);
  return file;
}

// ---- watching the player ----

struct Frame {
  double at = 0;        // seconds from the player's start
  uint32_t background;  // its commonest colour that is no grey
  int modelPixels = 0;  // its grey pixels (of a sample)
};

struct Reading {
  std::string file;
  double start = 0, last = 0;  // seconds from the player's start: first and last seen
  double processor = 0;        // the reader's processor seconds when last seen
};

struct Watched {
  std::vector<Frame> frames;
  std::map<pid_t, Reading> readings;
  std::vector<std::pair<double, long>> resident;  // (seconds, KiB)
  long peakKiB = 0;
  std::optional<double> ending;  // seconds from the signal to the end

  double LongestFrame() const {
    double longest = 0;
    for (size_t i = 2; i < frames.size(); ++i)
      longest = std::max(longest, frames[i].at - frames[i - 1].at);
    return longest;
  }
  int FramesOver(double seconds) const {
    int over = 0;
    for (size_t i = 2; i < frames.size(); ++i)
      over += frames[i].at - frames[i - 1].at > seconds ? 1 : 0;
    return over;
  }
  // The least resident size from `from` seconds on, in MiB.
  double LeastResidentFrom(double from) const {
    std::optional<long> least;
    for (const auto& [at, kib] : resident)
      if (at >= from && (!least || kib < *least)) least = kib;
    return double(least.value_or(0)) / 1024;
  }
};

long ResidentKiB(pid_t process) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// The processor seconds of a process; nothing once it has gone.
std::optional<double> ProcessorSeconds(pid_t process) {
  std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  double user = 0, system = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) user = std::atof(field.c_str());
    if (i == 15) {
      system = std::atof(field.c_str());
      break;
    }
  }
  return (user + system) / double(sysconf(_SC_CLK_TCK));
}

struct WatchOptions {
  double seconds = 10;                // after the first frame
  bool pixels = false;                // the frames' colours
  bool readers = false;               // the .x readers
  std::optional<double> signalAfter;  // SIGTERM this long after the first frame
};

// Plays `project` on `program` as PlayInProcess does, watching what `options` asks; nothing when
// it showed no frame within a minute.
std::optional<Watched> Watch(const std::string& program, const fs::path& project,
                             const WatchOptions& options) {
  int swaps[2];
  if (pipe(swaps) != 0) return std::nullopt;
  const double start = MonotonicSeconds();
  const pid_t child = StartPlayerProcess(program, project, swaps, options.pixels);
  if (child < 0) return std::nullopt;
  Watched watched;
  double lastLook = 0;
  for (;;) {
    const double now = MonotonicSeconds() - start;
    const double end = watched.frames.empty() ? 60 : watched.frames.front().at + options.seconds;
    if (now >= end) break;
    if (options.signalAfter && !watched.frames.empty() &&
        now >= watched.frames.front().at + *options.signalAfter) {
      const double signalled = MonotonicSeconds();
      kill(child, SIGTERM);
      while (waitpid(child, nullptr, WNOHANG) == 0)
        usleep(200);
      watched.ending = MonotonicSeconds() - signalled;
      close(swaps[0]);
      return watched;
    }
    pollfd wait{swaps[0], POLLIN, 0};
    if (poll(&wait, 1, 2) > 0) {
      double swap[4] = {};
      const ssize_t size = options.pixels ? sizeof swap : 2 * sizeof(double);
      if (read(swaps[0], swap, size_t(size)) != size) break;  // the player ended
      watched.frames.push_back({swap[0] - start, uint32_t(swap[2]), int(swap[3])});
    }
    if (now - lastLook >= 0.01) {
      lastLook = now;
      const long kib = ResidentKiB(child);
      if (kib > 0) watched.resident.emplace_back(now, kib);
      if (options.readers) {
        for (const pid_t reader : ChildrenNamed(child, "scene_x_reader")) {
          const std::optional<double> processor = ProcessorSeconds(reader);
          if (!processor) continue;
          auto [at, added] = watched.readings.try_emplace(reader);
          if (added) {
            std::error_code error;
            at->second.file =
                fs::read_symlink("/proc/" + std::to_string(reader) + "/fd/0", error).string();
            at->second.start = now;
          }
          at->second.last = now;
          at->second.processor = *processor;
        }
      }
    }
  }
  watched.peakKiB = PeakKiB(child);
  kill(child, SIGTERM);
  close(swaps[0]);
  waitpid(child, nullptr, 0);
  if (watched.frames.empty()) return std::nullopt;
  return watched;
}

// ---- the cases ----

void Missed(benchmark::State& state, const std::string& what, const std::string& which,
            const std::string& missed) {
  if (missed.empty() || which != "after") return;
  state.SetLabel("GOAL MISSED:" + missed);
  failures.push_back(what + ": goal missed:" + missed);
}

void Demo(benchmark::State& state, const std::string& which, const std::string& program) {
  for (auto _ : state) {
    const std::optional<Watched> run = Watch(program, SCENE_DEMO_PROJECT, {.seconds = 10});
    if (!run) {
      state.SkipWithError("the player showed no frame");
      return;
    }
    demoPeakMiB[which] = double(run->peakKiB) / 1024;
    state.counters["peak_MiB"] = demoPeakMiB[which];
  }
}

// Reports the frames and the peak of a run; answers the goals missed.
std::string FramesAndPeak(benchmark::State& state, const std::string& which, const Watched& run,
                          bool frameGoal, bool peakGoal) {
  std::string missed;
  state.counters["longest_frame_ms"] = run.LongestFrame() * 1e3;
  state.counters["frames_over_100ms"] = run.FramesOver(kFrameGoalSeconds);
  state.counters["frames"] = double(run.frames.size());
  state.counters["peak_MiB"] = double(run.peakKiB) / 1024;
  if (frameGoal && run.FramesOver(kFrameGoalSeconds) > 0) missed += " frames";
  if (const auto demo = demoPeakMiB.find(which); demo != demoPeakMiB.end()) {
    const double above = double(run.peakKiB) / 1024 - demo->second;
    state.counters["peak_above_demo_MiB"] = above;
    if (peakGoal && above > kPeakAboveDemoGoalMiB) missed += " peak";
  }
  return missed;
}

void PlayedThrough(benchmark::State& state, const std::string& name, const std::string& which,
                   const std::string& program, const fs::path& project, double seconds,
                   bool peakGoal) {
  for (auto _ : state) {
    const std::optional<Watched> run = Watch(program, project, {.seconds = seconds});
    if (!run) {
      state.SkipWithError("the player showed no frame");
      return;
    }
    Missed(state, name, which, FramesAndPeak(state, which, *run, true, peakGoal));
  }
}

void HundredSlidesCase(benchmark::State& state, const std::string& which,
                       const std::string& program, const fs::path& project) {
  for (auto _ : state) {
    const std::optional<Watched> run = Watch(program, project, {.seconds = 125});
    if (!run) {
      state.SkipWithError("the player showed no frame");
      return;
    }
    // Its frames draw objects at their largest counts: they are as slow as the frame's budget
    // lets them be.
    std::string missed = FramesAndPeak(state, which, *run, false, true);
    // The show has come back to its first slides, light ones, by then.
    const double end = run->LeastResidentFrom(run->frames.front().at + 115);
    state.counters["end_MiB"] = end;
    if (const auto demo = demoPeakMiB.find(which); demo != demoPeakMiB.end()) {
      state.counters["end_above_demo_MiB"] = end - demo->second;
      if (end - demo->second > kPeakAboveDemoGoalMiB) missed += " end";
    }
    Missed(state, "100 slides", which, missed);
  }
}

// The processor seconds the .x reader beside `program` takes for all of `mesh` (the least of three
// readings), as the player runs it: the file on its standard input.
double WholeReading(const std::string& program, const fs::path& mesh) {
  const fs::path reader = fs::path(program).parent_path() / "scene_x_reader";
  double least = 0;
  for (int i = 0; i < 3; ++i) {
    const pid_t child = fork();
    if (child == 0) {
      const int input = open(mesh.c_str(), O_RDONLY);
      const int quiet = open("/dev/null", O_WRONLY);
      if (input < 0 || quiet < 0 || dup2(input, STDIN_FILENO) < 0 || dup2(quiet, STDOUT_FILENO) < 0)
        _exit(127);
      setenv(gfx::xfile::kReaderParentVariable, std::to_string(getppid()).c_str(), 1);
      execl(reader.c_str(), reader.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    rusage usage{};
    int status = 0;
    if (child < 0 || wait4(child, &status, 0, &usage) != child) return 0;
    const double seconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    if (i == 0 || seconds < least) least = seconds;
  }
  return least;
}

void MeshesCase(benchmark::State& state, const std::string& which, const std::string& program,
                const fs::path& project) {
  for (auto _ : state) {
    const std::optional<Watched> run =
        Watch(program, project, {.seconds = 40, .pixels = true, .readers = true});
    if (!run) {
      state.SkipWithError("the player showed no frame");
      return;
    }
    // Each frame's slide by its background; -1 in a fade.
    const auto slideOf = [](const Frame& frame) {
      for (int i = 0; i < kMeshSlides; ++i) {
        const uint32_t want = BackgroundOf(i, kMeshSlides);
        int off = 0;
        for (int shift : {0, 8, 16})
          off = std::max(
              off, std::abs(int((frame.background >> shift) & 0xFF) - int((want >> shift) & 0xFF)));
        if (off <= 6) return i;
      }
      return -1;
    };
    // Each showing of a slide: its slide, its frames' span, drawn from its first frame, drawn.
    struct Showing {
      int slide;
      double from, to;
      bool first, drawn;
    };
    std::vector<Showing> showings;
    for (const Frame& frame : run->frames) {
      const int slide = slideOf(frame);
      if (slide < 0) continue;
      if (showings.empty() || showings.back().slide != slide)
        showings.push_back({slide, frame.at, frame.at, frame.modelPixels > 0, false});
      showings.back().to = frame.at;
      showings.back().drawn = showings.back().drawn || frame.modelPixels > 0;
    }
    // A reading cut short (by the show: its slide went, or would before it ended) used less of
    // the processor than a whole reading of its file; those the run's end cut short count not.
    const double whole = WholeReading(program, meshFiles.front());
    double readers = 0, unshown = 0;
    int readings = 0;
    for (const auto& [pid, reading] : run->readings) {
      if (reading.last > run->frames.front().at + 39.9) continue;
      ++readings;
      readers += reading.processor;
      if (reading.processor < 0.8 * whole) unshown += reading.processor;
    }
    int first = 0, later = 0, never = 0;
    for (const Showing& showing : showings)
      (showing.first ? first : showing.drawn ? later : never) += 1;
    state.counters["whole_reading_cpu_s"] = whole;
    state.counters["readings"] = readings;
    state.counters["readers_cpu_s"] = readers;
    state.counters["unshown_cpu_s"] = unshown;
    state.counters["unshown_share"] = readers > 0 ? unshown / readers : 0;
    state.counters["showings"] = double(showings.size());
    state.counters["drawn_first_frame"] = first;
    state.counters["drawn_later"] = later;
    state.counters["not_drawn"] = never;
    state.counters["longest_frame_ms"] = run->LongestFrame() * 1e3;
    std::string missed;
    if (readers > 0 && unshown > kUnshownShareGoal * readers) missed += " unshown";
    if (first == 0) missed += " none drawn";
    Missed(state, "meshes", which, missed);
  }
}

void EndingCase(benchmark::State& state, const std::string& name, const std::string& which,
                const std::string& program, const fs::path& project) {
  for (auto _ : state) {
    std::vector<double> endings;
    for (const double after : {0.15, 1.15, 1.6, 2.15, 3.4}) {
      const std::optional<Watched> run =
          Watch(program, project, {.seconds = 10, .signalAfter = after});
      if (!run || !run->ending) {
        state.SkipWithError("the player showed no frame");
        return;
      }
      endings.push_back(*run->ending);
    }
    std::sort(endings.begin(), endings.end());
    state.counters["ending_median_ms"] = endings[endings.size() / 2] * 1e3;
    state.counters["ending_longest_ms"] = endings.back() * 1e3;
    Missed(state, name, which, endings.back() > kEndingGoalSeconds ? " ending" : "");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!RunOnADisplay(argc, argv, "640x480x24")) return 2;
  double unusedSeconds = 1;
  int unusedRuns = 1;
  const auto made = StartPlayerBench(argc, argv, "show_files", unusedSeconds, unusedRuns,
                                     playerProgram, &beforeProgram);
  if (!made) return 2;
  folder = *made;
  RegisterProgramClasses();
  const fs::path outside = OutsidePictures(), modules = ModulePictures(), meshes = Meshes(),
                 hundred = HundredSlides(), sounds = Sounds(), plain = PlainSlides();

  std::vector<std::pair<std::string, std::string>> players{{"after", playerProgram}};
  if (!beforeProgram.empty()) players.insert(players.begin(), {"before", beforeProgram});
  const auto add = [](const std::string& name, std::function<void(benchmark::State&)> run) {
    benchmark::RegisterBenchmark(name.c_str(), std::move(run))
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  };
  for (const auto& [which, program] : players) {
    const std::string w = which, p = program;
    add("demo/" + w, [=](benchmark::State& s) { Demo(s, w, p); });
    add("outside pictures/" + w, [=](benchmark::State& s) {
      PlayedThrough(s, "outside pictures", w, p, outside, 20, true);
    });
    add("module pictures/" + w, [=](benchmark::State& s) {
      PlayedThrough(s, "module pictures", w, p, modules, 15, false);
    });
    add("meshes/" + w, [=](benchmark::State& s) { MeshesCase(s, w, p, meshes); });
    add("100 slides/" + w, [=](benchmark::State& s) { HundredSlidesCase(s, w, p, hundred); });
    add("ending of plain slides/" + w,
        [=](benchmark::State& s) { EndingCase(s, "ending of plain slides", w, p, plain); });
    add("ending while pictures decode/" + w,
        [=](benchmark::State& s) { EndingCase(s, "ending while pictures decode", w, p, outside); });
    add("ending while meshes are read/" + w,
        [=](benchmark::State& s) { EndingCase(s, "ending while meshes are read", w, p, meshes); });
    add("ending while sounds load/" + w,
        [=](benchmark::State& s) { EndingCase(s, "ending while sounds load", w, p, sounds); });
  }
  return RunPlayerBench(folder, failures);
}
