// Writes frames the player draws as PNG pictures, headless: the player as users start it (its
// demo, or the project named), in an offscreen window, each given slide played from its start to
// the given second. For looking at what a change does to a slide, and for the README's picture.
//
//   frame_shot [--size WxH] [--project FILE] OUT.png SLIDE SECONDS [OUT.png SLIDE SECONDS ...]
#include <GL/glcorearb.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gfx_image/library_pictures.h"
#include "platform/headless_sdl.h"
#include "player/shell/scene_player.h"
#include "player/support/every_class.h"
#include "player/support/whole_demo_player.h"

namespace {

// Reads the whole command line into a list of shots before starting anything, so a malformed
// argument costs no player start. One player then serves the shots in order on a clock that only
// moves forward, and after each shot the back buffer is read, packed as RGB and written. The first
// failure ends the run with 1, leaving the pictures already written in place.
struct Shot {
  std::string path;
  unsigned slide = 0;
  double seconds = 0.0;
};

// Returns the exit code, so main can return the call itself; 2 tells a wrong command line from a
// failed run, which gives 1.
int Usage() {
  std::fprintf(stderr,
               "usage: frame_shot [--size WxH] [--project FILE] OUT.png SLIDE SECONDS "
               "[OUT.png SLIDE SECONDS ...]\n");
  return 2;
}

// The number must fill the whole text: "12" passes, while "12a", "-1" and a value too large for
// unsigned fail.
bool ParseUnsigned(std::string_view text, unsigned& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// The back buffer as RGBA rows, the top row first.
std::vector<uint32_t> BackBuffer(gfx::Device& device, int& width, int& height) {
  gfx::ComPtr<gfx::Surface> surface;
  // On failure the result is empty and the caller's width and height stay untouched.
  if (device.GetBackBuffer(0, 0, gfx::BackBufferType::Mono, surface.Put()) != gfx::kOk ||
      !surface || !device.BindForRead(surface.Get()))
    return {};
  width = int(surface->Width());
  height = int(surface->Height());
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  device.Gl().ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // OpenGL reads a window's rows from the bottom up, so only then are they swapped end for end;
  // with 5 rows, 0 and 4 then 1 and 3 change places and row 2 stays.
  if (device.BackBufferInWindow()) {
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
      std::swap_ranges(pixels.begin() + std::ptrdiff_t(top) * width,
                       pixels.begin() + std::ptrdiff_t(top + 1) * width,
                       pixels.begin() + std::ptrdiff_t(bottom) * width);
  }
  return pixels;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first in the expression so the file is closed even after a short write; its
  // result counts because buffered bytes may fail only then.
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  int width = 960, height = 540;
  std::vector<Shot> shots;
  std::optional<std::string> project;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0)
        return Usage();
    } else if (arg == "--project" && i + 1 < argc) {
      project = argv[++i];
    } else if (i + 2 < argc) {
      Shot shot{std::string(arg)};
      char* end = nullptr;
      shot.seconds = std::strtod(argv[i + 2], &end);
      // strtod leaves end at the start when it finds no number, and short of the terminator when
      // something follows one, as in "2.5s".
      if (!ParseUnsigned(argv[i + 1], shot.slide) || end == argv[i + 2] || *end != '\0' ||
          shot.seconds < 0.0)
        return Usage();
      shots.push_back(std::move(shot));
      // With the loop's own step this passes the three arguments of a shot.
      i += 2;
    } else {
      return Usage();
    }
  }
  if (shots.empty()) return Usage();
  UseHeadlessSdl();
  RegisterEveryClass();
  WholeDemoPlayer player(width, height, project);
  if (!player.Ready()) {
    std::fprintf(stderr, "frame_shot: the player did not start\n");
    return 1;
  }
  DS_SlideShow_Light& scene = player.Scene();
  double now = 0.0;
  player.Frame(now);
  for (const Shot& shot : shots) {
    // Slides count from 0, and their number is known only once the project is loaded, so this
    // cannot be checked while parsing.
    if (shot.slide >= scene.slides.size()) {
      std::fprintf(stderr, "frame_shot: the project has %zu slides\n", scene.slides.size());
      return 1;
    }
    scene.JumpTo(shot.slide);
    // The slide's clocks step by at most 0.2 s a frame, as the player's do.
    const double start = now + 1.0;
    // Steps of 0.1 s stay under that limit, and the frame after the loop lands on the exact second
    // asked for: 0.25 draws at 0, 0.1, 0.2 and then 0.25, while 0 draws just the last one.
    for (double t = 0.0; t < shot.seconds; t += 0.1)
      player.Frame(start + t);
    now = start + shot.seconds;
    player.Frame(now);
    int w = 0, h = 0;
    const std::vector<uint32_t> pixels = BackBuffer(*player.Device(), w, h);
    const std::vector<uint8_t> png =
        gfx_image_test::WritePng({w, h, PNG_COLOR_TYPE_RGB}, [&](int y, uint8_t* row) {
          for (int x = 0; x < w; ++x) {
            const uint32_t p = pixels[size_t(y) * size_t(w) + size_t(x)];
            // The lowest byte is red and the alpha is dropped: 0xFF336699 gives 0x99, 0x66, 0x33.
            row[3 * x] = uint8_t(p);
            row[3 * x + 1] = uint8_t(p >> 8);
            row[3 * x + 2] = uint8_t(p >> 16);
          }
        });
    if (pixels.empty() || png.empty() || !WriteFile(shot.path, png)) {
      std::fprintf(stderr, "frame_shot: could not write %s\n", shot.path.c_str());
      return 1;
    }
    std::printf("%s: %s at %.2f s\n", shot.path.c_str(), player.SlideName(shot.slide).c_str(),
                shot.seconds);
  }
  return 0;
}
