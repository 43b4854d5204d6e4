// The sprite preset base: its record in every version, its colour and opacity rules, its frame
// steps and its pictures.
#include "objects/sprites/ds_base_sprite_prop.h"

#include "core/archive/archive_fixture.h"
#include "core/link/builtin_pictures.h"
#include "core/param/param_reads.h"
#include "objects/sprites/ds_sparkle_constructor.h"
#include "objects/sprites/media_float.h"
#include "platform/gfx_image/picture_bytes.h"
#include "sprite_fixture.h"

namespace sprite_test {
namespace {

// Adds nothing to SpriteTest but the suite's name. The tests reach the base's behaviour through
// DS_SparkleConstructor, the concrete preset they create, save and read back.
class BaseSpriteProp : public SpriteTest {};

// A sparkle record whose "DS_BaseSpriteProp" part is of `version` (see WriteBaseSpriteRecord).
std::vector<uint8_t> SparkleRecord(uint32_t version, const DS_SparkleConstructor& view,
                                   const std::vector<ResourceDataRecord>& frames = {},
                                   const std::vector<float>& delays = {},
                                   uint32_t rateAfterCount = 30,
                                   const ResourceDataRecord& second = {}) {
  // The class header goes first and stays at 1 whatever `version` is; `version` applies to the
  // base part alone, so a test can age that part by itself.
  return Written([&](DS_IOF_Archive& archive) {
    WriteRecordHeader(archive, u"DS_SparkleConstructor", 1);
    WriteBaseSpriteRecord(archive, version, view, frames, delays, rateAfterCount, second);
  });
}

// Saves a filled preset, reads it back and saves it again. Only some fields are checked singly;
// the final byte comparison covers the rest of what is written.
TEST_F(BaseSpriteProp, RecordRoundTrip) {
  DS_SparkleConstructor preset;
  preset.count.SetValue(12);
  preset.size.SetValue(30);
  preset.transparency.SetValue(25);
  preset.blendMode.SetValue(1);
  preset.colour.SetValue(0x123456);
  preset.pulseRate = 0.7f;
  preset.pulseMin = 0.2f;
  preset.pulseMax = 0.8f;
  preset.sizeFactorMin = 0.5f;
  preset.sizeFactorMax = 1.5f;
  preset.picture = BuiltinPicture(kSparklePicture);
  preset.secondPicture = BuiltinPicture(kGlowPicture);
  preset.spareCount = 9;
  preset.spareRate = 1.25f;
  preset.frameCount = 4;
  preset.frameRate = 12.0f;
  preset.frameStrip = true;
  preset.pictureSource = 2;
  preset.verticalFlip.SetValue(1);
  preset.horizontalFlip.SetValue(1);
  preset.frameLockedMotion.SetValue(1);
  preset.speed.SetValue(150);
  const std::vector<uint8_t> bytes = SavedBytes(preset);

  ReadResult read = ReadDescription(bytes);
  ASSERT_TRUE(ReadWhole(read));
  auto& back = dynamic_cast<DS_SparkleConstructor&>(*read.object);
  EXPECT_EQ(back.count.Value(), 12u);
  // 25 percent transparent leaves 75 percent of 255, which is 191.25, cut to 191. A read that
  // stored the value without notifying would leave the old alpha here.
  EXPECT_EQ(back.transparency.Scaled(), 191) << "notified, so the alpha follows";
  EXPECT_EQ(back.picture.Key(), preset.picture.Key());
  EXPECT_EQ(back.secondPicture.Key(), preset.secondPicture.Key());
  EXPECT_EQ(back.pictureSource, 2);
  EXPECT_FLOAT_EQ(back.speed.Scaled(), 1.5f) << "notified, so the factor follows";
  // A field that is dropped or read out of order, and so ends with another value, changes these
  // bytes even if no line above looks at it.
  EXPECT_EQ(SavedBytes(back), bytes);
}

// Version 2 carries the motion rate after the count and none of the later fields.
TEST_F(BaseSpriteProp, VersionTwoOverridesTheRateAndLeavesLaterFieldsAtDefaults) {
  DS_SparkleConstructor view;
  // The view holds 80 while 30 is passed as the rate after the count. Ending at 30 shows that the
  // later value wins.
  view.motionRate.SetValue(80);
  ReadResult read = ReadDescription(SparkleRecord(2, view, {}, {}, 30));
  ASSERT_TRUE(ReadWhole(read));
  auto& back = dynamic_cast<DS_SparkleConstructor&>(*read.object);
  EXPECT_EQ(back.motionRate.Value(), 30u);
  // The view sets neither the count nor the size, so 7 and 24 are what a new sparkle preset starts
  // with.
  EXPECT_EQ(back.count.Value(), 7u);
  EXPECT_EQ(back.size.Value(), 24u);
  EXPECT_EQ(back.frameCount, 4u);
  EXPECT_TRUE(back.frameStrip);
  EXPECT_EQ(back.picture.Key(), BuiltinPicture(kSparklePicture).Key());
  EXPECT_EQ(back.pictureSource, 0);
  EXPECT_EQ(back.verticalFlip.Value(), 0);
  EXPECT_EQ(back.horizontalFlip.Value(), 0);
  EXPECT_EQ(back.frameLockedMotion.Value(), 0);
  EXPECT_EQ(back.speed.Value(), 100u);
  EXPECT_FLOAT_EQ(back.speed.Scaled(), 1.0f);
}

// Version 1 embeds its frames and second picture; the first run-time object registers them
// with the document, which takes their records, and names the pictures; a second finds them
// named and registers nothing more.
TEST_F(BaseSpriteProp, VersionOneRegistersItsEmbeddedFramesOnce) {
  ResourceDataRecord frame;
  frame.path = u"spark.png";
  frame.bytes = gfx_image_test::EncodePicture(gfx_image_test::FileKind::Png, 4, 2, 4,
                                              gfx_image_test::Words(8, 0xFFFF0000));
  ResourceDataRecord secondFrame = frame;
  // The bytes and path stay those of the frames, but the module and id give this picture a key of
  // its own, {pics.dll, 5}, instead of one named by the path.
  secondFrame.resourceId = 5;
  secondFrame.module = u"pics.dll";
  DS_SparkleConstructor view;
  ReadResult read =
      ReadDescription(SparkleRecord(1, view, {frame, frame}, {0.1f, 0.2f}, 30, secondFrame));
  ASSERT_TRUE(ReadWhole(read));
  auto& preset = dynamic_cast<DS_SparkleConstructor&>(*read.object);
  // These checks must come before the first CreateRuntimeObject, which empties the embedded
  // members. Reading alone registers nothing, so the picture still has no name.
  EXPECT_EQ(preset.embeddedFrames.size(), 2u);
  EXPECT_EQ(preset.embeddedSecondPicture, secondFrame);
  EXPECT_EQ(preset.embeddedDelays, (std::vector<float>{0.1f, 0.2f}));
  EXPECT_TRUE(preset.picture.name.empty());
  EXPECT_EQ(preset.pictureSource, 0) << "version 1 ends after the delays";

  // Creating the object also changes the preset: its links get their names and its embedded data
  // moves to the document.
  auto first = preset.CreateRuntimeObject();
  EXPECT_EQ(preset.picture.name, u"spark.png");
  EXPECT_EQ(preset.secondPicture.Key(), (LinkKey{u"pics.dll", 5}));
  // Comparing with frame.bytes is right for the second picture too, since secondFrame was copied
  // from frame.
  EXPECT_EQ(Doc().resourceRecords[preset.secondPicture.Key()].at(0).bytes, frame.bytes);
  EXPECT_TRUE(preset.embeddedFrames.empty());
  EXPECT_TRUE(preset.embeddedSecondPicture.bytes.empty()) << "held by the document alone";
  EXPECT_TRUE(preset.embeddedDelays.empty());
  const ImageTextureSet& set = Doc().imageTextureSets[preset.picture.Key()];
  EXPECT_EQ(set.textures.size(), 2u);
  EXPECT_EQ(set.delays, (std::vector<float>{0.1f, 0.2f}));
  // Taken after the first creation, so that an unchanged count and key below show the second one
  // added nothing.
  const size_t sets = Doc().imageTextureSets.size();
  const LinkKey key = preset.picture.Key();

  auto second = preset.CreateRuntimeObject();
  EXPECT_EQ(preset.picture.Key(), key);
  EXPECT_EQ(Doc().imageTextureSets.size(), sets);
  // The run-time object took the two frames and animates them.
  auto& obj = dynamic_cast<DS_SpriteArrayObj&>(*second);
  EXPECT_EQ(obj.pictureSet.textures.size(), 2u);
  EXPECT_NE(obj.FrameTexture(), nullptr);
}

// An embedded picture that claims more than the largest picture fails the read at its size.
TEST_F(BaseSpriteProp, VersionOnePicturesLargerThanTheLargestFailAtTheirSize) {
  ResourceDataRecord picture;
  picture.bytes = {0xB1, 0x6B, 0x1C, 0x7E};
  DS_SparkleConstructor view;
  // Frames and the second picture are separate places in the record, so the size limit is tried in
  // each.
  for (bool asFrame : {true, false}) {
    SCOPED_TRACE(asFrame ? "a frame" : "the second picture");
    std::vector<uint8_t> bytes = asFrame ? SparkleRecord(1, view, {picture}, {0.1f})
                                         : SparkleRecord(1, view, {}, {}, 30, picture);
    // One byte over the limit is the smallest claim that must fail. The returned position is the
    // one the failure message has to name.
    const size_t size = ClaimSize(bytes, picture.bytes, kMaxPictureBytes + 1);
    const ReadResult read = ReadDescription(bytes);
    EXPECT_TRUE(read.failed);
    // rfind from position 0 that returns 0 means "starts with", so the reason may carry more text
    // after the position.
    EXPECT_EQ(read.reason.rfind("a picture of " + std::to_string(kMaxPictureBytes + 1) +
                                    " bytes at byte " + std::to_string(size),
                                0),
              0u)
        << read.reason;
  }
}

// Whatever prefix of a record arrives, the read ends failed, with defaults where data was
// missing.
TEST_F(BaseSpriteProp, TruncatedRecordsReadAsDefaults) {
  DS_SparkleConstructor preset;
  preset.count.SetValue(5);
  preset.speed.SetValue(200);
  const std::vector<uint8_t> bytes = SavedBytes(preset);
  // Tries lengths 0, 7, 14 and so on, always short of the full size, so the complete record is
  // never among them.
  for (size_t n = 0; n < bytes.size(); n += 7) {
    ReadResult read = ReadDescription({bytes.begin(), bytes.begin() + n});
    EXPECT_TRUE(read.failed || read.object == nullptr) << n;
    // The pointer form of the cast gives null when no object was made, which skips the value
    // checks for very short prefixes.
    if (auto* back = dynamic_cast<DS_SparkleConstructor*>(read.object.get())) {
      // A count that was cut off reads as 1, not as the 7 a new sparkle preset has; one that
      // arrived whole reads as 5.
      EXPECT_TRUE(back->count.Value() == 1u || back->count.Value() == 5u);
      EXPECT_TRUE(back->speed.Value() == 100u || back->speed.Value() == 200u);
    }
  }
}

TEST_F(BaseSpriteProp, ColourAndOpacityRules) {
  DS_SparkleConstructor preset;
  preset.colour.SetValue(0x336699);  // red 0x99, green 0x66, blue 0x33
  preset.transparency.SetValue(40);
  EXPECT_EQ(preset.transparency.Scaled(), 153);
  // The setting keeps red in its lowest byte, while the result has alpha on top, then red, green
  // and blue. Alpha is 60 percent of 255, or 153, which is 0x99.
  EXPECT_EQ(preset.SpriteColour(1.0f), 0x99996633u);
  // Half of 153 is 76.5, and the fraction is dropped.
  EXPECT_EQ(preset.SpriteColour(0.5f) >> 24, 76u);
  // Alpha factors outside 0..1 (pulse bounds of the project) hold the alpha instead of
  // wrapping it; NaN gives 0.
  EXPECT_EQ(preset.SpriteColour(1.8f) >> 24, 255u);
  // The product is held, not the factor: 1.8 times 153 is 275.4 and gives 255, where a factor cut
  // to 1 would give 153. Here -153 becomes 0.
  EXPECT_EQ(preset.SpriteColour(-1.0f) >> 24, 0u);
  // Converting NaN to an integer is undefined in C++, so this case needs a fixed result of its
  // own.
  EXPECT_EQ(preset.SpriteColour(std::numeric_limits<float>::quiet_NaN()) >> 24, 0u);

  SetTimelineValue(preset, 0.5f);
  // Only the alpha byte is scaled: 255 times 0.5 is 127.5, cut to 127 or 0x7F. The colour bytes
  // pass through unchanged.
  EXPECT_EQ(preset.ApplyOpacity(0xFF123456u), 0x7F123456u);
  SetTimelineValue(preset, 1.0f);
  EXPECT_EQ(preset.ApplyOpacity(0x80123456u), 0x80123456u);
}

TEST_F(BaseSpriteProp, FramesPicturesAndHalfSizes) {
  DS_SparkleConstructor preset;
  preset.frameCount = 5;
  // Frames count from 0, so with five of them frame 4 is the last and wraps to 0.
  EXPECT_EQ(preset.NextFrame(4), 0u);
  EXPECT_EQ(preset.NextFrame(2), 3u);
  preset.frameCount = 1;
  EXPECT_EQ(preset.NextFrame(0), 0u);
  preset.frameCount = 0;  // counts as 1
  EXPECT_EQ(preset.NextFrame(7), 0u);
  PictureRef ref;
  // frameCount is still 0 here and counts as 1 for the scale as well, which is one over the number
  // of frames.
  EXPECT_EQ(preset.GetPicture(&ref)->scale, 1.0f);

  preset.frameCount = 4;
  preset.picture = DS_ImageFileLink(u"a.png", 1);
  preset.secondPicture = DS_ImageFileLink(u"b.png", 2);
  preset.pictureSource = 2;
  preset.GetPicture(&ref);
  // The reference points at the preset's own link rather than a copy, so it is usable only as long
  // as the preset lives.
  EXPECT_EQ(ref.link, &preset.picture);
  EXPECT_EQ(ref.value, 2);
  EXPECT_FALSE(ref.flag);
  EXPECT_EQ(ref.scale, 0.25f);
  std::vector<DS_ImageFileLink> links;
  // The second picture is set too, yet only the main one is listed.
  preset.AppendImageLinks(links);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].Key(), preset.picture.Key());

  preset.size.SetValue(40);
  SpriteRecord wide;
  wide.sizeFactor = 0.5f;
  wide.aspect = 0.5f;
  // Half of 40 times the factor 0.5 gives 10. An aspect below 1 keeps that as the half width and
  // shrinks the height to 10 times 0.5, or 5.
  preset.ApplyHalfSize(wide);
  EXPECT_EQ(wide.halfWidth, 10.0f);
  EXPECT_EQ(wide.halfHeight, 5.0f);
  SpriteRecord tall;
  tall.aspect = 2.0f;
  // An aspect above 1 shrinks the width instead: the half height keeps the full 20 and the half
  // width is 20 / 2, or 10. The longer side thus always matches the size.
  preset.ApplyHalfSize(tall);
  EXPECT_EQ(tall.halfWidth, 10.0f);
  EXPECT_EQ(tall.halfHeight, 20.0f);
}

TEST_F(BaseSpriteProp, FloatArraysCheckTheirCountFirst) {
  const std::vector<uint8_t> bytes = Written([](DS_IOF_Archive& archive) {
    // Claims a million floats but supplies one. The read must fail on the count and leave the
    // array empty, without handing over even the float that is there.
    archive.io().WriteDword(1000000);
    archive.io().WriteFloat(1.0f);
  });
  ReadArchive source(bytes);
  std::vector<float> values;
  ReadFloatArray(source.archive(), values);
  EXPECT_TRUE(source.archive().Failed());
  EXPECT_TRUE(values.empty());
}

// A kind's own setting kept as a float follows every notified change and survives a copy.
TEST(MediaFloatTest, FloatFollowsTheValue) {
  // The float is the value times the second argument plus the third: 30 * 0.5 + 1 is 16, and after
  // SetValue(10) it is 6.
  MediaFloat<unsigned> param(30, 0.5f, 1.0f);
  EXPECT_EQ(param.FloatValue(), 16.0f);
  param.SetValue(10);
  EXPECT_EQ(param.FloatValue(), 6.0f);
  MediaFloat<unsigned> copy(param);
  EXPECT_EQ(copy.FloatValue(), 6.0f);
  EXPECT_EQ(MediaFloat<unsigned>().FloatValue(), 0.0f);
}

}  // namespace
}  // namespace sprite_test
