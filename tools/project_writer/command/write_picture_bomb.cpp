// write_picture_bomb <output> [pictures] [size]
// write_picture_bomb <output> outside <file> [<mesh file>]
// Writes a small project that asks for a lot of picture memory: `pictures` slides (6 by default)
// of 2.5 seconds each, each on its own grey PNG of size x size pixels (8192 by default), which
// compress to about a megabyte together; or one slide of a minute whose drifting 3D copies take
// their picture from `file` (and their mesh from `mesh file`), named by its path.
// tools/picture_bomb.sh measures how much the player holds for it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "objects/text3d/ds_3d_in_2d_array_constructor.h"
#include "platform/gfx_image/library_pictures.h"
#include "player/entry/program_class_lists.h"
#include "player/scene/ds_slide_container.h"
#include "renderers/light/ds_2d_light.h"
#include "tools/project_writer/project_builder.h"

namespace {

// A grey 8-bit PNG of one shade, each picture its own so that no cache can share them.
std::vector<uint8_t> GreyPng(int size, uint8_t shade) {
  return gfx_image_test::WritePng({size, size, PNG_COLOR_TYPE_GRAY, 8, false, 9},
                                  [&](int, uint8_t* row) { std::fill_n(row, size, shade); });
}

// One slide of a minute whose drifting copies name their picture `file` and their mesh `mesh`
// (when given) by their paths.
int WriteOutside(const char* output, const char* file, const char* mesh) {
  ProjectBuilder project;
  DS_SlideContainer& slide = project.AddSlide(0.5f, 60.0f, 0.5f);
  auto copies = std::make_unique<DS_3D_in_2D_array_Constructor>();
  copies->count.SetValue(4);
  copies->picture.path = FromUtf8(file);
  if (mesh != nullptr) copies->mesh.path = FromUtf8(mesh);
  slide.savedObjects.push_back(std::move(copies));
  const size_t bytes = project.WriteFile(output);
  if (bytes == 0) {
    std::fprintf(stderr, "cannot write %s\n", output);
    return 1;
  }
  std::printf("%s: a picture named %s, %zu bytes\n", output, file, bytes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 4 || argc == 5) && std::string(argv[2]) == "outside") {
    RegisterProgramClasses();
    return WriteOutside(argv[1], argv[3], argc == 5 ? argv[4] : nullptr);
  }
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr,
                 "usage: %s <output> [pictures] [size]\n       %s <output> outside <file> [<mesh "
                 "file>]\n",
                 argv[0], argv[0]);
    return 2;
  }
  const int pictures = argc > 2 ? std::atoi(argv[2]) : 6;
  const int size = argc > 3 ? std::atoi(argv[3]) : 8192;
  if (pictures < 1 || pictures > 64 || size < 1 || size > 16384) {
    std::fprintf(stderr, "%s: 1 to 64 pictures of 1 to 16384 pixels\n", argv[0]);
    return 2;
  }
  RegisterProgramClasses();
  ProjectBuilder project;
  for (int i = 0; i < pictures; ++i) {
    const std::string name = "grey" + std::to_string(i) + ".png";
    const DS_ImageFileLink link =
        project.StorePicture(FromUtf8(name), GreyPng(size, uint8_t(0x60 + 8 * i)));
    DS_SlideContainer& slide = project.AddSlide(0.5f, 1.5f, 0.5f);
    if (DS_2D_Light* renderer = ProjectBuilder::RendererOf(slide)) renderer->backgroundLink = link;
  }
  const size_t bytes = project.WriteFile(argv[1]);
  if (bytes == 0) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  std::printf("%s: %d grey %dx%d PNGs, %zu bytes\n", argv[1], pictures, size, size, bytes);
  return 0;
}
