/*
 * Builds the title and the 3D line of the text slide from named files and appends them to the
 * slide's saved objects. AddTextObjects looks the files up and hands them to AddTitle and AddLine,
 * which add nothing when their data can't be read, so success is judged by how far the list has
 * grown. The title's plate and fill are computed here pixel by pixel and stored through the
 * project builder next to the drawn pictures. The line needs no builder, since its glyph mesh is
 * read into the object itself.
 */
#include "tools/project_writer/demo_text_objects.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/archive/ds_iof_r.h"
#include "core/archive/resource_buffer.h"
#include "core/link/builtin_effects.h"
#include "core/math/angles.h"
#include "core/timing/random_timeline.h"
#include "objects/text3d/zkw_2d_tex.h"
#include "objects/text3d/zkw_3d_tex.h"
#include "platform/gfx/image/dds_reader.h"
#include "player/scene/ds_slide_container.h"
#include "tools/project_writer/dds_picture.h"
#include "tools/project_writer/demo_project.h"
#include "tools/project_writer/demo_text.h"
#include "tools/project_writer/project_builder.h"

namespace {

// Packs four channels with alpha in the top byte. Each is clamped first, so a value past 1 can't
// spill into its neighbour: 0.6 becomes 153, or 0x99.
uint32_t Argb(float a, float r, float g, float b) {
  auto byte = [](float v) {
    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// The title's plate: a rounded panel of deep blue, lighter at its top, half see-through.
std::vector<uint8_t> Plate(uint32_t width, uint32_t height) {
  // The shorter side sets the corner radius, so a 200 x 100 plate has corners of 30 pixels.
  const float radius = std::min(width, height) * 0.3f;
  return DdsPicture(width, height, [&](uint32_t column, uint32_t row) {
    const float x = float(column) + 0.5f, y = float(row) + 0.5f;
    // dx and dy measure how far a pixel centre lies outside the rectangle inset by the radius.
    // Both are above zero only in the corners, where the hypotenuse rounds them off.
    const float dx = std::max({radius - x, x - (float(width) - radius), 0.0f});
    const float dy = std::max({radius - y, y - (float(height) - radius), 0.0f});
    // Coverage falls to 0 over the last pixel. With a radius of 30, the pixel halfway down the
    // left edge has dx 29.5 and gets 0.5, while the corner pixel is 41.7 away and gets 0.
    const float edge = std::clamp(radius - std::hypot(dx, dy), 0.0f, 1.0f);
    const float t = y / float(height);
    return Argb(0.6f * edge, 0.08f + 0.12f * (1 - t), 0.12f + 0.16f * (1 - t),
                0.3f + 0.2f * (1 - t));
  });
}

// The title's fill: eight frames of warm diagonal bands moving across a tile of 32 pixels.
std::vector<std::pair<std::vector<uint8_t>, float>> FillFrames() {
  constexpr uint32_t kTile = 32;
  constexpr int kFrames = 8;
  std::vector<std::pair<std::vector<uint8_t>, float>> frames;
  for (int frame = 0; frame < kFrames; ++frame) {
    frames.emplace_back(DdsPicture(kTile, kTile,
                                   [&](uint32_t column, uint32_t row) {
                                     const float x = float(column) + 0.5f, y = float(row) + 0.5f;
                                     // The phase grows by one whole turn over 32 pixels either
                                     // way, so the tile repeats without a seam. Each frame adds an
                                     // eighth of a turn, 4 pixels of movement, and a ninth frame
                                     // would equal the first, so the loop closes.
                                     const float phase = (x + y) / kTile + float(frame) / kFrames;
                                     const float band = 0.5f + 0.5f * std::sin(kTwoPi * phase);
                                     return Argb(1, 1, 0.65f + 0.35f * band, 0.2f + 0.6f * band);
                                   }),
                        0.1f);
  }
  return frames;
}

void AddTitle(ProjectBuilder& project, DS_SlideContainer& slide, float width, float height,
              const NamedFile& title, const NamedFile& halo) {
  // Decoded only for its size, which the quad and the plate share. An unreadable picture leaves
  // the title out before anything is stored in the project.
  const auto picture = gfx::image::ReadDds(title.bytes);
  if (!picture) return;
  const float w = float(picture->width), h = float(picture->height);
  auto text = std::make_unique<ZKW_2DTex>();
  text->effectLink = BuiltinEffect(kFlatTextEffect);
  text->quad.SetRect(w, h, D3DXVECTOR3(width * 0.5f, height * 0.28f, 0.0f));
  const DS_ImageFileLink links[] = {
      project.StoreFrames(FromUtf8(kDemoTitleFile), {{title.bytes, 0.0f}}),
      project.StoreFrames(FromUtf8(kDemoTitleHaloFile), {{halo.bytes, 0.0f}}),
      project.StoreFrames(u"demo_title_plate.dds",
                          {{Plate(picture->width, picture->height), 0.0f}})};
  text->pictures.SetValue(DS_NamedFileLinkData({std::begin(links), std::end(links)}));
  text->fillWithPicture.SetValue(1);
  text->fillPicture.SetValue(
      DS_NamedFileLinkData({project.StoreFrames(u"demo_title_fill.dds", FillFrames())}));
  text->shadow.enabled.SetValue(1);
  text->shadow.color.SetValue(0x000000);
  text->shadow.color.alpha.SetValue(40);
  text->shadow.amount.SetValue(5);
  text->shadowDirection.SetValue(315);
  text->fadeInKind.SetValue(2);
  text->fadeOutKind.SetValue(1);
  // Text, face and size come from the same constants the text art tool draws with, so the record
  // agrees with the picture.
  text->text.text.SetValue(kDemoTitle);
  text->text.font.face.SetValue(kDemoTitleFace);
  text->text.font.size.SetValue(unsigned(kDemoTitlePixels));
  text->text.value1.SetValue(1);
  text->text.value2.SetValue(1);
  // Its own random timeline: in over 1.5 s, shown 6 s, out over 1 s, away half a second.
  if (auto* timeline = dynamic_cast<ZKW_RandomTimeLine*>(text->ownTimeline.Get())) {
    RandomTimeLineParams& p = timeline->params;
    // Times are in hundredths of a second. Equal minimum and maximum leave the random timeline
    // nothing to choose.
    p.hiddenMin.SetValue(50);
    p.hiddenMax.SetValue(50);
    p.shownMin.SetValue(600);
    p.shownMax.SetValue(600);
    p.fadeIn.SetValue(150);
    p.fadeOut.SetValue(100);
  }
  text->timing.SetValue(1);
  text->name = u"Title";
  slide.savedObjects.push_back(std::move(text));
}

void AddLine(DS_SlideContainer& slide, float width, float height, const NamedFile& glyphs) {
  auto line = std::make_unique<ZKW_3DTex>();
  ResourceBuffer buffer;
  // The reader holds a pointer to the buffer, so the buffer is declared before the archive and
  // outlives it.
  buffer.SetMemory(glyphs.bytes.data(), glyphs.bytes.size());
  DS_IOF_Archive archive(std::make_unique<DS_IOF_R<ResourceBuffer>>(&buffer));
  line->ReadGlyphs(archive);
  // Checked before the bounds are used: a failed read or a mesh without glyphs drops the line.
  if (archive.Failed() || line->glyphs.glyphBounds.empty()) return;
  const TextBox bounds = line->TextBounds();
  // Picks the whole font size at which the line spans about 70% of the picture: 1000 pixels and
  // bounds 8 wide give 700 / 8, floored to 87. The minimum of 1 avoids dividing by zero.
  const float size = std::floor(width * 0.7f / std::max(bounds.x1 - bounds.x0, 1.0f));
  line->position.SetValue(D3DXVECTOR3(width * 0.5f, height * 0.68f, 0.0f));
  line->depth.SetValue(kDemoLineDepth);
  line->ambient.SetValue(70);
  line->lightAngleA.SetValue(70);
  line->lightAngleB.SetValue(120);
  line->rotationAxis.SetValue(1);
  line->objectMotion.SetValue(1);
  line->objectSpeed.SetValue(30);
  line->glyphMotion.SetValue(3);
  line->glyphLoop.SetValue(1);
  line->glyphAmplitude.SetValue(35);
  line->glyphDelay.SetValue(90);
  line->glyphPeriod.SetValue(12);
  line->arcAngle.SetValue(50);
  line->arcSide.SetValue(1);
  line->text.text.SetValue(kDemoLine);
  line->text.font.face.SetValue(kDemoLineFace);
  line->text.font.size.SetValue(unsigned(size));
  line->text.font.color.SetValue(0x30C8FF);
  line->name = u"3D line";
  slide.savedObjects.push_back(std::move(line));
}

}  // namespace

// Looks at names only, so AddTextObjects can still answer false when a file's contents don't read.
bool HasTextArt(const std::vector<NamedFile>& files) {
  return FindNamedFile(files, kDemoTitleFile) != nullptr &&
         FindNamedFile(files, kDemoTitleHaloFile) != nullptr &&
         FindNamedFile(files, kDemoLineFile) != nullptr;
}

bool AddTextObjects(ProjectBuilder& project, DS_SlideContainer& slide, float width, float height,
                    const std::vector<NamedFile>& files) {
  const NamedFile* title = FindNamedFile(files, kDemoTitleFile);
  const NamedFile* halo = FindNamedFile(files, kDemoTitleHaloFile);
  const NamedFile* glyphs = FindNamedFile(files, kDemoLineFile);
  // The slide may already hold objects, so the answer compares against this count. It relies on
  // each helper adding exactly one object or none.
  const size_t before = slide.savedObjects.size();
  if (title != nullptr && halo != nullptr) AddTitle(project, slide, width, height, *title, *halo);
  if (glyphs != nullptr) AddLine(slide, width, height, *glyphs);
  return slide.savedObjects.size() == before + 2;
}
