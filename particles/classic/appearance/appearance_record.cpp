// The appearance's record, copy and assignment.
#include "core/link/builtin_effects.h"
#include "core/param/param_reads.h"
#include "particles/classic/appearance/particle_appearance.h"

namespace {

// The stored value of an oscillation whose amplitude counts whole units.
void MakeOffsetOscillation(OscillationParams& params) {
  params.amplitude.SetScale(1.0f, 0.0f);
  params.amplitude.SetValue(50);
}

// Holds the two turning points only; Save writes the start and end factors further on, where
// version 3 added them.
void WriteQuadEnds(DS_IOF_Virtual& io, const PercentParamQuad& quad) {
  io.WriteUInt32(quad.riseEnd.Value());
  io.WriteUInt32(quad.fallStart.Value());
}

// Copies the stored values but not the amplitude's scale, which the constructor has already set on
// both sides for the offset oscillations.
void AssignOscillation(OscillationParams& to, const OscillationParams& from) {
  to.mode.SetValue(from.mode.Value());
  to.frequency.SetValue(from.frequency.Value());
  to.amplitude.SetValue(from.amplitude.Value());
}

}  // namespace

ParticleAppearance::ParticleAppearance() {
  frameSpeed.SetScale(0.01f, 0.0f);
  spinSpeed.SetScale(0.05f, 0.0f);
  spinSpeed.SetValue(0);
  // The particles' own colours take the second mode value as their random-phase flag.
  colorSet.mode2.SetValueSilently(-1);
  // Stays in force when a record older than version 5 is read into a new appearance, since those
  // hold no glow fields.
  glowSurface.reduction.RawValue() = 50;
  MakeOffsetOscillation(alongOscillation);
  MakeOffsetOscillation(acrossOscillation);
}

// A member left out of this list silently gets its default instead of the source's value, so a new
// parameter has to be added here, in Assign and, if it is stored, in Save and Read. The effect
// reference is shared with the source.
ParticleAppearance::ParticleAppearance(const ParticleAppearance& other)
    : shapeName(other.shapeName),
      picture(other.picture),
      effectLink(other.effectLink),
      frameSpeed(other.frameSpeed),
      framesBackwards(other.framesBackwards),
      flipVertical(other.flipVertical),
      flipHorizontal(other.flipHorizontal),
      colorSet(other.colorSet),
      size(other.size),
      sizeEnvelope(other.sizeEnvelope),
      sizeSpread(other.sizeSpread),
      opacityEnvelope(other.opacityEnvelope),
      opacitySpread(other.opacitySpread),
      spinDirection(other.spinDirection),
      spinSpeed(other.spinSpeed),
      spinSpread(other.spinSpread),
      blend(other.blend),
      orientation(other.orientation),
      startAngle(other.startAngle),
      angleSpread(other.angleSpread),
      glowMode(other.glowMode),
      glowColour(other.glowColour),
      glowBrightness(other.glowBrightness),
      glowPasses(other.glowPasses),
      opacityOscillation(other.opacityOscillation),
      sizeOscillation(other.sizeOscillation),
      flags(other.flags),
      gravityDirection(other.gravityDirection),
      gravity(other.gravity),
      airResistance(other.airResistance),
      alongOscillation(other.alongOscillation),
      acrossOscillation(other.acrossOscillation),
      frames(other.frames),
      effect(other.effect) {
  // The glow surface is missing from the list above on purpose of its targets: they and its blur
  // effect are not carried over, and the copy gets its own through LoadEffect.
  glowSurface.reduction.RawValue() = other.glowSurface.reduction.Value();
}

// Writes the version 11 body without its version number, which SaveBlock puts in front. The order
// and width of the fields must match the path Read takes for version 11, because nothing in the
// stream marks where a field begins.
void ParticleAppearance::Save(DS_IOF_Archive& archive) const {
  DS_IOF_Virtual& io = archive.io();
  WriteNamedFileLinkData(archive, picture.Value());
  WriteFileLink(archive, effectLink);
  io.WriteUInt32(frameSpeed.Value());
  io.WriteInt32(framesBackwards.Value());
  io.WriteInt32(flipVertical.Value());
  io.WriteInt32(flipHorizontal.Value());
  io.WriteUInt32(size.Value());
  WriteColorSetParams(archive, colorSet);
  WriteQuadEnds(io, sizeEnvelope);
  WriteQuadEnds(io, opacityEnvelope);
  io.WriteUInt32(sizeSpread.Value());
  io.WriteUInt32(opacitySpread.Value());
  io.WriteInt32(spinDirection.Value());
  io.WriteUInt32(spinSpeed.Value());
  io.WriteUInt32(spinSpread.Value());
  io.WriteInt32(blend.Value());
  io.WriteUInt32(sizeEnvelope.startFactor.Value());
  io.WriteUInt32(sizeEnvelope.endFactor.Value());
  // The opacity's start factor twice: the reader takes the second into the start factor too, so
  // that the end factor is never stored.
  io.WriteUInt32(opacityEnvelope.startFactor.Value());
  io.WriteUInt32(opacityEnvelope.startFactor.Value());
  io.WriteInt32(orientation.Value());
  io.WriteUInt32(startAngle.Value());
  io.WriteUInt32(angleSpread.Value());
  io.WriteInt32(glowMode.Value());
  io.WriteUInt32(glowSurface.reduction.Value());
  io.WriteDword(glowColour.Value());
  io.WriteUInt32(glowBrightness.Value());
  io.WriteInt32(glowPasses.Value());
  // Read discards this link and LoadEffect takes the built-in effect directly, but the entry has
  // to stay so that the oscillations after it are found at the right place.
  WriteFileLink(archive, BuiltinEffect(kBlurGlowEffect));
  WriteOscillationParams(archive, opacityOscillation);
  WriteOscillationParams(archive, sizeOscillation);
  io.WriteDword(flags);
  io.WriteInt32(gravityDirection.Value());
  io.WriteUInt32(gravity.Value());
  io.WriteUInt32(airResistance.Value());
  WriteOscillationParams(archive, alongOscillation);
  WriteOscillationParams(archive, acrossOscillation);
}

void ParticleAppearance::SaveBlock(DS_IOF_Archive& archive) const {
  archive.io().WriteInt32(kVersion);
  archive.io().WriteWideString(shapeName.Value());
  Save(archive);
}

// The version read here selects the branches in Read, so it has to be taken before the name and
// the body.
void ParticleAppearance::ReadBlock(DS_IOF_Archive& archive) {
  int32_t version = 0;
  archive.io().ReadInt32(version);
  archive.io().ReadWideString(shapeName.RawValue());
  Read(archive, version);
}

void ParticleAppearance::ReadPictureLinks(DS_IOF_Archive& archive) {
  DS_NamedFileLinkData& data = picture.RawValue();
  ReadImageFileLinkVector(archive, data.links);
  // Without links the picture keeps the name and id it has.
  if (data.links.empty()) return;
  // Taken from the first link because these older records carry a list of links with no separate
  // current name or id.
  data.currentName = data.links.front().name;
  data.currentId = data.links.front().id;
}

void ParticleAppearance::ReadLegacyColour(DS_IOF_Archive& archive) {
  // Read into a local first, so a failed read leaves the colour list untouched.
  uint32_t first = 0;
  archive.io().ReadDword(first);
  std::vector<uint32_t>& colours = colorSet.colors.RawValue();
  if (!archive.Failed()) {
    // An empty list gets an entry so that front() is valid; a longer list keeps its other colours.
    if (colours.empty()) colours.push_back(first);
    colours.front() = first;
  }
  ReadChangedUInt32(archive, colorSet.opacity);
}

// Fields follow in the order the versions added them, and each check covers one addition. A
// version 4 record, for example, ends after the angle spread, so glow, oscillations, flags and
// gravity keep the values they had. A new field belongs at the end, behind a check for a new
// version number, with the same change in Save and kVersion.
void ParticleAppearance::Read(DS_IOF_Archive& archive, int32_t v) {
  DS_IOF_Virtual& io = archive.io();
  if (v >= 7) {
    ReadNamedFileLinkData(archive, picture.RawValue());
  } else {
    ReadPictureLinks(archive);
  }
  ReadEffectLink(archive, effectLink);
  ReadChangedUInt32(archive, frameSpeed);
  io.ReadInt32(framesBackwards.RawValue());
  io.ReadInt32(flipVertical.RawValue());
  io.ReadInt32(flipHorizontal.RawValue());
  io.ReadUInt32(size.RawValue());
  // Both forms sit at the same place in the stream: version 11 replaced the single colour and its
  // transparency with the whole colour set.
  if (v >= 11) {
    ReadColorSetParams(archive, colorSet);
  } else {
    ReadLegacyColour(archive);
  }
  if (v >= 2) {
    ReadChangedUInt32(archive, sizeEnvelope.riseEnd);
    ReadChangedUInt32(archive, sizeEnvelope.fallStart);
    ReadChangedUInt32(archive, opacityEnvelope.riseEnd);
    ReadChangedUInt32(archive, opacityEnvelope.fallStart);
    ReadChangedUInt32(archive, sizeSpread);
    ReadChangedUInt32(archive, opacitySpread);
    io.ReadInt32(spinDirection.RawValue());
    // Has to be read before the orientation step below, which looks at this speed for records
    // older than version 4.
    ReadChangedUInt32(archive, spinSpeed);
    io.ReadUInt32(spinSpread.RawValue());
    io.ReadInt32(blend.RawValue());
  }
  if (v >= 3) {
    ReadChangedUInt32(archive, sizeEnvelope.startFactor);
    ReadChangedUInt32(archive, sizeEnvelope.endFactor);
    // The fourth factor is the opacity's start factor again, and the later value wins: the end
    // factor keeps what it was (0 when read into a new appearance), as projects have always
    // played.
    ReadChangedUInt32(archive, opacityEnvelope.startFactor);
    ReadChangedUInt32(archive, opacityEnvelope.startFactor);
  }
  if (v >= 4) {
    io.ReadInt32(orientation.RawValue());
    io.ReadUInt32(startAngle.RawValue());
    io.ReadUInt32(angleSpread.RawValue());
  } else {
    // Older records have no orientation, so a nonzero spin speed stands for spinning. Version 1
    // holds no spin speed either; the current one decides, and in a new appearance that is 0,
    // giving fixed quads.
    orientation.RawValue() = spinSpeed.Value() != 0 ? kSpinning : kFixed;
    startAngle.RawValue() = 0;
    angleSpread.RawValue() = 0;
  }
  if (v >= 5) {
    io.ReadInt32(glowMode.RawValue());
    // Stored in the glow surface itself, which holds the only copy of the reduction.
    io.ReadUInt32(glowSurface.reduction.RawValue());
    io.ReadDword(glowColour.RawValue());
    ReadChangedUInt32(archive, glowBrightness);
    io.ReadInt32(glowPasses.RawValue());
  }
  if (v >= 6) {
    // The link is read only to move past it; without this, versions 8 and up would read their
    // oscillations from the wrong position.
    DS_HLSLEffectFile dropped;
    ReadEffectLink(archive, dropped);
  }
  if (v >= 8) {
    ReadOscillationParams(archive, opacityOscillation);
    ReadOscillationParams(archive, sizeOscillation);
  }
  if (v >= 9) {
    // These bits decide whether the gravity fields and the offset oscillations read next have any
    // effect on newborn particles.
    io.ReadDword(flags);
    io.ReadInt32(gravityDirection.RawValue());
    ReadChangedUInt32(archive, gravity);
    ReadChangedUInt32(archive, airResistance);
  }
  if (v >= 10) {
    ReadOscillationParams(archive, alongOscillation);
    ReadOscillationParams(archive, acrossOscillation);
  }
}

// Copies settings only. The frame sequences, the effect and the glow targets stay those of this
// object, so a changed picture or effect link shows after LoadTextures and LoadEffect have run
// again.
void ParticleAppearance::Assign(const ParticleAppearance& o) {
  shapeName.SetValue(o.shapeName.Value());
  picture.SetValue(o.picture.Value());
  effectLink.name = o.effectLink.name;
  effectLink.id = o.effectLink.id;
  frameSpeed.SetValue(o.frameSpeed.Value());
  framesBackwards.SetValue(o.framesBackwards.Value());
  flipVertical.SetValue(o.flipVertical.Value());
  flipHorizontal.SetValue(o.flipHorizontal.Value());
  // Copied value by value through the setters, so that each colour parameter can report its own
  // change.
  colorSet.mode1.SetValue(o.colorSet.mode1.Value());
  colorSet.mode2.SetValue(o.colorSet.mode2.Value());
  colorSet.colors.SetValue(o.colorSet.colors.Value());
  colorSet.opacity.SetValue(o.colorSet.opacity.Value());
  size.SetValue(o.size.Value());
  sizeEnvelope = o.sizeEnvelope;
  sizeSpread.SetValue(o.sizeSpread.Value());
  opacityEnvelope = o.opacityEnvelope;
  opacitySpread.SetValue(o.opacitySpread.Value());
  spinDirection.SetValue(o.spinDirection.Value());
  spinSpeed.SetValue(o.spinSpeed.Value());
  spinSpread.SetValue(o.spinSpread.Value());
  blend.SetValue(o.blend.Value());
  orientation.SetValue(o.orientation.Value());
  startAngle.SetValue(o.startAngle.Value());
  angleSpread.SetValue(o.angleSpread.Value());
  glowMode.SetValue(o.glowMode.Value());
  // Only the percentage is taken over; the surface keeps its own targets.
  glowSurface.reduction.SetValue(o.glowSurface.reduction.Value());
  glowColour.SetValue(o.glowColour.Value());
  glowBrightness.SetValue(o.glowBrightness.Value());
  glowPasses.SetValue(o.glowPasses.Value());
  AssignOscillation(opacityOscillation, o.opacityOscillation);
  AssignOscillation(sizeOscillation, o.sizeOscillation);
  // A plain number rather than a parameter, so this assignment notifies nobody. Particles already
  // alive keep the routines they were given at birth, while the own-size and own-opacity bits act
  // at the next lookup.
  flags = o.flags;
  gravityDirection.SetValue(o.gravityDirection.Value());
  gravity.SetValue(o.gravity.Value());
  airResistance.SetValue(o.airResistance.Value());
  AssignOscillation(alongOscillation, o.alongOscillation);
  AssignOscillation(acrossOscillation, o.acrossOscillation);
}
