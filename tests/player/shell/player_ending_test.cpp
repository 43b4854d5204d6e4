// The player as a process, on a display of its own (Xvfb), ended every way but through its
// window: a signal while the message box of a refused project is open (the box's event loop hears
// no quit request), the box closed by its key, SIGHUP and SIGQUIT while a project plays, and the
// display going away under a full-screen player. Each must end the player, leave no process of
// it and no window behind, and remove its temporary folder.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "player/shell/player_window.h"
#include "player/support/scene_fixture.h"

// Last: Xlib's macros (None, Bool, Status) would rename what the headers above declare.
#include <X11/Xlib.h>
#include <X11/keysym.h>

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
  // pipe, its stdout and other stderr go nowhere.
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
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), vars.data()) != 0) pid_ = -1;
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
  bool WaitForOutput(std::string_view text, std::chrono::seconds limit) {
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

// This process's environment without the variables that pick a display, then `extra`.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** v = environ; *v != nullptr; ++v) {
    const std::string_view entry(*v);
    if (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=") ||
        entry.starts_with("SDL_VIDEODRIVER=") || entry.starts_with("SDL_AUDIODRIVER=")) {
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

// An Xvfb of the test's own; the server chooses a free display and writes its number when it
// takes connections. Without -noreset the server resets whenever its last client leaves, and
// turns away whoever connects meanwhile: the test's own look at the display could make the
// player's connection fail.
class OwnDisplay {
 public:
  explicit OwnDisplay(const std::string& xvfb)
      : server_(
            {xvfb, "-displayfd", "3", "-nolisten", "tcp", "-noreset", "-screen", "0", "320x240x24"},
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

  // The top-level windows that are on the display; with `viewableOnly` false also those that
  // are made but not shown.
  std::vector<::Window> TopLevelWindows(bool viewableOnly = true) const {
    std::vector<::Window> shown;
    Display* display = XOpenDisplay(name_.c_str());
    if (display == nullptr) return shown;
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
    XCloseDisplay(display);
    return shown;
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

  // Presses and releases Return in a window, as a user at the keyboard does.
  void PressReturn(::Window window) const {
    Display* display = XOpenDisplay(name_.c_str());
    if (display == nullptr) return;
    for (const int type : {KeyPress, KeyRelease}) {
      XEvent event{};
      event.xkey.type = type;
      event.xkey.display = display;
      event.xkey.window = window;
      event.xkey.root = DefaultRootWindow(display);
      event.xkey.same_screen = True;
      event.xkey.keycode = XKeysymToKeycode(display, XK_Return);
      XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
    XFlush(display);
    XCloseDisplay(display);
  }

 private:
  Child server_;
  std::string name_;
};

// The processes a process started, read from each of its threads.
std::set<pid_t> ChildrenOf(pid_t pid) {
  std::set<pid_t> children;
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream list(task.path() / "children");
    for (pid_t child = 0; list >> child;)
      children.insert(child);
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

  // The player on `display` with its temporary folder below the test's folder.
  Child StartPlayer(const OwnDisplay& display, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{SCENE_PLAYER_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return Child(argv,
                 Environment({"DISPLAY=" + display.Name(), "SDL_AUDIODRIVER=dummy",
                              "LP_NUM_THREADS=0", "TMPDIR=" + folder_.string()}),
                 STDERR_FILENO);
  }

  // The temporary folders the player made.
  std::vector<std::filesystem::path> PlayerFolders() const {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error))
      if (entry.path().filename().string().starts_with("vornview-")) found.push_back(entry.path());
    return found;
  }

  // Waits until the player has copied a file into its temporary folder.
  bool WaitForTemporaryFile(std::chrono::seconds limit) const {
    const auto end = Clock::now() + limit;
    for (;;) {
      for (const auto& folder : PlayerFolders())
        if (!std::filesystem::is_empty(folder)) return true;
      if (Clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  std::string xvfb_;
  std::filesystem::path folder_;
};

// The player ends with exit code 1 as soon as the box goes, whether a signal ends it or the user
// closes the box with its key, and nothing of it stays: no process, no window.
TEST_F(PlayerEnding, ARefusedProjectsBoxEndsWithThePlayer) {
  const std::filesystem::path project = folder_ / "refused.scene";
  std::ofstream(project, std::ios::binary) << "no project at all";
  OwnDisplay display(xvfb_);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";

  struct Case {
    const char* what;
    int signal;  // 0: Return pressed in the box
  };
  for (const Case& c : {Case{"SIGTERM", SIGTERM}, Case{"SIGINT", SIGINT}, Case{"Return", 0}}) {
    SCOPED_TRACE(c.what);
    Child player = StartPlayer(display, {project.string()});
    ASSERT_TRUE(player.Started());
    // The refusal reaches stderr just before the box opens.
    ASSERT_TRUE(player.WaitForOutput(kOpenErrorText, kStartLimit)) << player.Output();
    ASSERT_TRUE(display.WaitForWindow(kStartLimit, player)) << "no message box\n"
                                                            << player.AllOutput();
    const std::set<pid_t> children = ChildrenOf(player.Pid());
    if (c.signal != 0) {
      player.Signal(c.signal);
    } else {
      for (const ::Window box : display.TopLevelWindows())
        display.PressReturn(box);
    }
    const std::optional<int> status = player.WaitForEnd(kEndLimit);
    ASSERT_TRUE(status.has_value()) << "the player still waits for a click";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "status " << *status << "\n"
                                                                 << player.AllOutput();
    EXPECT_EQ(EndedOrphans(children, kEndLimit), 0u) << "a process of the player stays";
    EXPECT_TRUE(display.TopLevelWindows().empty()) << "a window stays on the display";
  }
}

// SIGHUP (a closed terminal) ends a playing player as SIGTERM does; SIGQUIT ends it by the
// signal. Each time the temporary folder with the copied music goes with the player.
TEST_F(PlayerEnding, HangupAndQuitRemoveTheTemporaryFolder) {
  OwnDisplay display(xvfb_);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  // SIGQUIT would write a core file.
  rlimit noCore{0, 0};
  rlimit core{};
  getrlimit(RLIMIT_CORE, &core);
  setrlimit(RLIMIT_CORE, &noCore);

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
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status << "\n"
                                                                   << player.AllOutput();
    } else {
      EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.signal)
          << "status " << *status << "\n"
          << player.AllOutput();
    }
    EXPECT_TRUE(PlayerFolders().empty()) << "the temporary folder stays";
  }
  setrlimit(RLIMIT_CORE, &core);
}

// A full-screen player whose display goes away ends within seconds with exit code 1 and says so,
// instead of waiting for ever for the full-screen window's teardown.
TEST_F(PlayerEnding, ALostDisplayEndsAFullScreenPlayer) {
  const std::filesystem::path project = folder_ / "plays.vqe.bin";
  RegisterEveryClass();
  const std::vector<uint8_t> bytes = WriteSlides({{}});
  std::ofstream(project, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  OwnDisplay display(xvfb_);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  Child player = StartPlayer(display, {project.string()});
  ASSERT_TRUE(player.Started());
  // The player has its connection once its window is made; the display may go at any time after,
  // while the full-screen window is set up or shows frames.
  ASSERT_TRUE(display.WaitForWindow(kStartLimit, player, false)) << "no window\n"
                                                                 << player.Output();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  display.End();
  // The player tells at once, whatever its main thread is busy with; its end follows.
  EXPECT_TRUE(player.WaitForOutput("the display is gone", kPromptEndLimit)) << player.Output();
  const std::optional<int> status = player.WaitForEnd(kEndLimit);
  ASSERT_TRUE(status.has_value()) << "the player hangs without its display";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "status " << *status << "\n"
                                                               << player.AllOutput();
  EXPECT_TRUE(PlayerFolders().empty()) << "the temporary folder stays";
}

}  // namespace
}  // namespace scene_test
