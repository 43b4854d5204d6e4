#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/res/data_modules.h"
#include "platform/res/pe_image_builder.h"

// A module file that the player cannot read, and the words that say why.
struct UnreadModule {
  std::string what;
  std::filesystem::path path;
  std::string why;
};

// One module file of each kind that cannot be read, made in `folder` under names no other test
// of the process uses (a module once read stays for the process; these never are). The case of
// a file without permission is left out when the process runs as root, which reads any file.
inline std::vector<UnreadModule> MakeUnreadModules(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  static int made = 0;
  const std::string tag = std::to_string(getpid()) + "_" + std::to_string(made++);
  const auto name = [&](const std::string& stem) { return folder / (stem + "_" + tag + ".dll"); };
  const auto write = [](const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  };
  fs::create_directories(folder);
  std::vector<UnreadModule> out;
  out.push_back({"no file", name("missing"), "there is no file of that name"});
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
    write(name("locked"), PeImageBuilder().bytes);
    fs::permissions(name("locked"), fs::perms::none);
    out.push_back({"no permission", name("locked"), "the file cannot be read: Permission denied"});
  }
  std::ofstream{name("large")};
  fs::resize_file(name("large"), res::kMaxDataModuleBytes + 1);  // a hole: no disk
  out.push_back({"past the bound", name("large"),
                 "it is a file of " + std::to_string(res::kMaxDataModuleBytes + 1) +
                     " bytes, past the bound of " + std::to_string(res::kMaxDataModuleBytes) +
                     " bytes"});
  write(name("junk"), {'M', 'Z', 1, 2, 3});
  out.push_back({"no PE file", name("junk"), "it is no module of resources"});
  std::ofstream{name("empty")};
  out.push_back({"an empty file", name("empty"), "it is no module of resources"});
  return out;
}
