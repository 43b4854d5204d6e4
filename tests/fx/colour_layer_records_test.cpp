// The older records of the light and pattern brushes, and what copies of the colour brushes
// compute anew.
#include <gtest/gtest.h>

#include "fx/colour/ds_day_to_night.h"
#include "fx/colour/ds_saturation_fx.h"
#include "fx/layer/ds_pattern_brush.h"
#include "fx/light/ds_light_fx_ii.h"
#include "fx/light/ds_light_wave_fx.h"
#include "fx/record_layout.h"

namespace fx_test {
namespace {

using ColourLayerRecordsTest = FxTest;

// The "DS_LightFX_II" record of `version` (fields strength 40, pulse 1, blend `blend`, colour
// 0x00FF8000, and target mode 1 from version 3 on) over a base that links effect 2113.
std::vector<uint8_t> LightRecord(uint32_t version, uint32_t blend) {
  DS_LightFX_II base;
  base.effectLink = BuiltinEffect(kDayToNightEffect);
  std::vector<uint32_t> fields{40, 1, blend, 0x00FF8000};
  if (version > 2) fields.push_back(1);
  return OldRecord(u"DS_LightFX_II", version, fields,
                   [&](DS_IOF_Archive& a) { base.DS_FX_Constructor::Save(a); });
}

TEST_F(ColourLayerRecordsTest, OldLightRecordsTakeTheBlendedLightAndItsBlendModes) {
  struct Case {
    uint32_t version, blend;
    int64_t effect;
    int blendRead, targetMode;
  };
  const Case cases[] = {
      {1, 3, kLightBlendEffect, 4, 0},  // linear dodge became the blend that sets no technique
      {1, 2, kLightBlendEffect, 2, 0},  // other modes stay
      {2, 3, kDayToNightEffect, 3, 0},  // the link and the mode as stored, no target mode
      {3, 3, kDayToNightEffect, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "version " << c.version << ", blend " << c.blend);
    auto read = ReadBrush<DS_LightFX_II>(LightRecord(c.version, c.blend));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->effectLink.name, u"glimres.dll");
    EXPECT_EQ(read->effectLink.id, c.effect);
    EXPECT_EQ(read->blendMode.Value(), c.blendRead);
    EXPECT_EQ(read->targetMode.Value(), c.targetMode);
    EXPECT_FLOAT_EQ(read->strength.Scaled(), 0.4f);
    EXPECT_EQ(read->lightColor.Value(), 0x00FF8000u);
  }
}

TEST_F(ColourLayerRecordsTest, AVersionOneLightWaveHasNoOneWayFlag) {
  DS_LightFX_II base;
  const auto bytes = Written([&](DS_IOF_Archive& a) {
    a.io().WriteWideString(u"DS_LightWaveFX");
    a.io().WriteDword(1);
    for (float f : {1.0f, 2.0f, 0.0f, 5.0f, 6.0f, 0.0f})
      a.io().WriteFloat(f);
    a.io().WriteUInt32(30);
    base.Save(a);
  });
  auto read = ReadBrush<DS_LightWaveFX>(bytes);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->oneWay.Value(), 0);
  EXPECT_EQ(read->bandWidth.Value(), 30u);
  EXPECT_EQ(read->startPoint.Value(), D3DXVECTOR3(1, 2, 0));
  EXPECT_EQ(read->endPoint.Value(), D3DXVECTOR3(5, 6, 0));
  EXPECT_FLOAT_EQ(read->speed.Factor(), 0.02f);
}

TEST_F(ColourLayerRecordsTest, APatternBrushCIsStoredAsItselfAndPlaysAsAPatternBrush) {
  DS_PatternBrushC written;
  written.patternScale.SetValue(250);
  written.flipVertical.SetValue(1);
  auto read = ReadBrush<DS_PatternBrushC>(Written([&](DS_IOF_Archive& a) { written.Save(a); }));
  ASSERT_NE(read, nullptr);
  EXPECT_FLOAT_EQ(read->patternScale.Scaled(), 2.5f) << "told, so scaled";
  EXPECT_EQ(read->flipVertical.Value(), 1);
  std::unique_ptr<DS_FX_Constructor> copy = read->Clone();
  EXPECT_EQ(KindName(*copy), KindName(DS_PatternBrush()));
  EXPECT_EQ(static_cast<DS_PatternBrush&>(*copy).patternScale.Value(), 250u);
}

TEST_F(ColourLayerRecordsTest, CopiesKeepTheirClassOrRecomputeWhatTheyDrawWith) {
  // The saturation brush keeps its class, so that its own Tick runs.
  DS_SaturationFX saturation;
  EXPECT_EQ(KindName(*saturation.Clone()), KindName(saturation));
  EXPECT_EQ(saturation.bandWidth.Value(), 0u);
  EXPECT_FLOAT_EQ(saturation.speed.Scaled(), 5.0f);

  // Day to night: the read brush keeps the stored colour, its copy draws the colour of its
  // three numbers.
  DS_DayToNight written;
  written.softLight.SetHSB(0, 100, 100);
  written.softLight.SetColorRaw(D3DXCOLOR(0.1f, 0.2f, 0.3f, 0.4f));
  auto read = ReadBrush<DS_DayToNight>(Written([&](DS_IOF_Archive& a) { written.Save(a); }));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->softLight.Color().g, 0.2f);
  const std::unique_ptr<DS_FX_Constructor> copy = read->Clone();
  const D3DXCOLOR& red = static_cast<DS_DayToNight&>(*copy).softLight.Color();
  EXPECT_EQ(D3DXVECTOR4(red.r, red.g, red.b, red.a), D3DXVECTOR4(1, 0, 0, 1));
}

}  // namespace
}  // namespace fx_test
