/*
 * Builds a slide whose particle counts multiply at each level of a node tree. AddTreeBombSlide
 * stores the background and the band once, then has TreeBomb build a system for each tree, and all
 * of them share that band. TreeBomb works from the leaves towards the root, since each finished
 * node is moved into its parent and its local pointer is empty afterwards. With the default shape
 * the two blank levels alone ask for 512 x 256 = 131072 particles, each carrying one line of
 * either kind.
 */
#include "tools/project_writer/tree_bomb.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "particles/behaviour/physics/exploding_pic.h"
#include "particles/behaviour/physics/point_groups.h"
#include "particles/tree/line/stripe_line_node.h"
#include "particles/tree/picture_node.h"
#include "particles/tree/ptclsys_constructor.h"
#include "player/scene/ds_slide_container.h"
#include "renderers/light/ds_2d_light.h"
#include "tools/project_writer/dds_picture.h"
#include "tools/project_writer/demo_node_tree.h"
#include "tools/project_writer/project_builder.h"

namespace {

// The count applies to each parent particle, so the groups of nested nodes multiply.
std::unique_ptr<ZKW_PtclSysPhys_ConstPntGroup> Group(unsigned count) {
  auto group = std::make_unique<ZKW_PtclSysPhys_ConstPntGroup>();
  group->count.RawValue() = count;
  return group;
}

// One line of kind L on each parent particle, 60 units long, turned at random, drawn with the
// band added to the picture.
template <class L>
std::unique_ptr<L> Line(const DS_ImageFileLink& band) {
  auto line = std::make_unique<L>();
  line->SetPhysics(Group(1));
  line->texture.SetValueSilently(NodeTreeSource(band, 1, 1));
  line->colour.SetValue(0xFFE0C0);
  line->additive.SetValue(1);
  ZKW_PtclSysPhys_Curves& curves = *line->GetCurves();
  curves.width.value.SetValue(4);
  curves.length.value.SetValue(60);
  curves.spin.angle.spread.SetValue(100);
  return line;
}

// The level goes in as given, while the random line in TreeBomb caps its own exponent.
std::unique_ptr<ZKW_PtclSysNode_FractalLine> Fractal(const DS_ImageFileLink& band, unsigned level) {
  auto line = Line<ZKW_PtclSysNode_FractalLine>(band);
  line->curves->levels.RawValue() = level;
  return line;
}

// One system of the shape, its root at the middle of the picture.
std::unique_ptr<ZKW_PtclSys_Builder> TreeBomb(const TreeBombShape& shape,
                                              const DS_ImageFileLink& band) {
  auto spread = std::make_unique<ZKW_PtclSysNode_Blank>();
  spread->SetPhysics(Group(shape.spread));
  spread->AddChild(DS_SafePtr<ZKW_PtclSys_Node>(Fractal(band, shape.level)));
  auto walks = Line<ZKW_PtclSysNode_RandomLine>(band);
  // Level 3 gives 8 segments. The cap at 16 stops the count at 65536 and keeps the shift below the
  // width of unsigned, beyond which it would be undefined.
  walks->curves->segments.RawValue() = 1u << std::min(shape.level, 16u);
  spread->AddChild(DS_SafePtr<ZKW_PtclSys_Node>(std::move(walks)));
  if (shape.explode) {
    auto burst = std::make_unique<ZKW_PtclSysNodePic_Explode>();
    burst->texture.SetValueSilently(NodeTreeSource(band, 1, 1));
    burst->size.SetValue(20);
    // The piece count exists only in this kind of physics; with another kind the node keeps its
    // own settings.
    if (auto* pieces = dynamic_cast<ZKW_PtclSysPhys_ExplodingPic*>(burst->physics.Get()))
      pieces->pieceCount.RawValue() = 10;
    burst->AddChild(DS_SafePtr<ZKW_PtclSys_Node>(Fractal(band, shape.level)));
    spread->AddChild(DS_SafePtr<ZKW_PtclSys_Node>(std::move(burst)));
  }
  auto fan = std::make_unique<ZKW_PtclSysNode_Blank>();
  fan->SetPhysics(Group(shape.fan));
  fan->AddChild(DS_SafePtr<ZKW_PtclSys_Node>(std::move(spread)));

  auto system = std::make_unique<ZKW_PtclSys_Builder>();
  // Half of the 320 x 160 background, so the two sizes have to change together.
  system->Root().Physics().position.SetValue(D3DXVECTOR3(160, 80, 0));
  system->Root().AddChild(DS_SafePtr<ZKW_PtclSys_Node>(std::move(fan)));
  return system;
}

}  // namespace

void AddTreeBombSlide(ProjectBuilder& project, const TreeBombShape& shape) {
  DS_SlideContainer& slide = project.AddSlide(1.0f, 60.0f, 1.0f);
  slide.name.RawValue() = u"Tree bomb";
  // Without a renderer the slide goes without its background but still gets its systems.
  if (DS_2D_Light* renderer = ProjectBuilder::RendererOf(slide)) {
    renderer->backgroundLink = project.StorePicture(
        u"dark.dds", DdsPicture(320, 160, [](uint32_t, uint32_t) { return 0xFF101020u; }));
  }
  // A white band, opaque along its middle and clear at its long edges.
  const DS_ImageFileLink band =
      project.StoreFramePicture(u"band.dds", DdsPicture(16, 16, [](uint32_t x, uint32_t) {
                                  // Sampling at pixel centres keeps the band symmetrical: x = 0
                                  // gives across 0.9375 and alpha 16, while x = 7 and x = 8 both
                                  // give 0.0625 and alpha 239.
                                  const float across = std::abs((float(x) + 0.5f) / 8.0f - 1.0f);
                                  const auto a = std::lround((1.0f - across) * 255.0f);
                                  return uint32_t(std::clamp<long>(a, 0, 255)) << 24 | 0xFFFFFF;
                                }));

  for (unsigned tree = 0; tree < shape.trees; ++tree)
    slide.savedObjects.emplace_back(TreeBomb(shape, band));
}
