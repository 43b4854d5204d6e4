// Where scene_player finds the player it becomes: beside itself, never in the current folder, also
// on a system without /proc (a mount namespace of the test's own hides it).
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
  const fs::path folder = fs::temp_directory_path() / ("player-start-" + std::to_string(getpid()));
  fs::create_directories(folder);
  // A program of the player's name in the current folder, which must not run.
  const fs::path foreign = folder / fs::path(SCENE_PLAYER_PATH).filename().string().append("_body");
  std::ofstream(foreign) << "#!/bin/sh\ntouch ran\nexit 7\n";
  fs::permissions(foreign, fs::perms::owner_all);
  // The start program copied into the current folder, and started by a name without a folder.
  fs::copy_file(SCENE_PLAYER_PATH, folder / "scene_player");

  const std::optional<Started> byPath = StartWithoutProc(folder, "scene_player", SCENE_PLAYER_PATH);
  if (!byPath) {
    fs::remove_all(folder);
    GTEST_SKIP() << "/proc cannot be hidden here (no mount namespace)";
  }
  EXPECT_FALSE(fs::exists(folder / "ran")) << "the program in the current folder ran";
  EXPECT_FALSE(WIFEXITED(byPath->status) && WEXITSTATUS(byPath->status) == 7);
  EXPECT_EQ(byPath->said.find("cannot be started"), std::string::npos) << byPath->said;

  const std::optional<Started> byName = StartWithoutProc(folder, "scene_player", "scene_player");
  ASSERT_TRUE(byName);
  EXPECT_FALSE(fs::exists(folder / "ran")) << "the program in the current folder ran";
  EXPECT_TRUE(WIFEXITED(byName->status) && WEXITSTATUS(byName->status) == 1) << byName->status;
  EXPECT_EQ(byName->said,
            "Vornview: the player " + foreign.filename().string() +
                " cannot be started: the folder it lies in cannot be told (no /proc, and no "
                "folder in the path it was started by)\n");
  fs::remove_all(folder);
}

}  // namespace
