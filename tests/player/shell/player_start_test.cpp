// Where scene_player finds the player it becomes: beside itself, never in the current folder, also
// on a system without /proc (a mount namespace of the test's own hides it); and the C library
// settings it hands that player.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What a child that starts `program` as `path` in `folder`, with /proc hidden and no display, gave:
// its exit status and its stderr. Nothing when the test cannot hide /proc here.
struct Started {
  int status = 0;
  std::string said;
};
std::optional<Started> StartWithoutProc(const fs::path& folder, const std::string& program,
                                        const char* path) {
  const fs::path said = folder / "said.txt";
  const pid_t child = fork();
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
      _exit(90);
    const int out = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0 || dup2(out, STDERR_FILENO) < 0 || chdir(folder.c_str()) != 0) _exit(91);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    execv(path, argv);
    _exit(92);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 90) return std::nullopt;
  std::ifstream text(said);
  return Started{status, std::string(std::istreambuf_iterator<char>(text), {})};
}

TEST(PlayerStart, WithoutProcThePlayerIsFoundBesideItNeverInTheCurrentFolder) {
  const fs::path root = fs::temp_directory_path() / ("player-start-" + std::to_string(getpid()));
  const fs::path beside = root / "installed", current = root / "current";
  fs::create_directories(beside);
  fs::create_directories(current);
  // The start program with a player beside it, and a program of the player's name in the current
  // folder, which must never run. Each tells that it ran by its exit code.
  const std::string body = fs::path(SCENE_PLAYER_PATH).filename().string() + "_body";
  const auto script = [](const fs::path& path, int code) {
    std::ofstream(path) << "#!/bin/sh\nexit " << code << "\n";
    fs::permissions(path, fs::perms::owner_all);
  };
  fs::copy_file(SCENE_PLAYER_PATH, beside / "scene_player");
  script(beside / body, 5);
  script(current / body, 7);

  const std::string start = (beside / "scene_player").string();
  const std::optional<Started> byPath = StartWithoutProc(current, "scene_player", start.c_str());
  if (!byPath) {
    fs::remove_all(root);
    GTEST_SKIP() << "/proc cannot be hidden here (no mount namespace)";
  }
  EXPECT_TRUE(WIFEXITED(byPath->status) && WEXITSTATUS(byPath->status) == 5)
      << byPath->status << ": " << byPath->said;

  // Started by a name without a folder, from the folder it lies in: that folder cannot be told
  // without /proc, and the player beside it does not run either.
  const std::optional<Started> byName = StartWithoutProc(beside, "scene_player", "scene_player");
  ASSERT_TRUE(byName);
  EXPECT_TRUE(WIFEXITED(byName->status) && WEXITSTATUS(byName->status) == 1) << byName->status;
  EXPECT_EQ(byName->said, "Vornview: the player " + body +
                              " cannot be started: the folder it lies in cannot be told (no "
                              "/proc, and no folder in the path it was started by)\n");
  fs::remove_all(root);
}

// The player starts with the C library settings it was started with, malloc's large pages added
// where they pay on this machine (large_pages_test.cpp); settings that name large pages themselves
// hold as they are. The player here is a script that writes down the settings it was given.
TEST(PlayerStart, ThePlayerKeepsItsStartersSettingsAndItsChoiceOfLargePages) {
  const fs::path folder = fs::temp_directory_path() / ("player-pages-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const fs::path given = folder / "given.txt";
  const fs::path body = folder / (fs::path(SCENE_PLAYER_PATH).filename().string() + "_body");
  std::ofstream(body) << "#!/bin/sh\nprintf '%s' \"${GLIBC_TUNABLES-none}\" > '" << given.string()
                      << "'\n";
  fs::permissions(body, fs::perms::owner_all);
  fs::copy_file(SCENE_PLAYER_PATH, folder / "scene_player");
  const std::string start = (folder / "scene_player").string();

  const struct {
    const char* started;  // nullptr: no settings
    const char* without;  // what the player is given where large pages do not pay
    const char* with;     // where they do
  } cases[] = {
      {nullptr, "none", "glibc.malloc.hugetlb=1"},
      {"glibc.malloc.check=3", "glibc.malloc.check=3",
       "glibc.malloc.check=3:glibc.malloc.hugetlb=1"},
      {"glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0"},
      {"glibc.malloc.check=3:glibc.malloc.hugetlb=1", "glibc.malloc.check=3:glibc.malloc.hugetlb=1",
       "glibc.malloc.check=3:glibc.malloc.hugetlb=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.started != nullptr ? c.started : "none");
    fs::remove(given);
    // The environment is made before the fork: the child of a process with threads only execs.
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable)
      if (std::string_view(*variable).rfind("GLIBC_TUNABLES=", 0) != 0)
        variables.emplace_back(*variable);
    if (c.started != nullptr) variables.push_back(std::string("GLIBC_TUNABLES=") + c.started);
    std::vector<char*> environment;
    for (std::string& variable : variables)
      environment.push_back(variable.data());
    environment.push_back(nullptr);
    char* argv[] = {const_cast<char*>(start.c_str()), nullptr};
    const pid_t child = fork();
    if (child == 0) {
      execve(start.c_str(), argv, environment.data());
      _exit(92);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream text(given);
    const std::string player(std::istreambuf_iterator<char>(text), {});
    EXPECT_TRUE(player == c.without || player == c.with) << player;
  }
  fs::remove_all(folder);
}

}  // namespace
