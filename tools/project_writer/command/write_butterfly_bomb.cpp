// write_butterfly_bomb <output> [count]
// Writes a project of one slide whose butterfly object asks for `count` copies (0xC4FFFFFF by
// default, the fuzzer's damaged count), far more than a frame draws (AddButterflySlide).
#include <cstdio>
#include <cstdlib>

#include "player/entry/program_class_lists.h"
#include "tools/project_writer/butterfly_bomb.h"
#include "tools/project_writer/project_builder.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s <output> [count]\n", argv[0]);
    return 2;
  }
  const unsigned long count = argc > 2 ? std::strtoul(argv[2], nullptr, 0) : kButterflyBombCount;
  RegisterProgramClasses();
  ProjectBuilder project;
  AddButterflySlide(project, static_cast<uint32_t>(count));
  const size_t bytes = project.WriteFile(argv[1]);
  if (bytes == 0) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  std::printf("%s: butterflies of count 0x%lX, %zu bytes\n", argv[1], count, bytes);
  return 0;
}
