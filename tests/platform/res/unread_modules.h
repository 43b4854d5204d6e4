#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/res/data_modules.h"
#include "platform/res/pe_image_builder.h"
#include "platform/unopenable_files.h"

// A module file that the player cannot read, and the words that say why.
using UnreadModule = UnopenableFile;

// One module file of each kind that cannot be read: every path that opens as no file, and files
// past the module bound or that hold no module.
inline std::vector<UnreadModule> MakeUnreadModules(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  static int made = 0;
  const std::string tag = std::to_string(getpid()) + "_" + std::to_string(made++);
  const auto name = [&](const std::string& stem) { return folder / (stem + "_" + tag + ".dll"); };
  const auto write = [](const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  };
  std::vector<UnreadModule> out = MakeUnopenableFiles(folder, ".dll");
  std::ofstream{name("large")};
  fs::resize_file(name("large"), res::kMaxDataModuleBytes + 1);  // a hole: no disk
  out.push_back({"past the bound", name("large"),
                 "it is a file of 536870913 bytes, past the bound of 536870912 bytes"});
  write(name("junk"), {'M', 'Z', 1, 2, 3});
  out.push_back({"no PE file", name("junk"), "it is no module of resources"});
  std::ofstream{name("empty")};
  out.push_back({"an empty file", name("empty"), "it is no module of resources"});
  return out;
}
