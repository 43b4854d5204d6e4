/*
 * Holds the settings shared by sprite objects, saves and reads them across record versions, and
 * derives colours, sizes and picture proportions from them. Version 1 records carry their pictures
 * inside; ReadBody parks these in the embedded members until ResolveEmbeddedPictures registers
 * them with the current document and fills in the links. Later versions store the links directly.
 * Picture queries also go through the current document and fall back to a default without one.
 */
#include "objects/sprites/ds_base_sprite_prop.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/float_to_int.h"
#include "core/param/param_reads.h"
#include "core/scene/scene_services.h"
#include "platform/gfx/image/d3dx_image_types.h"
#include "player/document/doc_res_manager.h"

// Replaces the top byte and keeps the lower three. The alpha is cut to a whole number and then
// limited, so 127.9 gives 127, 300 gives 255 and -3 gives 0.
uint32_t ColourWithAlpha(uint32_t colour, float alpha) {
  const uint32_t a = static_cast<uint32_t>(std::clamp(SaturatingTruncate<int>(alpha), 0, 255));
  return a << 24 | (colour & 0x00FFFFFFu);
}

// A speed of 100 with this scale stands for a factor of 1, which also holds for records before
// version 7, as they have no speed to read.
DS_BaseSpriteProp::DS_BaseSpriteProp() {
  speed.SetValue(100);
  speed.SetScale(0.01f, 0.0f);
}

DS_BaseSpriteProp::DS_BaseSpriteProp(const DS_BaseSpriteProp& other) = default;

DS_BaseSpriteProp::~DS_BaseSpriteProp() = default;

bool DS_BaseSpriteProp::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"DS_BaseSpriteProp", kVersion);
  DS_ViewObjCtrl::Save(archive);
  DS_IOF_Virtual& io = archive.io();
  io.WriteUInt32(count.Value());
  io.WriteUInt32(size.Value());
  io.WriteUInt32(transparency.Value());
  io.WriteInt32(blendMode.Value());
  io.WriteDword(colour.Value());
  for (float value : {pulseRate, pulseMin, pulseMax, sizeFactorMin, sizeFactorMax})
    io.WriteFloat(value);
  // Registered as pictures, so that the document stores them with their textures to be made.
  for (const DS_ImageFileLink* link : {&picture, &secondPicture}) {
    RegisterSavedLinkWithDocument(*link);
    WriteFileLink(archive, *link);
  }
  io.WriteUInt32(spareCount);
  io.WriteFloat(spareRate);
  io.WriteUInt32(frameCount);
  io.WriteFloat(frameRate);
  io.WriteBool(frameStrip);
  io.WriteInt32(pictureSource);
  io.WriteInt32(verticalFlip.Value());
  io.WriteInt32(horizontalFlip.Value());
  io.WriteInt32(frameLockedMotion.Value());
  io.WriteUInt32(speed.Value());
  return true;
}

// Reads in the order Save writes, with a version test around each field that not every version
// has. A new field belongs at the end of Save, with a higher kVersion and its own test here, or
// older records are read out of step.
bool DS_BaseSpriteProp::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  const bool result = DS_ViewObjCtrl::ReadBody(archive, ReadBaseHeader(archive));
  DS_IOF_Virtual& io = archive.io();
  io.ReadUInt32(count.RawValue());
  // Save no longer writes this value, but older records hold it between count and size, so it must
  // be read to reach the fields after it.
  if (version < 3) io.ReadUInt32(motionRate.RawValue());
  io.ReadUInt32(size.RawValue());
  ReadChangedUInt32(archive, transparency);
  io.ReadInt32(blendMode.RawValue());
  io.ReadDword(colour.RawValue());
  for (float* value : {&pulseRate, &pulseMin, &pulseMax, &sizeFactorMin, &sizeFactorMax})
    io.ReadFloat(*value);
  if (version == 1) {
    archive.ReadResourceRecordList(embeddedFrames, kPictureFile);
    io.ReadResourceRecord(embeddedSecondPicture, kPictureFile);
  } else {
    ReadFileLink(archive, picture);
    ReadFileLink(archive, secondPicture);
  }
  io.ReadUInt32(spareCount);
  io.ReadFloat(spareRate);
  io.ReadUInt32(frameCount);
  io.ReadFloat(frameRate);
  io.ReadBool(frameStrip);
  // A version 1 record ends with the frame delays, kept for ResolveEmbeddedPictures along with the
  // frames.
  if (version == 1) {
    ReadFloatArray(archive, embeddedDelays);
    return result;
  }
  if (version > 3) io.ReadInt32(pictureSource);
  if (version > 4) {
    io.ReadInt32(verticalFlip.RawValue());
    io.ReadInt32(horizontalFlip.RawValue());
  }
  if (version > 5) io.ReadInt32(frameLockedMotion.RawValue());
  if (version > 6) ReadChangedUInt32(archive, speed);
  return result;
}

// The last value is one frame's share of the whole, 0.125 for 8 frames; a count of 0 is taken as 1
// to avoid dividing by zero. The result points at this object's picture, so it must not outlive
// the object.
PictureRef* DS_BaseSpriteProp::GetPicture(PictureRef* out) {
  *out = PictureRef{&picture, pictureSource, false,
                    1.0f / static_cast<float>(frameCount != 0 ? frameCount : 1)};
  return out;
}

void DS_BaseSpriteProp::AppendImageLinks(std::vector<DS_ImageFileLink>& links) {
  links.push_back(picture);
}

bool DS_BaseSpriteProp::SplitExportBlock(int& frames) {
  return frames > 10;
}

void DS_BaseSpriteProp::SpawnParticle(SpriteRecord& /*sprite*/) {}

void DS_BaseSpriteProp::UpdateParticle(SpriteRecord& /*sprite*/) {}

// Wraps after the last frame: with 4 frames, 3 is followed by 0. FrameCount() must not be 0 here.
unsigned DS_BaseSpriteProp::NextFrame(unsigned frame) {
  return (frame + 1) % FrameCount();
}

// Limited before the cast, since a count above the largest int would not fit.
int DS_BaseSpriteProp::ParticleCount() {
  return static_cast<int>(std::min<unsigned>(count.Value(), std::numeric_limits<int>::max()));
}

// Scales the alpha already in the colour: 200 at a timeline value of 0.5 becomes 100. Without a
// timeline the factor is 1.
uint32_t DS_BaseSpriteProp::ApplyOpacity(uint32_t c) {
  return ColourWithAlpha(c, static_cast<float>(c >> 24) * TimelineValue());
}

float DS_BaseSpriteProp::TimelineValue() const {
  const ZKW_Timing* timeline = timing.Current();
  return timeline != nullptr ? timeline->GetValue() : 1.0f;
}

uint32_t DS_BaseSpriteProp::SpriteColour(float alphaFactor) const {
  const uint32_t c = colour.Value();
  // Swaps the lowest and third bytes and drops the top one: 0x00112233 becomes 0x00332211. The
  // alpha comes from transparency instead.
  const uint32_t rgb = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
  return ColourWithAlpha(rgb, static_cast<float>(transparency.Scaled()) * alphaFactor);
}

// The aspect is height over width, and the longer side gets the full size. Size 100 with factor 1
// gives halves of 50 by 25 at aspect 0.5 and 25 by 50 at aspect 2. An aspect of 0 takes the first
// branch, which does not divide.
void DS_BaseSpriteProp::ApplyHalfSize(SpriteRecord& sprite) const {
  const float s = static_cast<float>(size.Value()) * sprite.sizeFactor * 0.5f;
  if (sprite.aspect < 1.0f) {
    sprite.halfWidth = s;
    sprite.halfHeight = s * sprite.aspect;
  } else {
    sprite.halfWidth = s / sprite.aspect;
    sprite.halfHeight = s;
  }
}

float DS_BaseSpriteProp::PictureAspect() const {
  DS_DocResManager* document = CurrentDocument();
  float aspect = 1.0f;
  if (document != nullptr && !picture.name.empty()) {
    aspect = pictureSource == 2 ? document->BuildLinkTextures(picture, D3DX_FILTER_TRIANGLE).aspect
                                : document->GetImageTextures(picture).aspect;
  }
  // The frames of a strip lie side by side, so one frame is that much narrower than the picture:
  // 0.25 for a strip of 4 gives 1.
  if (frameStrip) aspect *= static_cast<float>(FrameCount());
  return aspect;
}

// Does nothing once the picture has a name, so repeated calls are harmless to a resolved link.
// Call it with a document current, because the embedded data is dropped afterwards even if there
// was none.
void DS_BaseSpriteProp::ResolveEmbeddedPictures() {
  if (!picture.name.empty()) return;
  DS_DocResManager* document = CurrentDocument();
  if (document != nullptr) {
    const DS_ImageFileLink frames =
        document->RegisterFramePictures(std::move(embeddedFrames), embeddedDelays);
    // Only the name and id are taken over; the link's other fields keep their values.
    picture.name = frames.name;
    picture.id = frames.id;
    if (embeddedSecondPicture.resourceId != 0) {
      const DS_ImageFileLink second =
          document->RegisterModulePicture(std::move(embeddedSecondPicture));
      secondPicture.name = second.name;
      secondPicture.id = second.id;
    }
  }
  // Moved from or not, they are of no more use.
  embeddedFrames.clear();
  embeddedSecondPicture = ResourceDataRecord();
  embeddedDelays.clear();
}

ComRef<gfx::Texture> CurrentPictureTexture(const DS_ImageFileLink& link) {
  DS_DocResManager* document = CurrentDocument();
  if (document == nullptr || link.name.empty()) return {};
  return document->GetImageTextures(link).CurrentTexture();
}
