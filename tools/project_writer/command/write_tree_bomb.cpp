// write_tree_bomb <output> [level] [explode] [trees=N]
// Writes a project of one slide whose node-tree system asks for far more particles than a scene
// shows (AddTreeBombSlide): 131,072 blank particles, each with a fractal line of `level` levels
// (3 by default) and a random line of 2^level segments; "explode" adds an exploding picture of
// 10 pieces whose wholes and pieces carry fractal lines too; "trees=N" puts N such systems on the
// slide (1 by default). tools/tree_bomb.sh plays it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "player/entry/program_class_lists.h"
#include "tools/project_writer/project_builder.h"
#include "tools/project_writer/tree_bomb.h"

int main(int argc, char** argv) {
  TreeBombShape shape;
  bool understood = argc >= 2;
  for (int i = 2; i < argc && understood; ++i) {
    const std::string_view arg = argv[i];
    if (i == 2 && !arg.empty() && arg[0] >= '0' && arg[0] <= '9') {
      shape.level = unsigned(std::atoi(argv[i]));
      understood = shape.level <= 15;
    } else if (arg == "explode") {
      shape.explode = true;
    } else if (arg.starts_with("trees=")) {
      shape.trees = unsigned(std::atoi(argv[i] + 6));
      understood = shape.trees >= 1 && shape.trees <= 64;
    } else {
      understood = false;
    }
  }
  if (!understood) {
    std::fprintf(stderr, "usage: %s <output> [level 0-15] [explode] [trees=1-64]\n", argv[0]);
    return 2;
  }
  RegisterProgramClasses();
  ProjectBuilder project;
  AddTreeBombSlide(project, shape);
  const size_t bytes = project.WriteFile(argv[1]);
  if (bytes == 0) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  std::printf("%s: %u tree bomb%s of level %u%s, %zu bytes\n", argv[1], shape.trees,
              shape.trees == 1 ? "" : "s", shape.level,
              shape.explode ? " with an exploding picture" : "", bytes);
  return 0;
}
