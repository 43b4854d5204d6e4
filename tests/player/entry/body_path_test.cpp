#include "player/entry/start/body_path.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// The start program finds the player's body beside the real file the kernel ran, however it was
// reached: through /proc's link to it, or, without /proc, through the path it was started by,
// with its symbolic links followed (a link to the program, a chain of links, a linked folder, a
// link that leads on relatively). A path without a folder tells none.
TEST(BodyPath, TheBodyLiesBesideTheRealFileAlsoWithoutProc) {
  const fs::path folder = fs::temp_directory_path() / ("body-path-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "real");
  fs::create_directories(folder / "links");
  std::ofstream(folder / "real" / "scene_player") << "start";
  std::ofstream(folder / "real" / "scene_player_body") << "body";
  fs::create_symlink("../real/scene_player", folder / "links" / "scene_player");
  fs::create_symlink(folder / "links" / "scene_player", folder / "links" / "chain");
  fs::create_directory_symlink(folder / "real", folder / "linked_folder");
  const std::string body = (fs::canonical(folder / "real") / "scene_player_body").string();
  const std::string noProc = (folder / "no_proc_here").string();
  const std::string procLink = (folder / "exe").string();
  fs::create_symlink(folder / "real" / "scene_player", procLink);

  const struct {
    const char* what;
    std::string runLink, startedBy;
    int found;
  } cases[] = {
      {"through /proc, started by a link", procLink, (folder / "links" / "chain").string(), 0},
      {"its own path", noProc, (folder / "real" / "scene_player").string(), 0},
      {"a link to it", noProc, (folder / "links" / "scene_player").string(), 0},
      {"a chain of links", noProc, (folder / "links" / "chain").string(), 0},
      {"a linked folder", noProc, (folder / "linked_folder" / "scene_player").string(), 0},
      {"a path without a folder", noProc, "scene_player", start::kNoFolder},
      {"no path", noProc, "", start::kNoFolder},
      {"a path to nothing", noProc, (folder / "links" / "gone").string(), ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    char out[PATH_MAX];
    const int found =
        start::FindBody(c.runLink.c_str(), c.startedBy.c_str(), "scene_player_body", out);
    EXPECT_EQ(found, c.found);
    if (found == 0) {
      EXPECT_EQ(out, body);
    }
  }
  fs::remove_all(folder);
}

}  // namespace
