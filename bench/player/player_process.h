#pragma once
// The Release player as a user starts it, in a process of its own, for the benchmarks that time
// its first frame and its memory: pinned to two processors with two rasteriser threads, on the X
// display the benchmark runs on, every swap timed by a preloaded library
// (swap_clock_preload.cpp).
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

inline double MonotonicSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Runs the program again under xvfb-run with a display of `screen` (1920 x 1080 by default) when
// it has none; false when that cannot be done.
inline bool RunOnADisplay(int argc, char** argv, const std::string& screen = "1920x1080x24") {
  if (std::getenv("DISPLAY") != nullptr) return true;
  std::string server = "-screen 0 " + screen + " -nolisten tcp";
  std::vector<char*> again{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                           const_cast<char*>("-s"), server.data()};
  for (int i = 0; i < argc; ++i)
    again.push_back(argv[i]);
  again.push_back(nullptr);
  execvp("xvfb-run", again.data());
  std::fprintf(stderr, "%s: no display, and xvfb-run cannot be started\n", argv[0]);
  return false;
}

struct PlayerRun {
  double first = 0;           // seconds from the fork to the first swap
  double firstProcessor = 0;  // the player's processor seconds up to its first swap
  double longestGap = 0;
  double longestProcessor = 0;  // the most processor seconds between two swaps after the first
  double played = 0;            // seconds from the first swap to the last
  double playedProcessor = 0;   // the player's processor seconds from the first swap to the last
  long peakKiB = 0;
  int frames = 0;
  std::string said;  // what it wrote on stderr
};

// The first `count` processors of those the benchmark may run on, for the player.
inline cpu_set_t FirstProcessors(int count) {
  cpu_set_t allowed, first;
  CPU_ZERO(&first);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return first;
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) CPU_SET(cpu, &first), ++taken;
  return first;
}

// A size in KiB of a running process's status (`field` with its colon, "VmRSS:" say); -1 when it
// cannot be read.
inline long StatusKiB(pid_t process, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + field.size());
  return -1;
}

// The peak resident size of a running process in KiB; -1 when it cannot be read.
inline long PeakKiB(pid_t process) {
  return StatusKiB(process, "VmHWM:");
}

// The resident size of a running process in KiB; -1 when it cannot be read.
inline long ResidentKiB(pid_t process) {
  return StatusKiB(process, "VmRSS:");
}

// Makes a running process's peak resident size start again from what is resident now, so that
// PeakKiB reads the peak from here on; false where the kernel does not let it.
inline bool ResetPeakKiB(pid_t process) {
  std::ofstream reset("/proc/" + std::to_string(process) + "/clear_refs");
  return bool(reset << "5" << std::flush);
}

// Starts `program` on `project` in a process of its own, pinned to two processors, each of its
// swaps written to the write end `swaps[1]` of a pipe (which this closes here) by the preloaded
// clock, with the frame's pixels when `pixels` is set (SWAP_CLOCK_PIXELS), its stderr into the
// file `said` when one is named. With `processors` above 0 the player runs on that many, with as
// many rasteriser threads, whatever LP_NUM_THREADS says. Its id; -1, with the pipe closed, when it
// cannot be started.
inline pid_t StartPlayerProcess(const std::string& program, const std::filesystem::path& project,
                                const int (&swaps)[2], bool pixels = false,
                                const std::filesystem::path& said = {}, int processorCount = 0) {
  const cpu_set_t processors = FirstProcessors(processorCount > 0 ? processorCount : 2);
  const pid_t child = fork();
  if (child == 0) {
    close(swaps[0]);
    setenv("SWAP_CLOCK_FD", std::to_string(swaps[1]).c_str(), 1);
    if (pixels) setenv("SWAP_CLOCK_PIXELS", "1", 1);
    setenv("LD_PRELOAD", SWAP_CLOCK_LIBRARY, 1);
    if (processorCount > 0) {
      setenv("LP_NUM_THREADS", std::to_string(processorCount).c_str(), 1);
    } else {
      setenv("LP_NUM_THREADS", "2", 0);
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The display's own driver, whatever the other benchmarks chose.
    unsetenv("SDL_VIDEODRIVER");
    if (CPU_COUNT(&processors) > 0) sched_setaffinity(0, sizeof processors, &processors);
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
    if (!said.empty()) {
      const int lines = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (lines >= 0) dup2(lines, STDERR_FILENO);
    }
    execl(program.c_str(), program.c_str(), project.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(swaps[1]);
  if (child < 0) close(swaps[0]);
  return child;
}

// Starts `program` on `project` and lets it play `seconds` after its first swap (waiting for that
// at most `firstFrameWait` seconds), and on until `framesAfter` swaps followed the first (waiting
// for them at most `firstFrameWait` seconds after it), then ends it with SIGTERM. Nothing when it
// showed no frame.
inline std::optional<PlayerRun> PlayInProcess(const std::string& program,
                                              const std::filesystem::path& project, double seconds,
                                              double firstFrameWait = 120, int framesAfter = 0) {
  int swaps[2];
  if (pipe(swaps) != 0) return std::nullopt;
  const double start = MonotonicSeconds();
  const std::filesystem::path said = project.string() + ".said";
  const pid_t child = StartPlayerProcess(program, project, swaps, false, said);
  if (child < 0) return std::nullopt;
  PlayerRun run;
  double last = 0, lastProcessor = 0, firstSwap = 0;
  for (;;) {
    const double now = MonotonicSeconds();
    const bool moreFrames = run.frames - 1 < framesAfter;
    const double end = run.frames == 0 ? start + firstFrameWait
                       : moreFrames    ? firstSwap + std::max(seconds, firstFrameWait)
                                       : firstSwap + seconds;
    if (now >= end) break;
    pollfd wait{swaps[0], POLLIN, 0};
    if (poll(&wait, 1, int((end - now) * 1000) + 1) <= 0) continue;
    // When the swap returned, and the player's processor time until then.
    double swap[2] = {};
    if (read(swaps[0], swap, sizeof swap) != sizeof swap) break;  // the player ended
    if (run.frames == 0) {
      firstSwap = swap[0];
      run.first = swap[0] - start;
      run.firstProcessor = swap[1];
    } else {
      run.longestGap = std::max(run.longestGap, swap[0] - last);
      run.longestProcessor = std::max(run.longestProcessor, swap[1] - lastProcessor);
      run.playedProcessor = swap[1] - run.firstProcessor;
    }
    last = swap[0];
    lastProcessor = swap[1];
    run.played = last - firstSwap;
    ++run.frames;
  }
  // The peak of the player's own memory: the child's rusage would count the benchmark's, which
  // it shared until it started the player.
  run.peakKiB = PeakKiB(child);
  kill(child, SIGTERM);
  close(swaps[0]);
  int status = 0;
  const bool ended = waitpid(child, &status, 0) == child;
  std::ifstream lines(said);
  run.said.assign(std::istreambuf_iterator<char>(lines), std::istreambuf_iterator<char>());
  std::filesystem::remove(said);
  if (!ended || run.frames == 0 || run.peakKiB <= 0) return std::nullopt;
  return run;
}

// Takes each `prefix`VALUE (--name=) out of argv into `value`, the last one given counting; the
// other arguments stay, in their order.
inline void TakeValueFlag(int& argc, char** argv, const std::string& prefix, std::string& value) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind(prefix, 0) == 0) {
      value = arg.substr(prefix.size());
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
}

// Takes --before=PATH (a player built from an earlier commit, played on the same projects in the
// same run) out of argv into `before`; the other arguments stay, in their order.
inline void TakeBeforeFlag(int& argc, char** argv, std::string& before) {
  TakeValueFlag(argc, argv, "--before=", before);
}

// Takes --play_seconds=S, --runs=N and --player=PATH out of the arguments; false when S or N is
// not above zero.
inline bool TakePlayerFlags(int& argc, char** argv, double& playSeconds, int& runs,
                            std::string& program) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--play_seconds=", 0) == 0) {
      playSeconds = std::atof(arg.c_str() + 15);
    } else if (arg.rfind("--runs=", 0) == 0) {
      runs = std::atoi(arg.c_str() + 7);
    } else if (arg.rfind("--player=", 0) == 0) {
      program = arg.substr(9);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return playSeconds > 0 && runs > 0;
}
