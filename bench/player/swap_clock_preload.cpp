// Preloaded into the player by slideshow_length_bench: every SDL_GL_SwapWindow, once it returns,
// writes the monotonic clock's time of that moment (a double, seconds) to the file descriptor
// named by SWAP_CLOCK_FD, so that the benchmark sees each frame reach the screen without the
// player knowing of it.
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
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const double seconds = double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
  if (ClockFd() >= 0) (void)!write(ClockFd(), &seconds, sizeof seconds);
}
