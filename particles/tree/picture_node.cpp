/*
 * Draws each particle of an emitter as a textured quad, with optional shadow, glow and radial
 * glow, and holds the variants built on that. Each frame the update moves the particles and
 * answers how many batches the node and its children need, FillVertices writes them, and Render
 * draws them in the same order. All three must move the shared batch index by the same steps.
 * FillVertices also leaves backgroundFlags for the drawing that follows, so it has to run before
 * Render.
 */
#include "particles/tree/picture_node.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/crt_rand.h"
#include "core/float_to_int.h"
#include "core/param/color_set_params.h"
#include "core/param/param_reads.h"
#include "core/scene/scene_services.h"
#include "core/startup/thread_slots.h"
#include "particles/behaviour/particle/particle_transforms.h"
#include "particles/behaviour/physics/exploding_pic.h"
#include "particles/behaviour/physics/point_groups.h"
#include "particles/tree/vertex_math.h"
#include "platform/gfx/image/d3dx_image_types.h"
#include "platform/math/d3dx_math.h"
#include "player/document/doc_res_manager.h"
#include "renderers/light/ds_2d_light.h"

namespace {

// Applies the matrix without its translation, as the quad's half axes need; its centre goes
// through TransformedPoint instead.
D3DXVECTOR3 Direction(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
  D3DXVECTOR3 out;
  D3DXVec3TransformNormal(&out, &v, &m);
  return out;
}

// Both coordinate pairs start out equal; FillOwnBatch overwrites the second one for particles that
// sample the background.
void SetCorner(DX_V::PCT2& v, const D3DXVECTOR3& at, uint32_t colour, float u, float t) {
  v = DX_V::PCT2{at.x, at.y, at.z, colour, u, t, u, t};
}

}  // namespace

ZKW_PtclSysNode_Picture::ZKW_PtclSysNode_Picture() {
  SetPhysics(std::make_unique<ZKW_PtclSysPhys_ConstPntGroup>());
}

uint32_t ZKW_PtclSysNode_Picture::Columns() const {
  const ZKW_TextureSRC* source = texture.Source();
  // Never below 1, even without a source, because callers divide by it and take remainders with
  // it.
  return source != nullptr ? std::max(source->valueA, 1u) : 1u;
}

uint32_t ZKW_PtclSysNode_Picture::Rows() const {
  const ZKW_TextureSRC* source = texture.Source();
  return source != nullptr ? std::max(source->valueB, 1u) : 1u;
}

bool ZKW_PtclSysNode_Picture::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_PtclSysNode_Picture", 12);
  DS_IOF_Virtual& io = archive.io();
  WriteFileLink(archive, effectLink);
  WriteAlerterTextureSRC(archive, texture);
  io.WriteUInt32(size.Value());
  io.WriteInt32(flipVertical.Value());
  io.WriteInt32(flipHorizontal.Value());
  WriteColorAlphaParam(archive, colour);
  io.WriteInt32(additive.Value());
  // ReadBody reads this number and drops it, but it must stay for the fields behind it to line up.
  io.WriteInt32(1);
  WriteOptions(archive, options);
  rotation.Save(archive);
  io.WriteInt32(atlasLoop.Value());
  io.WriteInt32(childrenOrder.Value());
  return ZKW_PtclSysNode_Emitter::Save(archive);
}

void ZKW_PtclSysNode_Picture::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  DS_IOF_Virtual& io = archive.io();
  ReadEffectLink(archive, effectLink);
  ReadAlerterTextureSRC(archive, texture);
  io.ReadUInt32(size.RawValue());
  io.ReadInt32(flipVertical.RawValue());
  io.ReadInt32(flipHorizontal.RawValue());
  // Older records hold a colour set here. It is read only to get past it, and the node's colour
  // stays as it was.
  if (version < 6) {
    ColorSetParams dropped;
    ReadColorSetParams(archive, dropped);
  } else {
    ReadColorAlphaParam(archive, colour);
  }
  // Versions 4 to 9 store the glow ahead of `additive`; from 10 on it follows, together with the
  // radial glow and the shadow.
  if (version >= 4 && version <= 9) ReadGlowOption(archive, options.glow);
  if (version > 4) io.ReadInt32(additive.RawValue());
  if (version >= 10) {
    int32_t ignored = 0;
    io.ReadInt32(ignored);
    io.ReadInt32(ignored);
    ReadGlowOption(archive, options.glow);
    ReadRadialGlowOption(archive, options.radialGlow);
    ReadShadowOption(archive, options.shadow);
    if (version >= 11) {
      ReadBaseHeader(archive);
      ReadAngleSpreadPrm(archive, rotation.angles);
      // The angles have a header of their own, whose answer is not used; the answer of this second
      // header is what ReadFields goes by.
      rotation.ReadFields(archive, ReadBaseHeader(archive));
      io.ReadInt32(atlasLoop.RawValue());
    }
    if (version >= 12) io.ReadInt32(childrenOrder.RawValue());
  } else {
    if (version >= 7) ReadRadialGlowOption(archive, options.radialGlow);
    if (version == 9) ReadShadowOption(archive, options.shadow);
  }
  // Version 1 holds the physics and the node part directly, with no emitter part around them.
  if (version == 1) {
    ReadPhysics(archive);
    ReadNodePart(archive);
  } else {
    ReadEmitterPart(archive);
  }
}

void ZKW_PtclSysNode_Picture::CreateDeviceObjects() {
  ZKW_PtclSys_Node::CreateDeviceObjects();
  DS_DocResManager* document = CurrentDocument();
  // Without a document the effect is empty, CanDraw answers false and the node draws no quads.
  effect = document != nullptr ? document->GetEffect(effectLink) : ComRef<gfx::Effect>();
  OnTextureChanged();
  options.CreateDeviceObjects();
}

void ZKW_PtclSysNode_Picture::OnTextureChanged() {
  if (texture.Source() == nullptr) return;
  texture.LoadFrames(D3DX_FILTER_TRIANGLE);
  texture.MarkTextures();
  if (texture.frameSets.empty()) return;
  const LinkTextureSet& first = texture.frameSets.front();
  // A size of 0 counts as not yet chosen and becomes the width of one atlas cell: 256 pixels in 4
  // columns give 64. A size already set is kept.
  if (size.Value() == 0) size.SetValue(first.sourceWidth / Columns());
  // Gives the quad the proportions of one cell, not of the whole texture: 4 columns, 2 rows and an
  // aspect of 1 make it twice as high as wide.
  axisY.y = static_cast<float>(Columns()) * first.aspect / static_cast<float>(Rows());
}

void ZKW_PtclSysNode_Picture::Reset() {
  ZKW_PtclSysNode_Emitter::Reset();
  // The playing clock and the frame sets go back together, so that a restarted system shows the
  // same frames again.
  texture.speed.localTime = 0.0f;
  texture.speed.step = 0.0f;
  for (LinkTextureSet& set : texture.frameSets)
    set.RestartFrames();
}

int ZKW_PtclSysNode_Picture::UpdateParticles(float step, ParticleList* parents) {
  // The radial glow takes a second batch. FillVertices and Render step over it under the same
  // condition.
  const int own = options.radialGlow.enabled.Value() != 0 ? 2 : 1;
  return own + StepPicture(step, parents);
}

// Counts only the children's batches; each caller adds its own, which lets nodes with other batch
// needs share this step.
int ZKW_PtclSysNode_Picture::StepPicture(float step, ParticleList* parents) {
  texture.Advance(step);
  // Sorting comes before the move, so the order follows the depths the particles had at the end of
  // the last step, and those born in this step are not sorted yet.
  if (physics && NeedsDepthSort()) SortParticlesByDepth(physics->particles);
  MoveAndSpawn(step, parents);
  return ChildBatches(step, parents);
}

int ZKW_PtclSysNode_Picture::UpdateMeshNode(float step, ParticleList* parents) {
  return 1 + StepPicture(step, parents);
}

void ZKW_PtclSysNode_Picture::RenderMeshNode(QuadBatches& batches, size_t* index,
                                             DS_2D_Light& renderer, int* readerCount) {
  // The children come first whatever childrenOrder says, and no radial glow batch is passed, which
  // matches the single batch UpdateMeshNode adds.
  RenderChildren(batches, index, renderer, readerCount);
  if (*index < batches.size()) DrawOwnBatch(batches[*index], renderer, readerCount);
  ++*index;
}

void ZKW_PtclSysNode_Picture::InitNewParticle(ParticleHandle& particle) {
  ZKW_PtclSysNode_Emitter::InitNewParticle(particle);
  if (!particle) return;
  ParticleRecord& p = *particle;
  AttachTransform<PtclTr_InheritAge>(p);
  AttachTransform<ZKW_PtclSysEffect<ZKW_PtclSysEffect_Rotation>>(p, rotation);
  const ZKW_TextureSRC* source = texture.Source();
  const uint32_t columns = Columns(), rows = Rows();
  // The product is taken in 64 bits so that large counts cannot wrap. A single cell needs neither
  // animation nor a choice.
  if (source != nullptr && !texture.frameSets.empty() && uint64_t{columns} * rows > 1) {
    if (source->modeParam.Value() == 0) {
      AttachTransform<PtclTr_TexAtlasAnimation>(p, static_cast<int>(columns),
                                                static_cast<int>(rows), &texture.speed, &atlasLoop);
    } else if (source->modeParam.Value() == 1) {
      // Picked once at birth and not animated here: with 4 columns the result is 0 to 3.
      p.atlasCell[0] = static_cast<float>(static_cast<uint32_t>(crt_rand()) % columns);
      p.atlasCell[2] = static_cast<float>(static_cast<uint32_t>(crt_rand()) % rows);
    }
  }
  p.flags |= ParticleRecord::kRelativeToParent;
  // Taken last, with the transforms attached and the flag set. FillOwnBatch uses it to find the
  // piece of background that belongs to the particle's place at birth.
  p.birthMatrix = p.WorldMatrix();
}

bool ZKW_PtclSysNode_Picture::CanDraw() const {
  // FillOwnBatch relies on this before it uses the first frame set and divides by its width.
  return effect && !texture.frameSets.empty() && texture.frameSets.front().sourceWidth > 0;
}

void ZKW_PtclSysNode_Picture::FillVertices(QuadBatches& batches, size_t* index) {
  // Order 0 puts the children's batches before the node's own, so they are drawn beneath it; any
  // other value puts them after. Render has to make the same choice, or nodes would draw each
  // other's batches.
  if (childrenOrder.Value() == 0) FillChildren(batches, index);
  // Cleared for each fill, so one particle that sampled the background in an earlier frame does
  // not decide how this one is drawn.
  backgroundFlags = 0;
  if (*index < batches.size()) FillOwnBatch(batches[*index]);
  ++*index;
  if (options.radialGlow.enabled.Value() != 0) {
    const ParticleList empty;
    if (*index < batches.size())
      options.radialGlow.FillQuads(batches[*index], physics ? physics->particles : empty,
                                   static_cast<float>(size.Value()));
    ++*index;
  }
  if (childrenOrder.Value() != 0) FillChildren(batches, index);
}

void ZKW_PtclSysNode_Picture::FillOwnBatch(ParticleQuadBatch& batch) {
  const ParticleList empty;
  // A node that cannot draw prepares 0 quads, which also clears the count left from the last
  // frame.
  const ParticleList& particles = physics && CanDraw() ? physics->particles : empty;
  // Prepare may cap the count, so the loop below goes by its answer and not by the length of the
  // list.
  const uint32_t quads = batch.Prepare(static_cast<uint32_t>(particles.size()));
  if (quads == 0) return;
  DX_V::PCT2* v = batch.LockVertices();
  if (v == nullptr) return;

  const LinkTextureSet& first = texture.frameSets.front();
  const float s = static_cast<float>(size.Value());
  const float columns = static_cast<float>(Columns()), rows = static_cast<float>(Rows());
  // Turns source pixels into drawn units. A size of 64 from a source 256 wide gives 0.25, so with
  // 4 columns an x offset of 8 moves the centre by 4 * 8 * 0.25 = 8.
  const float k = s / static_cast<float>(first.sourceWidth);
  const D3DXVECTOR3 offset = texture.Source()->vectorParam.Value();
  const D3DXVECTOR3 centreOffset(columns * offset.x * k, rows * offset.y * k, offset.z * k);
  // The size of one cell in texture coordinates, taken from the used part of the texture only.
  const float cw = first.usedU / columns, ch = first.usedV / rows;
  // The colour's alpha is a transparency in percent: 0 gives 255, 40 gives 153 and 100 gives 0.
  const float opacity = 255.0f - 2.55f * static_cast<float>(colour.alpha.Value());
  const uint32_t rgb = colour.Value();
  const float red = static_cast<float>(rgb & 0xFF), green = static_cast<float>((rgb >> 8) & 0xFF),
              blue = static_cast<float>((rgb >> 16) & 0xFF);

  for (uint32_t q = 0; q < quads; ++q, v += 4) {
    const ParticleRecord& p = *particles[q];
    const D3DXMATRIX world = p.WorldMatrix();
    const D3DXVECTOR3& scale = p.vectors[ParticleRecord::kScaleXYZ];
    // Half the width as a vector, so that the centre plus or minus it reaches the edges; `b` does
    // the same for the height.
    const D3DXVECTOR3 a = Direction(axisX * (s * scale.x), world) * 0.5f;
    const D3DXVECTOR3 b = Direction(axisY * (s * scale.y), world) * 0.5f;
    const D3DXVECTOR3 c = TransformedPoint(centreOffset, world);

    float alpha = p.floats[ParticleRecord::kAlpha];
    if (const ParticleRecord* parentParticle = p.Parent()) alpha *= parentParticle->WorldAlpha();
    // Limited only after the parent's share: 1.5 under a parent of 0.5 stays 0.75, where limiting
    // first would give 0.5.
    alpha = std::min(alpha, 1.0f);
    const D3DXVECTOR3& tint = p.vectors[ParticleRecord::kColour];
    // `rgb` has red in its lowest byte while the vertex wants it in bits 16 to 23, so the channels
    // are placed one by one.
    const uint32_t argb = VertexChannel(alpha * opacity) << 24 | VertexChannel(red * tint.x) << 16 |
                          VertexChannel(green * tint.y) << 8 | VertexChannel(blue * tint.z);

    const float i = p.atlasCell[0], j = p.atlasCell[2];
    // texRect is a share of one cell. Cell 2 of 4 columns with a texRect from 0 to 1 covers 0.5 to
    // 0.75 of a fully used texture.
    float ua = i * cw + p.texRect[0] * cw, ub = i * cw + p.texRect[1] * cw;
    float va = j * ch + p.texRect[2] * ch, vb = j * ch + p.texRect[3] * ch;
    // Flipping swaps texture coordinates only; the corners keep their places and their order.
    if (flipHorizontal.Value() != 0) std::swap(ua, ub);
    if (flipVertical.Value() != 0) std::swap(va, vb);
    SetCorner(v[0], c - a + b, argb, ua, vb);
    SetCorner(v[1], c - a - b, argb, ua, va);
    SetCorner(v[2], c + a + b, argb, ub, vb);
    SetCorner(v[3], c + a - b, argb, ub, va);

    if (p.Has(ParticleRecord::kSamplesBackground)) {
      backgroundFlags |= 1;
      const float h = s / 2.0f;
      // Uses the birth matrix and the plain size, without the particle's current scale, so the
      // piece of background does not change as the particle moves or grows.
      const D3DXVECTOR3 a2 = Direction(axisX * h, p.birthMatrix);
      const D3DXVECTOR3 b2 = Direction(axisY * h, p.birthMatrix);
      const D3DXVECTOR3 c2 = TransformedPoint(offset * k, p.birthMatrix);
      // The order must match the four SetCorner calls above, because the loop pairs them by index.
      const D3DXVECTOR3 corners[4] = {c2 - a2 + b2, c2 - a2 - b2, c2 + a2 + b2, c2 + a2 - b2};
      float w = 0.0f, t = 0.0f;
      CurrentTargetSize(w, t);
      for (int n = 0; n < 4; ++n) {
        // Target pixels become texture coordinates: x = 160 on a target 640 wide gives 0.25. A
        // target without a size gives 0 instead of a division by zero.
        v[n].u1 = w > 0.0f ? corners[n].x / w : 0.0f;
        v[n].v1 = t > 0.0f ? corners[n].y / t : 0.0f;
      }
    }
  }
  batch.UnlockVertices();
}

void ZKW_PtclSysNode_Picture::Render(QuadBatches& batches, size_t* index, DS_2D_Light& renderer,
                                     int* readerCount) {
  if (childrenOrder.Value() == 0) RenderChildren(batches, index, renderer, readerCount);
  if (*index < batches.size()) DrawOwnBatch(batches[*index], renderer, readerCount);
  ++*index;
  if (options.radialGlow.enabled.Value() != 0) {
    // Without CanDraw nothing is drawn, but the index still moves on as it did in the fill.
    if (*index < batches.size() && CanDraw()) options.radialGlow.Draw(batches[*index]);
    ++*index;
  }
  if (childrenOrder.Value() != 0) RenderChildren(batches, index, renderer, readerCount);
}

void ZKW_PtclSysNode_Picture::DrawOwnBatch(ParticleQuadBatch& batch, DS_2D_Light& renderer,
                                           int* readerCount) {
  // The glow reads the picture below only in modes above 0: the target is switched exactly as
  // often as the node announced, whether or not the node can draw.
  const bool glowOn = options.glow.enabled.Value() != 0;
  const bool readsBelow = glowOn && options.glow.mode.Value() > 0;
  if (!CanDraw()) {
    if (readsBelow) renderer.SwitchTarget(readerCount);
    return;
  }
  bool wrap = false;
  // The whole batch goes out with one addressing mode, so a single effect that needs wrapping
  // turns it on for all its quads.
  for (const DS_SafePtr<ZKW_ParticlSystem_Effect>& e : effects.Value())
    wrap = wrap || (e && e->NeedsWrapAddressing());
  const ComRef<gfx::Texture> frame = texture.CurrentTexture();
  effect->SetTexture("Texture0", frame.Get());
  std::string technique = additive.Value() != 0 ? "BlendSum" : "BlendNormal";
  if ((backgroundFlags & 1) != 0) {
    // The picture below is fetched before SwitchTarget can change the target, and a missing slot
    // binds no texture.
    const ComRef<gfx::Texture>* below = renderer.GetTargetTextureSlot();
    effect->SetTexture("Texture1", below != nullptr ? below->Get() : nullptr);
  } else {
    // No particle reads the background here, so both slots get the frame and the technique name
    // takes its suffix.
    effect->SetTexture("Texture1", frame.Get());
    technique += "_PMTexture";
  }
  // The shadow is drawn first, so that the glow and the picture come out on top of it.
  options.shadow.Draw(renderer, batch, effect.Get());
  if (readsBelow) renderer.SwitchTarget(readerCount);
  // Without blur targets there is no blurred picture: the glow pass is left out.
  if (glowOn && options.glow.blur.FitWhenMissing()) {
    // The quads are drawn once more into the blur's first pass and composed from there. The sharp
    // picture follows last and so lies over its own glow.
    options.glow.blur.BeginFirstPass(renderer);
    batch.Draw(effect.Get(), "BlendNormal_AlphaPM", wrap);
    options.glow.Compose(renderer);
  }
  batch.Draw(effect.Get(), technique.c_str(), wrap);
}

int ZKW_PtclSysNode_Picture::NeedsPictureBelow() const {
  // Must stay the same test as readsBelow in DrawOwnBatch, which switches the target once for each
  // node announced here.
  const int own = options.glow.enabled.Value() != 0 && options.glow.mode.Value() > 0 ? 1 : 0;
  return ZKW_PtclSys_Node::NeedsPictureBelow() + own;
}

bool ZKW_PtclSysNode_Blank::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_PtclSysNode_Blank", 1);
  return ZKW_PtclSysNode_Emitter::Save(archive);
}

void ZKW_PtclSysNode_Blank::ReadBody(DS_IOF_Archive& archive, uint32_t) {
  ReadEmitterPart(archive);
}

void ZKW_PtclSysNode_Blank::FillVertices(QuadBatches& batches, size_t* index) {
  // The node has no batch of its own, so only the children move the index, here and in Render.
  FillChildren(batches, index);
}

void ZKW_PtclSysNode_Blank::Render(QuadBatches& batches, size_t* index, DS_2D_Light& renderer,
                                   int* readerCount) {
  RenderChildren(batches, index, renderer, readerCount);
}

ZKW_PtclSysNodePic_TexDynamic::ZKW_PtclSysNodePic_TexDynamic() = default;

bool ZKW_PtclSysNodePic_TexDynamic::Save(DS_IOF_Archive& archive) const {
  // Adds only its own name and version around a picture record, which ReadBody takes back through
  // ReadPicturePart.
  WriteRecordHeader(archive, u"ZKW_PtclSysNodePic_TexDynamic", 1);
  return ZKW_PtclSysNode_Picture::Save(archive);
}

void ZKW_PtclSysNodePic_TexDynamic::ReadBody(DS_IOF_Archive& archive, uint32_t) {
  ReadPicturePart(archive);
}

ZKW_PtclSysNodePic_Explode::ZKW_PtclSysNodePic_Explode() {
  // Takes the place of the point group that the picture's constructor has just set.
  SetPhysics(std::make_unique<ZKW_PtclSysPhys_ExplodingPic>());
}

bool ZKW_PtclSysNodePic_Explode::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_PtclSysNodePic_Explode", 1);
  return ZKW_PtclSysNode_Picture::Save(archive);
}

void ZKW_PtclSysNodePic_Explode::ReadBody(DS_IOF_Archive& archive, uint32_t) {
  ReadPicturePart(archive);
}

void ZKW_PtclSysNodePic_Explode::InitNewParticle(ParticleHandle& particle) {
  // The base goes first and may leave no particle, hence the test after it.
  ZKW_PtclSysNode_Picture::InitNewParticle(particle);
  if (!particle) return;
  ParticleRecord& p = *particle;
  const float h = p.floats[ParticleRecord::kScale] / 2.0f;
  const float x = p.Position().x, y = p.Position().y;
  // At this point the position is a share of the picture measured from its middle, and the scale
  // is the piece's share of its width. A piece at x = 0.25 with scale 0.5 shows 0.5 to 1.0 of the
  // texture.
  p.texRect[0] = x + 0.5f - h;
  p.texRect[1] = x + 0.5f + h;
  p.texRect[2] = y + 0.5f - h;
  p.texRect[3] = y + 0.5f + h;
  const float s = static_cast<float>(size.Value());
  // Only now does the position become drawn units: x = 0.25 at size 200 ends at 50 when axisX.x is
  // 1. The y axis carries the aspect, so the pieces together keep the picture's proportions.
  p.Position().x *= s * axisX.x;
  p.Position().y *= s * axisY.y;
}
