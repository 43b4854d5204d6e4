/*
 * Fills one slide with node-tree particle systems. AddNodeTreeSlide makes the slide, hangs a
 * carried flare and an exploding picture under the root of one builder system and stores that
 * system on the slide, after which AddParticleEffectsRow appends its own systems to the same
 * slide. NodeTreeSource wraps a stored picture as the texture that the nodes draw with.
 */
#include "tools/project_writer/demo_node_tree.h"

#include <memory>

#include "particles/behaviour/physics/exploding_pic.h"
#include "particles/behaviour/physics/point_groups.h"
#include "particles/tree/picture_node.h"
#include "particles/tree/ptclsys_constructor.h"
#include "player/scene/ds_slide_container.h"
#include "renderers/light/ds_2d_light.h"
#include "tools/project_writer/demo_looks.h"
#include "tools/project_writer/demo_particle_effects.h"
#include "tools/project_writer/project_builder.h"

namespace {

constexpr float kNodeTreeHoldSeconds = 10.0f;

}  // namespace

DS_SafePtr<ZKW_TextureSRC> NodeTreeSource(const DS_ImageFileLink& link, uint32_t columns,
                                          uint32_t rows) {
  auto source = std::make_unique<ZKW_ImgFileTex>();
  source->links = {link};
  // The name and id repeat the one link in the list, so the three have to change together.
  source->currentName = link.name;
  source->currentId = link.id;
  // The grid sets the frame count: 4 x 4 gives the flare its 16 frames, 1 x 1 keeps a picture
  // whole.
  source->valueA = columns;
  source->valueB = rows;
  source->modeParam.RawValue() = 0;
  return DS_SafePtr<ZKW_TextureSRC>(std::move(source));
}

void AddNodeTreeSlide(ProjectBuilder& project, const DS_ImageFileLink& background,
                      const DemoNodeTreePictures& pictures) {
  DS_SlideContainer& slide =
      project.AddSlide(kDemoFadeSeconds, kNodeTreeHoldSeconds, kDemoFadeSeconds);
  slide.name.RawValue() = u"Particles";
  if (DS_2D_Light* renderer = ProjectBuilder::RendererOf(slide))
    renderer->backgroundLink = background;

  auto system = std::make_unique<ZKW_PtclSys_Builder>();
  ZKW_PtclSysPhys_RootPnt& root = system->Root().Physics();
  // Close to the centre of the 575 x 269 picture, which is (287.5, 134.5).
  root.position.SetValue(D3DXVECTOR3(290, 135, 0));
  root.spinSpeed.SetValue(75);  // 30 degrees a second

  // The flare plays its 16 frames at 12 a second, under a Blank node that only carries it.
  auto flare = std::make_unique<ZKW_PtclSysNode_Picture>();
  flare->texture.SetValueSilently(NodeTreeSource(pictures.flareAtlas, 4, 4));
  flare->texture.speed.SetValue(12);
  flare->size.SetValue(90);
  flare->colour.SetValue(0x80E0FF);  // warm white
  flare->additive.SetValue(1);
  auto blank = std::make_unique<ZKW_PtclSysNode_Blank>();
  blank->AddChild(DS_SafePtr<ZKW_PtclSys_Node>(std::move(flare)));
  system->Root().AddChild(DS_SafePtr<ZKW_PtclSys_Node>(std::move(blank)));

  // The soft spot, whole for a second, then 100 spinning pieces for a second.
  auto burst = std::make_unique<ZKW_PtclSysNodePic_Explode>();
  burst->texture.SetValueSilently(NodeTreeSource(pictures.softSpot, 1, 1));
  burst->size.SetValue(70);
  burst->colour.SetValue(0xFFC080);  // pale blue
  // The piece speed belongs to the physics, not to the node; with physics of another kind the cast
  // gives null and the speed is left alone.
  if (auto* pieces = dynamic_cast<ZKW_PtclSysPhys_ExplodingPic*>(burst->physics.Get()))
    pieces->pieceSpeed.value.SetValue(12);  // 120 units a second
  system->Root().AddChild(DS_SafePtr<ZKW_PtclSys_Node>(std::move(burst)));

  // This empties `system`, so both branches have to be attached before it.
  slide.savedObjects.emplace_back(std::move(system));
  AddParticleEffectsRow(slide, pictures);
}
