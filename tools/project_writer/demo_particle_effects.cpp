/*
 * Adds five small particle systems side by side to a slide that already exists, each showing other
 * effects and glows on the same soft spot. AddPicture builds a system, stores it on the slide and
 * answers its picture node, which AddPictureEffect and Glow then change in place. The nodes are
 * thus still being set up after the slide has taken them over, through references that last only
 * as long as the slide keeps the systems.
 */
#include "tools/project_writer/demo_particle_effects.h"

#include <climits>
#include <memory>

#include "geometry/gradient/zkw_vgradient_linear.h"
#include "geometry/shape/zkw_vgeom2d.h"
#include "particles/behaviour/effects/color_effects.h"
#include "particles/behaviour/effects/periodic_effects.h"
#include "particles/behaviour/physics/point_groups.h"
#include "particles/tree/picture_node.h"
#include "particles/tree/ptclsys_constructor.h"
#include "player/scene/ds_slide_container.h"

namespace {

template <class E>
E& AddPictureEffect(ZKW_PtclSysNode_Picture& picture) {
  // The wrapper is made around the effect type E, and the caller gets the E part to set up.
  auto effect = std::make_unique<ZKW_PtclSysEffect<E>>();
  // Taken before the move, which empties `effect`; the object itself stays where it is on the
  // heap, so the reference holds while the picture keeps the effect.
  E& added = *effect;
  // INT_MAX stands for the end of the list, so callers need not know how many effects the picture
  // has.
  picture.effects.Insert(INT_MAX, DS_SafePtr<ZKW_ParticlSystem_Effect>(std::move(effect)));
  return added;
}

// A system at (x, y) with one picture node of `count` particles (placed on a rectangle when
// there are several); answers the node.
ZKW_PtclSysNode_Picture& AddPicture(DS_SlideContainer& slide, float x, float y, unsigned count,
                                    const DemoNodeTreePictures& pictures) {
  auto system = std::make_unique<ZKW_PtclSys_Constructor>();
  system->Root().Physics().position.SetValue(D3DXVECTOR3(x, y, 0));
  auto picture = std::make_unique<ZKW_PtclSysNode_Picture>();
  auto group = std::make_unique<ZKW_PtclSysPhys_ConstPntGroup>();
  group->count.SetValue(count);
  // A lone particle gets no geometry and so stays with its system's position; only the six sparks
  // take this branch.
  if (count > 1) {
    auto circle = CreateVGeom2DByName("ZKW_VGeom2D_Rect");
    group->SetGeometry(std::move(circle));
  }
  picture->SetPhysics(std::move(group));
  picture->texture.SetValueSilently(NodeTreeSource(pictures.softSpot, 1, 1));
  picture->size.SetValue(40);
  // Both the picture and its system are moved away below, so the reference has to be taken here.
  ZKW_PtclSysNode_Picture& added = *picture;
  system->Root().AddChild(DS_SafePtr<ZKW_PtclSys_Node>(std::move(picture)));
  slide.savedObjects.emplace_back(std::move(system));
  return added;
}

// The row passes modes 0 to 3 in turn, one for each kind of glow. Colours are 0xBBGGRR: 0x40C0FF
// is red FF, green C0, blue 40, hence amber.
void Glow(ZKW_PtclSysNode_Picture& picture, int mode, uint32_t colour) {
  picture.options.glow.enabled.SetValue(1);
  picture.options.glow.mode.SetValue(mode);
  picture.options.glow.colour.SetValue(colour);
}

}  // namespace

void AddParticleEffectsRow(DS_SlideContainer& slide, const DemoNodeTreePictures& pictures) {
  constexpr float kRow = 225.0f;

  ZKW_PtclSysNode_Picture& pulsing = AddPicture(slide, 70, kRow, 1, pictures);
  AddPictureEffect<ZKW_PtclSysEffect_Pulsation>(pulsing).wave->amplitude.SetValue(60);
  Glow(pulsing, 0, 0x40C0FF);  // amber

  ZKW_PtclSysNode_Picture& shaking = AddPicture(slide, 170, kRow, 1, pictures);
  ZKW_PtclSysEffect_Vibration& shake = AddPictureEffect<ZKW_PtclSysEffect_Vibration>(shaking);
  shake.direction->SetValue(0);
  shake.wave->amplitude.SetValue(12);
  shake.wave->mode.SetValue(1);  // noise
  Glow(shaking, 1, 0xFF8040);    // sky blue

  ZKW_PtclSysNode_Picture& colouring = AddPicture(slide, 270, kRow, 1, pictures);
  ZKW_PtclSysEffect_ColorV& tint = AddPictureEffect<ZKW_PtclSysEffect_ColorV>(colouring);
  // Red, green and blue in that order, as the low byte is red.
  tint.source->colors.RawValue().second = {0x4040FF, 0x40FF40, 0xFF4040};
  AddPictureEffect<ZKW_PtclSysEffect_Swinging>(colouring);
  Glow(colouring, 2, 0x4080FF);

  ZKW_PtclSysNode_Picture& swinging = AddPicture(slide, 370, kRow, 1, pictures);
  AddPictureEffect<ZKW_PtclSysEffect_Swinging>(swinging);
  AddPictureEffect<ZKW_PtclSysEffect_Deformation>(swinging).direction->SetValue(0);
  Glow(swinging, 3, 0x80FFFF);
  swinging.options.shadow.enabled.SetValue(1);

  ZKW_PtclSysNode_Picture& sparks = AddPicture(slide, 480, kRow, 6, pictures);
  // Replaces the 40 units that AddPicture gave; the radial glow's 300 % below then comes to 48
  // units.
  sparks.size.SetValue(16);
  sparks.options.radialGlow.enabled.SetValue(1);
  sparks.options.radialGlow.size.SetValue(300);  // three times the spark
  sparks.options.radialGlow.colour.SetValue(0x60A0FF);
  sparks.options.radialGlow.texture.SetValueSilently(NodeTreeSource(pictures.softSpot, 1, 1));
  // The sparks share one colour from where their system stands on a ramp that falls from 1 at
  // the row's left to 0 at x = 600: at x = 480 it reads 0.2, so 0.8 of the way to yellow.
  ZKW_PtclSysEff_ColorGradient& byPlace = AddPictureEffect<ZKW_PtclSysEff_ColorGradient>(sparks);
  auto ramp = std::make_unique<ZKW_VGradient_Linear>();
  // Both ends lie at the row's height, so the ramp runs level and only x decides the reading.
  ramp->start.SetValue(D3DXVECTOR3(0, kRow, 0));
  ramp->end.SetValue(D3DXVECTOR3(600, kRow, 0));
  byPlace.gradient.SetValue(DS_SafePtr<ZKW_VGradient>(std::move(ramp)));
  byPlace.source->gradient.RawValue().second = {{0.0f, 0x4040FFu}, {1.0f, 0x40FFFFu}};
}
