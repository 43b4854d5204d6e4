// Preloaded into the player by the benchmarks that start it (player_process.h): every
// SDL_GL_SwapWindow, once it returns, writes the monotonic clock's time of that moment and the
// process's processor time until then (two doubles, seconds) to the file descriptor named by
// SWAP_CLOCK_FD, so that the benchmark sees each frame reach the screen without the player
// knowing of it. With SWAP_CLOCK_PIXELS set, two more doubles follow, read from every 16th pixel
// in each direction of the frame before it is swapped: the commonest colour that is no grey
// (0xRRGGBB: a slide's coloured background) and how many pixels are grey but not black (a white
// picture drawn over it, lit or not), so that a benchmark sees what the frame shows. With
// SWAP_CLOCK_PIXELS=hues, ten doubles follow the time and the processor time instead: the
// drawing thread's processor time until then, the commonest level of the grey pixels that are
// not black (a slide's grey background), and how many pixels fall in each sixth of the circle of
// hues, from red on, that are clearly coloured (pictures and models of the colours a benchmark
// gave them, lit or not); then the drawing thread's processor time inside GL draw calls until
// then, so that a benchmark tells the player's own work in a frame from what drawing the
// triangles costs the GL, which varies with what is on screen; and last the mean of the sampled
// pixels' brightest channels (0 to 255), in which a slide change shows as the fade's black.
#include <SDL2/SDL_opengl.h>
#include <SDL2/SDL_video.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string_view>
#include <vector>

#include "process_time.h"

namespace {

using SwapWindow = void (*)(SDL_Window*);

int ClockFd() {
  static const int fd = [] {
    const char* text = std::getenv("SWAP_CLOCK_FD");
    return text != nullptr ? std::atoi(text) : -1;
  }();
  return fd;
}

enum class Pixels { None, Colours, Hues };

Pixels ReadsPixels() {
  static const Pixels reads = [] {
    const char* text = std::getenv("SWAP_CLOCK_PIXELS");
    if (text == nullptr) return Pixels::None;
    return std::string_view(text) == "hues" ? Pixels::Hues : Pixels::Colours;
  }();
  return reads;
}

// Every 16th pixel in each direction of the frame in the window's back buffer, as RGBA bytes;
// empty when it cannot be read.
std::vector<uint8_t> SamplePixels(SDL_Window* window) {
  using GetIntegerv = void (*)(GLenum, GLint*);
  using BindFramebuffer = void (*)(GLenum, GLuint);
  using BindBuffer = void (*)(GLenum, GLuint);
  using ReadBuffer = void (*)(GLenum);
  using PixelStorei = void (*)(GLenum, GLint);
  using ReadPixels = void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
  static const auto getIntegerv =
      reinterpret_cast<GetIntegerv>(SDL_GL_GetProcAddress("glGetIntegerv"));
  static const auto bindFramebuffer =
      reinterpret_cast<BindFramebuffer>(SDL_GL_GetProcAddress("glBindFramebuffer"));
  static const auto bindBuffer =
      reinterpret_cast<BindBuffer>(SDL_GL_GetProcAddress("glBindBuffer"));
  static const auto readBuffer =
      reinterpret_cast<ReadBuffer>(SDL_GL_GetProcAddress("glReadBuffer"));
  static const auto pixelStorei =
      reinterpret_cast<PixelStorei>(SDL_GL_GetProcAddress("glPixelStorei"));
  static const auto readPixels =
      reinterpret_cast<ReadPixels>(SDL_GL_GetProcAddress("glReadPixels"));
  if (!getIntegerv || !bindFramebuffer || !bindBuffer || !readBuffer || !pixelStorei || !readPixels)
    return {};
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(window, &width, &height);
  if (width <= 0 || height <= 0) return {};
  GLint framebuffer = 0, pack = 0, alignment = 4;
  getIntegerv(GL_READ_FRAMEBUFFER_BINDING, &framebuffer);
  getIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &pack);
  getIntegerv(GL_PACK_ALIGNMENT, &alignment);
  bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  readBuffer(GL_BACK);
  pixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
  readPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  pixelStorei(GL_PACK_ALIGNMENT, alignment);
  bindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(pack));
  bindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(framebuffer));
  std::vector<uint8_t> sampled;
  for (int y = 0; y < height; y += 16)
    for (int x = 0; x < width; x += 16) {
      const uint8_t* p = pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
      sampled.insert(sampled.end(), p, p + 4);
    }
  return sampled;
}

// The commonest colour of the sampled pixels that is no grey, and the count of their grey pixels
// that are not black.
void Colours(const std::vector<uint8_t>& pixels, double& common, double& grey) {
  std::map<uint32_t, int> coloured;
  grey = 0;
  for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
    const uint8_t* p = pixels.data() + i;
    const int low = std::min({p[0], p[1], p[2]}), high = std::max({p[0], p[1], p[2]});
    if (high - low >= 16)
      ++coloured[uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]];
    else if (high > 24)
      ++grey;
  }
  uint32_t mode = 0;
  int most = 0;
  for (const auto& [colour, count] : coloured)
    if (count > most) mode = colour, most = count;
  common = double(mode);
}

// The commonest level of the sampled grey pixels that are not black (-1: none), and how many
// pixels are clearly coloured in each sixth of the circle of hues, and their mean brightness.
void Hues(const std::vector<uint8_t>& pixels, double& level, std::array<double, 6>& hues,
          double& light) {
  std::array<int, 256> greys{};
  hues.fill(0);
  double brightest = 0;
  for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
    const int r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
    const int low = std::min({r, g, b}), high = std::max({r, g, b});
    brightest += high;
    if (high - low <= 2) {
      if (high > 8) ++greys[size_t(high)];
      continue;
    }
    // Clearly coloured: its strongest channel well above its weakest.
    if (high < 32 || (high - low) * 3 < high) continue;
    const double span = high - low;
    double hue = high == r ? (g - b) / span : high == g ? 2 + (b - r) / span : 4 + (r - g) / span;
    if (hue < 0) hue += 6;
    hues[size_t(hue + 0.5) % 6] += 1;
  }
  light = pixels.empty() ? 0 : brightest / double(pixels.size() / 4);
  level = -1;
  int most = 0;
  for (size_t l = 0; l < greys.size(); ++l)
    if (greys[l] > most) most = greys[l], level = double(l);
}

// The processor time the GL's draw calls took, on the thread that draws (the only one that calls
// them), until the last swap.
double inDrawCalls = 0;

// Each draw call the player asks for by name goes through one of these, which time it.
template <typename... Args>
struct TimedDraw {
  using Call = void (*)(Args...);
  static inline Call next = nullptr;
  static void Timed(Args... args) {
    const double start = ThreadSeconds();
    next(args...);
    inDrawCalls += ThreadSeconds() - start;
  }
};

using DrawArrays = TimedDraw<GLenum, GLint, GLsizei>;
using DrawElements = TimedDraw<GLenum, GLsizei, GLenum, const void*>;
using DrawElementsBaseVertex = TimedDraw<GLenum, GLsizei, GLenum, const void*, GLint>;

template <typename Draw>
void* Timing(void* found) {
  Draw::next = reinterpret_cast<typename Draw::Call>(found);
  return reinterpret_cast<void*>(&Draw::Timed);
}

}  // namespace

// The player finds the GL's functions through SDL: the draw calls it finds are timed.
extern "C" void* SDL_GL_GetProcAddress(const char* name) {
  using GetProcAddress = void* (*)(const char*);
  static const auto next =
      reinterpret_cast<GetProcAddress>(dlsym(RTLD_NEXT, "SDL_GL_GetProcAddress"));
  void* found = next != nullptr ? next(name) : nullptr;
  if (found == nullptr || ReadsPixels() != Pixels::Hues) return found;
  if (std::strcmp(name, "glDrawArrays") == 0) return Timing<DrawArrays>(found);
  if (std::strcmp(name, "glDrawElements") == 0) return Timing<DrawElements>(found);
  if (std::strcmp(name, "glDrawElementsBaseVertex") == 0)
    return Timing<DrawElementsBaseVertex>(found);
  return found;
}

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
  static const auto next = reinterpret_cast<SwapWindow>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  double swap[12] = {};
  size_t count = 2;
  if (ClockFd() >= 0 && ReadsPixels() != Pixels::None) {
    const std::vector<uint8_t> pixels = SamplePixels(window);
    if (ReadsPixels() == Pixels::Colours) {
      Colours(pixels, swap[2], swap[3]);
      count = 4;
    } else {
      std::array<double, 6> hues{};
      Hues(pixels, swap[3], hues, swap[11]);
      std::copy(hues.begin(), hues.end(), swap + 4);
      count = 12;
    }
  }
  if (next != nullptr) next(window);
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const double drawing = ThreadSeconds();
  swap[0] = double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
  swap[1] = ProcessSeconds();
  if (count == 12) {
    swap[2] = drawing;
    swap[10] = inDrawCalls;
  }
  // One write of all, so that a reader never sees half a swap.
  if (ClockFd() >= 0) (void)!write(ClockFd(), swap, count * sizeof(double));
}
