// How soon the Release player ends, as a user starts it (player_process.h: its own process, on an
// X display of 640 x 480, full screen), when its viewer closes it during a frame of seconds: a key
// that closes the window (Escape, Alt+F4), the window manager's request to close it
// (WM_DELETE_WINDOW, its close button) or its client killed (xkill). The frame is the demo's clock
// slide with the clock at the largest count the player makes, frame_budget_bench's case (about
// 10 s of processor time a frame on one processor), played on one processor with one rasteriser
// thread. Each event comes --into seconds after the window shows, in the show's first frame, and
// as long after the first swap, in a later one (the run is made again when a swap came first).
// ended_ms is the time from the event to the player's end (reaped), the median of --runs and
// ended_max_ms the longest; swaps_between the frames that ended between the two. Goal: 100 ms.
// A case of this build (not --before) that misses it is labelled, stderr names it at the end and
// the program ends with exit code 1.
//   taskset -c 3 key_ending_bench [--before=PATH] [--runs=3] [--into=1] [--player=PATH]
//       [benchmark flags]
// (--play_seconds, which the other benchmarks of the player take, plays no part.)
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "demo_variants.h"
#include "objects/text3d/ds_clock_constructor.h"
#include "player/entry/program_class_lists.h"
#include "player/scene/ds_slide_container.h"
#include "player/scene/ds_slide_show_light.h"
#include "player_bench_main.h"

// Last: Xlib's macros (None, Bool, Status) would rename what the headers above declare.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "bench/x_window_events.h"

namespace {

constexpr double kGoalMs = 100;
// Gives up on a run: no window, no first swap, no end.
constexpr double kLimitSeconds = 180;

int runs = 3;
double into = 1;
std::string playerProgram = SCENE_PLAYER_PROGRAM;
std::string beforeProgram;
std::filesystem::path folder;
std::vector<std::string> failures;

enum class Event { Escape, AltF4, CloseRequest, Killed };
const char* NameOf(Event event) {
  switch (event) {
    case Event::Escape:
      return "Escape";
    case Event::AltF4:
      return "Alt+F4";
    case Event::CloseRequest:
      return "a close request";
    case Event::Killed:
      return "its client killed";
  }
  return "";
}

void Send(Display* display, ::Window window, Event what) {
  switch (what) {
    case Event::Escape:
      SendKeyEvent(display, window, XK_Escape, true, 0);
      SendKeyEvent(display, window, XK_Escape, false, 0);
      break;
    case Event::AltF4:
      SendKeyEvent(display, window, XK_Alt_L, true, 0);
      SendKeyEvent(display, window, XK_F4, true, Mod1Mask);
      SendKeyEvent(display, window, XK_F4, false, Mod1Mask);
      SendKeyEvent(display, window, XK_Alt_L, false, Mod1Mask);
      break;
    case Event::CloseRequest:
      SendCloseRequest(display, window);
      break;
    case Event::Killed:
      XKillClient(display, window);
      break;
  }
  XSync(display, False);
}

struct Ending {
  double ms = 0;
  int swapsBetween = 0;
};

// Whether the preloaded clock writes a swap within `seconds`; it is taken.
bool NextSwap(int swaps, double seconds) {
  pollfd wait{swaps, POLLIN, 0};
  double swap[2] = {};
  return poll(&wait, 1, int(seconds * 1000)) == 1 && read(swaps, swap, sizeof swap) == sizeof swap;
}

// Swaps the preloaded clock writes within `seconds` (0: those written already).
int SwapsWithin(int swaps, double seconds) {
  int count = 0;
  const double end = MonotonicSeconds() + seconds;
  for (;;) {
    const double left = end - MonotonicSeconds();
    pollfd wait{swaps, POLLIN, 0};
    if (poll(&wait, 1, left > 0 ? int(left * 1000) : 0) <= 0) return count;
    double swap[2] = {};
    if (read(swaps, swap, sizeof swap) != sizeof swap) return count;
    ++count;
  }
}

// One run: `program` plays the project, `what` comes `into` seconds after its window shows (in
// its first frame) or after its first swap. Nothing when the run showed none of that in time, or
// a swap came before the event (so that the event fell between two frames).
std::optional<Ending> OneRun(const std::string& program, const std::filesystem::path& project,
                             Event what, bool firstFrame) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  XSetErrorHandler(IgnoreXErrors);
  int swaps[2];
  if (pipe(swaps) != 0) {
    XCloseDisplay(display);
    return std::nullopt;
  }
  const pid_t child = StartPlayerProcess(program, project, swaps, false, {}, 1);
  std::optional<Ending> ending;
  const double start = MonotonicSeconds();
  ::Window window = 0;
  while (child > 0 && (window = ShownWindow(display)) == 0 &&
         MonotonicSeconds() - start < kLimitSeconds && waitpid(child, nullptr, WNOHANG) == 0)
    usleep(2000);
  bool inAFrame = window != 0;
  if (inAFrame && !firstFrame) inAFrame = NextSwap(swaps[0], kLimitSeconds);
  if (inAFrame) inAFrame = SwapsWithin(swaps[0], into) == 0;
  if (inAFrame) {
    Send(display, window, what);
    const double sent = MonotonicSeconds();
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0 && MonotonicSeconds() - sent < kLimitSeconds)
      usleep(500);
    const double ended = MonotonicSeconds();
    if (ended - sent < kLimitSeconds)
      ending = Ending{(ended - sent) * 1e3, SwapsWithin(swaps[0], 0)};
  }
  if (child > 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  close(swaps[0]);
  XCloseDisplay(display);
  return ending;
}

void OneCase(benchmark::State& state, const std::filesystem::path& project, Event what,
             bool firstFrame, const std::string& program, bool after) {
  std::vector<Ending> endings;
  for (auto _ : state) {
    for (int r = 0, tries = 0; r < runs && tries < 3 * runs; ++tries) {
      if (const std::optional<Ending> ending = OneRun(program, project, what, firstFrame)) {
        endings.push_back(*ending);
        ++r;
      }
    }
    if (endings.empty()) {
      state.SkipWithError("no run fell in a frame");
      return;
    }
  }
  std::sort(endings.begin(), endings.end(),
            [](const Ending& a, const Ending& b) { return a.ms < b.ms; });
  const Ending& median = endings[endings.size() / 2];
  state.SetIterationTime(median.ms / 1e3);
  state.counters["ended_ms"] = median.ms;
  state.counters["ended_max_ms"] = endings.back().ms;
  state.counters["swaps_between"] = median.swapsBetween;
  state.counters["runs"] = double(endings.size());
  if (after && endings.back().ms > kGoalMs) {
    state.SetLabel("GOAL MISSED");
    failures.push_back(std::string(NameOf(what)) + (firstFrame ? " in the first frame" : "") +
                       ": goal missed");
  }
}

// The demo's clock slide alone, the clock at the largest count, held a minute.
std::filesystem::path WriteProject() {
  const std::vector<uint8_t> bytes = WriteDemoVariant([](DS_SlideShow_Light& root) {
    for (const auto& slide : root.slides) {
      if (!slide) continue;
      for (auto& object : slide->savedObjects) {
        if (dynamic_cast<DS_ClockConstructor*>(object.get()) == nullptr) continue;
        std::unique_ptr<DS_ABObj_Constructor> clock = std::move(object);
        RaiseToTheLargestCount(*clock);
        slide->savedObjects.clear();
        slide->savedExtraObjects.clear();
        slide->savedObjects.push_back(std::move(clock));
        slide->hold.RawValue() = 60.0f;
        root.slides = {slide};
        return;
      }
    }
  });
  const std::filesystem::path file = folder / "clocks.prj";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  if (!RunOnADisplay(argc, argv, "640x480x24")) return 2;
  std::string intoText;
  TakeValueFlag(argc, argv, "--into=", intoText);
  if (!intoText.empty()) into = std::atof(intoText.c_str());
  double playSeconds = 1;
  const std::optional<std::filesystem::path> made =
      StartPlayerBench(argc, argv, "key_ending", playSeconds, runs, playerProgram, &beforeProgram);
  if (!made || into <= 0) return 2;
  folder = *made;
  RegisterProgramClasses();
  const std::filesystem::path project = WriteProject();
  for (const Event what : {Event::Escape, Event::AltF4, Event::CloseRequest, Event::Killed}) {
    for (const bool firstFrame : {true, false}) {
      const std::string name =
          std::string(NameOf(what)) + (firstFrame ? " in the first frame" : " in a later frame");
      benchmark::RegisterBenchmark((name + "/after").c_str(),
                                   [=](benchmark::State& state) {
                                     OneCase(state, project, what, firstFrame, playerProgram, true);
                                   })
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
      if (!beforeProgram.empty()) {
        benchmark::RegisterBenchmark((name + "/before").c_str(),
                                     [=](benchmark::State& state) {
                                       OneCase(state, project, what, firstFrame, beforeProgram,
                                               false);
                                     })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
  return RunPlayerBench(folder, failures);
}
