// demo_frame_probe [width] [height] [slide]
// Plays every slide of the demo at width x height (640 x 480) through the player, once for three
// frames, then again 12 frames from the jump to it, 1/30 s apart, and 5 s more, 0.2 s apart. It
// prints per slide what a frame of the 12 does on the device, on average: its draws, the clears
// that did GL work, and the screen quads (draws of at most two triangles that fill at least half
// of their target: the picture, a brush's pass); the largest share of the frame's draw budget a
// frame of the slide took ("!" when the budget cut a frame), and those units in millions; the
// processor time of a frame of the 12 (the first left out); and a digest of each of the 12
// pictures. Two builds that print the same digests drew the same pictures; a change that should
// leave the demo as it was is checked so. With a slide's index, the draws and clears of that
// slide's twelfth frame are listed too.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/frame_draw_budget.h"
#include "player/entry/program_class_lists.h"
#include "player/shell/device_callbacks.h"
#include "player/support/whole_demo_player.h"
#include "process_time.h"

namespace {

constexpr int kFrames = 12;
constexpr double kStep = 1.0 / 30;
constexpr int kWindowFrames = 25;
constexpr double kWindowStep = 0.2;

// FNV-1a of the back buffer's pixels.
uint64_t PictureDigest(gfx::Device& device) {
  gfx::ComPtr<gfx::Surface> backBuffer;
  std::vector<uint8_t> pixels;
  uint32_t pitch = 0;
  if (gfx::Failed(device.GetBackBuffer(0, 0, gfx::BackBufferType::Mono, backBuffer.Put())) ||
      gfx::Failed(backBuffer->ReadPixels(&pixels, &pitch)))
    return 0;
  uint64_t digest = 14695981039346656037ull;
  for (const uint8_t byte : pixels)
    digest = (digest ^ byte) * 1099511628211ull;
  return digest;
}

struct FrameCounts {
  int draws = 0, clears = 0, screenQuads = 0;
  double budget = 0;  // the largest share of the frame's draw budget a frame took
  uint64_t cost = 0;  // and what it took
  bool cut = false;
  double seconds = 0;  // processor time of the frames, their GL work finished
};

FrameCounts Count(const std::vector<gfx::FrameLogEntry>& log) {
  FrameCounts counts;
  for (const gfx::FrameLogEntry& entry : log) {
    if (entry.kind == gfx::FrameLogEntry::Kind::Clear) {
      counts.clears += entry.redundant ? 0 : 1;
      continue;
    }
    ++counts.draws;
    const double target = double(entry.targetWidth) * entry.targetHeight;
    if (entry.primitiveCount <= 2 && target > 0 && entry.pixels >= 0.5 * target)
      ++counts.screenQuads;
  }
  return counts;
}

// The share of the frame's draw budget the last frame took, if more than the most so far.
void Spent(FrameCounts& sum) {
  const gfx::FrameDrawBudget::Spending spent = gfx::FrameDrawBudget::LastFrame();
  sum.budget = std::max(sum.budget, double(spent.cost) / double(gfx::FrameDrawBudget::PerFrame()));
  sum.cost = std::max(sum.cost, spent.cost);
  sum.cut = sum.cut || spent.cut;
}

void PrintLog(const std::vector<gfx::FrameLogEntry>& log) {
  for (const gfx::FrameLogEntry& entry : log) {
    if (entry.kind == gfx::FrameLogEntry::Kind::Clear) {
      std::printf("  clear  target %llu %ux%u colour 0x%08X%s\n",
                  static_cast<unsigned long long>(entry.target), entry.targetWidth,
                  entry.targetHeight, entry.clearColor, entry.redundant ? " (redundant)" : "");
      continue;
    }
    std::printf("  draw   target %llu %ux%u %-32s %6u primitives %10.0f pixels\n",
                static_cast<unsigned long long>(entry.target), entry.targetWidth,
                entry.targetHeight,
                (entry.effect.empty() ? std::string("fixed function")
                                      : entry.effect + "/" + entry.technique)
                    .c_str(),
                entry.primitiveCount, entry.pixels);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int width = argc > 1 ? std::atoi(argv[1]) : 640;
  const int height = argc > 2 ? std::atoi(argv[2]) : 480;
  const long listed = argc > 3 ? std::atol(argv[3]) : -1;
  if (width < 1 || height < 1 || width > 8192 || height > 8192) {
    std::fprintf(stderr, "usage: %s [width] [height]\n", argv[0]);
    return 2;
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  RegisterProgramClasses();
  WholeDemoPlayer player(width, height);
  if (!player.Ready()) {
    std::fprintf(stderr, "%s: the player did not start on a headless window\n", argv[0]);
    return 1;
  }
  gfx::Device& device = *player.Device();
  GetScenePlayer().music.Release();
  double t = 0.0;
  player.Frame(t);
  // Every slide once first, so that what a slide reads off the frame's thread (its meshes) is
  // there when it is played.
  for (size_t i = 0; i < player.Scene().slides.size(); ++i) {
    player.Scene().JumpTo(unsigned(i));
    for (int frame = 0; frame < 3; ++frame)
      player.Frame(t += kStep);
  }
  device.EnableFrameLog(true);
  std::printf("%-28s %7s %7s %12s %7s %9s %9s  digests\n", "slide", "draws", "clears",
              "screen quads", "budget", "millions", "frame ms");
  for (size_t i = 0; i < player.Scene().slides.size(); ++i) {
    player.Scene().JumpTo(unsigned(i));
    FrameCounts sum;
    std::string digests;
    for (int frame = 0; frame < kFrames; ++frame) {
      t += kStep;
      const double start = ProcessSeconds();
      player.Move(t);
      OnD3D9FrameRender(&device, t, float(kStep), nullptr);
      device.Gl().Finish();
      if (frame > 0) sum.seconds += ProcessSeconds() - start;
      char digest[20];
      std::snprintf(digest, sizeof digest, " %016llx",
                    static_cast<unsigned long long>(PictureDigest(device)));
      digests += digest;
      device.Present();
      const FrameCounts counts = Count(device.LastFrameLog());
      sum.draws += counts.draws;
      sum.clears += counts.clears;
      sum.screenQuads += counts.screenQuads;
      Spent(sum);
    }
    if (long(i) == listed) PrintLog(device.LastFrameLog());
    // Five seconds more of the slide, 0.2 s apart, for the most a frame of it takes of the budget.
    const auto* shown = player.Scene().slides[i].Get();
    for (int frame = 0; frame < kWindowFrames && player.Scene().currentSlide.Get() == shown;
         ++frame) {
      player.Frame(t += kWindowStep);
      Spent(sum);
    }
    std::printf("%-28s %7.2f %7.2f %12.2f %6.3f%s %9.2f %9.1f %s\n", player.SlideName(i).c_str(),
                double(sum.draws) / kFrames, double(sum.clears) / kFrames,
                double(sum.screenQuads) / kFrames, sum.budget, sum.cut ? "!" : " ",
                double(sum.cost) / 1e6, sum.seconds / (kFrames - 1) * 1e3, digests.c_str());
  }
  return 0;
}
