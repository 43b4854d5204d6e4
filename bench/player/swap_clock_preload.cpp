// Preloaded into the player by the benchmarks that start it (player_process.h): every
// SDL_GL_SwapWindow, once it returns, writes the monotonic clock's time of that moment and the
// process's processor time until then (two doubles, seconds) to the file descriptor named by
// SWAP_CLOCK_FD, so that the benchmark sees each frame reach the screen without the player
// knowing of it.
#include <SDL2/SDL_video.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace {

using SwapWindow = void (*)(SDL_Window*);

int ClockFd() {
  static const int fd = [] {
    const char* text = std::getenv("SWAP_CLOCK_FD");
    return text != nullptr ? std::atoi(text) : -1;
  }();
  return fd;
}

}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
  static const auto next = reinterpret_cast<SwapWindow>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  if (next != nullptr) next(window);
  timespec now{}, used{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  const double swap[2] = {double(now.tv_sec) + double(now.tv_nsec) * 1e-9,
                          double(used.tv_sec) + double(used.tv_nsec) * 1e-9};
  // One write of both, so that a reader never sees half a swap.
  if (ClockFd() >= 0) (void)!write(ClockFd(), swap, sizeof swap);
}
