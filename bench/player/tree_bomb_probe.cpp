// tree_bomb_probe [level] [explode]
// Opens a project of one node-tree system that asks for far more particles than a scene shows
// (AddTreeBombSlide: 131,072 blank particles, each with a fractal line of `level` levels, 3 by
// default, and a random line of 2^level segments; "explode" adds an exploding picture of 10
// pieces with lines of its own) on a headless 1920 x 1080 device, and prints the processor and
// wall time to its first frame (load, start, frame 0), the processor time of each of the next 20
// frames (1/30 s apart, their mean and the longest), and the peak resident size. Run it under a
// bound on the address space (ulimit -v) so that a tree without budgets fails the load instead of
// taking the machine's memory.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "photo_player.h"
#include "player/shell/process_memory.h"
#include "process_time.h"
#include "resident_size.h"
#include "tools/project_writer/project_builder.h"
#include "tools/project_writer/tree_bomb.h"

int main(int argc, char** argv) {
  TreeBombShape shape;
  shape.level = argc > 1 ? unsigned(std::atoi(argv[1])) : 3;
  shape.explode = argc > 2 && std::strcmp(argv[2], "explode") == 0;
  if (shape.level > 15 || (argc > 2 && !shape.explode) || argc > 3) {
    std::fprintf(stderr, "usage: %s [level 0-15] [explode]\n", argv[0]);
    return 2;
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ReturnLargeBlocksToTheSystem();
  PhotoPlayer player{1920, 1080};
  if (!player.Ready()) {
    std::fprintf(stderr, "%s: no headless device\n", argv[0]);
    return 1;
  }
  {
    ProjectBuilder project;
    AddTreeBombSlide(project, shape);
    player.SetProject(project.Write());
  }
  const long before = StatusMiB("VmRSS");
  const double cpu0 = ProcessSeconds();
  const auto wall0 = std::chrono::steady_clock::now();
  try {
    if (!player.Open()) {
      std::fprintf(stderr, "%s: the project did not open\n", argv[0]);
      return 1;
    }
  } catch (const std::bad_alloc&) {
    std::printf("level %u%s: out of memory after %.1f s, peak %ld MiB\n", shape.level,
                shape.explode ? " explode" : "", ProcessSeconds() - cpu0, StatusMiB("VmHWM"));
    return 1;
  } catch (const std::exception& e) {
    std::printf("level %u: the load failed: %s\n", shape.level, e.what());
    return 1;
  }
  const double firstCpu = ProcessSeconds() - cpu0;
  const double firstWall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  double sum = 0, longest = 0;
  constexpr int kFrames = 20;
  for (int i = 1; i <= kFrames; ++i) {
    const double c = ProcessSeconds();
    player.Frame(i / 30.0);
    const double took = ProcessSeconds() - c;
    sum += took;
    longest = std::max(longest, took);
  }
  std::printf(
      "level %u%s: first frame %.2f s processor (%.2f s wall); next %d frames %.3f s processor "
      "each on average, longest %.3f s; peak %ld MiB (%ld MiB before the load)\n",
      shape.level, shape.explode ? " explode" : "", firstCpu, firstWall, kFrames, sum / kFrames,
      longest, StatusMiB("VmHWM"), before);
  return 0;
}
