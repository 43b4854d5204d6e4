/*
 * Draws a burning band over the slide's background and can pass the finished picture through a
 * distortion shader. Prepare builds the two quads and loads the effects, and RefreshView fits the
 * quads to the picture's size. In each frame Update moves the fire's and the distortion's clocks,
 * DrawBackground adds the fire, and Compose puts the offscreen picture on the frame. The offscreen
 * pass is asked for only while the distortion is on; otherwise Compose finds no picture and only
 * finishes the device states and the border bars.
 */
#include "renderers/flame/ds_flame_light.h"

#include "core/link/builtin_pictures.h"
#include "core/param/param_reads.h"
#include "core/scene/scene_services.h"
#include "core/startup/thread_slots.h"
#include "platform/gfx/device.h"
#include "player/device/device_values.h"
#include "player/document/doc_res_manager.h"
#include "player/render/matrix_values.h"
#include "player/render/render_context.h"
#include "player/render/warp_grid_mesh.h"
#include "renderers/brush/clip_planes_off.h"

namespace {

// A four-vertex triangle strip of XYZ|TEX1 vertices with these vertices.
void MakeStripQuad(SimpleMesh& quad, const TexVertex (&corners)[4]) {
  quad.vertices.CreateGrid(4);
  quad.primitiveType = gfx::PrimitiveType::TriangleStrip;
  quad.primitiveCount = 2;
  // When the lock fails the buffer is left unfilled; nothing is written through the pointer.
  if (!quad.vertices.Lock()) return;
  auto* v = static_cast<TexVertex*>(quad.vertices.locked);
  for (int i = 0; i < 4; ++i)
    v[i] = corners[i];
  quad.vertices.Unlock();
}

// Moves the quad's four vertices to (x, y, 0), keeping their texture coordinates.
void PlaceQuad(SimpleMesh& quad, const float (&xy)[4][2]) {
  if (!quad.vertices.Lock()) return;
  auto* v = static_cast<TexVertex*>(quad.vertices.locked);
  for (int i = 0; i < 4; ++i) {
    v[i].x = xy[i][0];
    v[i].y = xy[i][1];
    v[i].z = 0.0f;
  }
  quad.vertices.Unlock();
}

}  // namespace

DS_FlameLight::Distortion::Distortion() {
  speed.SetScale(0.001f, 0.0f);
  speed.SetValue(50);
  speed.lastTime = 0.0;
}

DS_FlameLight::DS_FlameLight() : fire(std::make_unique<DS_FireFX>()) {
  fire->patternLink = BuiltinPicture(kFlameBandPicture);
}

bool DS_FlameLight::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"DS_FlameLight", kVersion);
  DS_IOF_Virtual& io = archive.io();
  io.WriteInt32(fireOn.Value());
  io.WriteInt32(distortionOn.Value());
  io.WriteUInt32(fireHeight.Value());
  // Only the bump picture's link is registered with the document; the effect's link is just
  // written.
  RegisterSavedLinkWithDocument(distortion.bumpLink);
  WriteFileLink(archive, distortion.bumpLink);
  WriteFileLink(archive, distortion.effectLink);
  io.WriteUInt32(distortion.speed.Value());
  io.WriteUInt32(distortion.strength.Value());
  io.WriteUInt32(distortion.bump.Value());
  fire->Save(archive);
  return DS_2D_Light::Save(archive);
}

void DS_FlameLight::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  DS_IOF_Virtual& io = archive.io();
  io.ReadInt32(fireOn.RawValue());
  io.ReadInt32(distortionOn.RawValue());
  io.ReadUInt32(fireHeight.RawValue());
  // In version 1 the speed sits between the fire height and the bump link, so it has to be read
  // here to keep the following reads aligned.
  if (version < 2) ReadChangedUInt32(archive, fire->speed);
  ReadFileLink(archive, distortion.bumpLink);
  ReadEffectLink(archive, distortion.effectLink);
  ReadChangedUInt32(archive, distortion.speed);
  ReadChangedUInt32(archive, distortion.strength);
  ReadChangedUInt32(archive, distortion.bump);
  if (version < 2) {
    // Both links are read and dropped, because the base record starts right after them. The fire
    // keeps its present settings apart from the speed.
    DS_ImageFileLink unused;
    ReadFileLink(archive, unused);
    ReadFileLink(archive, unused);
  } else {
    // The fire is read as a fire of its own: what its record leaves out takes the fire brush's
    // defaults, not the flame's.
    auto read = std::make_unique<DS_FireFX>();
    read->ReadBody(archive, ReadBaseHeader(archive));
    fire = std::move(read);
  }
  DS_2D_Light::ReadBody(archive, ReadBaseHeader(archive));
}

// The order matters: the fire quad is made here and the distortion quad in LoadDistortion, and
// RefreshView then moves the vertices of both. The 800 x 600 corners are only starting positions,
// while the texture coordinates given here stay in use.
void DS_FlameLight::Prepare() {
  DS_2D_Light::Prepare();
  MakeStripQuad(
      fireQuad,
      {{0, 0, 0, 0, 0}, {800, 0, 0, 1, 0}, {0, 600, 0, 0, 0.95f}, {800, 600, 0, 1, 0.95f}});
  // Without the effect the switch goes off, so NeedsOffscreenPass answers false and the slide is
  // drawn straight onto the frame.
  if (!LoadDistortion()) distortionOn.SetValue(0);
  RefreshView();
  fire->Prepare(fire->DocumentMaskSlot());
}

bool DS_FlameLight::LoadDistortion() {
  MakeStripQuad(distortion.quad,
                {{0, 600, 0, 0, 1}, {0, 0, 0, 0, 0}, {800, 600, 0, 1, 1}, {800, 0, 0, 1, 0}});
  // Dropped first, so that a missing document leaves no texture or effect from an earlier load. A
  // missing bump picture alone doesn't count as a failure; only the effect decides the answer.
  distortion.bumpTexture.Reset();
  distortion.effect.Reset();
  if (DS_DocResManager* document = CurrentDocument()) {
    const ImageTextureSet& bump = document->GetImageTextures(distortion.bumpLink);
    if (!bump.textures.empty()) distortion.bumpTexture = bump.textures.front();
    distortion.effect = document->GetEffect(distortion.effectLink);
  }
  return static_cast<bool>(distortion.effect);
}

void DS_FlameLight::RefreshView() {
  DS_2D_Light::RefreshView();
  const float w = static_cast<float>(picture.width), h = static_cast<float>(picture.height);
  // The corners are in the order of the vertices made in LoadDistortion: lower left, upper left,
  // lower right, upper right. Another order would twist the strip or turn its texture.
  PlaceQuad(distortion.quad, {{0, h}, {0, 0}, {w, h}, {w, 0}});
  distortion.ratio = w > 0.0f ? h / w : 1.0f;
  // The band is 0.65 of the picture high whatever the setting, which only shifts it down. For a
  // height of 600, raw 0 spans 210 to 600 and raw 20 spans 270 to 660, partly below the picture.
  const float c = (static_cast<float>(fireHeight.Value()) * 0.005f + 1.0f) * h;
  const float top = c - 0.65f * h;
  PlaceQuad(fireQuad, {{0, top}, {w, top}, {0, c}, {w, c}});
}

// Sets the states for drawing one texture with alpha blending, then lets the document react and
// creates the targets anew. The document and target steps run even when there is no device at
// hand.
void DS_FlameLight::ResetDeviceState() {
  if (gfx::Device* d = CurrentDevice()) {
    using gfx::RenderState, gfx::SamplerState, gfx::TextureStageState;
    using gfx::TextureArg, gfx::TextureOp, gfx::TextureFilter;
    d->SetRenderState(RenderState::CullMode, gfx::Cull::None);
    d->SetRenderState(RenderState::Lighting, 0);
    const D3DXMATRIX identity = IdentityMatrix();
    d->SetTransform(gfx::TransformState::World, &identity);
    d->SetTextureStageState(1, TextureStageState::TexCoordIndex, 1);
    d->SetTextureStageState(0, TextureStageState::TexCoordIndex, 0);
    d->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Texture);
    d->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::Current);
    d->SetTextureStageState(1, TextureStageState::ColorArg1, TextureArg::Texture);
    // Stage 0 passes the texture's colour through unchanged, and disabling stage 1 ends the colour
    // stages there.
    d->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::SelectArg1);
    d->SetTextureStageState(1, TextureStageState::ColorOp, TextureOp::Disable);
    for (uint32_t sampler = 0; sampler < 4; ++sampler) {
      d->SetSamplerState(sampler, SamplerState::MinFilter, TextureFilter::Linear);
      d->SetSamplerState(sampler, SamplerState::MagFilter, TextureFilter::Linear);
    }
    d->SetRenderState(RenderState::AlphaBlendEnable, 1);
    d->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
    d->SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
    // Clamping keeps linear filtering at a picture's edge from mixing in texels of the opposite
    // edge.
    d->SetSamplerState(0, SamplerState::AddressU, gfx::TextureAddress::Clamp);
    d->SetSamplerState(0, SamplerState::AddressV, gfx::TextureAddress::Clamp);
    d->SetRenderState(RenderState::ZEnable, 0);
  }
  if (DS_DocResManager* document = CurrentDocument()) document->OnResetDevice();
  // Calls the base version by name with the quad already stored, which lays out the same view
  // again.
  DS_2D_Light::SetViewQuad(viewQuad);
  CreateTargets();
}

void DS_FlameLight::Update(float t) {
  fire->Tick(t);
  DS_2D_Light::Update(t);
  // The phase stands still while there is no effect to use it. The fire's clock, in contrast, runs
  // even when the fire is switched off.
  if (distortion.effect) distortion.speed.Advance(t);
}

void DS_FlameLight::Distortion::SetValues(gfx::Effect& on) const {
  // Set as the picture is drawn through it: the effect is shared with the heat-distortion
  // brushes of the slide, which set values of their own when they draw.
  const float phase = speed.localTime;
  // The factor is negative, so a higher raw value gives a smaller scale: the default 88 becomes
  // 0.208. In an 800 x 600 picture the ratio 0.75 makes the vertical scale 0.156.
  const float scale = bump.Scaled();
  const float offset[2] = {phase, -phase};
  const float bumpScale[2] = {scale, scale * ratio};
  on.SetFloat("stenght", strength.Scaled() * 0.05f);
  on.SetFloatArray("Offset", offset, 2);
  on.SetFloatArray("bump_scale", bumpScale, 2);
}

void DS_FlameLight::DrawBackground(void* context) {
  DS_2D_Light::DrawBackground(context);
  gfx::Device* d = CurrentDevice();
  gfx::Effect* effect = fire->effect.Get();
  // The base's background is drawn in any case; only the fire is left out when it is off or its
  // effect or the device is missing.
  if (fireOn.Value() == 0 || effect == nullptr || d == nullptr) return;
  // Its lifetime runs to the end of the method and so covers the draw call below.
  const ClipPlanesOff noClipping;
  // The fire's values go onto the effect before the draw, with the world matrix of the band
  // instead of one of the whole picture.
  fire->BindNoise(fireQuad.node.world);
  effect->SetTechnique("AsEffect");
  DrawTexWithEffect(fireQuad, effect);
}

void DS_FlameLight::Compose(void*) {
  RenderContext* context = RenderContextTlsSlot::Get();
  // Without targets everything was drawn on the frame already.
  if (const ComRef<gfx::Texture> picture = TakeOffscreenPicture()) {
    const WithoutParallax atPictureDepth(context);
    // If the distortion is on but has no effect, the picture is still shown, only undistorted.
    if (gfx::Effect* effect = distortion.effect.Get()) {
      distortion.SetValues(*effect);
      effect->SetTexture("Background", picture.Get());
      effect->SetTexture("Bumpmap", distortion.bumpTexture.Get());
      effect->SetTechnique("BumpmapDistortLow2");
      DrawTexWithEffect(distortion.quad, effect);
    } else {
      DrawWithBackgroundQuad(picture.Get());
    }
  }
  gfx::Device* d = CurrentDevice();
  // Runs on both paths, with or without an offscreen picture, so that the bars don't depend on the
  // states an effect left behind.
  if (d != nullptr) d->SetRenderState(gfx::RenderState::CullMode, gfx::Cull::None);
  if (context != nullptr) context->ApplyAndDrawBars();
  // Blending is on when the method ends, as ResetDeviceState set it.
  if (d != nullptr) d->SetRenderState(gfx::RenderState::AlphaBlendEnable, 1);
}
