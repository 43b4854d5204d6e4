#pragma once

// The .x files and the slides of drifting models that the player benchmarks of meshes play: each
// slide on a background of its own colour, its models white (a frame shows a model where its
// pixels are grey, swap_clock_preload.cpp).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "core/archive/data_records.h"
#include "core/zkw_string.h"
#include "objects/text3d/ds_3d_in_2d_array_constructor.h"
#include "player/scene/ds_slide_container.h"
#include "renderers/light/ds_2d_light.h"
#include "tools/project_writer/dds_picture.h"
#include "tools/project_writer/project_builder.h"

// A valid text .x of 65,000 vertices on a grid and `faces` faces on them.
inline void WriteGridMesh(const std::filesystem::path& file, int faces) {
  constexpr int kVertices = 65000;
  std::ofstream out(file, std::ios::binary);
  std::string text = "xof 0303txt 0032\nMesh heavy {\n" + std::to_string(kVertices) + ";\n";
  for (int v = 0; v < kVertices; ++v) {
    text += std::to_string(v % 256) + ".0;" + std::to_string(v / 256) + ".0;0.0;" +
            (v + 1 < kVertices ? ",\n" : ";\n");
  }
  text += std::to_string(faces) + ";\n";
  for (int f = 0; f < faces; ++f) {
    const int a = f % (kVertices - 300);
    text += "3;" + std::to_string(a) + "," + std::to_string(a + 1) + "," + std::to_string(a + 256) +
            (f + 1 < faces ? ";,\n" : ";;\n");
    if (text.size() > (size_t(1) << 20)) {
      out << text;
      text.clear();
    }
  }
  out << text << "}\n";
}

// A square leaf of two triangles.
inline void WriteLeaf(const std::filesystem::path& file) {
  std::ofstream(file, std::ios::binary)
      << "xof 0303txt 0032\nMesh leaf {\n 4;\n 0.0;0.0;0.0;,\n 0.0;1.0;0.0;,\n 1.0;1.0;0.0;,\n"
         " 1.0;0.0;0.0;;\n 2;\n 3;0,1,2;,\n 3;0,2,3;;\n MeshTextureCoords {\n  4;\n"
         "  0.0;1.0;, 0.0;0.0;, 1.0;0.0;, 1.0;1.0;;\n }\n}\n";
}

// A slide of `fade`, `hold` and `fade` seconds on a background of `colour` (0xRRGGBB), stored as
// the picture of the slide's `index`.
inline DS_SlideContainer& AddColouredSlide(ProjectBuilder& project, int index, uint32_t colour,
                                           float fade, float hold) {
  DS_SlideContainer& slide = project.AddSlide(fade, hold, fade);
  const uint32_t argb = 0xFF000000u | colour;
  if (DS_2D_Light* renderer = ProjectBuilder::RendererOf(slide)) {
    renderer->backgroundLink =
        project.StorePicture(u"background" + FromUtf8(std::to_string(index)) + u".dds",
                             DdsPicture(8, 8, [argb](uint32_t, uint32_t) { return argb; }));
  }
  return slide;
}

// A white picture the project carries.
inline ResourceDataRecord WhitePicture() {
  ResourceDataRecord white;
  white.path = u"white.dds";
  white.bytes = DdsPicture(4, 4, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
  return white;
}

// `count` drifting copies of the mesh in `mesh` with the picture `picture` (white by default).
inline void AddCopies(DS_SlideContainer& slide, const std::filesystem::path& mesh,
                      ResourceDataRecord picture = WhitePicture(), unsigned count = 4) {
  auto copies = std::make_unique<DS_3D_in_2D_array_Constructor>();
  copies->count.SetValue(count);
  copies->drift.size.SetValue(8);
  copies->drift.speed.SetValue(5);
  copies->mesh.path = FromUtf8(mesh.string());
  copies->picture = std::move(picture);
  slide.savedObjects.push_back(std::move(copies));
}
