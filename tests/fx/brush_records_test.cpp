// The records of every brush kind and base through the writing stream: the own fields in their
// stored order ahead of the base record, older versions, and truncated records.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <typeinfo>

#include "fx/bases/ds_direction_based.h"
#include "fx/colour/ds_color_shift_fx.h"
#include "fx/colour/ds_day_to_night.h"
#include "fx/colour/ds_saturation_fx.h"
#include "fx/colour/ds_saturation_wave_fx.h"
#include "fx/copy/ds_background_copy.h"
#include "fx/direction/ds_move_fx.h"
#include "fx/direction/ds_quorbel_linear.h"
#include "fx/direction/ds_waterfall_fx.h"
#include "fx/distortion/ds_bend_fx.h"
#include "fx/distortion/ds_expand_fx.h"
#include "fx/distortion/ds_quorbel_radial.h"
#include "fx/distortion/ds_quorbel_vortical.h"
#include "fx/distortion/ds_rotation_fx.h"
#include "fx/fx_class_list.h"
#include "fx/layer/ds_blure_fx.h"
#include "fx/layer/ds_erase_layer_fx.h"
#include "fx/layer/ds_pattern_brush.h"
#include "fx/light/ds_light_fx.h"
#include "fx/light/ds_light_fx_ii.h"
#include "fx/light/ds_light_wave_fx.h"
#include "fx/lines/ds_perspective_fx.h"
#include "fx/lines/ds_stretch_fx.h"
#include "fx/record_layout.h"
#include "fx/relief/ds_bump_fx.h"
#include "fx/relief/ds_heat_distortion.h"
#include "fx/sky/ds_cloud_fx.h"
#include "fx/water/ds_water_fx.h"
#include "fx/waves/ds_radial_wave_fx.h"
#include "fx/waves/ds_waves_fx.h"
#include "renderers/brush/ds_fire_fx.h"

namespace fx_test {
namespace {

using BrushRecordsTest = FxTest;

// The source a copy case links to.
constexpr char16_t kCopySource[] = u"{01234567-89AB-CDEF-0123-456789ABCDEF}";

// One case per kind of BrushKinds, in its order.
const RecordCase kBrushRecords[] = {
    {u"DS_WavesFX", 1,
     [] {
       // The numbers serve only as markers: each field gets a value of its own, so that two fields
       // stored in the wrong order cannot match Words({1, 2, 3, 4}). A new field needs a marker
       // here and its word at the matching place in the list.
       auto b = std::make_unique<DS_WavesFX>();
       b->amplitude.SetValue(1);
       b->wavelength.SetValue(2);
       b->directionAngle.SetValue(3);
       b->parallelFlag.SetValue(4);
       return b;
     },
     Words({1, 2, 3, 4}), u"DS_FX_Constructor"},
    {u"DS_RadialWaveFX", 3,
     [] {
       auto b = std::make_unique<DS_RadialWaveFX>();
       b->amplitude.SetValue(1);
       b->wavelength.SetValue(2);
       b->ringStretch.SetValue(3);
       b->timeSignFlag.SetValue(4);
       return b;
     },
     Words({1, 2, 3, 4}), u"DS_CentralBased"},
    {u"DS_ExpandFX", 2,
     [] {
       auto b = std::make_unique<DS_ExpandFX>();
       b->expansion.SetValue(1);
       b->contraction.SetValue(2);
       b->swingMode.SetValue(3);
       return b;
     },
     Words({1, 2, 3}), u"DS_CentralBased"},
    {u"DS_RotationFX", 2,
     [] {
       auto b = std::make_unique<DS_RotationFX>();
       b->ellipseRatio.SetValue(1);
       // These first three are all the own fields of a version-1 rotation. The timeline-driven
       // flag and the angle offset follow them, so the old fields keep their places at the front
       // of the record.
       b->ellipseTilt.SetValue(2);
       b->reverseFlag.SetValue(3);
       b->timelineDriven.SetValue(4);
       b->angleOffset.SetValue(5);
       return b;
     },
     Words({1, 2, 3, 4, 5}), u"DS_CentralBased"},
    {u"DS_BendFX", 2,
     [] {
       auto b = std::make_unique<DS_BendFX>();
       b->bendAngleA.SetValue(1);
       b->bendAngleB.SetValue(2);
       b->bendStrength.SetValue(3);
       b->swingMode.SetValue(4);
       return b;
     },
     Words({1, 2, 3, 4}), u"DS_CentralBased"},
    {u"DS_QuorbelRadial", 2,
     [] {
       auto b = std::make_unique<DS_QuorbelRadial>();
       b->amplitude.SetValue(1);
       b->directionFlag.SetValue(2);
       return b;
     },
     Words({1, 2}), u"DS_CentralBased"},
    {u"DS_QuorbelVortical", 1,
     [] {
       auto b = std::make_unique<DS_QuorbelVortical>();
       b->ellipseDeformation.SetValue(1);
       b->ellipseTilt.SetValue(2);
       b->reverseFlag.SetValue(3);
       b->amplitude.SetValue(4);
       return b;
     },
     Words({1, 2, 3, 4}), u"DS_CentralBased"},
    {u"DS_PerspectiveFX", 3,
     [] {
       auto b = std::make_unique<DS_PerspectiveFX>();
       b->strengthA.SetValue(1);
       b->tilt.SetValue(2);
       b->swingMode.SetValue(3);
       // The second strength is stored last, behind the swing mode and not beside the first. A
       // version-2 record ends just before it.
       b->strengthB.SetValue(4);
       return b;
     },
     Words({1, 2, 3, 4}), u"DS_LineBased"},
    {u"DS_StretchFX", 1,
     [] {
       auto b = std::make_unique<DS_StretchFX>();
       // Unlike the bend and the perspective, the stretch stores its swing mode ahead of its
       // strengths.
       b->swingMode.SetValue(1);
       b->strengthA.SetValue(2);
       b->strengthB.SetValue(3);
       return b;
     },
     Words({1, 2, 3}), u"DS_LineBased"},
    {u"DS_ColorShiftFX", 1,
     [] {
       auto b = std::make_unique<DS_ColorShiftFX>();
       b->hueMode.SetValue(1);
       b->hueSwing.SetValue(2);
       b->hueShift.SetValue(3);
       b->saturationShift.SetValue(4);
       b->valueShift.SetValue(5);
       return b;
     },
     Words({1, 2, 3, 4, 5}), u"DS_FX_Constructor"},
    {u"DS_SaturationWaveFX", 1,
     [] {
       auto b = std::make_unique<DS_SaturationWaveFX>();
       b->sweepMode.SetValue(1);
       b->spareLevel.SetValue(2);
       b->saturationLevel.SetValue(3);
       b->waveDirection.SetValue(4);
       b->bandWidth.SetValue(5);
       return b;
     },
     Words({1, 2, 3, 4, 5}), u"DS_FX_Constructor"},
    {u"DS_SaturationFX",
     1,
     [] { return std::make_unique<DS_SaturationFX>(); },
     {},
     u"DS_SaturationWaveFX"},
    {u"DS_DayToNight",
     1,
     [] {
       auto b = std::make_unique<DS_DayToNight>();
       b->multiplyColor.SetValue(1);
       b->softLight.SetHSB(2, 3, 4);
       // The raw colour is set after the hue, saturation and brightness, and the record must still
       // hold 2, 3 and 4 ahead of the four floats. Red, green, blue and alpha all differ, so a
       // swapped channel shows, and the blue of 2.0 would show a colour clamped to the range 0 to
       // 1.
       b->softLight.SetColorRaw(D3DXCOLOR(0.5f, 0.25f, 2.0f, 1.0f));
       b->desaturation.SetValue(5);
       return b;
     },
     {Word(1), Word(2), Word(3), Word(4), Float(0.5f), Float(0.25f), Float(2.0f), Float(1.0f),
      Word(5)},
     u"DS_FX_Constructor"},
    {u"DS_LightFX", 1,
     [] {
       auto b = std::make_unique<DS_LightFX>();
       b->strength.SetValue(1);
       b->pulseMode.SetValue(2);
       return b;
     },
     Words({1, 2}), u"DS_FX_Constructor"},
    {u"DS_LightFX_II", 3,
     [] {
       auto b = std::make_unique<DS_LightFX_II>();
       b->strength.SetValue(1);
       b->pulseMode.SetValue(2);
       b->blendMode.SetValue(3);
       b->lightColor.SetValue(4);
       b->targetMode.SetValue(5);
       return b;
     },
     Words({1, 2, 3, 4, 5}), u"DS_FX_Constructor"},
    {u"DS_LightWaveFX",
     2,
     [] {
       auto b = std::make_unique<DS_LightWaveFX>();
       // Fractions that a float holds exactly, as the record is expected to give the same values.
       // The two points take six floats, x, y and z of the start before those of the end, and the
       // words 7 and 8 come after them.
       b->startPoint.SetValue(D3DXVECTOR3(1.5f, 2.5f, 3.5f));
       b->endPoint.SetValue(D3DXVECTOR3(-1, -2, -3));
       b->bandWidth.SetValue(7);
       b->oneWay.SetValue(8);
       return b;
     },
     {Float(1.5f), Float(2.5f), Float(3.5f), Float(-1), Float(-2), Float(-3), Word(7), Word(8)},
     u"DS_LightFX_II"},
    {u"DS_EraseLayerFX", 1,
     [] {
       auto b = std::make_unique<DS_EraseLayerFX>();
       b->maskSense.SetValue(5);
       return b;
     },
     Words({5}), u"DS_FX_Constructor"},
    {u"DS_BlureFX", 1,
     [] {
       auto b = std::make_unique<DS_BlureFX>();
       b->radius.SetValue(1);
       b->pulseMode.SetValue(2);
       return b;
     },
     Words({1, 2}), u"DS_FX_Constructor"},
    {u"DS_PatternBrush",
     1,
     [] {
       auto b = std::make_unique<DS_PatternBrush>();
       b->patternLink = DS_ImageFileLink(u"tile.png", 9);
       b->flipVertical.SetValue(1);
       b->flipHorizontal.SetValue(2);
       b->patternAngle.SetValue(3);
       b->patternScale.SetValue(4);
       b->offsetX.SetValue(5);
       b->offsetY.SetValue(6);
       return b;
     },
     {Link(u"tile.png", 9), Word(1), Word(2), Word(3), Word(4), Word(5), Word(6)},
     u"DS_FX_Constructor"},
    {u"DS_PatternBrushC",
     1,
     [] {
       auto b = std::make_unique<DS_PatternBrushC>();
       // The link is a field of DS_PatternBrush, so the list of own fields stays empty: the record
       // of this kind goes from its header straight to its base, and the link is stored in there.
       b->patternLink = DS_ImageFileLink(u"tile.png", 9);
       return b;
     },
     {},
     u"DS_PatternBrush"},
    {u"DS_HeatDistortion", 1,
     [] {
       auto b = std::make_unique<DS_HeatDistortion>();
       b->heatSpeed.SetValue(1);
       b->strength.SetValue(2);
       b->bumpScale.SetValue(3);
       return b;
     },
     Words({1, 2, 3}), u"DS_FX_Constructor"},
    {u"DS_BumpFX",
     1,
     [] {
       auto b = std::make_unique<DS_BumpFX>();
       b->animatorMode.SetValue(1);
       b->pulseMode.SetValue(2);
       b->bumpStrength.SetValue(3);
       // The link stands between the words 3 and 4. Its name and number take more room than a
       // word, so a link moved to another place shifts every field behind it.
       b->bumpPicture = DS_ImageFileLink(u"glimres.dll", 89);
       b->lightElevation.SetValue(4);
       b->lightAzimuth.SetValue(5);
       b->animatorSpeed.SetValue(6);
       return b;
     },
     {Word(1), Word(2), Word(3), Link(u"glimres.dll", 89), Word(4), Word(5), Word(6)},
     u"DS_FX_Constructor"},
    {u"DS_MoveFX", 3,
     [] {
       auto b = std::make_unique<DS_MoveFX>();
       b->moveMode.SetValue(5);
       b->secondStrength.SetValue(7);
       // The base strength and the angle belong to DS_DirectionBased. Only 5 and 7 are expected
       // among the own fields; a 9 or 30 there would mean that the kind stores a field of its
       // base.
       b->baseStrength.SetValue(9);
       b->directionAngle.SetValue(30);
       return b;
     },
     Words({5, 7}), u"DS_DirectionBased"},
    {u"DS_QuorbelLinear",
     1,
     [] {
       auto b = std::make_unique<DS_QuorbelLinear>();
       b->baseStrength.SetValue(9);
       return b;
     },
     {},
     u"DS_DirectionBased"},
    {u"DS_WaterfallFX",
     1,
     [] {
       auto b = std::make_unique<DS_WaterfallFX>();
       b->translucency.SetValue(1);
       b->layerCount.SetValue(2);
       b->noiseAmplitude.SetValue(3);
       b->extraStrength.SetValue(4);
       b->threshold.SetValue(5);
       b->noiseLink = DS_ImageFileLink(u"glimres.dll", 86);
       b->baseColor.SetValue(0x123456);
       b->disabled.SetValue(1);
       // This one is stored by the direction base, which is why the expected own fields end with
       // the word 1 of the disabled flag.
       b->baseStrength.SetValue(8);
       return b;
     },
     {Word(1), Word(2), Word(3), Word(4), Word(5), Link(u"glimres.dll", 86), Word(0x123456),
      Word(1)},
     u"DS_DirectionBased"},
    {u"DS_CloudFX",
     1,
     [] {
       auto b = std::make_unique<DS_CloudFX>();
       b->color1.SetValue(1);
       b->color2.SetValue(2);
       b->cloudLink = DS_ImageFileLink(u"glimres.dll", 87);
       b->secondLink = DS_ImageFileLink(u"sky.png", 5);
       b->threshold.SetValue(3);
       b->density.SetValue(4);
       // The perspective is a group of fields without a header of its own: its six words, 5 to 10,
       // follow the density directly in the own fields of the cloud. The angle set below them goes
       // to the base record.
       b->perspective.depthB.SetValue(5);
       b->perspective.heightC.SetValue(6);
       b->perspective.shiftX.SetValue(7);
       b->perspective.flipFlag.SetValue(8);
       b->perspective.valueD.SetValue(9);
       b->perspective.valueE.SetValue(10);
       b->directionAngle.SetValue(45);
       return b;
     },
     {Word(1), Word(2), Link(u"glimres.dll", 87), Link(u"sky.png", 5), Word(3), Word(4), Word(5),
      Word(6), Word(7), Word(8), Word(9), Word(10)},
     u"DS_DirectionBased"},
    {u"DS_WaterFX",
     1,
     [] {
       auto b = std::make_unique<DS_WaterFX>();
       b->surface.SetValue(1);
       b->bumpScale.SetValue(2);
       b->direction2Scale.SetValue(3);
       b->direction1Scale.SetValue(4);
       b->angle.SetValue(5);
       b->shadows.SetValue(6);
       b->lightHeight.SetValue(7);
       // Each byte of the colour differs, so a changed byte order shows. The record goes on after
       // it with a link that this case does not set: picture 89 of glimres.dll is what a new brush
       // holds.
       b->color.SetValue(0x0A0B0C);
       return b;
     },
     {Word(1), Word(2), Word(3), Word(4), Word(5), Word(6), Word(7), Word(0x0A0B0C),
      Link(u"glimres.dll", 89)},
     u"DS_FX_Constructor"},
    {u"DS_BackgroundCopy",
     2,
     [] {
       auto b = std::make_unique<DS_BackgroundCopy>();
       b->rectangle.xMin.SetValue(1);
       b->rectangle.xMax.SetValue(2);
       b->rectangle.yMin.SetValue(3);
       b->rectangle.yMax.SetValue(4);
       // A negative value shows that the sign survives: the record holds it as the 32-bit word
       // uint32_t(-5), which is 0xFFFFFFFB.
       b->rectangle.extra1.SetValue(-5);
       b->rectangle.extra2.SetValue(6);
       b->verticalFlag.SetValue(7);
       b->horizontalFlag.SetValue(8);
       // The id is stored as text, not as its 16 bytes. The expected text comes from parsing the
       // same constant and calling ToString, so it follows the spelling that ToString gives and
       // not that of the literal.
       b->source.SetValue(GUID::Parse(kCopySource));
       return b;
     },
     {Word(1), Word(2), Word(3), Word(4), Word(uint32_t(-5)), Word(6), Word(7), Word(8),
      Text(GUID::Parse(kCopySource).ToString())},
     u"DS_FX_Constructor"},
    {u"DS_FireFX",
     3,
     [] {
       auto b = std::make_unique<DS_FireFX>();
       b->firstColor.SetValue(1);
       b->secondColor.SetValue(2);
       b->spare.SetValue(3);
       // Two links stand side by side in the record, but only the pattern is set here. The second,
       // picture 8 of glimres.dll, is the default of a new brush, so changing that default changes
       // the expected record too.
       b->patternLink = DS_ImageFileLink(u"fire.png", 4);
       b->density.SetValue(5);
       b->brightness.SetValue(6);
       b->stretch.SetValue(7);
       return b;
     },
     {Word(1), Word(2), Word(3), Link(u"fire.png", 4), Link(u"glimres.dll", 8), Word(5), Word(6),
      Word(7)},
     u"DS_FX_Constructor"},
};

// The test below walks the table and not BrushKinds(), so it would pass for a kind without a case.
// This one closes that gap. It looks in one direction only: a case whose name is no brush kind is
// not noticed here.
TEST_F(BrushRecordsTest, TheRecordTableHoldsEveryBrushKind) {
  for (const BrushKind& kind : BrushKinds()) {
    EXPECT_TRUE(std::any_of(std::begin(kBrushRecords), std::end(kBrushRecords),
                            [&](const RecordCase& c) { return c.kind == kind.className; }))
        << ToUtf8(kind.className) << " has no case in kBrushRecords";
  }
}

// The field order, the reading back and the truncated records are all checked by ExpectRecord, one
// case at a time. A fatal assertion inside it leaves only the helper, so the remaining cases still
// run.
TEST_F(BrushRecordsTest, EveryKindStoresItsFieldsAheadOfItsBaseReadsBackAndFailsCutShort) {
  for (const RecordCase& c : kBrushRecords)
    ExpectRecord(c);
}

TEST_F(BrushRecordsTest, CentreAndLineRecordsHoldTheCentreAsFloats) {
  DS_StretchFX stretch;
  stretch.lineDirection.SetValue(135);
  stretch.centre.SetValue(D3DXVECTOR3(1.5f, -2.5f, 3.0f));
  // The qualified call writes the record of the line base alone. A plain Save would put the header
  // and the fields of DS_StretchFX in front, and the reads below would start at the wrong place.
  const auto bytes = Written([&](DS_IOF_Archive& a) { stretch.DS_LineBased::Save(a); });
  ReadArchive layout(bytes);
  // The record is read value by value from the stream, without the brush's own reading code, so a
  // mistake made alike in writing and reading cannot hide. The reads must keep the stored order:
  // name, version, angle, then x, y and z.
  DS_IOF_Virtual& io = layout.archive().io();
  zkw_string name;
  uint32_t word = 0;
  float x = 0, y = 0, z = 0;
  io.ReadWideString(name);
  io.ReadDword(word);
  EXPECT_EQ(name, u"DS_LineBased");
  EXPECT_EQ(word, 1u);
  io.ReadUInt32(word);
  EXPECT_EQ(word, 135u);
  io.ReadFloat(x);
  io.ReadFloat(y);
  io.ReadFloat(z);
  EXPECT_EQ(D3DXVECTOR3(x, y, z), D3DXVECTOR3(1.5f, -2.5f, 3.0f));
  // The next name in the stream is already that of the root base. The line record therefore stores
  // the centre among its own fields; a nested centre record would show its own name here.
  io.ReadWideString(name);
  EXPECT_EQ(name, u"DS_FX_Constructor") << "no centre header inside";

  auto read = ReadBrush<DS_StretchFX>(Written([&](DS_IOF_Archive& a) { stretch.Save(a); }));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->centre.Value(), stretch.centre.Value());
  EXPECT_EQ(read->lineDirection.Value(), 135u);
  // The cosine of 135 degrees is about -0.7071. The value alone would not prove much: this shows
  // that reading the angle also brings the vector derived from it up to date.
  EXPECT_NEAR(read->lineDirection.Direction().x, -0.70710677f, 1e-6f) << "its vectors follow";
}

TEST_F(BrushRecordsTest, OlderVersionsReadAsTheyWereMeant) {
  DS_ExpandFX expandBase;
  DS_BendFX bendBase;
  // Only the own part of these records is old; the base part is written by the current Save of the
  // centre base. The returned function keeps a reference to the brush, which must stay alive until
  // the record has been written.
  auto centralOf = [](const DS_CentralBased& b) {
    return [&b](DS_IOF_Archive& a) { b.DS_CentralBased::Save(a); };
  };

  // Swing modes of version 1 counted from the sine swing (expand) and the value noise (bend).
  auto expand =
      ReadBrush<DS_ExpandFX>(OldRecord(u"DS_ExpandFX", 1, {30, 40, 1}, centralOf(expandBase)));
  ASSERT_NE(expand, nullptr);
  // The stored 1 must come back as 3, two higher, since the current numbering has two modes ahead
  // of the old ones.
  EXPECT_EQ(expand->swingMode.Value(), 3);
  // 40 stored units at 0.005 each make 0.2. The scaled value is checked because the brush keeps it
  // beside the stored number, and reading has to fill both.
  EXPECT_FLOAT_EQ(expand->contraction.Scaled(), 0.2f);
  auto bend = ReadBrush<DS_BendFX>(OldRecord(u"DS_BendFX", 1, {1, 2, 3, 1}, centralOf(bendBase)));
  ASSERT_NE(bend, nullptr);
  // Here the same stored 1 becomes 4, three higher: the shift differs from that of the expand
  // brush, so the two conversions cannot share one offset.
  EXPECT_EQ(bend->swingMode.Value(), 4);

  // A version-1 radial wave stores no fields of its own.
  DS_RadialWaveFX radialBase;
  // A centre other than the default shows where the reader stands: with no own fields stored, it
  // must go from the header straight to the base record. Had it taken any words for the missing
  // fields, the centre would not come back as 8 below.
  radialBase.centre.SetValue(D3DXVECTOR3(7, 8, 0));
  auto radial =
      ReadBrush<DS_RadialWaveFX>(OldRecord(u"DS_RadialWaveFX", 1, {}, centralOf(radialBase)));
  ASSERT_NE(radial, nullptr);
  // None of these four values is in the record. They are what a version-1 wave has to hold after
  // reading, so the defaults behind them are part of reading old documents and cannot be changed
  // freely.
  EXPECT_EQ(radial->amplitude.Value(), 50u);
  EXPECT_EQ(radial->wavelength.Value(), 50u);
  EXPECT_EQ(radial->ringStretch.Value(), 50u);
  EXPECT_EQ(radial->timeSignFlag.Value(), 0);
  EXPECT_EQ(radial->centre.Value().y, 8.0f);

  // A version-1 rotation has neither the timeline-driven flag nor the angle offset.
  DS_RotationFX rotationBase;
  auto rotation = ReadBrush<DS_RotationFX>(
      OldRecord(u"DS_RotationFX", 1, {1000, 45, 1}, centralOf(rotationBase)));
  ASSERT_NE(rotation, nullptr);
  EXPECT_FLOAT_EQ(rotation->ellipseRatio.Scaled(), 1.0f);
  EXPECT_EQ(rotation->ellipseTilt.Value(), 45u);
  // The last stored word, 1, is the reverse flag. It must not end up in the timeline-driven flag,
  // which stays 0 like the offset.
  EXPECT_EQ(rotation->timelineDriven.Value(), 0);
  EXPECT_EQ(rotation->angleOffset.Value(), 0u);

  // A version-1 radial ripple has no direction flag: it is 0.
  DS_QuorbelRadial rippleBase;
  auto ripple =
      ReadBrush<DS_QuorbelRadial>(OldRecord(u"DS_QuorbelRadial", 1, {60}, centralOf(rippleBase)));
  ASSERT_NE(ripple, nullptr);
  EXPECT_EQ(ripple->amplitude.Value(), 60u);
  EXPECT_EQ(ripple->directionFlag.Value(), 0);
}

// The third word changes its meaning with the version: in version 1 it is a side code that sends
// the single strength to A, B or both, and later it is the swing mode. A version-1 record holds no
// mode, so 3 is expected whatever its side code is.
TEST_F(BrushRecordsTest, OldPerspectiveRecordsPutTheirStrengthOnOneSide) {
  DS_PerspectiveFX base;
  auto lineOf = [&](DS_IOF_Archive& a) { base.DS_LineBased::Save(a); };
  struct Case {
    uint32_t version;
    std::vector<uint32_t> fields;  // strength A, tilt, then side code or mode (and strength B)
    unsigned a, b;
    int mode;
  };
  const Case cases[] = {
      {1, {300, 2, 0}, 300, 0, 3},    // side 0: A
      {1, {300, 2, 1}, 0, 300, 3},    // side 1: B
      {1, {300, 2, 7}, 300, 300, 3},  // any other: both
      {2, {300, 2, 5}, 300, 0, 5},    // no strength B: its default
      {3, {300, 2, 5, 9}, 300, 9, 5},
  };
  for (const Case& c : cases) {
    // Every row has at least three words, so the third can be named here. With the version it
    // tells all the rows apart but the last two, which differ in the version alone.
    SCOPED_TRACE(::testing::Message() << "version " << c.version << ", word " << c.fields[2]);
    auto read =
        ReadBrush<DS_PerspectiveFX>(OldRecord(u"DS_PerspectiveFX", c.version, c.fields, lineOf));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->strengthA.Value(), c.a);
    EXPECT_EQ(read->strengthB.Value(), c.b);
    // For the row {1, {300, 2, 1}} this is 300 * 0.002 = 0.6. It fails if the reader moves the
    // strength to side B by writing the number alone and leaves the scaled value behind.
    EXPECT_FLOAT_EQ(read->strengthB.Scaled(), float(c.b) * 0.002f) << "told, so scaled";
    EXPECT_EQ(read->swingMode.Value(), c.mode);
    EXPECT_FLOAT_EQ(read->tilt.Scaled(), 20.0f);
  }
}

// The direction base, under a kind of the test's own (the library's direction kinds come later).
class TestDirectionBrush : public DS_DirectionBased {
 public:
  void Draw(DS_2D_Light&) override {}
  std::unique_ptr<DS_FX_Constructor> Clone() const override {
    // The copy is made by the copy constructor, and the end of the next test relies on that: it is
    // the copying that works out the direction again and ties it to the angle of the new brush.
    return std::make_unique<TestDirectionBrush>(*this);
  }
};

TEST_F(BrushRecordsTest, DirectionBaseKeepsItsUnitDirection) {
  TestDirectionBrush brush;
  // Before any angle is set, the direction must already be a unit vector, the one of angle 0.
  EXPECT_NEAR(brush.direction.x, 1.0f, 1e-6f);
  EXPECT_NEAR(brush.direction.y, 0.0f, 1e-6f);
  struct Case {
    unsigned angle;
    float x, y;
  };
  // The direction is (cos a, -sin a): 90 gives (0, -1), with y pointing down, and 450 wraps to the
  // same. 0xFFFFFFFF counts as -1 degree, which gives (0.99985, 0.01745); taken as an unsigned
  // number it would leave 255 modulo 360, and x would be about -0.26.
  for (const Case c : {Case{0, 1, 0}, Case{90, 0, -1}, Case{450, 0, -1}, Case{180, -1, 0},
                       Case{0xFFFFFFFFu, 0.9998477f, 0.0174524f}}) {
    SCOPED_TRACE(c.angle);
    brush.directionAngle.SetValue(c.angle);
    EXPECT_NEAR(brush.direction.x, c.x, 1e-6f);
    EXPECT_NEAR(brush.direction.y, c.y, 1e-6f);
  }

  brush.baseStrength.SetValue(70);
  brush.directionAngle.SetValue(90);
  const auto bytes = Written([&](DS_IOF_Archive& a) { brush.Save(a); });
  TestDirectionBrush read;
  ReadArchive source(bytes);
  // The header is an argument, so it is read before ReadBody starts, and the body finds the stream
  // at the first field. The version in the header is what tells it how to read the fields.
  read.ReadBody(source.archive(), ReadBaseHeader(source.archive()));
  EXPECT_FALSE(source.archive().Failed());
  // Nothing may be left over: the body has to read its base record as well, down to the last byte
  // that Save wrote.
  EXPECT_EQ(source.Remaining(), 0u);
  EXPECT_EQ(read.baseStrength.Value(), 70u);
  EXPECT_EQ(read.directionAngle.Value(), 90u);
  // The angle has come back as 90, yet the direction is still the (1, 0) of a new brush. Code that
  // needs the vector has to take a copy or set the angle first. The line direction in the test
  // above differs: its vectors follow on reading.
  EXPECT_EQ(read.direction, TestDirectionBrush().direction) << "stored straight: not followed";
  const std::unique_ptr<DS_FX_Constructor> copy = read.Clone();
  auto& turned = static_cast<TestDirectionBrush&>(*copy);
  EXPECT_NEAR(turned.direction.y, -1.0f, 1e-6f) << "the copy computes it";
  // Turning the copy must move the copy's own direction. If copying kept the tie to the original
  // brush, the x here would stay near 0, the value for 90 degrees.
  turned.directionAngle.SetValue(180);
  EXPECT_NEAR(turned.direction.x, -1.0f, 1e-6f) << "and follows its own angle";
}

}  // namespace
}  // namespace fx_test
