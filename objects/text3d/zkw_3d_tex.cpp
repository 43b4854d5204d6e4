/*
 * Stores, animates and draws 3D text held as one mesh with a subset per glyph. Reading a record or
 * calling SetGlyphs replaces the glyph set, and MakeMesh derives the device mesh and one matrix
 * per glyph from it. Tick advances two separate clocks, one for the whole text and one for the
 * glyphs, and writes the matrices; Draw only uses them, so a changed parameter shows after the
 * next Tick.
 */
#include "objects/text3d/zkw_3d_tex.h"

#include "core/clock_step.h"
#include "core/param/param_reads.h"
#include "core/startup/thread_slots.h"
#include "platform/gfx/device.h"
#include "platform/gfx/frame_draw_budget.h"
#include "platform/math/d3dx_math.h"
#include "player/device/device_values.h"
#include "player/render/render_context.h"
#include "player/render/render_target_set.h"

namespace {

// Corners 0 and 3 have to be the minimum and the maximum; the other two corners and z are not
// looked at.
TextBox BoxOf(const MediaQuad& quad) {
  const D3DXVECTOR3& first = quad.corners[0].Value();
  const D3DXVECTOR3& last = quad.corners[3].Value();
  return {first.x, first.y, last.x, last.y};
}

void ReadPosition(DS_IOF_Virtual& io, MediaParamT<D3DXVECTOR3>& position) {
  D3DXVECTOR3& p = position.RawValue();
  io.ReadFloat(p.x);
  io.ReadFloat(p.y);
  io.ReadFloat(p.z);
}

}  // namespace

ZKW_3DTex::ZKW_3DTex() {
  glyphSpeed.SetScale(0.01f, 0.0f);
  glyphSpeed.SetValue(100);
  // Identities give Draw defined matrices even before the first Tick.
  D3DXMatrixIdentity(&baseMatrix);
  D3DXMatrixIdentity(&objectMatrix);
}

bool ZKW_3DTex::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_3DTex", kVersion);
  DS_IOF_Virtual& io = archive.io();
  const D3DXVECTOR3& p = position.Value();
  io.WriteFloat(p.x);
  io.WriteFloat(p.y);
  io.WriteFloat(p.z);
  io.WriteUInt32(depth.Value());
  io.WriteInt32(spare);
  io.WriteUInt32(ambient.Value());
  io.WriteUInt32(lightAngleB.Value());
  io.WriteUInt32(lightAngleA.Value());
  io.WriteInt32(rotationAxis.Value());
  io.WriteInt32(objectMotion.Value());
  io.WriteUInt32(objectAmplitude.Value());
  io.WriteUInt32(objectSpeed.Value());
  io.WriteInt32(glyphMotion.Value());
  io.WriteInt32(glyphLoop.Value());
  io.WriteUInt32(glyphAmplitude.Value());
  io.WriteUInt32(glyphSpeed.Value());
  io.WriteUInt32(glyphDelay.Value());
  io.WriteUInt32(glyphPeriod.Value());
  WriteGlyphSet(archive, glyphs);
  io.WriteUInt32(arcAngle.Value());
  io.WriteInt32(arcSide.Value());
  return ZKW_Text::Save(archive);
}

bool ZKW_3DTex::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  DS_IOF_Virtual& io = archive.io();
  ReadPosition(io, position);
  ReadChangedUInt32(archive, depth);
  // The number is read only to move the stream past it; `spare` keeps its value.
  int32_t unused = 0;
  io.ReadInt32(unused);
  io.ReadUInt32(ambient.RawValue());
  io.ReadUInt32(lightAngleB.RawValue());
  io.ReadUInt32(lightAngleA.RawValue());
  io.ReadInt32(rotationAxis.RawValue());
  io.ReadInt32(objectMotion.RawValue());
  ReadChangedUInt32(archive, objectAmplitude);
  ReadChangedUInt32(archive, objectSpeed);
  io.ReadInt32(glyphMotion.RawValue());
  io.ReadInt32(glyphLoop.RawValue());
  io.ReadUInt32(glyphAmplitude.RawValue());
  ReadChangedUInt32(archive, glyphSpeed);
  ReadChangedUInt32(archive, glyphDelay);
  ReadChangedUInt32(archive, glyphPeriod);
  ReadGlyphs(archive);
  if (version >= 2) {
    ReadChangedUInt32(archive, arcAngle);
    io.ReadInt32(arcSide.RawValue());
  } else {
    // Records before version 2 hold no arc. Setting it to 0 keeps an arc from an earlier read of
    // this object from bending the text.
    arcAngle.SetValue(0);
    arcSide.RawValue() = 0;
  }
  // The base header is read from the stream's current place, so both arc fields must be consumed
  // or skipped correctly first.
  return ZKW_Text::ReadBody(archive, ReadBaseHeader(archive));
}

void ZKW_3DTex::ReadGlyphs(DS_IOF_Archive& archive) {
  // The old mesh is released before the glyph set it was made from is overwritten.
  mesh.Reset();
  ReadGlyphSet(archive, glyphs);
  MakeMesh();
}

void ZKW_3DTex::SetGlyphs(const GlyphSet& set) {
  glyphs = set;
  MakeMesh();
}

void ZKW_3DTex::MakeMesh() {
  // One matrix per glyph bounds is the rule Tick and Draw rely on: both loop over the matrices,
  // and Tick uses the same index for the bounds. Any change to the glyph set therefore has to end
  // in this method.
  glyphMatrices.assign(glyphs.glyphBounds.size(), D3DXMATRIX());
  for (D3DXMATRIX& m : glyphMatrices)
    D3DXMatrixIdentity(&m);
  mesh = glyphs.mesh.MakeMesh(CurrentDevice());
}

void ZKW_3DTex::Prepare() {
  // Reading already makes the mesh; this tries again if none came out of it. An existing mesh is
  // kept, and the glyph matrices with it.
  if (!mesh) MakeMesh();
}

TextBox ZKW_3DTex::TextBounds() const {
  return BoxOf(glyphs.textBounds);
}

TextBox ZKW_3DTex::GlyphBounds(size_t glyph) const {
  // The index is not checked, so it must be below the number of glyph bounds.
  return BoxOf(glyphs.glyphBounds[glyph]);
}

void ZKW_3DTex::Restart() {
  // Only the clocks go back to zero; the matrices keep the last pose until the next Tick.
  objectLast = objectPhase = 0.0f;
  glyphLast = glyphTime = 0.0f;
}

void ZKW_3DTex::Tick(float t) {
  const float size = static_cast<float>(text.font.size.Value());
  const TextBox bounds = TextBounds();
  const float cx = bounds.CentreX(), cy = bounds.CentreY();
  // The pivot lies half the depth along negative z, so that turns go through the middle of the
  // letters and not their face: depth 10 gives -5.
  const float pivotZ = -Depth() * 0.5f;
  baseMatrix = TextBaseMatrix(size, position.Value(), cx, cy);

  if (objectSpeed.Value() == 0) {
    // Clearing both values makes the motion start again from phase 0 once the speed is no longer
    // zero.
    objectLast = objectPhase = 0.0f;
  } else {
    objectStep = objectSpeed.Scaled() * ClockStep(objectLast, t);
    objectPhase += objectStep;
  }
  D3DXVECTOR3 pivot;
  const D3DXVECTOR3 centre(cx, cy, pivotZ);
  // The object's motion is applied after the base matrix, in scene units, so its pivot has to be
  // carried there as well.
  D3DXVec3TransformCoord(&pivot, &centre, &baseMatrix);
  objectMatrix = baseMatrix * ObjectMotionMatrix(objectMotion.Value(), rotationAxis.Value(),
                                                 objectPhase, objectAmplitude.Scaled(), pivot);

  glyphStep = glyphSpeed.Scaled() * ClockStep(glyphLast, t);
  glyphTime += glyphStep;
  const float height = bounds.y1 - bounds.y0;
  const float arc = static_cast<float>(arcAngle.Value());
  for (size_t i = 0; i < glyphMatrices.size(); ++i) {
    const TextBox glyph = GlyphBounds(i);
    // Each glyph runs behind the one before it by the delay. Without a loop, at glyph time 1 and
    // delay 0.2, glyph 3 has f = 0.4 and q = 0.2.
    const float q = GlyphPhase(glyphTime, static_cast<int>(i), glyphDelay.Scaled(),
                               glyphLoop.Value(), glyphPeriod.Scaled(), glyphSpeed.Scaled());
    const D3DXVECTOR3 glyphCentre(glyph.CentreX(), glyph.CentreY(), pivotZ);
    // The glyph's own motion comes before the bend, so a lift follows the tilted letter's own
    // upright and not the vertical of the flat text.
    glyphMatrices[i] =
        GlyphMotionMatrix(glyphMotion.Value(), q, static_cast<float>(glyphAmplitude.Value()),
                          height, glyphCentre) *
        ArcMatrix(arc, arcSide.Value(), bounds, glyph.CentreX());
  }
}

void ZKW_3DTex::Draw(DS_2D_Light& /*canvas*/) {
  gfx::Device* d = CurrentDevice();
  if (d == nullptr) return;
  using gfx::RenderState, gfx::TextureStageState;
  d->SetTextureStageState(0, TextureStageState::ColorArg1, gfx::TextureArg::Texture);
  d->SetTextureStageState(0, TextureStageState::ColorArg2, gfx::TextureArg::Diffuse);
  d->SetTextureStageState(0, TextureStageState::ColorOp, gfx::TextureOp::Modulate);
  d->SetTexture(0, nullptr);

  // Only the low byte counts, and it is repeated in all four channels to make a grey: 0x40 becomes
  // 0x40404040.
  const uint32_t level = ambient.Value() & 0xFF;
  // The world matrices contain the font size as a scale, which also stretches the normals; without
  // this the brightness would change with the size.
  d->SetRenderState(RenderState::NormalizeNormals, 1);
  d->SetRenderState(RenderState::ZEnable, gfx::ZBuffer::True);
  d->SetRenderState(RenderState::ZWriteEnable, 1);
  d->SetRenderState(RenderState::DitherEnable, 1);
  d->SetRenderState(RenderState::SpecularEnable, 1);
  d->SetRenderState(RenderState::Lighting, 1);
  d->SetRenderState(RenderState::Ambient, level << 24 | level << 16 | level << 8 | level);
  d->SetRenderState(RenderState::CullMode, gfx::Cull::CW);

  gfx::Light light;
  light.type = gfx::LightType::Directional;
  light.diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
  light.direction = TextLightDirection(static_cast<float>(lightAngleA.Value()),
                                       static_cast<float>(lightAngleB.Value()));
  d->SetLight(0, &light);
  d->LightEnable(0, true);

  const uint32_t colour = text.font.color.Value();
  // The colour word has red in its lowest byte. Using one tint for diffuse and ambient keeps the
  // letters in the font colour on their unlit sides too.
  const gfx::ColorValue tint{static_cast<float>(colour & 0xFF) / 255.0f,
                             static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                             static_cast<float>((colour >> 16) & 0xFF) / 255.0f, 1.0f};
  gfx::Material material;
  material.diffuse = tint;
  material.ambient = tint;
  d->SetMaterial(&material);

  RenderContext* context = RenderContextTlsSlot::Get();
  if (context != nullptr) context->ApplyViewProjection();
  // Clearing the depth lets the text lie over everything drawn so far, while its own glyphs still
  // hide each other correctly.
  ClearDepthSurface(gfx::ClearFlags::ZBuffer | gfx::ClearFlags::Stencil);

  if (mesh && context != nullptr) {
    // A glyph is a draw of its own: the frame's budget takes the first glyphs, and once it
    // refuses one the others are not tried.
    const uint64_t refused = gfx::FrameDrawBudget::Refusals();
    for (size_t i = 0; i < glyphMatrices.size(); ++i) {
      // The glyph matrix works in mesh units and must come first; the object matrix then carries
      // the result into the scene.
      context->SetWorldTransform(glyphMatrices[i] * objectMatrix);
      // Glyph subsets are counted from 1, so glyph 0 is subset 1.
      mesh->DrawSubset(static_cast<uint32_t>(i + 1));
      if (gfx::FrameDrawBudget::Refusals() != refused) break;
    }
  }

  // These three are set to fixed values, not to what they were before the call; the other states
  // set above stay as they are.
  d->SetRenderState(RenderState::Lighting, 0);
  d->SetRenderState(RenderState::CullMode, gfx::Cull::None);
  d->SetRenderState(RenderState::ZEnable, gfx::ZBuffer::False);
}
