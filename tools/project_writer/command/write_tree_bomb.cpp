// write_tree_bomb <output> [level] [explode]
// Writes a project of one slide whose node-tree system asks for far more particles than a scene
// shows (AddTreeBombSlide): 131,072 blank particles, each with a fractal line of `level` levels
// (3 by default) and a random line of 2^level segments; "explode" adds an exploding picture of
// 10 pieces whose wholes and pieces carry fractal lines too. tools/tree_bomb.sh plays it.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "player/entry/program_class_lists.h"
#include "tools/project_writer/project_builder.h"
#include "tools/project_writer/tree_bomb.h"

int main(int argc, char** argv) {
  TreeBombShape shape;
  shape.level = argc > 2 ? unsigned(std::atoi(argv[2])) : 3;
  shape.explode = argc > 3 && std::strcmp(argv[3], "explode") == 0;
  if (argc < 2 || argc > 4 || shape.level > 15 || (argc > 3 && !shape.explode)) {
    std::fprintf(stderr, "usage: %s <output> [level 0-15] [explode]\n", argv[0]);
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
  std::printf("%s: a tree bomb of level %u%s, %zu bytes\n", argv[1], shape.level,
              shape.explode ? " with an exploding picture" : "", bytes);
  return 0;
}
