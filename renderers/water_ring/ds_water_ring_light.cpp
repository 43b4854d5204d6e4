/*
 * Draws a picture as a lit, rippling water surface. Update times the drops and steps the height
 * field, and DrawWater renders it with a given texture. In mode 1 DrawBackground draws the plain
 * picture, otherwise it draws the picture as water; Compose draws water over the finished
 * offscreen picture when there is one. Lighting is meant for the water, so the object draws passed
 * to the base run unlit.
 */
#include "renderers/water_ring/ds_water_ring_light.h"

#include "core/math/angles.h"
#include "core/math/ratio.h"
#include "core/param/param_reads.h"
#include "core/startup/thread_slots.h"
#include "platform/gfx/device.h"
#include "platform/math/d3dx_math.h"
#include "player/device/device_values.h"
#include "player/document/doc_res_manager.h"
#include "player/render/device_desc.h"
#include "player/render/matrix_values.h"
#include "player/render/render_context.h"

namespace {

using gfx::RenderState, gfx::TextureStageState, gfx::TextureArg, gfx::TextureOp;

void SetLighting(bool lighting, bool specular) {
  if (gfx::Device* d = CurrentDevice()) {
    d->SetRenderState(RenderState::Lighting, lighting ? 1 : 0);
    d->SetRenderState(RenderState::SpecularEnable, specular ? 1 : 0);
  }
}

// Lighting off for the length of one base draw, then on.
class UnlitDraw {
 public:
  UnlitDraw() { SetLightingState(0); }
  ~UnlitDraw() { SetLightingState(1); }
  // A copy would turn lighting back on from its own destructor, possibly in the middle of a draw.
  UnlitDraw(const UnlitDraw&) = delete;
  UnlitDraw& operator=(const UnlitDraw&) = delete;

 private:
  static void SetLightingState(uint32_t on) {
    if (gfx::Device* d = CurrentDevice()) d->SetRenderState(RenderState::Lighting, on);
  }
};

// Stage 0 selects argument 1 (the texture) for colour and alpha.
void SelectTexture(gfx::Device* d) {
  // SelectArg1 passes the texture through and does not read the second argument, so the lit vertex
  // colour leaves the picture unchanged.
  d->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::SelectArg1);
  d->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Texture);
  d->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::Current);
  d->SetTextureStageState(0, TextureStageState::AlphaOp, TextureOp::SelectArg1);
  d->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::Texture);
  d->SetTextureStageState(0, TextureStageState::AlphaArg2, TextureArg::Current);
}

}  // namespace

// The water lies flat in x and z. The rotation is a quarter turn about x, and waterView, its
// inverse, stands the surface up to face the viewer. waterWorld starts as identity, and DrawWater
// also uses it as the view.
DS_WaterRingLight::DS_WaterRingLight()
    : waterWorld(IdentityMatrix()), waterProjection(IdentityMatrix()) {
  D3DXMatrixRotationX(&rotation, -kPi / 2);
  D3DXMatrixInverse(&waterView, nullptr, &rotation);
}

bool DS_WaterRingLight::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"DS_WaterRingLight", kVersion);
  DS_IOF_Virtual& io = archive.io();
  // ReadBody walks the same six members in the same order. Reordering one list without the other
  // would swap values in saved records.
  for (const MediaParamT<unsigned>* raw :
       {&waveSpeed, &rows, &resolution, &dropStrength, &damping, &refraction})
    io.WriteUInt32(raw->Value());
  io.WriteUInt32(dropsPerMinute.Value());
  io.WriteUInt32(specular.Value());
  io.WriteUInt32(shininess.Value());
  io.WriteInt32(mode.Value());
  return DS_2D_Light::Save(archive);
}

void DS_WaterRingLight::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  DS_IOF_Virtual& io = archive.io();
  // A version 1 record holds just the mode ahead of the base record, so the other parameters keep
  // the values they had.
  if (version > 1) {
    for (MediaParamT<unsigned>* raw :
         {&waveSpeed, &rows, &resolution, &dropStrength, &damping, &refraction})
      io.ReadUInt32(raw->RawValue());
    // Through the parameters, so that the scaled values follow.
    ReadChangedUInt32(archive, dropsPerMinute);
    ReadChangedUInt32(archive, specular);
    ReadChangedUInt32(archive, shininess);
  }
  io.ReadInt32(mode.RawValue());
  DS_2D_Light::ReadBody(archive, ReadBaseHeader(archive));
}

// Left lit, the mesh would be shaded by the water's light and material. The three overrides below
// guard their base draws in the same way.
void DS_WaterRingLight::DrawIndexedMesh(const IndexedMesh& mesh, gfx::Effect* effect,
                                        uint32_t firstQuad, uint32_t quadCount) {
  const UnlitDraw unlit;
  DS_2D_Light::DrawIndexedMesh(mesh, effect, firstQuad, quadCount);
}

void DS_WaterRingLight::DrawFrameList(const MeshPart& part) {
  const UnlitDraw unlit;
  DS_2D_Light::DrawFrameList(part);
}

void DS_WaterRingLight::DrawSpriteLayer(const SpriteLayer& layer) {
  const UnlitDraw unlit;
  DS_2D_Light::DrawSpriteLayer(layer);
}

void DS_WaterRingLight::DrawFrameTree(const MeshGeometry& mesh) {
  const UnlitDraw unlit;
  DS_2D_Light::DrawFrameTree(mesh);
}

// A wave speed of 50 gives 50 * 0.02 + 1 = 2, and a drop strength of 100 gives 0.7 + 0.1 = 0.8.
void DS_WaterRingLight::ApplySurfaceValues() {
  surface.waveSpeed = static_cast<float>(waveSpeed.Value()) * 0.02f + 1.0f;
  surface.dropStrength = static_cast<float>(dropStrength.Value()) * 0.01f * 0.7f + 0.1f;
  const unsigned d = damping.Value();
  // Two straight pieces that meet at 0.99: damping 0 gives 0.9, 50 gives 0.99 and 100 gives 0.999.
  // The upper half moves in steps ten times finer, close to 1.
  surface.damping = d < 50 ? static_cast<float>(d) * 0.09f * 0.02f + 0.9f
                           : static_cast<float>(d - 50) * 0.009f * 0.02f + 0.99f;
  surface.refraction = static_cast<float>(refraction.Value()) * 0.01f;
}

// Diffuse is black because the colour comes from the texture; what the light adds is the specular
// highlight, with the strength and sharpness of the two parameters.
gfx::Material DS_WaterRingLight::WaterMaterial() const {
  gfx::Material material;
  material.diffuse = {0.0f, 0.0f, 0.0f, 1.0f};
  const float level = specular.Scaled();
  material.specular = {level, level, level, 0.0f};
  material.power = shininess.Scaled();
  return material;
}

void DS_WaterRingLight::Prepare() {
  DS_2D_Light::Prepare();
  // The table is shared, so the surface just points to it, and a profile already set is kept.
  if (surface.profile == nullptr) surface.profile = &SharedRefractionTable();
  D3DXMatrixRotationX(&rotation, -kPi / 2);
  eye = {eye.x, 120.0f, 0.0f};
  D3DXMatrixInverse(&waterView, nullptr, &rotation);
  ApplySurfaceValues();
  surface.SizeGrid(picture.aspect, resolution.Value(), rows.Value());
  if (gfx::Device* d = CurrentDevice()) {
    const gfx::Material material = WaterMaterial();
    d->SetMaterial(&material);
  }
}

// A device reset loses render states, light, material and transforms, so they are set again here
// in full instead of through the base. Without a device the state block is skipped, but the grid,
// view and targets are still handled.
void DS_WaterRingLight::ResetDeviceState() {
  if (gfx::Device* d = CurrentDevice()) {
    using gfx::SamplerState;
    d->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
    d->SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
    gfx::Light light;
    light.type = gfx::LightType::Directional;
    light.diffuse = lightDiffuse;
    light.specular = {1.0f, 1.0f, 1.0f, 0.0f};
    light.direction = lightDirection;
    d->SetLight(0, &light);
    d->LightEnable(0, true);
    const gfx::Material material = WaterMaterial();
    d->SetMaterial(&material);
    d->SetFVF(gfx::Fvf::Xyz);
    d->SetTransform(gfx::TransformState::View, &waterView);
    d->SetTransform(gfx::TransformState::World, &waterWorld);
    d->SetRenderState(RenderState::Lighting, 0);
    d->SetRenderState(RenderState::SpecularEnable, 0);
    d->SetRenderState(RenderState::ZFunc, gfx::Cmp::LessEqual);
    d->SetRenderState(RenderState::CullMode, gfx::Cull::None);
    d->SetRenderState(RenderState::ShadeMode, gfx::ShadeMode::Gouraud);
    // Disabling stage 1 ends the texture cascade after stage 0.
    d->SetTextureStageState(1, TextureStageState::ColorOp, TextureOp::Disable);
    for (uint32_t stage = 0; stage < 2; ++stage) {
      d->SetTextureStageState(stage, TextureStageState::ColorArg1, TextureArg::Texture);
      d->SetTextureStageState(stage, TextureStageState::ColorArg2, TextureArg::Current);
      d->SetTextureStageState(stage, TextureStageState::AlphaOp, TextureOp::Disable);
      d->SetTextureStageState(stage, TextureStageState::AlphaArg1, TextureArg::Texture);
      d->SetTextureStageState(stage, TextureStageState::AlphaArg2, TextureArg::Current);
      d->SetTextureStageState(stage, TextureStageState::TexCoordIndex, 0);
    }
    d->SetRenderState(RenderState::ZEnable, 0);
    d->SetSamplerState(0, SamplerState::MinFilter, gfx::TextureFilter::Linear);
    d->SetSamplerState(0, SamplerState::MagFilter, gfx::TextureFilter::Linear);
    // Refraction can push texture coordinates past the picture's edge. Mirroring folds 1.1 back to
    // 0.9, where wrapping would show the opposite edge.
    d->SetSamplerState(0, SamplerState::AddressU, gfx::TextureAddress::Mirror);
    d->SetSamplerState(0, SamplerState::AddressV, gfx::TextureAddress::Mirror);
  }
  surface.SizeGrid(picture.aspect, resolution.Value(), rows.Value());
  // The quad is unchanged; the call is made for its side effect of sending the projection to the
  // device again.
  SetViewQuad(viewQuad);
  if (DS_DocResManager* document = CurrentDocument()) document->OnResetDevice();
  CreateTargets();
}

// Once the surface's buffers are released, DrawWater skips its draw call until they exist again.
void DS_WaterRingLight::ReleaseDeviceObjects() {
  DS_2D_Light::ReleaseDeviceObjects();
  surface.ReleaseBuffers();
}

// Lighting and specular stay on just long enough for the water highlights, and both are off again
// when the call returns.
void DS_WaterRingLight::Compose(void*) {
  SetLighting(true, true);
  // Without targets everything was drawn on the frame already.
  if (const ComRef<gfx::Texture> finished = TakeOffscreenPicture()) DrawWater(finished.Get());
  if (RenderContext* context = RenderContextTlsSlot::Get()) context->ApplyAndDrawBars();
  SetLighting(false, false);
}

void DS_WaterRingLight::DrawBackground(void* context) {
  gfx::Device* d = CurrentDevice();
  if (d == nullptr) return;
  SetLighting(true, true);
  if (mode.Value() == 1) {
    // The plain picture must not be lit, so lighting goes off again before the base draws it.
    d->SetRenderState(RenderState::Lighting, 0);
    SelectTexture(d);
    DS_2D_Light::DrawBackground(context);
  } else {
    d->SetTexture(0, background.texture.Get());
    d->SetFVF(gfx::Fvf::Xyz | gfx::Fvf::Tex1);
    // The stride of 20 bytes is the vertex format above: 12 for the position and 8 for one pair of
    // texture coordinates.
    d->SetStreamSource(0, background.vertices.buffer.Get(), 0, 20);
    DrawWater(picture.texture.Get());
  }
  SetLighting(false, false);
}

void DS_WaterRingLight::Update(float t) {
  DS_2D_Light::Update(t);
  // Time can run backwards. If the last drop fell at 40 and t returns to 5, no drop would fall
  // until t had passed 40 again.
  if (lastDropTime > t) lastDropTime = t;
  // No drops a minute is an interval without end.
  const float perSecond = dropsPerMinute.Scaled();
  // At 0.5 drops a second, one falls once more than 2 seconds have passed. A call makes at most
  // one drop, so intervals missed in a long frame are not made up.
  if (perSecond > 0.0f && t - lastDropTime > 1.0f / perSecond) {
    surface.Drop();
    lastDropTime = t;
  }
  // One step per call, however much time has passed, so the waves move with the frame rate.
  surface.Step(eye);
}

void DS_WaterRingLight::SetViewQuad(const QuadCorners& quad) {
  const float width = quad.corners[3].x - quad.corners[0].x;
  const float height = quad.corners[2].y - quad.corners[1].y;
  // An empty quad leaves the previous view and projection in place.
  if (width == 0.0f || height == 0.0f) return;
  DS_2D_Light::SetViewQuad(quad);
  gfx::SurfaceDesc target;
  GetRenderTargetDesc(target);
  // The water's own units: 30 deep and 30 / aspect wide, scaled as the picture is to the target.
  if (picture.width == 0 || picture.height == 0 || !(picture.aspect > 0.0f)) return;
  const float hx = (WaterHeightField::kDepth / picture.aspect) / 2.0f;
  // With an aspect of 0.75 the water is 30 / 0.75 = 40 wide and hx is 20. A target twice as wide
  // as the picture gives ax = 40, so the projection runs from -20 to 60: 80 units, twice the
  // water's width.
  const float ax = static_cast<float>(target.width) / static_cast<float>(picture.width) * hx;
  const float ay = static_cast<float>(target.height) / static_cast<float>(picture.height) * 15.0f;
  // The left edge stays at -hx and the top at 15, so a larger target adds room on the right and at
  // the bottom.
  D3DXMatrixOrthoOffCenterRH(&waterProjection, -hx, 2.0f * ax - hx, 15.0f - 2.0f * ay, 15.0f, -1.0f,
                             2000.0f);
  if (gfx::Device* d = CurrentDevice())
    d->SetTransform(gfx::TransformState::Projection, &waterProjection);
}

void DS_WaterRingLight::SetFitMode(int fit) {
  DS_2D_Light::SetFitMode(fit);
  SetViewQuad(viewQuad);
}

void DS_WaterRingLight::DrawFadeOverlay(const ColorQuadMesh* overlay) {
  DS_2D_Light::DrawFadeOverlay(overlay);
  // DrawWater does not set blending itself, so leaving it on here would let the water mix with
  // what lies under it.
  if (gfx::Device* d = CurrentDevice()) d->SetRenderState(RenderState::AlphaBlendEnable, 0);
}

void DS_WaterRingLight::DrawScreenQuad(const TexturedScreenQuad& quad) {
  gfx::Device* d = CurrentDevice();
  if (d == nullptr) return;
  d->SetRenderState(RenderState::ZEnable, 0);
  d->SetRenderState(RenderState::AlphaBlendEnable, 0);
  d->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::SelectArg1);
  DS_2D_Light::DrawScreenQuad(quad);
  // Set again because the base draw may have changed these states.
  d->SetRenderState(RenderState::ZEnable, 0);
  d->SetRenderState(RenderState::AlphaBlendEnable, 0);
}

void DS_WaterRingLight::DrawWater(gfx::Texture* texture) {
  gfx::Device* d = CurrentDevice();
  if (d == nullptr) return;
  uint32_t clipPlanes = 0;
  // Kept so that the last line can restore it, since the water is drawn without clip planes. If
  // the read fails, the value counts as no planes.
  if (gfx::Failed(d->GetRenderState(RenderState::ClipPlaneEnable, &clipPlanes))) clipPlanes = 0;
  d->SetRenderState(RenderState::ClipPlaneEnable, 0);
  SetViewQuad(viewQuad);
  SelectTexture(d);
  d->SetTransform(gfx::TransformState::World, &waterWorld);

  // Where the picture lies on the target: the world of a picture-sized object and the view.
  // The water is the picture, at its depth: no object's parallax applies to it.
  D3DXMATRIX m = waterWorld;
  if (RenderContext* context = RenderContextTlsSlot::Get()) {
    const WithoutParallax atPictureDepth(context);
    m = context->WorldFor(waterWorld) * context->view;
  }
  const float ex = surface.extentX, ez = surface.extentZ;
  // Dividing the offset by the scale gives picture pixels, and dividing by the picture's size
  // gives a fraction of it. An offset of 200 at scale 2 on a picture 800 wide is 0.125, which is 5
  // units when extentX is 40.
  const float px = RatioOr0(RatioOr0(m._41, m._11), static_cast<float>(picture.width));
  const float pz = RatioOr0(RatioOr0(m._42, m._22), static_cast<float>(picture.height));
  // The pan carries the whole offset, in water units; m's own offset is in target pixels, which
  // the water's projection does not use, so it is dropped.
  m._41 = m._42 = 0.0f;
  // Matrices apply from left to right. The first shift moves the surface's corner at (-ex/2,
  // -ez/2) to the origin, waterView stands it up, m scales and turns it about that corner, and the
  // last shift puts the corner back. With no pan and m as identity, the shifts cancel and the turn
  // alone remains.
  const D3DXMATRIX world = TranslationMatrix(ex / 2 + ex * px, 0.0f, ez / 2 + ez * pz) * waterView *
                           m * TranslationMatrix(-ex / 2, ez / 2, 0.0f);
  d->SetTransform(gfx::TransformState::Projection, &waterProjection);
  // The context's view is already multiplied into world, so an identity matrix goes in as the
  // view; otherwise it would apply twice.
  d->SetTransform(gfx::TransformState::View, &waterWorld);
  d->SetTransform(gfx::TransformState::World, &world);
  d->SetTexture(0, texture);
  d->SetFVF(WaterHeightField::kFvf);
  if (surface.vertices && surface.indices &&
      gfx::Succeeded(d->SetStreamSource(0, surface.vertices.Get(), 0, WaterHeightField::kStride)) &&
      gfx::Succeeded(d->SetIndices(surface.indices.Get()))) {
    // A triangle strip of n indices holds n - 2 triangles.
    d->DrawIndexedPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 0, surface.nodeCount, 0,
                            surface.indexCount - 2);
  }
  d->SetRenderState(RenderState::ClipPlaneEnable, clipPlanes);
}
