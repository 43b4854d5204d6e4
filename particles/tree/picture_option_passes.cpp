/*
 * Loads the effects and textures of the glow, shadow and radial glow options and does their
 * drawing. CreateDeviceObjects has to run first, since the effects come from there and nothing is
 * composed without them. Glow and shadow share one path: particles are drawn into a blur surface,
 * Apply blurs it, and targetA is tinted and laid down through the renderer's background quad. The
 * shadow draws the particles into its surface itself, while the glow's Compose expects them there
 * already. The radial glow needs no blur: FillQuads writes vertices into a batch, which Draw then
 * shows.
 */
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/link/builtin_effects.h"
#include "particles/behaviour/particle/particle_record.h"
#include "particles/tree/picture_options.h"
#include "particles/tree/vertex_math.h"
#include "platform/gfx/image/d3dx_image_types.h"
#include "platform/math/d3dx_math.h"
#include "player/document/doc_res_manager.h"
#include "renderers/light/ds_2d_light.h"

namespace {

// Null when there is no current document; the drawing methods test the effect before using it.
ComRef<gfx::Effect> LoadBuiltinEffect(int64_t id) {
  DS_DocResManager* document = CurrentDocument();
  return document != nullptr ? document->GetEffect(BuiltinEffect(id)) : ComRef<gfx::Effect>();
}

// Effect 202 for a glow or shadow surface, and blur targets of the render context's picture when
// the option is on. One that is off never draws into them, and each is the size of a picture that
// can be thousands of pixels wide: an option turned on later gets them at its first draw.
void PrepareBlur(ZKW_BlurSurface& blur, const ZKW_PtclSys_Option& option) {
  if (option.enabled.Value() != 0) blur.FitToRenderContext();
  // Loaded even for an option that is off, so turning it on later needs only the targets.
  blur.effect = LoadBuiltinEffect(kBlurGlowEffect);
}

// A point takes the matrix's translation, a direction does not: under a move by (5, 0, 0) the
// origin becomes (5, 0, 0), while the direction (1, 0, 0) stays as it is.
D3DXVECTOR3 Transformed(const D3DXVECTOR3& v, const D3DXMATRIX& m, bool point) {
  D3DXVECTOR3 out;
  if (point) {
    D3DXVec3TransformCoord(&out, &v, &m);
  } else {
    D3DXVec3TransformNormal(&out, &v, &m);
  }
  return out;
}

}  // namespace

void ZKW_PtclSysOption_Glow::CreateDeviceObjects() {
  PrepareBlur(blur, *this);
}

const char* ZKW_PtclSysOption_Glow::Compose(DS_2D_Light& renderer) {
  blur.Apply(renderer, extraPasses.Value());
  const int m = mode.Value();
  // Also keeps the table index within its four entries: mode 3 with nothing below, or a mode of 7,
  // falls back to entry 0.
  const bool overBelow = m >= 1 && m <= 3 && renderer.HasPictureBelow();
  static constexpr const char* kTechniques[] = {"DrawGlowNormal", "DrawGlowScreen",
                                                "DrawGlowColorDodge", "DrawGlowLinearDodge"};
  const char* technique = kTechniques[overBelow ? m : 0];
  gfx::Effect* effect = blur.effect.Get();
  if (effect == nullptr) return technique;
  SetGlowInputs(effect, blur.targetA.Get(), colour.Value(), brightness.Scaled());
  if (overBelow) {
    const ComRef<gfx::Texture>* below = renderer.GetTargetTextureSlot();
    effect->SetTexture("Background", below != nullptr ? below->Get() : nullptr);
  }
  effect->SetTechnique(technique);
  renderer.DrawTexWithEffect(renderer.GetBackgroundNode(), effect);
  return technique;
}

void ZKW_PtclSysOption_Shadow::CreateDeviceObjects() {
  PrepareBlur(blur, *this);
}

D3DXVECTOR3 ZKW_PtclSysOption_Shadow::Offset() const {
  unsigned cursor = 1;
  const float d = distance.FactorAt(0.0f, 0.0f, &cursor);
  const float a = angle.Radians();
  // The sine is negated: at 315 degrees it is -0.707, so a distance of 10 gives about (7.07, 7.07,
  // 0).
  return D3DXVECTOR3(d * std::cos(a), -d * std::sin(a), 0.0f);
}

void ZKW_PtclSysOption_Shadow::Draw(DS_2D_Light& renderer, ParticleQuadBatch& batch,
                                    gfx::Effect* pictureEffect) {
  // Without targets (no picture size yet) there is no blurred picture to lay down.
  if (enabled.Value() == 0 || !blur.effect || !blur.FitWhenMissing()) return;
  blur.BeginFirstPass(renderer);
  const D3DXMATRIX world = batch.node.world;
  const D3DXVECTOR3 shift = Offset();
  D3DXMATRIX move;
  D3DXMatrixTranslation(&move, shift.x, shift.y, shift.z);
  // Multiplied in after the world matrix, so the node's own turn and scale do not affect the
  // shift. The batch belongs to the caller, so its matrix is put back right after the draw.
  batch.node.world = world * move;
  if (pictureEffect != nullptr) batch.Draw(pictureEffect, "BlendNormal_AlphaPM", false);
  batch.node.world = world;
  blur.Apply(renderer, extraPasses.Value());
  SetGlowInputs(blur.effect.Get(), blur.targetA.Get(), colour.Value(), brightness.Scaled());
  blur.effect->SetTechnique("DrawGlowNormal");
  renderer.DrawTexWithEffect(renderer.GetBackgroundNode(), blur.effect.Get());
}

void ZKW_PtclSysOption_RadialGlow::CreateDeviceObjects() {
  effect = LoadBuiltinEffect(kRadialGlowEffect);
  OnTextureChanged();
}

void ZKW_PtclSysOption_RadialGlow::OnTextureChanged() {
  if (texture.Source() == nullptr) return;
  texture.LoadFrames(D3DX_FILTER_TRIANGLE);
  texture.MarkTextures();
}

void ZKW_PtclSysOption_RadialGlow::SetTextureSource(std::unique_ptr<ZKW_TextureSRC> source) {
  // No notification means textureWatcher_ does not load the frames here; CreateDeviceObjects does
  // that later.
  texture.SetValueSilently(DS_SafePtr<ZKW_TextureSRC>(std::move(source)));
}

void ZKW_PtclSysOption_RadialGlow::FillQuads(
    ParticleQuadBatch& batch, const std::vector<DS_SafePtr<ParticleRecord>>& particles,
    float particleSize) const {
  const uint32_t quads = batch.Prepare(static_cast<uint32_t>(particles.size()));
  if (quads == 0) return;
  DX_V::PCT2* v = batch.LockVertices();
  if (v == nullptr) return;
  // With the default size of 50 (scaled to 0.5) and particles of 40, the edge is 20, and x and y
  // below reach 10 from the centre before the particle's matrix scales them.
  const float e = size.Scaled() * particleSize;
  const uint32_t rgb = colour.Value();
  const float opacity = static_cast<float>(colour.alpha.Scaled()) / 255.0f;
  // The option's colour has red in its low byte, the vertex colour has it in bits 16 to 23, so red
  // and blue change places: 0x000000FF becomes 0x00FF0000.
  const uint32_t colourBits = UnitChannelByte(static_cast<float>(rgb & 0xFF) / 255.0f) << 16 |
                              UnitChannelByte(static_cast<float>((rgb >> 8) & 0xFF) / 255.0f) << 8 |
                              UnitChannelByte(static_cast<float>((rgb >> 16) & 0xFF) / 255.0f);
  for (uint32_t q = 0; q < quads; ++q, v += 4) {
    const ParticleRecord& p = *particles[q];
    const D3DXMATRIX m = p.WorldMatrix();
    const D3DXVECTOR3 o = Transformed(D3DXVECTOR3(0, 0, 0), m, true);
    const D3DXVECTOR3 x = Transformed(D3DXVECTOR3(e, 0, 0), m, false) * 0.5f;
    const D3DXVECTOR3 y = Transformed(D3DXVECTOR3(0, e, 0), m, false) * 0.5f;
    float alpha = p.floats[ParticleRecord::kAlpha];
    if (const ParticleRecord* parent = p.Parent()) alpha *= parent->WorldAlpha();
    // Capped before the option's opacity is applied, so an alpha of 1.5 at opacity 0.5 gives 0.5,
    // not 0.75.
    const uint32_t argb = UnitChannelByte(std::min(alpha, 1.0f) * opacity) << 24 | colourBits;
    // Both left corners come first, then both right ones, with +y before -y; the uv table follows
    // the same order, so the two must change together.
    const D3DXVECTOR3 corners[4] = {o - x + y, o - x - y, o + x + y, o + x - y};
    const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (int c = 0; c < 4; ++c) {
      v[c].x = corners[c].x;
      v[c].y = corners[c].y;
      v[c].z = corners[c].z;
      v[c].diffuse = argb;
      v[c].u = uv[c][0];
      v[c].v = uv[c][1];
    }
  }
  batch.UnlockVertices();
}

void ZKW_PtclSysOption_RadialGlow::Draw(const ParticleQuadBatch& batch) {
  if (!effect) return;
  effect->SetTexture("Texture0", texture.CurrentTexture().Get());
  batch.Draw(effect.Get(), blend.Value() == 1 ? "BlendSum" : "BlendNormal_AlphaPM", false);
}

void PictureOptions::CreateDeviceObjects() {
  glow.CreateDeviceObjects();
  radialGlow.CreateDeviceObjects();
  shadow.CreateDeviceObjects();
}
