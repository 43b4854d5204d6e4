#pragma once

#include <filesystem>
#include <vector>

#include "platform/sys/file_paths.h"
#include "tools/project_writer/demo_project.h"

// What the build writes the demo from (CMakeLists.txt), for the tests and benchmarks that write
// variants of it: the backgrounds, every picture its objects draw with (the text art the build
// draws included) and the leaf's mesh. Needs SCENE_SOURCE_DIR and SCENE_DEMO_TEXT_ART_DIR.
struct DemoInputs {
  std::vector<NamedFile> backgrounds, pictures, meshes;

  // A file's bytes under its file name; no bytes when it cannot be read.
  static NamedFile FileNamed(const std::filesystem::path& path) {
    const auto bytes = sys::ReadWholeFile(path);
    return NamedFile{FromUtf8(path.filename().string()), bytes ? *bytes : std::vector<uint8_t>()};
  }

  static const DemoInputs& Get() {
    static const DemoInputs inputs = [] {
      const std::filesystem::path source(SCENE_SOURCE_DIR), demo = source / "assets/demo";
      DemoInputs in;
      in.backgrounds = {FileNamed(demo / "dawn.png"), FileNamed(demo / "night.png"),
                        FileNamed(demo / "sea.png")};
      for (const auto& dir : {source / "assets/pictures", demo})
        for (const auto& entry : std::filesystem::directory_iterator(dir))
          if (entry.path().extension() == ".png") in.pictures.push_back(FileNamed(entry.path()));
      for (const auto& entry : std::filesystem::directory_iterator(SCENE_DEMO_TEXT_ART_DIR))
        in.pictures.push_back(FileNamed(entry.path()));
      in.meshes = {FileNamed(demo / "leaf.x")};
      return in;
    }();
    return inputs;
  }
};
