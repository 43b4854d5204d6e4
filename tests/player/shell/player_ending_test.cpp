// The player as a process, on a display of its own (Xvfb), ended every way but through its
// window's usual close: signals while it loads, plays or shows the message box of a refused
// project (the box's event loop hears no quit request), signals it was started with ignored, the
// box closed by its key, Alt+F4 without a window manager, and the display going away at start-up,
// while it loads and while it plays. Each must end the player as it says, leave no process of it
// and no window behind, and remove its temporary folder.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/user.h>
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
#include <initializer_list>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/list_limits.h"
#include "objects/text3d/ds_3d_in_2d_array_constructor.h"
#include "objects/text3d/ds_clock_constructor.h"
#include "particles/classic/paths/particle_path.h"
#include "platform/audio/sound_buffer.h"
#include "platform/audio/wave_bytes.h"
#include "platform/ending/busy_window.h"
#include "platform/ending/run_in_child.h"
#include "platform/gfx_image/library_pictures.h"
#include "platform/process_state.h"
#include "player/resources/picture_loader.h"
#include "player/shell/player_window.h"
#include "player/sound/ds_mp3_constructor.h"
#include "player/sound/ds_wav_constructor.h"
#include "player/support/display_relay.h"
#include "player/support/scene_fixture.h"

// Last: Xlib's macros (None, Bool, Status) would rename what the headers above declare.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "bench/x_window_events.h"

extern char** environ;

namespace scene_test {
namespace {

using Clock = std::chrono::steady_clock;

// The path of a program found on PATH; empty when there is none.
std::string FindProgram(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return "";
}

// A child process and the read end of a pipe on one of its descriptors. A child still running
// when the object goes is killed and reaped.
class Child {
 public:
  // Starts argv[0] with the environment `env`; the child's descriptor `piped` writes into the
  // pipe, its stdout and other stderr go nowhere. The child starts with every signal's default
  // action and none blocked, whatever this test program was started with (a shell's background
  // job ignores SIGINT and SIGQUIT): a test that wants it started ignoring signals says so.
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, int piped) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    read_ = ends[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], piped);
    std::vector<char*> args;
    for (const std::string& a : argv)
      args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> vars;
    for (const std::string& v : env)
      vars.push_back(const_cast<char*>(v.c_str()));
    vars.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (posix_spawn(&pid_, args[0], &actions, &attributes, args.data(), vars.data()) != 0)
      pid_ = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (read_ >= 0) close(read_);
  }

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  void Signal(int signal) const { kill(pid_, signal); }

  // Reads the pipe until what came holds `text`; false when the limit passes or the pipe ends
  // first.
  bool WaitForOutput(std::string_view text, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (output_.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      if (left.count() <= 0) return false;
      pollfd ready{read_, POLLIN, 0};
      if (poll(&ready, 1, int(left.count())) <= 0) continue;
      char buffer[512];
      const ssize_t n = read(read_, buffer, sizeof buffer);
      if (n <= 0) return false;
      output_.append(buffer, size_t(n));
    }
    return true;
  }
  const std::string& Output() const { return output_; }
  // All the child wrote, once it has ended (or after a second more).
  const std::string& AllOutput() {
    WaitForOutput(std::string_view("\0", 1), std::chrono::seconds(1));
    return output_;
  }

  // The wait status once the child has ended, waiting at most `limit`; nullopt while it runs.
  std::optional<int> WaitForEnd(std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    while (!status_) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
      } else if (Clock::now() >= end) {
        break;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    return status_;
  }

 private:
  int read_ = -1;
  pid_t pid_ = -1;
  std::string output_;
  std::optional<int> status_;
};

// This process's environment without the variables that pick a display and those that `extra`
// sets, then `extra`.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  const auto setByExtra = [&](std::string_view entry) {
    for (const std::string& set : extra) {
      const size_t equals = set.find('=');
      if (equals != std::string::npos && entry.starts_with(set.substr(0, equals + 1))) return true;
    }
    return false;
  };
  std::vector<std::string> env;
  for (char** v = environ; *v != nullptr; ++v) {
    const std::string_view entry(*v);
    if (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=") ||
        entry.starts_with("SDL_VIDEODRIVER=") || entry.starts_with("SDL_AUDIODRIVER=") ||
        setByExtra(entry)) {
      continue;
    }
    env.emplace_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// Generous bounds for a loaded machine and a sanitizer build; they only keep a broken player
// from hanging the test.
constexpr std::chrono::seconds kStartLimit{120};
// Until an ended player is reaped. A normal exit of a sanitizer build ends with the leak check,
// which starts a symbolizer; and even an immediate end leaves the kernel to free a sanitizer
// build's memory, which took 10 s on a machine with five busy threads per core.
constexpr std::chrono::seconds kEndLimit{60};
// For the player's own reaction, and for the test's Xvfb to end.
constexpr std::chrono::seconds kPromptEndLimit{10};
// The processor time a loading player may still spend after a signal or the loss of its display,
// in user mode: half of what it could load on until a request to close ends it by its timer
// (kAskedEndingWait), and far less than the rest of its loading
// (ProjectWithMusic(folder, kSlowLoadingPictures)). A player that ends at once spends next to
// none however busy the machine is.
constexpr std::chrono::milliseconds kWorkAfterTheEnding{250};
// The same for a signal while the player loads, where nothing else works beside the loading: a
// fifth of what it could load on until a request to close ends it by its timer.
constexpr std::chrono::milliseconds kWorkAfterASignalWhileLoading{100};
// The runs of the player in which a test may fail to see a point of its start before it has
// passed.
constexpr int kRunsToSeeAPoint = 10;
// Long enough for a signal that would end the player to have done so.
constexpr std::chrono::milliseconds kIgnoredSignalWait{500};

// Whether the process has begun to end: its main thread is marked exiting (PF_EXITING in the
// kernel's flags) or is a zombie, or it is gone. The kernel marks it before it frees the process's
// memory, which takes seconds for a sanitizer build on a loaded machine.
bool Ending(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const size_t name = stat.rfind(')');
  if (name == std::string::npos) return true;
  std::istringstream fields(stat.substr(name + 1));
  std::string state;
  long parent = 0, group = 0, session = 0, terminal = 0, foreground = 0;
  unsigned long flags = 0;
  fields >> state >> parent >> group >> session >> terminal >> foreground >> flags;
  constexpr unsigned long kExiting = 0x4;
  return state == "Z" || state == "X" || (flags & kExiting) != 0;
}

// Waits until the process has read `bytes` in all (rchar, the first line of /proc/PID/io); false
// when the limit passes or the process is gone first.
bool WaitForBytesRead(pid_t pid, uintmax_t bytes, std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  for (;;) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    uintmax_t read = 0;
    if (!(io >> key >> read) || key != "rchar:") return false;
    if (read >= bytes) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Waits until the process holds `file` open (a link of /proc/PID/fd); false when the limit passes
// or the process is gone first.
bool WaitForOpenFile(pid_t pid, const std::filesystem::path& file, std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
  for (;;) {
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
      std::error_code unread;
      if (std::filesystem::read_symlink(fd.path(), unread) == file) return true;
    }
    if (error || Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Processor time used, in clock ticks (utime and stime of a stat file of /proc, also while the
// process is a zombie).
struct Ticks {
  unsigned long user = 0, system = 0;
  bool operator==(const Ticks&) const = default;
};

// The ticks of /proc/PID/stat (the whole process) or /proc/PID/task/PID/stat (its main thread);
// nullopt once it is gone.
std::optional<Ticks> TicksOf(pid_t pid, bool mainThreadOnly) {
  const std::string id = std::to_string(pid);
  std::ifstream file("/proc/" + id + (mainThreadOnly ? "/task/" + id : "") + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const size_t name = stat.rfind(')');
  if (name == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(name + 1));
  std::string field;
  for (int skip = 3; skip <= 13; ++skip)  // from the state to cmajflt
    fields >> field;
  Ticks ticks;
  if (!(fields >> ticks.user >> ticks.system)) return std::nullopt;
  return ticks;
}

std::optional<Ticks> MainTicks(pid_t pid) {
  return TicksOf(pid, true);
}

// The shared libraries the process has mapped (the files of /proc/PID/maps named *.so*), the
// system's loader of programs aside: how far the system has got loading the player. Nullopt once
// the process is gone.
std::optional<size_t> LibrariesMapped(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  if (!maps) return std::nullopt;
  std::set<std::string> libraries;
  for (std::string line; std::getline(maps, line);) {
    const size_t path = line.find('/');
    if (path == std::string::npos) continue;
    const std::string file = line.substr(path);
    const std::string name = file.substr(file.rfind('/') + 1);
    if (name.find(".so") != std::string::npos && !name.starts_with("ld-linux"))
      libraries.insert(file);
  }
  return libraries.size();
}

// The signals of a mask of /proc/PID/status ("SigBlk": held by its main thread, "SigCgt": caught);
// nullopt once the process is gone.
std::optional<uint64_t> SignalMask(pid_t pid, std::string_view mask) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(mask) && line.size() > mask.size() + 1)
      return std::stoull(line.substr(mask.size() + 1), nullptr, 16);
  return std::nullopt;
}

bool InMask(uint64_t mask, int signal) {
  return (mask >> (signal - 1) & 1) != 0;
}

// Asks `done` until it answers true; false when the process is gone first, or kStartLimit passes.
template <class Done>
bool PollUntil(pid_t pid, const Done& done) {
  const auto end = Clock::now() + kStartLimit;
  while (Clock::now() < end) {
    if (done()) return true;
    if (Ending(pid)) return false;
  }
  return false;
}

// Whether the process has ended and waits to be reaped, `limit` at the most.
bool WaitForZombie(pid_t pid, std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  for (;;) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    const size_t name = stat.rfind(')');
    if (name == std::string::npos) return false;
    if (stat.compare(name + 1, 3, " Z ") == 0) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// The user-mode processor time the process, a child of this one, spends from `before` (its
// TicksOf) to its end, every thread's, without what its end costs the kernel; the process is left
// unreaped. Nullopt when it does not end within `limit`.
std::optional<std::chrono::milliseconds> WorkUntilItsEnd(pid_t pid, const Ticks& before,
                                                         std::chrono::seconds limit) {
  if (!WaitForZombie(pid, limit)) return std::nullopt;
  const std::optional<Ticks> after = TicksOf(pid, false);
  if (!after) return std::nullopt;
  return std::chrono::milliseconds((after->user - before.user) * 1000 / sysconf(_SC_CLK_TCK));
}

// Sends the process `signal` and answers the user-mode processor time it spends from then to its
// end, as WorkUntilItsEnd counts it; nullopt when its time cannot be read or it does not end
// within `limit`.
std::optional<std::chrono::milliseconds> WorkAfterSignal(pid_t pid, int signal,
                                                         std::chrono::seconds limit) {
  const std::optional<Ticks> before = TicksOf(pid, false);
  kill(pid, signal);
  if (!before) return std::nullopt;
  return WorkUntilItsEnd(pid, *before, limit);
}

// Waits until the process's main thread has used no processor time for `quiet`: it waits for
// something. False when the limit passes or the process is gone first.
bool WaitUntilMainThreadWaits(pid_t pid, std::chrono::milliseconds quiet,
                              std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  std::optional<Ticks> before = MainTicks(pid);
  auto since = Clock::now();
  while (before && Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::optional<Ticks> now = MainTicks(pid);
    if (now != before) {
      before = now;
      since = Clock::now();
    } else if (Clock::now() - since >= quiet) {
      return true;
    }
  }
  return false;
}

// Makes the process's main thread jump to address 0, as a call through a null function pointer
// does: a real fault, which the kernel reports as the faulting thread's own. It is stopped again
// where it holds SIGSEGV back: a fault taken then ends the process without its handler. The player
// holds every signal only for the moment a thread or process is made, where no fault of its own
// code can be. Answers what failed when the process cannot be traced here, empty when it jumped.
std::string MakeMainThreadJumpToZero(pid_t pid) {
  constexpr int kTries = 1000;
  for (int tried = 0; tried < kTries; ++tried) {
    if (ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) != 0)
      return std::string("PTRACE_SEIZE: ") + std::strerror(errno);
    int status = 0;
    user_regs_struct registers{};
    if (ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr) != 0 || waitpid(pid, &status, 0) != pid ||
        ptrace(PTRACE_GETREGS, pid, nullptr, &registers) != 0) {
      ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
      return std::string("stopping it: ") + std::strerror(errno);
    }
    if (const std::optional<uint64_t> held = SignalMask(pid, "SigBlk:");
        held && InMask(*held, SIGSEGV)) {
      ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    registers.rip = 0;
    // A system call it was stopped in is not restarted, which would move the address back.
    registers.orig_rax = ~0ull;
    ptrace(PTRACE_SETREGS, pid, nullptr, &registers);
    ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
    return "";
  }
  return "it held faults back at each of " + std::to_string(kTries) + " stops";
}

// No core files from the processes started while it lives.
class NoCoreFiles {
 public:
  NoCoreFiles() {
    getrlimit(RLIMIT_CORE, &before_);
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
  }
  ~NoCoreFiles() { setrlimit(RLIMIT_CORE, &before_); }
  NoCoreFiles(const NoCoreFiles&) = delete;
  NoCoreFiles& operator=(const NoCoreFiles&) = delete;

 private:
  rlimit before_{};
};

// Xlib's default handler ends the process on any error. A player's window can go between the
// test's listing of the windows and its next request about one (a player ending, SDL's probe
// windows): that request's BadWindow, or BadValue for a client gone, is a window gone, not a fault
// of the test. Errors arrive by the XSync before the handler from before comes back.
class WindowsMayGo {
 public:
  explicit WindowsMayGo(Display* display) : display_(display) {
    before_ = XSetErrorHandler(Ignore);
  }
  ~WindowsMayGo() {
    XSync(display_, False);
    XSetErrorHandler(before_);
  }
  WindowsMayGo(const WindowsMayGo&) = delete;
  WindowsMayGo& operator=(const WindowsMayGo&) = delete;

 private:
  static int Ignore(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadValue) return 0;
    return before_(display, error);
  }
  Display* display_;
  static inline XErrorHandler before_ = nullptr;
};

// An Xvfb of the test's own; the server chooses a free display and writes its number when it
// takes connections. Without -noreset the server resets whenever its last client leaves, and
// turns away whoever connects meanwhile: the test's own look at the display could make the
// player's connection fail.
class OwnDisplay {
 public:
  explicit OwnDisplay(const std::string& xvfb, const std::string& screen = "320x240x24")
      : server_({xvfb, "-displayfd", "3", "-nolisten", "tcp", "-noreset", "-screen", "0", screen},
                Environment({}), 3) {
    if (!server_.Started() || !server_.WaitForOutput("\n", kStartLimit)) return;
    name_ = ':' + server_.Output().substr(0, server_.Output().find('\n'));
  }
  const std::string& Name() const { return name_; }
  // Ends the server, as a logout does.
  void End() {
    server_.Signal(SIGTERM);
    server_.WaitForEnd(kPromptEndLimit);
  }
  // Stops the server and lets it go on, as a remote display stalls and comes back.
  void Freeze() const { server_.Signal(SIGSTOP); }
  void Thaw() const { server_.Signal(SIGCONT); }

  // The top-level windows that are on the display; with `viewableOnly` false also those that
  // are made but not shown.
  std::vector<::Window> TopLevelWindows(bool viewableOnly = true) const {
    std::vector<::Window> shown;
    Display* display = XOpenDisplay(name_.c_str());
    if (display == nullptr) return shown;
    {
      const WindowsMayGo mayGo(display);
      ::Window root = 0, parent = 0;
      ::Window* children = nullptr;
      unsigned count = 0;
      if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
          XWindowAttributes attributes{};
          if (XGetWindowAttributes(display, children[i], &attributes) &&
              (attributes.map_state == IsViewable || !viewableOnly)) {
            shown.push_back(children[i]);
          }
        }
        XFree(children);
      }
    }
    XCloseDisplay(display);
    return shown;
  }

  // The top-level window that process `pid` made (its _NET_WM_PID), with `viewableOnly` only
  // once it shows; 0 while there is none. SDL makes windows of its own that are never shown.
  ::Window WindowOf(pid_t pid, bool viewableOnly) const {
    ::Window found = 0;
    Display* display = XOpenDisplay(name_.c_str());
    if (display == nullptr) return found;
    {
      const WindowsMayGo mayGo(display);
      const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
      for (const ::Window window : TopLevelWindows(viewableOnly)) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* value = nullptr;
        if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &count, &after, &value) == Success &&
            value != nullptr && format == 32 && count == 1 &&
            pid_t(*reinterpret_cast<const long*>(value)) == pid)
          found = window;
        if (value != nullptr) XFree(value);
      }
    }
    XCloseDisplay(display);
    return found;
  }

  // Waits until a window is on the display (or made, with `viewableOnly` false); false when the
  // limit passes first or `owner` ends.
  bool WaitForWindow(std::chrono::seconds limit, Child& owner, bool viewableOnly = true) const {
    const auto end = Clock::now() + limit;
    while (TopLevelWindows(viewableOnly).empty()) {
      if (Clock::now() >= end || owner.WaitForEnd(std::chrono::seconds(0))) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

  // Key presses (true) and releases (false) in a window, as a user at the keyboard makes them;
  // Alt stays held from its press to its release.
  void SendKeys(::Window window, std::initializer_list<std::pair<KeySym, bool>> keys) const {
    Display* display = XOpenDisplay(name_.c_str());
    if (display == nullptr) return;
    {
      const WindowsMayGo mayGo(display);
      unsigned state = 0;
      for (const auto& [key, press] : keys) {
        SendKeyEvent(display, window, key, press, state);
        if (key == XK_Alt_L) state = press ? Mod1Mask : 0;
      }
    }
    XCloseDisplay(display);
  }
  // A click of the left button at the window's point (x, y).
  void Click(::Window window, int x, int y) const {
    Display* display = XOpenDisplay(name_.c_str());
    if (display == nullptr) return;
    {
      const WindowsMayGo mayGo(display);
      for (const bool press : {true, false})
        SendButtonEvent(display, window, 1, press, x, y);
    }
    XCloseDisplay(display);
  }
  void PressReturn(::Window window) const {
    SendKeys(window, {{XK_Return, true}, {XK_Return, false}});
  }

  // The window manager's request to close the window (its close button): WM_DELETE_WINDOW, which
  // goes to the client that made the window.
  void SendCloseRequest(::Window window) const {
    Display* display = XOpenDisplay(name_.c_str());
    if (display == nullptr) return;
    {
      const WindowsMayGo mayGo(display);
      ::SendCloseRequest(display, window);
    }
    XCloseDisplay(display);
  }

  // The pixels of a grid of 8 x 8 points over the window, as the display shows them; empty when
  // they cannot be read (the window is gone).
  std::vector<unsigned long> Pixels(::Window window) const {
    std::vector<unsigned long> pixels;
    Display* display = XOpenDisplay(name_.c_str());
    if (display == nullptr) return pixels;
    {
      const WindowsMayGo mayGo(display);
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display, window, &attributes) && attributes.width > 0 &&
          attributes.height > 0) {
        if (XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                                      unsigned(attributes.height), AllPlanes, ZPixmap)) {
          for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
              pixels.push_back(XGetPixel(image, (2 * x + 1) * attributes.width / 16,
                                         (2 * y + 1) * attributes.height / 16));
          XDestroyImage(image);
        }
      }
    }
    XCloseDisplay(display);
    return pixels;
  }

  // Ends the connection of the client that made the window, as xkill does.
  void KillClientOf(::Window window) const {
    Display* display = XOpenDisplay(name_.c_str());
    if (display == nullptr) return;
    {
      const WindowsMayGo mayGo(display);
      XKillClient(display, window);
    }
    XCloseDisplay(display);
  }

 private:
  Child server_;
  std::string name_;
};

// The processes a process started, read from each of its threads; nullopt when the kernel does
// not list them (CONFIG_PROC_CHILDREN).
std::optional<std::set<pid_t>> ChildrenOf(pid_t pid) {
  std::optional<std::set<pid_t>> children;
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream list(task.path() / "children");
    if (!list) continue;
    if (!children) children.emplace();
    for (pid_t child = 0; list >> child;)
      children->insert(child);
  }
  return children;
}

// Orphans of the player come to this process, which reaps them: a process of the player still
// running after `limit` is killed and counted.
size_t EndedOrphans(const std::set<pid_t>& orphans, std::chrono::seconds limit) {
  size_t lingering = 0;
  for (const pid_t pid : orphans) {
    const auto end = Clock::now() + limit;
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
      if (Clock::now() >= end) {
        ++lingering;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return lingering;
}

// A full-HD picture that is slow to decode and small to store: a smooth gradient.
const std::vector<uint8_t>& FullHdPicture() {
  static const std::vector<uint8_t> jpeg = [] {
    constexpr int kWidth = 1920, kHeight = 1080;
    gfx_image_test::Words pixels(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = 0xFF000000u | uint32_t(i % kWidth * 255 / kWidth) << 16 |
                  uint32_t(i / kWidth * 255 / kHeight) << 8;
    return gfx_image_test::EncodePicture(gfx_image_test::FileKind::Jpg, kWidth, kHeight, 3, pixels);
  }();
  return jpeg;
}

// A particle system whose making pre-warms it to its bound, 33,554,432 particle updates, about a
// second of processor time in the Release build: 200,000 particles a second fill its list at once,
// and they crawl along a path of 500 units that they take hours to pass.
std::unique_ptr<ZKW_ParticlePath> LongPrewarm() {
  auto system = std::make_unique<ZKW_ParticlePath>();
  for (const float x : {0.0f, 500.0f}) {
    auto point = DS_SafePtr<DX_BSplinePnt>(std::make_unique<DX_BSplinePnt>());
    point->SetValueSilently(D3DXVECTOR3(x, 100.0f, 0.0f));
    system->path.RawValue().push_back(point);
  }
  system->pathSpeed.SetValue(1);
  system->counter.rate.SetValue(1000000);
  return system;
}

// A project with music, which the player plays from where the project carries it, and a sound
// object on its first slide that names a sound file written into `folder` by its path, which the
// player plays from there when the slide starts, after the project is loaded: the project leaves
// nothing in the player's temporary folder. Before that the player makes the textures of
// `pictures` full-HD pictures, about a tenth of a second each in the Release build, after it has
// read the whole file, and its first slide with `prewarms` particle systems (LongPrewarm).
std::vector<uint8_t> ProjectWithMusic(const std::filesystem::path& folder, int pictures = 0,
                                      int prewarms = 0) {
  RegisterEveryClass();
  ProjectBuilder project;
  DS_SlideContainer& first = project.AddSlide(1.0f, 10.0f, 1.0f);
  for (int i = 0; i < prewarms; ++i)
    first.savedObjects.push_back(LongPrewarm());
  ProjectBuilder::RendererOf(first)->backgroundLink =
      project.StorePicture(u"first.png", SolidPng(0xFF336699));
  const std::filesystem::path sound = folder / "sound.wav";
  const std::vector<uint8_t> tone = wave_bytes::Tone(1.0);
  std::ofstream(sound, std::ios::binary)
      .write(reinterpret_cast<const char*>(tone.data()), std::streamsize(tone.size()));
  auto named = std::make_unique<DS_MP3_Constructor>();
  named->file.path = FromUtf8(sound.string());
  first.savedObjects.push_back(std::move(named));
  for (int i = 0; i < pictures; ++i) {
    DS_SlideContainer& slide = project.AddSlide(1.0f, 10.0f, 1.0f);
    ProjectBuilder::RendererOf(slide)->backgroundLink =
        project.StorePicture(u"picture" + FromUtf8(std::to_string(i)) + u".jpg", FullHdPicture());
  }
  project.AddTrack(u"Track", u"C:\\Music\\track.wav", wave_bytes::Tone(1.0));
  return project.Write();
}

// Enough pictures that the player is still loading when it has read three quarters of them.
// Since pictures are decoded for the slides that come, what is left of the loading then is
// short, and a run may pass that point before the test sees it (it is played again).
constexpr int kSlowLoadingPictures = 90;

// Waits until the player loads the pictures of ProjectWithMusic(folder, pictures): it has read
// three quarters of their bytes (what else it reads before is far less).
bool WaitForLoading(const Child& player, int pictures) {
  return WaitForBytesRead(player.Pid(), uintmax_t(pictures) * FullHdPicture().size() * 3 / 4,
                          kStartLimit);
}

// Whether the process ended by exiting with `code`.
bool ExitedWith(int status, int code) {
  return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

class PlayerEnding : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb_ = FindProgram("Xvfb");
    if (xvfb_.empty()) GTEST_SKIP() << "no Xvfb (package xvfb) to show the player on";
    // Processes the player leaves behind become this process's children, to be seen and reaped.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    folder_ =
        std::filesystem::temp_directory_path() / ("player_ending_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }

  // The player on the display named `display` with its temporary folder below the test's folder
  // and the environment variables `extra`; with `ignoring`, started with SIGHUP, SIGINT, SIGQUIT
  // and SIGTERM ignored, as nohup and a shell's background job start it.
  Child StartPlayer(const std::string& display, const std::vector<std::string>& arguments,
                    bool ignoring = false, std::vector<std::string> extra = {}) {
    std::vector<std::string> argv;
    if (ignoring) argv = {"/bin/sh", "-c", "trap '' HUP INT QUIT TERM; exec \"$0\" \"$@\""};
    argv.push_back(SCENE_PLAYER_PATH);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    extra.insert(extra.end(), {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", "LP_NUM_THREADS=0",
                               "TMPDIR=" + folder_.string()});
    return Child(argv, Environment(extra), STDERR_FILENO);
  }
  Child StartPlayer(const OwnDisplay& display, const std::vector<std::string>& arguments,
                    bool ignoring = false, std::vector<std::string> extra = {}) {
    return StartPlayer(display.Name(), arguments, ignoring, std::move(extra));
  }

  std::string Save(const std::vector<uint8_t>& bytes, const std::string& name) const {
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
  }

  // The temporary folders the player made.
  std::vector<std::filesystem::path> PlayerFolders() const {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error))
      if (entry.path().filename().string().starts_with("vornview-")) found.push_back(entry.path());
    return found;
  }

  // The player ends by itself with exit code `code`, and its temporary folder is gone.
  void ExpectEndedWith(Child& player, int code) const {
    const std::optional<int> status = player.WaitForEnd(kEndLimit);
    ASSERT_TRUE(status.has_value()) << "the player goes on";
    EXPECT_TRUE(ExitedWith(*status, code)) << "status " << *status << "\n" << player.AllOutput();
    EXPECT_TRUE(PlayerFolders().empty()) << "the temporary folder stays";
  }

  // Waits until the player has copied a file into its temporary folder.
  bool WaitForTemporaryFile(std::chrono::seconds limit) const {
    const auto end = Clock::now() + limit;
    for (;;) {
      std::error_code error;
      for (const auto& folder : PlayerFolders())
        if (!std::filesystem::is_empty(folder, error)) return true;
      if (Clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  std::string xvfb_;
  std::filesystem::path folder_;
};

// How many times `text` occurs in `in`.
size_t Count(const std::string& in, std::string_view text) {
  size_t count = 0;
  for (size_t at = in.find(text); at != std::string::npos; at = in.find(text, at + 1))
    ++count;
  return count;
}

// What Xlib's own handler of a broken connection prints.
bool HasXlibText(const std::string& output) {
  return output.find("XIO:") != std::string::npos ||
         output.find("X connection to") != std::string::npos;
}

// The player ended for a lost display as it says: exit code 1, its line once, no text of Xlib's.
void ExpectEndedForLostDisplay(Child& player) {
  const std::optional<int> status = player.WaitForEnd(kEndLimit);
  ASSERT_TRUE(status.has_value()) << "the player hangs without its display";
  const std::string& output = player.AllOutput();
  EXPECT_TRUE(ExitedWith(*status, 1)) << "status " << *status << "\n" << output;
  EXPECT_EQ(Count(output, "Vornview: the display is gone\n"), 1u) << output;
  EXPECT_FALSE(HasXlibText(output)) << output;
}

// The player ends with exit code 1 as soon as the box goes, whether a signal ends it, the user
// closes the box with its key or the box's display goes, and nothing of it stays: no process, no
// window. The box is a process of its own: what ends it alone says nothing, and a lost display is
// told once, by the player.
TEST_F(PlayerEnding, ARefusedProjectsBoxEndsWithThePlayer) {
  const std::string project = Save({'n', 'o', 'n', 'e'}, "refused.scene");
  enum class How { Signal, Return, DisplayEnds, BoxKilled };
  struct Case {
    const char* what;
    How how;
    int signal = 0;
  };
  for (const Case& c : {Case{"SIGTERM", How::Signal, SIGTERM}, Case{"SIGINT", How::Signal, SIGINT},
                        Case{"SIGHUP", How::Signal, SIGHUP}, Case{"Return", How::Return},
                        Case{"the display ends", How::DisplayEnds},
                        Case{"the box's connection is killed", How::BoxKilled}}) {
    SCOPED_TRACE(c.what);
    OwnDisplay display(xvfb_);
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    Child player = StartPlayer(display, {project});
    ASSERT_TRUE(player.Started());
    // The refusal's line, led by the refusal's own text, reaches stderr just before the box opens.
    ASSERT_TRUE(player.WaitForOutput("Vornview: Cannot open file: ", kStartLimit))
        << player.Output();
    ASSERT_TRUE(display.WaitForWindow(kStartLimit, player)) << "no message box\n"
                                                            << player.AllOutput();
    const std::optional<std::set<pid_t>> children = ChildrenOf(player.Pid());
    ASSERT_TRUE(children) << "the kernel lists no child processes (/proc/PID/task/*/children)";
    ASSERT_FALSE(children->empty()) << "the box is no process of the player's";
    const std::vector<::Window> boxes = display.TopLevelWindows();
    switch (c.how) {
      case How::Signal:
        player.Signal(c.signal);
        break;
      case How::Return:
        for (const ::Window box : boxes)
          display.PressReturn(box);
        break;
      case How::DisplayEnds:
        display.End();
        break;
      case How::BoxKilled:
        for (const ::Window box : boxes)
          display.KillClientOf(box);
        break;
    }
    const std::optional<int> status = player.WaitForEnd(kEndLimit);
    ASSERT_TRUE(status.has_value()) << "the player still waits for a click";
    const std::string& output = player.AllOutput();
    EXPECT_TRUE(ExitedWith(*status, 1)) << "status " << *status << "\n" << output;
    EXPECT_EQ(Count(output, "the display is gone"), c.how == How::DisplayEnds ? 1u : 0u) << output;
    EXPECT_FALSE(HasXlibText(output)) << output;
    EXPECT_EQ(EndedOrphans(*children, kEndLimit), 0u) << "a process of the player stays";
    if (c.how != How::DisplayEnds) {
      EXPECT_TRUE(display.TopLevelWindows().empty()) << "a window stays on the display";
    }
  }
}

// SIGHUP (a closed terminal) ends a playing player as SIGTERM does; SIGQUIT ends it by the
// signal. Each time the temporary folder with the copied music goes with the player.
TEST_F(PlayerEnding, HangupAndQuitRemoveTheTemporaryFolder) {
  OwnDisplay display(xvfb_);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  // SIGQUIT would write a core file.
  const NoCoreFiles noCoreFiles;

  struct Case {
    int signal;
    bool exits;  // with code 0, or else ended by the signal
  };
  for (const Case& c : {Case{SIGTERM, true}, Case{SIGHUP, true}, Case{SIGQUIT, false}}) {
    SCOPED_TRACE(strsignal(c.signal));
    // Without a project the player plays its own demo, whose music it copies.
    Child player = StartPlayer(display, {});
    ASSERT_TRUE(player.Started());
    ASSERT_TRUE(WaitForTemporaryFile(kStartLimit)) << player.Output();
    player.Signal(c.signal);
    const std::optional<int> status = player.WaitForEnd(kEndLimit);
    ASSERT_TRUE(status.has_value()) << "the player goes on";
    if (c.exits) {
      EXPECT_TRUE(ExitedWith(*status, 0)) << "status " << *status << "\n" << player.AllOutput();
    } else {
      EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.signal)
          << "status " << *status << "\n"
          << player.AllOutput();
    }
    EXPECT_TRUE(PlayerFolders().empty()) << "the temporary folder stays";
  }
}

// A signal while the player loads ends it at once, with what the same signal gives while it plays:
// exit code 0, no temporary folder. Loading does not look at the window's queue: the player ends
// without doing more than a fraction of the rest of the loading, seconds of processor time (its
// first slide's systems pre-warm), which a player that only asked to close would go on with
// until the request's timer ended it.
TEST_F(PlayerEnding, ASignalWhileLoadingEndsThePlayerAtOnce) {
  const std::string project =
      Save(ProjectWithMusic(folder_, kSlowLoadingPictures, 3), "slow.vqe.bin");
  OwnDisplay display(xvfb_);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    // A run whose window is up when the test has seen the loading passed its point before the
    // signal could come: it is ended and played again.
    bool sent = false;
    for (int run = 0; run < kRunsToSeeAPoint && !sent; ++run) {
      Child player = StartPlayer(display, {project});
      ASSERT_TRUE(player.Started());
      ASSERT_TRUE(WaitForLoading(player, kSlowLoadingPictures)) << player.Output();
      sent = display.TopLevelWindows().empty();
      const auto work = WorkAfterSignal(player.Pid(), signal, kEndLimit);
      ASSERT_TRUE(work) << "the player goes on\n" << player.Output();
      if (sent) {
        EXPECT_LE(*work, kWorkAfterASignalWhileLoading)
            << "the player loaded on for " << work->count() << " ms of processor time";
      }
      ExpectEndedWith(player, 0);
    }
    EXPECT_TRUE(sent) << "the player loaded before the signal could come, " << kRunsToSeeAPoint
                      << " times";
  }
}

// SIGTERM, SIGINT and SIGHUP end the player with exit code 0 from its first instructions on, also
// while the system loads it and its libraries, which takes a good part of a second on a busy
// machine: the player's start holds them until its handlers are in place. Each run sends its
// signal at a point of the start given by what has been done: the signals held, or so many of the
// libraries the player loads mapped.
TEST_F(PlayerEnding, ASignalAtAnyPointOfTheStartEndsThePlayerWithExitCode0) {
  OwnDisplay display(xvfb_);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  const auto handlersIn = [](pid_t pid) {
    const std::optional<uint64_t> caught = SignalMask(pid, "SigCgt:");
    return caught && InMask(*caught, SIGTERM);
  };
  // How many libraries the player has mapped once its handlers are in place.
  size_t libraries = 0;
  {
    Child player = StartPlayer(display, {});
    ASSERT_TRUE(player.Started());
    ASSERT_TRUE(PollUntil(player.Pid(), [&] { return handlersIn(player.Pid()); }))
        << player.AllOutput();
    libraries = LibrariesMapped(player.Pid()).value_or(0);
    player.Signal(SIGTERM);
    ExpectEndedWith(player, 0);
  }
  ASSERT_GE(libraries, 8u) << "the player loads few libraries: nothing to hold its signals over";

  struct Case {
    const char* what;
    size_t mapped;  // 0: the ending signals held, before any library is mapped
    int signal;
  };
  for (const Case& c :
       {Case{"its signals held", 0, SIGTERM}, Case{"its first library mapped", 1, SIGTERM},
        Case{"half of its libraries mapped", libraries / 2, SIGINT},
        Case{"half of its libraries mapped", libraries / 2, SIGHUP},
        Case{"all but one of its libraries mapped", libraries - 1, SIGTERM}}) {
    SCOPED_TRACE(std::string(c.what) + ", " + strsignal(c.signal));
    // A busy machine may leave this test no processor while the player passes the point: such a
    // run shows nothing and is made again.
    bool sent = false;
    for (int run = 0; run < kRunsToSeeAPoint && !sent; ++run) {
      Child player = StartPlayer(display, {});
      ASSERT_TRUE(player.Started());
      const pid_t pid = player.Pid();
      bool tooLate = false;
      ASSERT_TRUE(PollUntil(pid, [&] {
        tooLate = handlersIn(pid);
        if (c.mapped > 0) return tooLate || LibrariesMapped(pid).value_or(0) >= c.mapped;
        const std::optional<uint64_t> held = SignalMask(pid, "SigBlk:");
        return tooLate || (held && InMask(*held, SIGTERM));
      })) << player.AllOutput();
      if (tooLate) {
        // Ended as its handlers say, its temporary folder with it.
        player.Signal(SIGTERM);
        player.WaitForEnd(kEndLimit);
        continue;
      }
      player.Signal(c.signal);
      ExpectEndedWith(player, 0);
      sent = true;
    }
    EXPECT_TRUE(sent) << "the player's handlers were in place before it got there, "
                      << kRunsToSeeAPoint << " times";
  }
}

// A project of one slide whose drifting copies name `mesh`, an outside .x file.
std::vector<uint8_t> ProjectWithMesh(const std::filesystem::path& mesh) {
  RegisterEveryClass();
  ProjectBuilder project;
  DS_SlideContainer& slide = project.AddSlide(1.0f, 60.0f, 1.0f);
  auto copies = std::make_unique<DS_3D_in_2D_array_Constructor>();
  copies->count.SetValue(4);
  copies->mesh.path = FromUtf8(mesh.string());
  slide.savedObjects.push_back(std::move(copies));
  return project.Write();
}

// A valid .x of one triangle drawn `faces` times: about 10 bytes and 2 microseconds of its
// reader's processor time a face.
void WriteRepeatedFaces(const std::filesystem::path& file, int faces) {
  std::ofstream out(file, std::ios::binary);
  out << "xof 0303txt 0032\nMesh faces {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n" << faces << ";\n";
  for (int i = 1; i < faces; ++i)
    out << "3;0,1,2;,\n";
  out << "3;0,1,2;;\n}\n";
}

// Every ending of the player while a valid mesh is being read kills the reader before the player
// is gone and says nothing of the reading it cut short (the reader's end is no damaged data):
// a signal that closes the window as a key does, and SIGQUIT, which ends it at once.
TEST_F(PlayerEnding, AnEndingCutsAMeshReadingShortSayingNothing) {
  const std::filesystem::path mesh = folder_ / "faces.x";
  WriteRepeatedFaces(mesh, 3000000);
  const std::string project = Save(ProjectWithMesh(mesh), "mesh.vqe.bin");
  OwnDisplay display(xvfb_);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  rlimit core{};
  getrlimit(RLIMIT_CORE, &core);
  const rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal));
    Child player = StartPlayer(display, {project});
    ASSERT_TRUE(player.Started());
    std::vector<pid_t> readers;
    for (const auto end = Clock::now() + kStartLimit; readers.empty() && Clock::now() < end;
         std::this_thread::sleep_for(std::chrono::milliseconds(2)))
      readers = ChildrenNamed(player.Pid(), "scene_x_reader");
    ASSERT_FALSE(readers.empty()) << "no reader\n" << player.Output();
    player.Signal(signal);
    const std::optional<int> status = player.WaitForEnd(kEndLimit);
    ASSERT_TRUE(status.has_value()) << "the player goes on";
    const bool quit = signal == SIGQUIT;
    EXPECT_TRUE(quit ? WIFSIGNALED(*status) && WTERMSIG(*status) == SIGQUIT
                     : ExitedWith(*status, 0))
        << "status " << *status;
    EXPECT_EQ(Count(player.AllOutput(), "cannot be loaded"), 0u) << player.AllOutput();
    EXPECT_FALSE(Runs(readers.front())) << "the reader outlives the player";
    // What the player left behind came to this subreaper: reaped, or ended when it still runs.
    if (waitpid(readers.front(), nullptr, WNOHANG) == 0) {
      kill(readers.front(), SIGKILL);
      waitpid(readers.front(), nullptr, 0);
    }
  }
  setrlimit(RLIMIT_CORE, &core);
}

// A project whose first slide shows a picture that takes seconds to decode: 16,384 x 4,096 pixels
// of a gradient, scaled down to 4,096 x 1,024.
std::vector<uint8_t> ProjectWithALargePicture() {
  RegisterEveryClass();
  ProjectBuilder project;
  DS_SlideContainer& slide = project.AddSlide(1.0f, 60.0f, 1.0f);
  constexpr int kWidth = 16384, kHeight = 4096;
  ProjectBuilder::RendererOf(slide)->backgroundLink = project.StorePicture(
      u"large.png", gfx_image_test::WritePng({kWidth, kHeight, PNG_COLOR_TYPE_RGB, 8, false, 1},
                                             [](int y, uint8_t* row) {
                                               for (int x = 0; x < kWidth; ++x) {
                                                 row[3 * x] = uint8_t(x);
                                                 row[3 * x + 1] = uint8_t(y);
                                                 row[3 * x + 2] = uint8_t(x ^ y);
                                               }
                                             }));
  return project.Write();
}

// A project whose first slide plays eight WAVE sounds of 582 s of 8 kHz samples, each 98 MiB
// decoded for the device, which takes seconds.
std::vector<uint8_t> ProjectWithLongSounds() {
  RegisterEveryClass();
  ProjectBuilder project;
  DS_SlideContainer& slide = project.AddSlide(1.0f, 60.0f, 1.0f);
  std::vector<uint8_t> samples(size_t(8000 * 582));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = uint8_t(128 + 40 * ((i / 20) % 2));
  const std::vector<uint8_t> wave =
      wave_bytes::Riff({wave_bytes::Chunk("fmt ", wave_bytes::Format(1, 1, 8000, 8)),
                        wave_bytes::Chunk("data", samples)});
  for (int i = 0; i < 8; ++i) {
    auto sound = std::make_unique<DS_WAV_Constructor>();
    sound->link = project.StorePicture(u"sound" + FromUtf8(std::to_string(i)) + u".wav", wave);
    slide.savedObjects.push_back(std::move(sound));
  }
  return project.Write();
}

// Waits until a thread of the process named `name` works: its processor time grows. False when the
// limit passes or the process is gone first.
bool WaitForThreadWork(pid_t pid, const std::string& name, std::chrono::seconds limit) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::optional<Ticks> first;
  for (const auto end = Clock::now() + limit; Clock::now() < end;
       std::this_thread::sleep_for(std::chrono::milliseconds(5))) {
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
      std::ifstream comm(task.path() / "comm");
      std::string named;
      if (!std::getline(comm, named) || named != name) continue;
      std::ifstream file(task.path() / "stat");
      const std::string stat((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
      const size_t close = stat.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream fields(stat.substr(close + 1));
      std::string field;
      for (int skip = 3; skip <= 13; ++skip)
        fields >> field;
      Ticks ticks;
      if (!(fields >> ticks.user >> ticks.system)) continue;
      if (first && !(ticks == *first)) return true;
      if (!first) first = ticks;
    }
    if (error) return false;
  }
  return false;
}

// An ending while the player plays and a picture or a sound is being decoded beside its frames
// ends it without that work: what the player works after the signal is what an ending takes,
// however much of the decoding is left (seconds of it here).
TEST_F(PlayerEnding, AnEndingWaitsForNoPictureOrSoundBeingDecoded) {
  struct Case {
    const char* work;
    std::string project;
    const char* thread;
  };
  const Case cases[] = {
      {"a picture", Save(ProjectWithALargePicture(), "picture.vqe.bin"),
       PictureLoader::kThreadName},
      {"sounds", Save(ProjectWithLongSounds(), "sounds.vqe.bin"),
       audio::BackgroundSoundBuffer::kDecodingThreadName},
  };
  OwnDisplay display(xvfb_);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.work);
    Child player = StartPlayer(display, {c.project});
    ASSERT_TRUE(player.Started());
    ASSERT_TRUE(display.WaitForWindow(kStartLimit, player)) << player.Output();
    ASSERT_TRUE(WaitForThreadWork(player.Pid(), c.thread, kStartLimit)) << "nothing decodes\n"
                                                                        << player.Output();
    const auto work = WorkAfterSignal(player.Pid(), SIGTERM, kEndLimit);
    ASSERT_TRUE(work) << "the player goes on\n" << player.Output();
    EXPECT_LE(*work, kWorkAfterTheEnding)
        << "the player worked on for " << work->count() << " ms of processor time";
    ExpectEndedWith(player, 0);
  }
}

// A display that stops answering (its server stopped, as a stalled remote display is) keeps the
// playing player's main thread waiting inside a frame; SIGTERM, SIGINT and SIGHUP still end the
// player at once with exit code 0: the signal ends the process itself, as closing the window
// would. The player plays long sounds, so that a player that waited for its frame (or for a
// timer) would go on decoding them: the processor time it spends after the signal tells.
TEST_F(PlayerEnding, ASignalEndsThePlayerOnAFrozenDisplay) {
  const std::string project = Save(ProjectWithLongSounds(), "sounds.vqe.bin");
  OwnDisplay display(xvfb_);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    Child player = StartPlayer(display, {project});
    ASSERT_TRUE(player.Started());
    ASSERT_TRUE(display.WaitForWindow(kStartLimit, player)) << "no window\n" << player.Output();
    ASSERT_TRUE(WaitForThreadWork(player.Pid(), audio::BackgroundSoundBuffer::kDecodingThreadName,
                                  kStartLimit))
        << "nothing decodes\n"
        << player.Output();
    display.Freeze();
    const bool waits =
        WaitUntilMainThreadWaits(player.Pid(), std::chrono::milliseconds(300), kPromptEndLimit);
    const auto work = WorkAfterSignal(player.Pid(), signal, kEndLimit);
    display.Thaw();
    ASSERT_TRUE(waits) << "the player does not wait for its stopped display";
    ASSERT_TRUE(work) << "the player waits for its stopped display";
    EXPECT_LE(*work, kWorkAfterTheEnding)
        << "the player worked on for " << work->count() << " ms of processor time";
    ExpectEndedWith(player, 0);
  }
}

// A real fault of the playing player, its display well (its main thread jumps to address 0), stays
// what it is: the player dies of SIGSEGV and says nothing of its display, and its temporary folder
// goes first. The sanitizer build's own handler of the fault is off, which would turn it into its
// report and an abort.
TEST_F(PlayerEnding, AFaultStaysAFaultAndRemovesTheTemporaryFolder) {
  OwnDisplay display(xvfb_);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  const NoCoreFiles noCoreFiles;
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  Child player = StartPlayer(
      display, {}, false,
      {std::string("ASAN_OPTIONS=") + (sanitizer != nullptr ? sanitizer : "") + ":handle_segv=0"});
  ASSERT_TRUE(player.Started());
  ASSERT_TRUE(WaitForTemporaryFile(kStartLimit)) << player.Output();
  ASSERT_TRUE(display.WaitForWindow(kStartLimit, player)) << "no window\n" << player.Output();
  const std::string failed = MakeMainThreadJumpToZero(player.Pid());
  if (!failed.empty()) GTEST_SKIP() << "the player cannot be traced here: " << failed;
  const std::optional<int> status = player.WaitForEnd(kEndLimit);
  ASSERT_TRUE(status.has_value()) << "the player goes on";
  const std::string& output = player.AllOutput();
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGSEGV) << "status " << *status << "\n"
                                                                    << output;
  EXPECT_EQ(Count(output, "the display is gone"), 0u) << output;
  EXPECT_TRUE(PlayerFolders().empty()) << "the temporary folder stays";
}

// Started with SIGHUP, SIGINT, SIGQUIT and SIGTERM ignored (nohup, a background job), the player
// keeps them ignored while it loads, while it plays and while the message box of a refused project
// shows, and so does the box's own process, which a terminal's signals reach as well; its window
// and its box still close as they do.
TEST_F(PlayerEnding, SignalsIgnoredAtStartStayIgnored) {
  const auto sendAll = [](Child& player, const std::set<pid_t>& others = {}) {
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
      player.Signal(signal);
      for (const pid_t other : others)
        kill(other, signal);
    }
    std::this_thread::sleep_for(kIgnoredSignalWait);
  };
  OwnDisplay display(xvfb_);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  {
    SCOPED_TRACE("loading and playing");
    const std::string project = Save(ProjectWithMusic(folder_, 3), "plays.vqe.bin");
    Child player = StartPlayer(display, {project}, true);
    ASSERT_TRUE(player.Started());
    ASSERT_TRUE(WaitForLoading(player, 3)) << player.Output();
    sendAll(player);
    ASSERT_TRUE(display.WaitForWindow(kStartLimit, player)) << "ended while loading\n"
                                                            << player.AllOutput();
    sendAll(player);
    ASSERT_FALSE(player.WaitForEnd(std::chrono::seconds(0))) << "ended while playing\n"
                                                             << player.AllOutput();
    for (const ::Window window : display.TopLevelWindows())
      display.SendKeys(window, {{XK_Escape, true}, {XK_Escape, false}});
    const std::optional<int> status = player.WaitForEnd(kEndLimit);
    ASSERT_TRUE(status.has_value()) << "a key does not close the player";
    EXPECT_TRUE(ExitedWith(*status, 0)) << "status " << *status;
    EXPECT_TRUE(PlayerFolders().empty()) << "the temporary folder stays";
  }
  {
    SCOPED_TRACE("the message box");
    Child player = StartPlayer(display, {Save({'n', 'o'}, "refused.scene")}, true);
    ASSERT_TRUE(player.Started());
    ASSERT_TRUE(display.WaitForWindow(kStartLimit, player)) << "no message box\n"
                                                            << player.AllOutput();
    const std::optional<std::set<pid_t>> boxProcesses = ChildrenOf(player.Pid());
    ASSERT_TRUE(boxProcesses) << "the kernel lists no child processes (/proc/PID/task/*/children)";
    ASSERT_FALSE(boxProcesses->empty()) << "the box is no process of the player's";
    sendAll(player, *boxProcesses);
    ASSERT_FALSE(player.WaitForEnd(std::chrono::seconds(0))) << player.AllOutput();
    const std::vector<::Window> boxes = display.TopLevelWindows();
    ASSERT_FALSE(boxes.empty()) << "the box went";
    for (const ::Window box : boxes)
      display.PressReturn(box);
    const std::optional<int> status = player.WaitForEnd(kEndLimit);
    ASSERT_TRUE(status.has_value()) << "the box does not close";
    EXPECT_TRUE(ExitedWith(*status, 1)) << "status " << *status;
  }
}

// Alt+F4 closes the player also where no window manager turns it into a close request (a kiosk).
TEST_F(PlayerEnding, AltF4ClosesThePlayerWithoutAWindowManager) {
  OwnDisplay display(xvfb_);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  Child player = StartPlayer(display, {Save(ProjectWithMusic(folder_), "plays.vqe.bin")});
  ASSERT_TRUE(player.Started());
  ASSERT_TRUE(display.WaitForWindow(kStartLimit, player)) << "no window\n" << player.AllOutput();
  // Its first slide has started (it plays its sound file from where it lies), so that the window
  // the keys go to is the one it plays in, however long a busy machine takes to get there.
  ASSERT_TRUE(
      WaitForOpenFile(player.Pid(), std::filesystem::canonical(folder_ / "sound.wav"), kStartLimit))
      << player.Output();
  for (const ::Window window : display.TopLevelWindows())
    display.SendKeys(window, {{XK_Alt_L, true}, {XK_F4, true}, {XK_F4, false}, {XK_Alt_L, false}});
  const std::optional<int> status = player.WaitForEnd(kEndLimit);
  ASSERT_TRUE(status.has_value()) << "Alt+F4 does not close the player";
  EXPECT_TRUE(ExitedWith(*status, 0)) << "status " << *status << "\n" << player.AllOutput();
  EXPECT_TRUE(PlayerFolders().empty()) << "the temporary folder stays";
}

// Started where there is no display, neither X nor Wayland, the player says so in one line and
// ends with exit code 1 before it opens its project: a file it would refuse gets no line of its
// own, and what the libraries that look for a display say of it (Wayland's client library, where
// no session set XDG_RUNTIME_DIR) stays off stderr.
TEST_F(PlayerEnding, WithoutADisplayThePlayerEndsBeforeItOpensItsProject) {
  Child player =
      StartPlayer("", {Save({'n', 'o', ' ', 'p', 'r', 'o', 'j', 'e', 'c', 't'}, "x.bin")}, false,
                  {"XDG_RUNTIME_DIR="});
  ASSERT_TRUE(player.Started());
  ExpectEndedWith(player, 1);
  EXPECT_EQ(player.AllOutput(), "Vornview: there is no display to show the player on\n");
}

// A player whose display goes away ends at once with exit code 1 and says so, whatever it is busy
// with, instead of waiting for ever for its full-screen window's teardown: the server ending while
// its main thread loads (a thread of the player sees it), its own connection killed while it plays
// and its main thread idles (Xlib's handler sees it), and the server ending while it plays. It
// leaves no temporary folder.
TEST_F(PlayerEnding, ALostDisplayEndsThePlayer) {
  struct Case {
    const char* what;
    bool whileLoading;
    bool serverEnds;  // or else the player's connection is killed
  };
  for (const Case& c : {Case{"the server ends while it loads", true, true},
                        Case{"its connection is killed while it plays", false, false},
                        Case{"the server ends while it plays", false, true}}) {
    SCOPED_TRACE(c.what);
    const std::string project =
        Save(ProjectWithMusic(folder_, c.whileLoading ? kSlowLoadingPictures : 0), "plays.vqe.bin");
    // A run whose window is up when the test has seen the loading passed its point before the
    // display could go: it is ended and played again.
    bool seen = false;
    for (int run = 0; run < kRunsToSeeAPoint && !seen; ++run) {
      OwnDisplay display(xvfb_);
      ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
      Child player = StartPlayer(display, {project});
      ASSERT_TRUE(player.Started());
      if (c.whileLoading) {
        ASSERT_TRUE(WaitForLoading(player, kSlowLoadingPictures)) << player.Output();
        if (!display.TopLevelWindows().empty()) {
          ASSERT_TRUE(WorkAfterSignal(player.Pid(), SIGTERM, kEndLimit)) << player.Output();
          ExpectEndedWith(player, 0);
          continue;
        }
      } else {
        ASSERT_TRUE(display.WaitForWindow(kStartLimit, player)) << "no window\n" << player.Output();
      }
      seen = true;
      // Every thread's, as WorkUntilItsEnd counts them at the end: the two are counted alike.
      const std::optional<Ticks> before = TicksOf(player.Pid(), false);
      ASSERT_TRUE(before) << player.Output();
      if (c.serverEnds) {
        display.End();
      } else {
        for (const ::Window window : display.TopLevelWindows())
          display.KillClientOf(window);
      }
      // While it loads, before the loading ends, which only a thread that watches the display can
      // tell; else at its next request at once.
      EXPECT_TRUE(player.WaitForOutput("the display is gone", kEndLimit)) << player.Output();
      if (c.whileLoading) {
        const auto work = WorkUntilItsEnd(player.Pid(), *before, kEndLimit);
        ASSERT_TRUE(work) << "the player goes on";
        EXPECT_LE(*work, kWorkAfterTheEnding)
            << "the player loaded on for " << work->count() << " ms of processor time";
      }
      ExpectEndedForLostDisplay(player);
      EXPECT_TRUE(PlayerFolders().empty()) << "the temporary folder stays";
    }
    EXPECT_TRUE(seen) << "the player loaded before the display could go, " << kRunsToSeeAPoint
                      << " times";
  }
}

// The display going away at start-up, at the same points of it on every run (a relay display cuts
// it off when the player asks for an extension, or makes its second connection): while SDL's video
// system connects, where the connection fails without a word from Xlib, after the player's first
// connection watches the display; while the video system starts; and while the window's GL visual
// is chosen, where the GL library crashes on the broken connection. The connection that asked goes
// first, the others a moment later, as a server closes them one by one.
TEST_F(PlayerEnding, ADisplayLostAtStartUpEndsThePlayer) {
  OwnDisplay display(xvfb_);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  struct Case {
    const char* what;
    const char* extension;
    int connection = 0;
  };
  for (const Case& c : {Case{"while the video system connects", "", 2},
                        Case{"while the video system starts", "RANDR"},
                        Case{"while the window's GL visual is chosen", "MIT-SHM"}}) {
    SCOPED_TRACE(c.what);
    constexpr std::chrono::milliseconds kLater{100};
    DisplayRelay relay = c.connection > 0 ? DisplayRelay(display.Name(), c.connection, kLater)
                                          : DisplayRelay(display.Name(), c.extension, kLater);
    ASSERT_FALSE(relay.Name().empty()) << "no display number free for the relay";
    Child player = StartPlayer(relay.Name(), {});
    ASSERT_TRUE(player.Started());
    ExpectEndedForLostDisplay(player);
    EXPECT_TRUE(relay.HasCut()) << "the display did not go at start-up";
  }
}

// A project whose frames take seconds of processor time, by work: its one slide shows clocks at
// the largest count the player makes, which the frame's budget cuts at some 50,000 of them, on
// kLongFrameScreen, over a picture of kLongFrameColour. Its first frame shows that colour (no
// fade-in), where nothing showed it before.
constexpr char kLongFrameScreen[] = "640x480x24";
constexpr unsigned long kLongFrameColour = 0x336699;
std::vector<uint8_t> ProjectWithALongFrame() {
  RegisterEveryClass();
  ProjectBuilder project;
  DS_SlideContainer& slide = project.AddSlide(0.0f, 60.0f, 1.0f);
  ProjectBuilder::RendererOf(slide)->backgroundLink =
      project.StorePicture(u"slide.png", SolidPng(0xFF000000 | kLongFrameColour, 640, 480));
  auto clock = std::make_unique<DS_ClockConstructor>();
  clock->name = u"Clock";
  clock->count.RawValue() = kMaxParticlesPerList;
  clock->size.SetValue(110);
  clock->clockRect.extra1.SetValue(172);
  clock->clockRect.extra2.SetValue(111);
  clock->clockRect.xMin.SetValue(117);
  clock->clockRect.xMax.SetValue(227);
  clock->clockRect.yMin.SetValue(56);
  clock->clockRect.yMax.SetValue(166);
  slide.savedObjects.push_back(std::move(clock));
  return project.Write();
}

// The main thread's processor time in milliseconds; nullopt once the process is gone.
std::optional<long> MainMilliseconds(pid_t pid) {
  const std::optional<Ticks> ticks = MainTicks(pid);
  if (!ticks) return std::nullopt;
  return long((ticks->user + ticks->system) * 1000 / sysconf(_SC_CLK_TCK));
}

// How far into its first frame the main thread must have worked, the window showing no frame yet,
// for the test to act "during a long frame". The window's pixels are looked at every 20 ms: each
// look copies the window.
constexpr long kIntoTheFrameMs = 300;
// The least a first frame of ProjectWithALongFrame must cost for the tests below to mean anything.
constexpr long kLongFrameMs = 1500;

// Whether the window shows a frame of ProjectWithALongFrame.
bool ShowsAFrame(const OwnDisplay& display, ::Window window) {
  const std::vector<unsigned long> pixels = display.Pixels(window);
  return std::find(pixels.begin(), pixels.end(), kLongFrameColour) != pixels.end();
}

// A player of ProjectWithALongFrame with its window on the display, its main thread deep in its
// first frame (kIntoTheFrameMs of processor time since the window showed, no frame shown yet).
struct InALongFrame {
  ::Window window = 0;
  // The main thread's processor time when the window showed.
  long shownAt = 0;
  std::string failed;
};

InALongFrame WaitInALongFrame(const OwnDisplay& display, Child& player) {
  InALongFrame at;
  if (!display.WaitForWindow(kStartLimit, player)) {
    at.failed = "no window";
    return at;
  }
  const std::vector<::Window> windows = display.TopLevelWindows();
  if (windows.size() != 1) {
    at.failed = std::to_string(windows.size()) + " windows";
    return at;
  }
  at.window = windows.front();
  at.shownAt = MainMilliseconds(player.Pid()).value_or(0);
  for (const auto end = Clock::now() + kStartLimit;;
       std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
    const std::optional<long> now = MainMilliseconds(player.Pid());
    if (!now || Clock::now() >= end) {
      at.failed = "the player ended or went on too long before its frame";
      return at;
    }
    if (ShowsAFrame(display, at.window)) {
      at.failed = "a frame showed after " + std::to_string(*now - at.shownAt) +
                  " ms of processor time: no long frame";
      return at;
    }
    if (*now - at.shownAt >= kIntoTheFrameMs) return at;
  }
}

// During a frame of seconds, with the first frame of the show the first of them (the main thread
// waits inside the GL driver's calls, and looks at no event until the frame ends), the player ends
// at once as its message loop would: for a key that closes it (any key, Alt+F4), for the window
// manager's request to close its window, and for its connection killed (xkill), with the line and
// the exit code of a lost display. It works no more than an ending takes after the event, where
// the frame had seconds left; the time from the event to its end is printed.
TEST_F(PlayerEnding, AKeyOrACloseRequestEndsThePlayerDuringALongFrame) {
  const std::string project = Save(ProjectWithALongFrame(), "long_frame.vqe.bin");
  OwnDisplay display(xvfb_, kLongFrameScreen);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  enum class How { Escape, Shift, AltF4, CloseRequest, Killed };
  struct Case {
    const char* what;
    How how;
  };
  for (const Case& c :
       {Case{"Escape", How::Escape}, Case{"Shift", How::Shift}, Case{"Alt+F4", How::AltF4},
        Case{"a close request", How::CloseRequest}, Case{"its client killed", How::Killed}}) {
    SCOPED_TRACE(c.what);
    Child player = StartPlayer(display, {project});
    ASSERT_TRUE(player.Started());
    const InALongFrame at = WaitInALongFrame(display, player);
    ASSERT_TRUE(at.failed.empty()) << at.failed << "\n" << player.Output();
    const std::optional<Ticks> before = TicksOf(player.Pid(), false);
    ASSERT_TRUE(before) << player.Output();
    const auto sent = Clock::now();
    switch (c.how) {
      case How::Escape:
        display.SendKeys(at.window, {{XK_Escape, true}, {XK_Escape, false}});
        break;
      case How::Shift:
        display.SendKeys(at.window, {{XK_Shift_L, true}, {XK_Shift_L, false}});
        break;
      case How::AltF4:
        display.SendKeys(at.window,
                         {{XK_Alt_L, true}, {XK_F4, true}, {XK_F4, false}, {XK_Alt_L, false}});
        break;
      case How::CloseRequest:
        display.SendCloseRequest(at.window);
        break;
      case How::Killed:
        display.KillClientOf(at.window);
        break;
    }
    const auto work = WorkUntilItsEnd(player.Pid(), *before, kEndLimit);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
    ASSERT_TRUE(work) << "the player goes on\n" << player.Output();
    std::printf("%s during a long frame: the player ended %lld ms after it, working %lld ms\n",
                c.what, static_cast<long long>(took.count()),
                static_cast<long long>(work->count()));
    EXPECT_LE(*work, kWorkAfterTheEnding)
        << "the player drew on for " << work->count() << " ms of processor time";
    if (c.how == How::Killed) {
      ExpectEndedForLostDisplay(player);
      EXPECT_TRUE(PlayerFolders().empty()) << "the temporary folder stays";
    } else {
      ExpectEndedWith(player, 0);
      EXPECT_EQ(player.AllOutput().find("Vornview: the display is gone"), std::string::npos)
          << player.AllOutput();
    }
  }
}

// Keys that do not close the window, pressed during a long frame, reach the player after the
// frame, in their order: Alt held, then x and F10 with it, which close nothing (a player that lost
// the Alt would take x for a key that closes it). A click before them closes nothing either (the
// objects it may be on decide, after the frame). The player plays on into its next frame; there,
// with Alt let go, Escape ends it at once. The first frame costs seconds: the test means
// something.
TEST_F(PlayerEnding, KeysAndClicksThatDoNotCloseTheWindowReachItAfterALongFrame) {
  const std::string project = Save(ProjectWithALongFrame(), "long_frame.vqe.bin");
  OwnDisplay display(xvfb_, kLongFrameScreen);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  Child player = StartPlayer(display, {project});
  ASSERT_TRUE(player.Started());
  const InALongFrame at = WaitInALongFrame(display, player);
  ASSERT_TRUE(at.failed.empty()) << at.failed << "\n" << player.Output();
  display.Click(at.window, 320, 240);
  display.SendKeys(
      at.window, {{XK_Alt_L, true}, {XK_x, true}, {XK_x, false}, {XK_F10, true}, {XK_F10, false}});
  // The first frame shows.
  long frameEnded = 0;
  for (const auto end = Clock::now() + kStartLimit;;
       std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
    const std::optional<long> now = MainMilliseconds(player.Pid());
    // An ended player is a zombie until reaped: its times stay readable.
    ASSERT_TRUE(now && !player.WaitForEnd(std::chrono::seconds(0)))
        << "the player ended in its first frame\n"
        << player.AllOutput();
    ASSERT_LT(Clock::now(), end) << "no frame showed";
    if (ShowsAFrame(display, at.window)) {
      frameEnded = *now;
      break;
    }
  }
  EXPECT_GE(frameEnded - at.shownAt, kLongFrameMs)
      << "the first frame took " << frameEnded - at.shownAt << " ms of processor time";
  // The loop took the keys as the frame ended, and the next frame is under way.
  for (const auto end = Clock::now() + kStartLimit;;
       std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
    const std::optional<long> now = MainMilliseconds(player.Pid());
    ASSERT_TRUE(now && !player.WaitForEnd(std::chrono::seconds(0)))
        << "a key or click that does not close the window closed it\n"
        << player.AllOutput();
    ASSERT_LT(Clock::now(), end) << "the player stands still";
    if (*now - frameEnded >= kIntoTheFrameMs) break;
  }
  ASSERT_FALSE(player.WaitForEnd(std::chrono::seconds(0)))
      << "a key or click that does not close the window closed it\n"
      << player.AllOutput();
  const std::optional<Ticks> before = TicksOf(player.Pid(), false);
  ASSERT_TRUE(before) << player.Output();
  display.SendKeys(at.window, {{XK_Alt_L, false}, {XK_Escape, true}, {XK_Escape, false}});
  const auto work = WorkUntilItsEnd(player.Pid(), *before, kEndLimit);
  ASSERT_TRUE(work) << "Escape does not close the player\n" << player.Output();
  EXPECT_LE(*work, kWorkAfterTheEnding)
      << "the player drew on for " << work->count() << " ms of processor time";
  ExpectEndedWith(player, 0);
}

// A key pressed in the window as soon as it is there ends the player at once, before its first
// frame of seconds is drawn: pressed while the player still loads (the window made, not shown) and
// as the window shows, where SDL takes it into its own queue before the message loop draws the
// first frame, which the loop's first look found waiting before the key.
TEST_F(PlayerEnding, AKeyPressedAsTheWindowComesEndsThePlayerBeforeItsFirstFrame) {
  const std::string project = Save(ProjectWithALongFrame(), "long_frame.vqe.bin");
  OwnDisplay display(xvfb_, kLongFrameScreen);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  for (const bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "as the window shows" : "while the player loads");
    // As the window shows: the moment it is mapped, told on the root window as a window manager
    // hears it, while the player is still in SDL's showing of it.
    Display* mapping = XOpenDisplay(display.Name().c_str());
    ASSERT_NE(mapping, nullptr);
    XSelectInput(mapping, DefaultRootWindow(mapping), SubstructureNotifyMask);
    XSync(mapping, False);
    Child player = StartPlayer(display, {project});
    ASSERT_TRUE(player.Started());
    ::Window window = 0;
    for (const auto end = Clock::now() + kStartLimit; window == 0;) {
      ASSERT_LT(Clock::now(), end) << "no window";
      ASSERT_FALSE(player.WaitForEnd(std::chrono::seconds(0))) << player.AllOutput();
      if (!shown) {
        window = display.WindowOf(player.Pid(), false);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      pollfd wait{ConnectionNumber(mapping), POLLIN, 0};
      poll(&wait, 1, 20);
      while (window == 0 && XPending(mapping) > 0) {
        XEvent event;
        XNextEvent(mapping, &event);
        if (event.type == MapNotify) window = event.xmap.window;
      }
    }
    const std::optional<Ticks> before = TicksOf(player.Pid(), false);
    ASSERT_TRUE(before) << player.Output();
    for (const bool press : {true, false})
      SendKeyEvent(mapping, window, XK_Escape, press);
    XFlush(mapping);
    const auto work = WorkUntilItsEnd(player.Pid(), *before, kEndLimit);
    XCloseDisplay(mapping);
    ASSERT_TRUE(work) << "the player goes on\n" << player.Output();
    EXPECT_LE(*work, kWorkAfterTheEnding)
        << "the player worked on for " << work->count() << " ms of processor time";
    ExpectEndedWith(player, 0);
  }
}

// A closing key that SDL has already taken from the display into its own queue (as it does while
// the window shows) ends the process while the main thread takes no events: the watch reads SDL's
// queue as well as the display's. Here the key is put straight into SDL's queue, so that it never
// reaches the display's.
TEST_F(PlayerEnding, AClosingKeyInSdlsQueueEndsTheProcessWhileTheLoopTakesNone) {
  OwnDisplay display(xvfb_);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  const std::optional<ending_test::Ended> ended = ending_test::RunInChild(
      [&display] {
        // The child's SDL starts anew, on the test's display.
        if (SDL_WasInit(0) != 0) SDL_Quit();
        setenv("DISPLAY", display.Name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) _exit(2);
        SDL_Window* window = SDL_CreateWindow("watched", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
        if (window == nullptr) _exit(3);
        const ending::BusyWindowWatch watch(window);
        if (!watch.Watching()) _exit(4);
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.windowID = SDL_GetWindowID(window);
        key.key.state = SDL_PRESSED;
        key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        key.key.keysym.sym = SDLK_ESCAPE;
        if (SDL_PushEvent(&key) != 1) _exit(5);
        // A frame that does not end: the main thread takes no events until the child is killed.
        for (;;)
          pause();
      },
      false);
  ASSERT_TRUE(ended) << "the key in SDL's queue did not end the process";
  EXPECT_TRUE(ExitedWith(ended->status, 0)) << ended->status << " " << ended->stderrText;
}

// The window manager's ping is answered during a frame of seconds (a desktop offers to kill a
// window whose client does not answer), before the frame shows; the player plays on.
TEST_F(PlayerEnding, TheWindowManagersPingIsAnsweredDuringALongFrame) {
  const std::string project = Save(ProjectWithALongFrame(), "long_frame.vqe.bin");
  OwnDisplay display(xvfb_, kLongFrameScreen);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  Child player = StartPlayer(display, {project});
  ASSERT_TRUE(player.Started());
  const InALongFrame at = WaitInALongFrame(display, player);
  ASSERT_TRUE(at.failed.empty()) << at.failed << "\n" << player.Output();
  Display* manager = XOpenDisplay(display.Name().c_str());
  ASSERT_NE(manager, nullptr);
  // What a window manager selects on the root window, where the answers come.
  XSelectInput(manager, DefaultRootWindow(manager), SubstructureNotifyMask);
  constexpr Time kStamp = 4242;
  SendPing(manager, at.window, kStamp);
  XFlush(manager);
  bool answered = false;
  bool frameShown = false;
  for (const auto end = Clock::now() + kStartLimit; !answered && !frameShown;) {
    ASSERT_LT(Clock::now(), end) << "no answer and no frame";
    pollfd wait{ConnectionNumber(manager), POLLIN, 0};
    poll(&wait, 1, 20);
    while (XPending(manager) > 0) {
      XEvent event;
      XNextEvent(manager, &event);
      answered = answered || AnswersPing(manager, event, kStamp);
    }
    frameShown = !answered && ShowsAFrame(display, at.window);
  }
  XCloseDisplay(manager);
  EXPECT_TRUE(answered) << "the ping was not answered before the frame showed";
  EXPECT_FALSE(player.WaitForEnd(std::chrono::seconds(0))) << player.AllOutput();
  player.Signal(SIGTERM);
  ExpectEndedWith(player, 0);
}

}  // namespace
}  // namespace scene_test
