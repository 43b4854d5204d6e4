#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A path the player cannot open as a file, and the words that say why.
struct UnopenableFile {
  std::string what;
  std::filesystem::path path;
  std::string why;
};

// One path of each kind that opens as no file, made in `folder` under names ending in `suffix`
// that no other call of the process gives (a file once read may be kept for the process). The
// case of a file without permission is left out when the process runs as root, which reads any
// file.
inline std::vector<UnopenableFile> MakeUnopenableFiles(const std::filesystem::path& folder,
                                                       const std::string& suffix) {
  namespace fs = std::filesystem;
  static int made = 0;
  const std::string tag = std::to_string(getpid()) + "_" + std::to_string(made++);
  const auto name = [&](const std::string& stem) { return folder / (stem + "_" + tag + suffix); };
  fs::create_directories(folder);
  std::vector<UnopenableFile> out;
  out.push_back({"no file", name("missing"), "there is no such file"});
  fs::create_directories(name("folder"));
  out.push_back({"a folder", name("folder"), "it is a folder, not a file"});
  mkfifo(name("fifo").c_str(), 0600);
  out.push_back({"a FIFO", name("fifo"), "it is not a regular file"});
  fs::create_symlink("/dev/zero", name("device"));
  out.push_back({"a device", name("device"), "it is not a regular file"});
  fs::create_symlink(name("loop").filename(), name("loop"));
  out.push_back({"a link to itself", name("loop"),
                 "the file cannot be read: Too many levels of symbolic links"});
  if (geteuid() != 0) {
    std::ofstream(name("locked")) << "locked";
    fs::permissions(name("locked"), fs::perms::none);
    out.push_back({"no permission", name("locked"), "the file cannot be read: Permission denied"});
  }
  return out;
}
