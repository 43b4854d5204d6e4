/*
 * Stores, loads and draws a text held as pictures on a quad. Render draws the second picture, if
 * there is one, and then the first through DrawShadowed, which puts a shadow pass before the main
 * pass. Both passes use the same batch and texture and differ in the shift, the colour and the
 * technique. DrawShadowed takes the shift as an argument so that a derived class can move the text
 * and its shadow together.
 */
#include "objects/text3d/ds_static_text.h"

#include <initializer_list>

#include "core/link/builtin_effects.h"
#include "core/math/ratio.h"
#include "particles/classic/control/particle_system_mech.h"

// The record has no field tags, so the order of the writes is the format. A change here needs the
// same change in ReadBody and a new version.
bool DS_StaticText::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"DS_StaticText", kVersion);
  DS_IOF_Virtual& io = archive.io();
  io.WriteWideString(text.Value());
  io.WriteWideString(fontFace.Value());
  io.WriteUInt32(fontSize.Value());
  io.WriteInt32(fontValue1.Value());
  io.WriteInt32(fontValue2.Value());
  io.WriteDword(fontColour.Value());
  for (const MediaParamT<int>* value : {&layout1, &layout2, &layout3})
    io.WriteInt32(value->Value());
  io.WriteDword(outlineColour.Value());
  io.WriteUInt32(outlineAmount1.Value());
  io.WriteUInt32(outlineAmount2.Value());
  io.WriteInt32(fillValue.Value());
  io.WriteDword(fillColour.Value());
  io.WriteUInt32(fillAmount.Value());
  io.WriteInt32(shadowOn.Value());
  WriteColorAlphaParam(archive, shadowColour);
  io.WriteUInt32(shadowDistance.Value());
  io.WriteUInt32(shadowDirection.Value());
  WriteColorAlphaParam(archive, furtherColour1);
  WriteColorAlphaParam(archive, furtherColour2);
  io.WriteUInt32(furtherValue1.Value());
  io.WriteUInt32(furtherValue2.Value());
  return ZKW_StaticObject::Save(archive);
}

bool DS_StaticText::ReadBody(DS_IOF_Archive& archive, uint32_t /*version*/) {
  DS_IOF_Virtual& io = archive.io();
  io.ReadWideString(text.RawValue());
  io.ReadWideString(fontFace.RawValue());
  io.ReadUInt32(fontSize.RawValue());
  io.ReadInt32(fontValue1.RawValue());
  io.ReadInt32(fontValue2.RawValue());
  io.ReadDword(fontColour.RawValue());
  for (MediaParamT<int>* value : {&layout1, &layout2, &layout3})
    io.ReadInt32(value->RawValue());
  io.ReadDword(outlineColour.RawValue());
  io.ReadUInt32(outlineAmount1.RawValue());
  io.ReadUInt32(outlineAmount2.RawValue());
  io.ReadInt32(fillValue.RawValue());
  io.ReadDword(fillColour.RawValue());
  io.ReadUInt32(fillAmount.RawValue());
  io.ReadInt32(shadowOn.RawValue());
  ReadColorAlphaParam(archive, shadowColour);
  io.ReadUInt32(shadowDistance.RawValue());
  io.ReadUInt32(shadowDirection.RawValue());
  // The angle was read straight into the raw value, so the direction vector that ShadowShift uses
  // has to be brought in line with it.
  shadowDirection.Recompute();
  ReadColorAlphaParam(archive, furtherColour1);
  ReadColorAlphaParam(archive, furtherColour2);
  io.ReadUInt32(furtherValue1.RawValue());
  io.ReadUInt32(furtherValue2.RawValue());
  return ZKW_StaticObject::ReadBody(archive, ReadBaseHeader(archive));
}

std::unique_ptr<ZKW_ParticleSystemCtrl> DS_StaticText::Clone() const {
  return std::make_unique<DS_StaticText>(*this);
}

void DS_StaticText::AttachRuntimeObject(ZKW_ParticleSystemMech* runtime) {
  // Replaces any effect link the appearance held, and does so before the base attaches, so the
  // base already finds the quad text effect.
  appearance.effectLink = BuiltinEffect(kQuadTextEffect);
  ZKW_StaticObject::AttachRuntimeObject(runtime);
}

void DS_StaticText::ReloadPictures() {
  appearance.LoadTextures();
}

// The pointer leads into the frames vector and is valid only until that vector changes, so callers
// fetch it again for each use.
const LinkTextureSet* DS_StaticText::FirstPicture() const {
  return appearance.frames.empty() ? nullptr : &appearance.frames.front();
}

void DS_StaticText::Render(DS_2D_Light& /*renderer*/, int* /*readerCount*/) {
  gfx::Effect* effect = appearance.effect.Get();
  if (effect == nullptr || mech == nullptr || mech->batches.empty()) return;
  // The second picture is drawn first, so the text goes over it. It gets no shadow.
  if (appearance.frames.size() > 1) {
    const float none[2] = {0.0f, 0.0f};
    effect->SetTexture("Texture", appearance.frames[1].CurrentTexture().Get());
    // The shift is set even though it is zero, because DrawShadowed leaves its own value in the
    // same parameter.
    effect->SetFloatArray("Shift", none, 2);
    mech->DrawBatch(effect, "Main", 0);
  }
  DrawShadowed(D3DXVECTOR2(0.0f, 0.0f));
}

void DS_StaticText::DrawShadowed(const D3DXVECTOR2& shift) {
  gfx::Effect* effect = appearance.effect.Get();
  const LinkTextureSet* picture = FirstPicture();
  if (effect == nullptr || picture == nullptr || mech == nullptr || mech->batches.empty()) return;
  effect->SetTexture("Texture", picture->CurrentTexture().Get());
  // The shadow pass comes first so that the text covers it where they overlap.
  if (shadowOn.Value() != 0) {
    const D3DXVECTOR2 shadow = ShadowShift(shift);
    const float moved[2] = {shadow.x, shadow.y};
    // The colour word supplies the colour, and the separate alpha is brought from 0 to 255 down to
    // 0 to 1: 51 gives 0.2.
    const std::array<float, 4> colour = ColorWordFloats(
        shadowColour.Value(), static_cast<float>(shadowColour.alpha.Scaled()) / 255.0f);
    effect->SetFloatArray("Shift", moved, 2);
    effect->SetFloatArray("Color", colour.data(), 4);
    mech->DrawBatch(effect, "Shadow", 0);
  }
  const float at[2] = {shift.x, shift.y};
  // Set again for the main pass, since the shadow pass may have changed it.
  effect->SetFloatArray("Shift", at, 2);
  mech->DrawBatch(effect, "Main", 0);
}

// Turns the shadow distance from texels into texture coordinates and adds it to the text's own
// shift. Distance 4 along (1, 0) on a texture 256 wide adds 4 / 256 = 0.015625 to x. The y part is
// subtracted, and a texture size of 0 adds nothing on that axis.
D3DXVECTOR2 DS_StaticText::ShadowShift(const D3DXVECTOR2& shift) const {
  const LinkTextureSet* picture = FirstPicture();
  if (picture == nullptr) return shift;
  const float distance = static_cast<float>(shadowDistance.Value());
  const D3DXVECTOR4& towards = shadowDirection.Direction();
  return D3DXVECTOR2(
      shift.x + RatioOr0(distance * towards.x, static_cast<float>(picture->textureWidth)),
      shift.y - RatioOr0(distance * towards.y, static_cast<float>(picture->textureHeight)));
}
