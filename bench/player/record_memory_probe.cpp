// record_memory_probe [pictures] [side]
// Opens a project of `pictures` slides (4 by default), each showing a stored DDS picture of
// side x side A8R8G8B8 pixels (4096, the largest texture, by default: records of 64 MiB), on a
// headless 640 x 480 device to its first frame, and prints how far the resident size rose over
// the load at its peak. Each record is held once and each picture decoded from it in place, a
// few ahead of the uploads: the peak should stay near the records plus the textures they decode
// to (each held by the texture and by the driver), about 3 x the records, never 4 x.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gfx/image/dds_writer.h"
#include "player/photo_player.h"
#include "player/scene/ds_slide_show_light.h"
#include "player/shell/process_memory.h"
#include "renderers/light/ds_2d_light.h"
#include "resident_size.h"
#include "tools/project_writer/project_builder.h"

namespace {

// A project of one slide a picture, each a DDS picture of its own.
std::vector<uint8_t> PictureProject(int pictures, uint32_t side) {
  ProjectBuilder project;
  for (int p = 0; p < pictures; ++p) {
    gfx::image::DdsImage picture{gfx::Format::A8R8G8B8, side, side, {}};
    picture.levels.emplace_back(size_t{side} * side * 4);
    for (size_t i = 0; i < picture.levels[0].size(); ++i)
      picture.levels[0][i] = uint8_t(i * 7 + i / 4096 + size_t(p));
    DS_SlideContainer& slide = project.AddSlide(0.5f, 4.0f, 0.5f);
    ProjectBuilder::RendererOf(slide)->backgroundLink =
        project.StorePicture(u"picture" + std::u16string(1, char16_t(u'a' + p)) + u".dds",
                             gfx::image::WriteDds(picture));
  }
  return project.Write();
}

}  // namespace

int main(int argc, char** argv) {
  const int pictures = argc > 1 ? std::atoi(argv[1]) : 4;
  const long side = argc > 2 ? std::atol(argv[2]) : 4096;
  if (pictures < 1 || pictures > 16 || side < 64 || side > 4096) {
    std::fprintf(stderr, "usage: %s [pictures 1-16] [side 64-4096]\n", argv[0]);
    return 2;
  }
  ReturnLargeBlocksToTheSystem();
  PhotoPlayer player{640, 480};
  if (!player.Ready()) {
    std::fprintf(stderr, "%s: no headless device\n", argv[0]);
    return 1;
  }
  player.SetProject(PictureProject(pictures, uint32_t(side)));
  const long records = pictures * (long(side) * side * 4 >> 20);
  const long before = StatusMiB("VmRSS");
  ResetPeakResident();
  const auto start = std::chrono::steady_clock::now();
  if (!player.Open()) {
    std::fprintf(stderr, "%s: the project did not open\n", argv[0]);
    return 1;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long peak = StatusMiB("VmHWM") - before;
  std::printf(
      "%d picture records of %ld MiB in all: first frame after %.2f s, peak %ld MiB "
      "above the %ld MiB before the load (%.1f x the records)\n",
      pictures, records, seconds, peak, before, double(peak) / double(records));
  return 0;
}
