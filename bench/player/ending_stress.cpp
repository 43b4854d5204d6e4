// ending_stress [--runs N] [--seed S] [--busy K] [--latest SECONDS] [--ways LIST] [--gdb]
//     [--player PATH]
// Ends the Release player (this build's, or PATH: another build to compare in the same run) at N
// random moments (200 by default) of its start, its loading and its playing, each run on a display
// of its own (Xvfb), and reports how long each ending took: from the ending's cause to the player's
// end as its parent sees it. The causes, drawn at random from
// --ways (all by default): SIGTERM, SIGINT, SIGHUP, the display killed (SIGKILL to its server) and
// a key pressed in the player's window (sent once the window is there). The player runs on one
// processor with one rasteriser thread, beside K processes that keep that processor busy (0 by
// default), on a project whose slides change every 1.5 s, each with a large JPEG to decode and a
// .x model of a million faces to read. An ending still running 2 s after its cause is looked into
// at once: each of the player's threads with its state, its kernel wait (wchan) and kernel stack,
// and with --gdb the threads' own stacks. A player still running 15 s after its cause is killed
// and counted as hung; what it left (its readers, its temporary folder) is counted as well.
// Exit code 1 when an ending passed 2 s.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "player/entry/program_class_lists.h"
#include "player/mesh_slides.h"
#include "tools/project_writer/photo_slides.h"

// Last: Xlib's macros (None, Bool, Status) would rename what the headers above declare.
#include <X11/Xlib.h>

#include "bench/x_window_events.h"

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr double kEndingLimit = 2.0;  // what the player promises for every ending
constexpr double kHungAfter = 15.0;   // then the player is killed and the run counted as hung

enum class Way { Term, Int, Hup, DisplayKilled, Key };
constexpr Way kWays[] = {Way::Term, Way::Int, Way::Hup, Way::DisplayKilled, Way::Key};

const char* NameOf(Way way) {
  switch (way) {
    case Way::Term:
      return "SIGTERM";
    case Way::Int:
      return "SIGINT";
    case Way::Hup:
      return "SIGHUP";
    case Way::DisplayKilled:
      return "display";
    case Way::Key:
      return "key";
  }
  return "?";
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether `pid`, a child of this process, has ended (a zombie, not reaped), waiting `wait` at most.
bool EndsWithin(int pidfd, double wait) {
  pollfd ready{pidfd, POLLIN, 0};
  // A wait already past is a look without waiting, never poll's wait for ever.
  return poll(&ready, 1, std::max(0, int(wait * 1000))) == 1;
}

// The player's processor time so far in clock ticks (all threads, user and system).
long TicksOf(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t name = stat.rfind(')');
  if (name == std::string::npos) return -1;
  std::istringstream fields(stat.substr(name + 1));
  std::string field;
  for (int skip = 3; skip <= 13; ++skip)
    fields >> field;
  long user = 0, system = 0;
  fields >> user >> system;
  return user + system;
}

// Whether the process has called for its exit: its main thread is marked exiting (PF_EXITING), a
// zombie, or gone. The kernel frees its memory after that.
bool Exiting(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t name = stat.rfind(')');
  if (name == std::string::npos) return true;
  std::istringstream fields(stat.substr(name + 1));
  std::string state;
  long skipped = 0;
  unsigned long flags = 0;
  fields >> state;
  for (int i = 0; i < 5; ++i)
    fields >> skipped;
  fields >> flags;
  return state == "Z" || state == "X" || (flags & 0x4) != 0;
}

// The parent's id in a process's stat text; 0 when it cannot be read.
pid_t ParentOf(const std::string& stat) {
  const size_t name = stat.rfind(')');
  if (name == std::string::npos) return 0;
  std::istringstream fields(stat.substr(name + 1));
  std::string state;
  pid_t parent = 0;
  fields >> state >> parent;
  return parent;
}

// A thread's name and its state's letter ('?' when its stat cannot be read).
struct TaskState {
  std::string name;
  char state = '?';
};
TaskState TaskStateOf(const std::filesystem::path& task) {
  TaskState out{ReadFile(task / "comm")};
  if (!out.name.empty() && out.name.back() == '\n') out.name.pop_back();
  const std::string stat = ReadFile(task / "stat");
  const size_t name = stat.rfind(')');
  if (name != std::string::npos && name + 2 < stat.size()) out.state = stat[name + 2];
  return out;
}

// Each thread of the process: its name, state, kernel wait and kernel stack.
std::string ThreadsOf(pid_t pid) {
  std::string out;
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    const auto [comm, state] = TaskStateOf(task.path());
    out += "    " + task.path().filename().string() + " " + comm + " [" + state + "] wchan " +
           ReadFile(task.path() / "wchan") + "\n";
    std::istringstream stack(ReadFile(task.path() / "stack"));
    for (std::string line; std::getline(stack, line);)
      out += "        " + line + "\n";
  }
  return out;
}

// What the player does now: the names of its threads that run or wait for the disk, and "reader"
// while a .x reader of its runs.
std::string WorkOf(pid_t pid) {
  std::vector<std::string> names;
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    const TaskState thread = TaskStateOf(task.path());
    if (thread.state == 'R' || thread.state == 'D') names.push_back(thread.name);
    std::istringstream children(ReadFile(task.path() / "children"));
    for (pid_t child = 0; children >> child;)
      if (ReadFile("/proc/" + std::to_string(child) + "/comm").starts_with("scene_x_reader"))
        names.push_back("reader");
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::string out;
  for (const std::string& n : names)
    out += (out.empty() ? "" : ",") + n;
  return out.empty() ? "waiting" : out;
}

// The threads' own stacks, by gdb; what gdb says in one string.
std::string GdbStacks(pid_t pid) {
  const std::string id = std::to_string(pid);
  const std::string command = "gdb /proc/" + id + "/exe -p " + id +
                              " -batch -nx -ex 'set print frame-arguments none'"
                              " -ex 'thread apply all bt 12' 2>/dev/null"
                              " | grep -E '^(Thread|#)'";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr)
      out += std::string("    ") + line;
    pclose(pipe);
  }
  return out;
}

// Starts argv[0] and returns once it runs (its exec done): a signal before that would meet the
// starting program's default action, not the player's.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const cpu_set_t* processors, int stderrFile, int displayFd) {
  int exec[2];
  if (pipe2(exec, O_CLOEXEC) != 0) return -1;
  const pid_t child = fork();
  if (child != 0) {
    close(exec[1]);
    char none = 0;
    while (read(exec[0], &none, 1) < 0 && errno == EINTR) {
    }
    close(exec[0]);
    return child;
  }
  close(exec[0]);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (const int signal : {SIGHUP, SIGINT, SIGTERM, SIGQUIT, SIGPIPE})
    ::signal(signal, SIG_DFL);
  if (processors != nullptr) sched_setaffinity(0, sizeof *processors, processors);
  const int quiet = open("/dev/null", O_RDWR);
  dup2(quiet, STDIN_FILENO);
  dup2(quiet, STDOUT_FILENO);
  dup2(stderrFile >= 0 ? stderrFile : quiet, STDERR_FILENO);
  if (displayFd >= 0) dup2(displayFd, 3);
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("WAYLAND_DISPLAY");
  for (const std::string& e : env)
    putenv(const_cast<char*>(e.c_str()));
  std::vector<char*> args;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

// An Xvfb of the run's own, on display `number`, which no other run takes: a player whose display
// was killed before it connected would show on the next server given the killed one's number.
struct OwnDisplay {
  pid_t server = -1;
  std::string name;

  bool Start(int number) {
    int ends[2];
    if (pipe(ends) != 0) return false;
    server = Spawn({"Xvfb", ":" + std::to_string(number), "-displayfd", "3", "-nolisten", "tcp",
                    "-noreset", "-screen", "0", "640x480x24"},
                   {}, nullptr, -1, ends[1]);
    close(ends[1]);
    std::string told;
    char c = 0;
    pollfd ready{ends[0], POLLIN, 0};
    while (poll(&ready, 1, 30000) == 1 && read(ends[0], &c, 1) == 1 && c != '\n')
      told += c;
    close(ends[0]);
    if (told.empty()) {
      End();
      return false;
    }
    name = ":" + told;
    return true;
  }
  void End() {
    if (server <= 0) return;
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    server = -1;
    // A killed server leaves its lock and socket behind.
    if (!name.empty()) {
      unlink(("/tmp/.X" + name.substr(1) + "-lock").c_str());
      unlink(("/tmp/.X11-unix/X" + name.substr(1)).c_str());
    }
  }
};

// A key press and release in the window, as a user at the keyboard makes them.
void PressKey(::Display* display, ::Window window) {
  for (const bool press : {true, false})
    SendKeyEvent(display, window, 0xff1b, press);  // Escape
  XFlush(display);
}

struct Run {
  int index = 0;
  Way way = Way::Term;
  double moment = 0;    // from the player's start to the cause
  double ending = 0;    // from the cause to the player's end
  double exiting = -1;  // from the cause to its exit call (the kernel frees it after)
  bool windowShown = false;
  bool hung = false;
  int status = 0;
  double processorAfter = 0;  // the player's processor seconds from the cause to its end
  int leftReaders = 0;        // its processes still running after it
  bool folderLeft = false;
  std::string work;      // what it did at the cause (WorkOf)
  std::string teardown;  // what the kernel waited for in a slow end after the exit call
  std::string look;      // what it did 2 s after the cause
};

struct Options {
  int runs = 200;
  unsigned seed = 1;
  int busy = 0;
  double latest = 6.0;
  std::vector<Way> ways{std::begin(kWays), std::end(kWays)};
  bool gdb = false;
  std::string player = SCENE_PLAYER_PROGRAM;
};

std::filesystem::path WriteProject(const std::filesystem::path& folder) {
  RegisterProgramClasses();
  ProjectBuilder project;
  constexpr int kSlides = 6, kMeshes = 3;
  for (int m = 0; m < kMeshes; ++m)
    WriteGridMesh(folder / ("model" + std::to_string(m) + ".x"), 1000000 + m);
  for (int i = 0; i < kSlides; ++i) {
    DS_SlideContainer& slide = project.AddSlide(0.25f, 1.0f, 0.25f);
    if (DS_2D_Light* renderer = ProjectBuilder::RendererOf(slide)) {
      renderer->backgroundLink =
          project.StorePicture(u"photo" + FromUtf8(std::to_string(i)) + u".jpg",
                               PhotoJpeg(4096, 3072, uint32_t(i) * 7919u + 1u));
    }
    AddCopies(slide, folder / ("model" + std::to_string(i % kMeshes) + ".x"));
  }
  const std::filesystem::path file = folder / "stress.prj";
  project.WriteFile(file);
  return file;
}

bool HasPlayerFolder(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.path().filename().string().starts_with("vornview-")) return true;
  return false;
}

Run EndOnce(const Options& options, int index, Way way, double moment,
            const std::filesystem::path& project, const std::filesystem::path& runFolder,
            const cpu_set_t& core) {
  Run run;
  run.index = index;
  run.way = way;
  OwnDisplay display;
  // Numbers of this tool's own, different in every run and in every instance of the tool.
  if (!display.Start(1000 + int(getpid() % 190) * 300 + index % 300)) {
    std::fprintf(stderr, "run %d: Xvfb did not start\n", index);
    std::exit(2);
  }
  std::filesystem::remove_all(runFolder);
  std::filesystem::create_directories(runFolder);
  const int said = open((runFolder / "said.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const pid_t player = Spawn({options.player, project.string()},
                             {"DISPLAY=" + display.name, "LP_NUM_THREADS=1",
                              "SDL_AUDIODRIVER=dummy", "TMPDIR=" + runFolder.string()},
                             &core, said, -1);
  const auto start = Clock::now();
  close(said);
  const int pidfd = int(syscall(SYS_pidfd_open, player, 0));
  ::Display* watch = nullptr;
  std::this_thread::sleep_until(start + Seconds(moment));
  if (way == Way::Key) {
    // A key needs a window: it is pressed once one shows, kHungAfter at most; a player that shows
    // none by then (a first frame that takes minutes on a busy processor) is ended as hung.
    const auto giveUp = Clock::now() + Seconds(kHungAfter);
    const auto waiting = [&] { return Clock::now() < giveUp && !EndsWithin(pidfd, 0.01); };
    while ((watch = XOpenDisplay(display.name.c_str())) == nullptr && waiting()) {
    }
    if (watch != nullptr) XSetErrorHandler(IgnoreXErrors);
    ::Window window = 0;
    while (watch != nullptr && (window = ShownWindow(watch)) == 0 && waiting()) {
    }
    run.windowShown = window != 0;
    if (window != 0) PressKey(watch, window);
  } else if (::Display* look = XOpenDisplay(display.name.c_str())) {
    XSetErrorHandler(IgnoreXErrors);
    run.windowShown = ShownWindow(look) != 0;
    XCloseDisplay(look);
  }
  const auto cause = Clock::now();
  const long ticksBefore = TicksOf(player);
  run.work = WorkOf(player);
  switch (way) {
    case Way::Term:
      kill(player, SIGTERM);
      break;
    case Way::Int:
      kill(player, SIGINT);
      break;
    case Way::Hup:
      kill(player, SIGHUP);
      break;
    case Way::DisplayKilled:
      kill(display.server, SIGKILL);
      break;
    case Way::Key:
      break;
  }
  run.moment = Seconds(cause - start).count();
  long ticksAfter = ticksBefore;
  // Until its end, or the limit: when the player's own ending was done and the kernel took over.
  while (run.exiting < 0 && Seconds(Clock::now() - cause).count() < kEndingLimit) {
    if (Exiting(player)) run.exiting = Seconds(Clock::now() - cause).count();
    if (EndsWithin(pidfd, 0.001) && run.exiting < 0)
      run.exiting = Seconds(Clock::now() - cause).count();
  }
  // The kernel's part of a slow end: what its threads and its killed children wait for.
  if (run.exiting >= 0 && !EndsWithin(pidfd, 0.3)) {
    run.teardown = "  0.3 s after its exit call:\n" + ThreadsOf(player);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
      const std::string stat = ReadFile(entry.path() / "stat");
      const pid_t process = pid_t(std::atol(entry.path().filename().c_str()));
      if (stat.find("(scene_x_reader") != std::string::npos) {
        run.teardown += "  a reader: " + stat.substr(0, 60) + "\n" + ThreadsOf(process);
      } else if (process != player && ParentOf(stat) == player) {
        // The process that holds the player's memory until its last thread ends.
        run.teardown += "  a child: " + stat.substr(0, 60) + "\n" + ThreadsOf(process);
      }
    }
  }
  if (!EndsWithin(pidfd, kEndingLimit - Seconds(Clock::now() - cause).count())) {
    run.look = ThreadsOf(player);
    if (options.gdb) run.look += GdbStacks(player);
    if (!EndsWithin(pidfd, kHungAfter - Seconds(Clock::now() - cause).count())) {
      run.hung = true;
      run.look +=
          "  still running " + std::to_string(int(kHungAfter)) + " s after:\n" + ThreadsOf(player);
      kill(player, SIGKILL);
    }
  }
  run.ending = Seconds(Clock::now() - cause).count();
  const long ticksEnd = TicksOf(player);  // a zombie still tells
  if (ticksEnd >= 0) ticksAfter = ticksEnd;
  run.processorAfter =
      double(ticksAfter - std::max(ticksBefore, 0L)) / double(sysconf(_SC_CLK_TCK));
  waitpid(player, &run.status, 0);
  close(pidfd);
  if (watch != nullptr) XCloseDisplay(watch);
  display.End();
  // Its orphans come to this subreaper: those still running a moment later were left behind.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (pid_t orphan; (orphan = waitpid(-1, nullptr, WNOHANG)) > 0;) {
  }
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = ReadFile(entry.path() / "stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    std::string state;
    pid_t parent = 0;
    fields >> state >> parent;
    if (parent == getpid() && stat.find("scene_x_reader") != std::string::npos) {
      ++run.leftReaders;
      kill(pid_t(std::stol(name)), SIGKILL);
      waitpid(pid_t(std::stol(name)), nullptr, 0);
    }
  }
  run.folderLeft = !run.hung && HasPlayerFolder(runFolder);
  return run;
}

double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(q * double(values.size())))];
}

std::string StatusText(const Run& run) {
  if (run.hung) return "hung";
  if (WIFEXITED(run.status)) return "exit " + std::to_string(WEXITSTATUS(run.status));
  if (WIFSIGNALED(run.status)) return std::string("signal ") + strsignal(WTERMSIG(run.status));
  return "?";
}

void Report(const std::vector<Run>& runs) {
  // By way: the endings, and their part up to the exit call (-1 where none came in time).
  std::map<std::string, std::pair<std::vector<double>, std::vector<double>>> byWay;
  for (const Run& run : runs) {
    for (const std::string& way : {std::string(NameOf(run.way)), std::string("all")}) {
      byWay[way].first.push_back(run.ending);
      byWay[way].second.push_back(run.exiting < 0 ? run.ending : run.exiting);
    }
  }
  std::printf(
      "\nfrom the cause to the player's end, and to its exit call (the kernel's part after)\n");
  std::printf("%-8s %5s %9s %9s %9s %9s %6s %12s %12s\n", "way", "runs", "median_ms", "p90_ms",
              "p99_ms", "max_ms", ">2s", "exit_p99_ms", "exit_max_ms");
  for (const auto& [way, times] : byWay) {
    const auto& [endings, exits] = times;
    const long over =
        std::count_if(endings.begin(), endings.end(), [](double e) { return e > kEndingLimit; });
    std::printf("%-8s %5zu %9.0f %9.0f %9.0f %9.0f %6ld %12.0f %12.0f\n", way.c_str(),
                endings.size(), Quantile(endings, 0.5) * 1e3, Quantile(endings, 0.9) * 1e3,
                Quantile(endings, 0.99) * 1e3, Quantile(endings, 1.0) * 1e3, over,
                Quantile(exits, 0.99) * 1e3, Quantile(exits, 1.0) * 1e3);
  }
  std::vector<Run> slowest = runs;
  std::sort(slowest.begin(), slowest.end(),
            [](const Run& a, const Run& b) { return a.ending > b.ending; });
  slowest.resize(std::min<size_t>(slowest.size(), 10));
  std::printf("\nslowest endings:\n");
  for (const Run& run : slowest)
    std::printf(
        "  run %3d %-7s at %5.2f s (window %s; %s): %7.0f ms (exit called at %.0f ms), %5.2f s of "
        "processor, %s\n",
        run.index, NameOf(run.way), run.moment, run.windowShown ? "shown" : "not yet",
        run.work.c_str(), run.ending * 1e3, run.exiting * 1e3, run.processorAfter,
        StatusText(run).c_str());
  int left = 0, folders = 0, hung = 0;
  for (const Run& run : runs) {
    left += run.leftReaders;
    folders += run.folderLeft;
    hung += run.hung;
  }
  std::printf("\nhung %d, readers left running %d, temporary folders left %d\n", hung, left,
              folders);
  for (const Run& run : runs)
    if (!run.look.empty())
      std::printf("\nrun %d (%s at %.2f s), 2 s after its cause:\n%s", run.index, NameOf(run.way),
                  run.moment, run.look.c_str());
}

Options Parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : "";
    if (arg == "--runs") {
      options.runs = std::atoi(value), ++i;
    } else if (arg == "--seed") {
      options.seed = unsigned(std::strtoul(value, nullptr, 10)), ++i;
    } else if (arg == "--busy") {
      options.busy = std::atoi(value), ++i;
    } else if (arg == "--latest") {
      options.latest = std::atof(value), ++i;
    } else if (arg == "--gdb") {
      options.gdb = true;
    } else if (arg == "--player") {
      options.player = value, ++i;
    } else if (arg == "--ways") {
      options.ways.clear();
      std::istringstream list(value);
      for (std::string name; std::getline(list, name, ',');)
        for (const Way way : kWays)
          if (name == NameOf(way)) options.ways.push_back(way);
      ++i;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--runs N] [--seed S] [--busy K] [--latest SECONDS] "
                   "[--ways SIGTERM,SIGINT,SIGHUP,display,key] [--gdb] [--player PATH]\n",
                   argv[0]);
      std::exit(2);
    }
  }
  if (options.runs <= 0 || options.ways.empty() || options.latest <= 0) {
    std::fprintf(stderr, "%s: nothing to run\n", argv[0]);
    std::exit(2);
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  // The player's orphans (its readers) come here, to be seen and reaped.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  cpu_set_t allowed, core;
  sched_getaffinity(0, sizeof allowed, &allowed);
  CPU_ZERO(&core);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) {
      CPU_SET(cpu, &core);
      break;
    }
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("ending_stress_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::printf("writing the project...\n");
  std::fflush(stdout);
  const std::filesystem::path project = WriteProject(folder);
  std::vector<pid_t> busy;
  for (int i = 0; i < options.busy; ++i) {
    const pid_t spinner = fork();
    if (spinner == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      sched_setaffinity(0, sizeof core, &core);
      for (;;)
        asm volatile("" ::: "memory");
    }
    busy.push_back(spinner);
  }
  std::mt19937 random(options.seed);
  std::uniform_real_distribution<double> moment(0.0, options.latest);
  std::uniform_int_distribution<size_t> way(0, options.ways.size() - 1);
  std::vector<Run> runs;
  for (int i = 0; i < options.runs; ++i) {
    const Way w = options.ways[way(random)];
    const double at = moment(random);
    runs.push_back(EndOnce(options, i, w, at, project, folder / "run", core));
    const Run& run = runs.back();
    std::printf("run %3d %-7s at %5.2f s (%s): %7.1f ms (exit called at %.1f ms) %s%s\n", i,
                NameOf(w), run.moment, run.work.c_str(), run.ending * 1e3, run.exiting * 1e3,
                StatusText(run).c_str(), run.ending > kEndingLimit ? "  SLOW" : "");
    if (!run.look.empty()) std::printf("%s", run.look.c_str());
    if (!run.teardown.empty()) std::printf("%s", run.teardown.c_str());
    std::fflush(stdout);
  }
  for (const pid_t spinner : busy) {
    kill(spinner, SIGKILL);
    waitpid(spinner, nullptr, 0);
  }
  Report(runs);
  std::filesystem::remove_all(folder);
  const bool slow = std::any_of(runs.begin(), runs.end(),
                                [](const Run& run) { return run.ending > kEndingLimit; });
  return slow ? 1 : 0;
}
