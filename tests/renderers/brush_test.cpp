/*
 * Checks how two brushes, DS_UnderwaterFX and DS_FireFX, load and save their records, step their
 * clock, bind values to their effects and hand out or replace their mask. The record tests build
 * bytes by hand, read them through ReadBrush and compare fields; some also save the result again
 * and compare bytes. Tests that bind values call Prepare first, because it supplies the effect,
 * and in the fire's case the textures and the grid. What was bound is read back from the effect
 * with GetFloatArray, so nothing has to be drawn.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/link/link_key.h"
#include "platform/gfx_image/picture_bytes.h"

#include "core/link/builtin_effects.h"
#include "core/link/builtin_pictures.h"
#include "core/math/angles.h"
#include "player/render/matrix_values.h"
#include "renderer_fixture.h"
#include "renderers/brush/ds_fire_fx.h"
#include "renderers/brush/ds_underwater_fx.h"

namespace renderer_test {
namespace {

using BrushTest = RendererTest;

// A fixed id, so that a test can tell an id read from a record from the fresh one a new brush
// gets.
const GUID kMaskId = GUID::Parse(u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");

// A "DS_FX_Constructor" record of `version` with recognisable values, followed by the
// description's record of `description`.
void WriteFxRecord(DS_IOF_Archive& a, uint32_t version, const DS_FX_Constructor& description) {
  // Each version only appends to the one before, so the checks are cumulative: version 1 ends
  // after the number 2101, version 2 adds the scale, version 3 the quad and its tag, version 4 the
  // angle. The order of the writes is the format itself; moving one shifts every later field for
  // the reader.
  DS_IOF_Virtual& io = a.io();
  io.WriteWideString(u"DS_FX_Constructor");
  io.WriteDword(version);
  io.WriteUInt32(70);  // speed
  io.WriteInt32(2);    // mode
  a.WriteGuid(kMaskId);
  io.WriteWideString(u"mask");
  io.WriteBool(false);
  io.WriteWideString(u"effects.dll");
  io.WriteInt64(2101);
  if (version > 1) io.WriteUInt32(25);  // scale
  if (version > 2) {
    // Twelve floats are four corners of x, y and z, so float i lands in corner i / 3. The last
    // one, 11, is the z of corner 3.
    for (int i = 0; i < 12; ++i)
      io.WriteFloat(float(i));
    io.WriteInt32(9);  // quad tag
  }
  if (version > 3) io.WriteUInt32(40);  // angle
  // The qualified call bypasses any override and writes this base's part alone. That is how the
  // name of `description` gets into the record while its mask, scale and angle do not.
  description.DS_ABObj_Constructor::Save(a);
}

// Reads a brush record (header, then body) into `brush`.
template <class Brush>
void ReadBrush(std::vector<uint8_t> bytes, Brush& brush) {
  ReadArchive source(std::move(bytes));
  // Nesting the header read as an argument makes it run before the body, which needs its result.
  // Remaining is 0 only if the body took exactly the bytes written, so a field read too often or
  // left out shows up here even when the values look right.
  brush.ReadBody(source.archive(), ReadBaseHeader(source.archive()));
  EXPECT_FALSE(source.archive().Failed());
  EXPECT_EQ(source.Remaining(), 0u);
}

TEST_F(BrushTest, BaseRecordOfEveryVersion) {
  for (uint32_t version = 1; version <= 4; ++version) {
    SCOPED_TRACE(version);
    DS_UnderwaterFX written;
    written.name = u"ripple";
    // The brush's own part comes first and stays at version 1; only the base part after it changes
    // with the loop.
    const auto bytes = Written([&](DS_IOF_Archive& a) {
      a.io().WriteWideString(u"DS_UnderwaterFX");
      a.io().WriteDword(1);
      a.io().WriteUInt32(10);
      a.io().WriteUInt32(20);
      WriteFxRecord(a, version, written);
    });
    DS_UnderwaterFX brush;
    brush.angle.SetValue(30);  // an older record has no angle: it becomes 0
    ReadBrush(bytes, brush);
    EXPECT_EQ(brush.amplitude.Value(), 10u);
    EXPECT_EQ(brush.waveSize.Value(), 20u);
    EXPECT_FLOAT_EQ(brush.speed.Scaled(), 70.0f);
    EXPECT_EQ(brush.mode.Value(), 2);
    EXPECT_EQ(brush.maskId, kMaskId);
    EXPECT_EQ(brush.maskName, u"mask");
    EXPECT_EQ(brush.maskFlag, 0);
    EXPECT_EQ(brush.effectLink.name, u"effects.dll");
    EXPECT_EQ(brush.effectLink.id, 2101);
    // The stored 25 scales to 0.5. A version-1 record has no scale, and the brush is then expected
    // to have 1.0, as a new one does.
    EXPECT_FLOAT_EQ(brush.scale.Scaled(), version > 1 ? 0.5f : 1.0f);
    EXPECT_EQ(brush.maskQuad.corners[3].Value().z, version > 2 ? 11.0f : 0.0f);
    EXPECT_EQ(brush.quadTag.Value(), version > 2 ? 9 : 0);
    // 0.06283186 is a hundredth of a turn in radians, so the stored 40 means 0.4 of a turn, about
    // 2.513.
    EXPECT_FLOAT_EQ(brush.angle.Scaled(), version > 3 ? 40 * 0.06283186f : 0.0f);
    EXPECT_EQ(brush.name, u"ripple");
  }
}

TEST_F(BrushTest, UnderwaterDefaultsAndRoundTrip) {
  DS_UnderwaterFX defaults;
  EXPECT_FLOAT_EQ(defaults.amplitude.Scaled(), 0.00625f);
  EXPECT_FLOAT_EQ(defaults.waveSize.Scaled(), 0.101f);
  EXPECT_FLOAT_EQ(defaults.speed.Scaled(), 25.0f);
  EXPECT_FLOAT_EQ(defaults.scale.Scaled(), 1.0f);
  EXPECT_EQ(defaults.effectLink.Key(), BuiltinEffect(kUnderwaterEffect).Key());
  EXPECT_FALSE(defaults.maskId.IsNull());
  EXPECT_NE(defaults.maskId, DS_UnderwaterFX().maskId) << "every brush its own mask id";

  DS_UnderwaterFX brush;
  brush.amplitude.SetValue(7);
  // A stored 0 scales to 0.001, so the smallest setting still gives a wave size above zero.
  brush.waveSize.SetValue(0);
  // A width of 100 about x = 60 spans 10 to 110, hence the 110 expected in corner 3 after reading.
  brush.maskQuad.SetRect(100, 50, D3DXVECTOR3(60, 45, 0));
  brush.quadTag.SetValue(3);
  brush.angle.SetValue(25);
  brush.depth.SetValue(80);
  const auto bytes = Written([&](DS_IOF_Archive& a) { brush.Save(a); });
  DS_UnderwaterFX back;
  ReadBrush(bytes, back);
  EXPECT_EQ(back.maskId, brush.maskId);
  EXPECT_FLOAT_EQ(back.waveSize.Scaled(), 0.001f);
  EXPECT_EQ(back.maskQuad.corners[3].Value().x, 110.0f);
  EXPECT_EQ(back.depth.Value(), 80u);
  // Saving the copy again also covers the fields not compared above: one lost or changed in
  // reading would alter the bytes.
  EXPECT_EQ(Written([&](DS_IOF_Archive& a) { back.Save(a); }), bytes);
}

// The fire's own fields of a version-2 or version-3 record, then its base record.
std::vector<uint8_t> FireRecord(uint32_t version) {
  DS_FireFX base;  // supplies the base record
  // Version 1 is the header and the base part alone. Version 2 puts the quad's twelve floats
  // before the colours and the tag 6 behind the two links; version 3 has the same fields without
  // quad and tag.
  return Written([&](DS_IOF_Archive& a) {
    DS_IOF_Virtual& io = a.io();
    io.WriteWideString(u"DS_FireFX");
    io.WriteDword(version);
    if (version == 2) {
      for (int i = 0; i < 12; ++i)
        io.WriteFloat(float(i));
    }
    if (version >= 2) {
      io.WriteDword(0x00112233);
      io.WriteDword(0x00445566);
      io.WriteInt32(-4);
      for (int64_t id : {17, 18}) {
        io.WriteWideString(u"pictures.dll");
        io.WriteInt64(id);
      }
      if (version == 2) io.WriteInt32(6);
      io.WriteUInt32(50);
      io.WriteUInt32(40);
      io.WriteUInt32(25);
    }
    base.DS_FX_Constructor::Save(a);
  });
}

TEST_F(BrushTest, FireRecordOfEveryVersion) {
  const DS_FireFX defaults;
  EXPECT_EQ(defaults.patternLink.Key(), BuiltinPicture(kFirePatternPicture).Key());
  EXPECT_EQ(defaults.noiseLink.Key(), BuiltinPicture(kFireNoisePicture).Key());
  EXPECT_EQ(defaults.effectLink.Key(), BuiltinEffect(kFireEffect).Key());
  EXPECT_FLOAT_EQ(defaults.speed.Scaled(), 1.0f);
  EXPECT_FLOAT_EQ(defaults.density.Scaled(), 0.0f);
  EXPECT_FLOAT_EQ(defaults.brightness.Scaled(), 0.3f);

  DS_FireFX v1;
  // The record holds none of the fire's own fields, so the checks below see what the constructor
  // set.
  ReadBrush(FireRecord(1), v1);
  EXPECT_EQ(v1.firstColor.Value(), 0x0000FFFFu);
  EXPECT_EQ(v1.patternLink.id, 93);
  EXPECT_FLOAT_EQ(v1.stretch.Scaled(), 1.0f);

  for (uint32_t version : {2u, 3u}) {
    SCOPED_TRACE(version);
    DS_FireFX fire;
    // The quad and tag start out different from the record's, so the checks at the end of the loop
    // prove that reading replaced them.
    fire.maskQuad.SetRect(2, 2, D3DXVECTOR3(50, 50, 0));
    fire.quadTag.SetValue(1);
    ReadBrush(FireRecord(version), fire);
    EXPECT_EQ(fire.firstColor.Value(), 0x00112233u);
    EXPECT_EQ(fire.secondColor.Value(), 0x00445566u);
    EXPECT_EQ(fire.spare.Value(), -4);
    EXPECT_EQ(fire.patternLink.Key(), (LinkKey{u"pictures.dll", 17}));
    EXPECT_EQ(fire.noiseLink.Key(), (LinkKey{u"pictures.dll", 18}));
    EXPECT_FLOAT_EQ(fire.density.Scaled(), -0.5f);
    EXPECT_FLOAT_EQ(fire.brightness.Scaled(), 0.8f);
    EXPECT_FLOAT_EQ(fire.stretch.Scaled(), 0.25f);
    // Version 2 keeps the base's mask quad and tag in its own part; the base part (a version-4
    // record here) writes them again.
    EXPECT_EQ(fire.maskQuad.corners[0].Value().x, 0.0f);
    // In version 2 the tag is first 6, from the fire's own part, and then 0, from the base part
    // read after it. Reading the parts the other way round would leave 6.
    EXPECT_EQ(fire.quadTag.Value(), 0);
  }

  DS_FireFX fire;
  ReadBrush(FireRecord(3), fire);
  const auto bytes = Written([&](DS_IOF_Archive& a) { fire.Save(a); });
  DS_FireFX back;
  ReadBrush(bytes, back);
  EXPECT_EQ(Written([&](DS_IOF_Archive& a) { back.Save(a); }), bytes);
}

TEST_F(BrushTest, VersionTwoFireTakesItsMaskQuadFromItsOwnPart) {
  DS_FireFX base;
  // This quad does not reach the bytes, since WriteFxRecord takes just the DS_ABObj_Constructor
  // part of `base`. Its corner 0 has x = 49, so the 1 expected below can only come from the floats
  // written here.
  base.maskQuad.SetRect(2, 2, D3DXVECTOR3(50, 50, 0));
  const auto bytes = Written([&](DS_IOF_Archive& a) {
    DS_IOF_Virtual& io = a.io();
    io.WriteWideString(u"DS_FireFX");
    io.WriteDword(2);
    for (int i = 0; i < 12; ++i)
      io.WriteFloat(float(i + 1));
    io.WriteDword(0);
    io.WriteDword(0);
    io.WriteInt32(0);
    for (int i = 0; i < 2; ++i) {
      io.WriteWideString(u"");
      io.WriteInt64(0);
    }
    io.WriteInt32(6);
    for (int i = 0; i < 3; ++i)
      io.WriteUInt32(100);
    WriteFxRecord(a, 2, base);  // a version-2 base part has neither
  });
  DS_FireFX fire;
  ReadBrush(bytes, fire);
  EXPECT_EQ(fire.maskQuad.corners[0].Value().x, 1.0f);
  EXPECT_EQ(fire.maskQuad.corners[3].Value().z, 12.0f);
  EXPECT_EQ(fire.quadTag.Value(), 6);
}

TEST_F(BrushTest, ClockStepsFromTheFirstTickAndAfterARestart) {
  DS_UnderwaterFX brush;
  // At speed 1 the phase is the sum of the stepped seconds: 0, then 0.1, then 0.1 + 0.2.
  brush.speed.SetValue(1);
  brush.Tick(5.0f);
  EXPECT_EQ(brush.Phase(), 0.0f) << "the first tick steps 0";
  brush.Tick(5.1f);
  EXPECT_NEAR(brush.Phase(), 0.1f, 1e-6f);
  brush.Tick(7.0f);
  EXPECT_NEAR(brush.Phase(), 0.3f, 1e-6f) << "a gap steps 0.2 s at most";
  brush.Tick(6.0f);
  EXPECT_NEAR(brush.Phase(), 0.3f, 1e-6f) << "time going back steps 0";
  brush.Restart();
  EXPECT_EQ(brush.Phase(), 0.0f);
  // 1.0 lies before the last tick at 6.0, so if the restart kept the old time this would step 0.
  // Unlike a new brush's first tick it does step, cut to 0.2 s.
  brush.Tick(1.0f);
  EXPECT_NEAR(brush.Phase(), 0.2f, 1e-6f);
}

TEST_F(BrushTest, FireBindsItsNoiseAndStretchesItsGridOverTheMask) {
  DS_FireFX fire;
  fire.maskQuad.SetRect(200, 100, D3DXVECTOR3(150, 100, 0));
  fire.stretch.SetValue(50);
  fire.Prepare(nullptr);
  ASSERT_TRUE(fire.effect) << "effect 92 is built in";
  EXPECT_TRUE(fire.patternTexture);
  EXPECT_TRUE(fire.noiseTexture);
  EXPECT_EQ(fire.grid.columns, 8u);
  // 81 vertices are 9 x 9, the corners of 8 x 8 cells, which makes index 80 the far corner.
  ASSERT_EQ(fire.grid.vertices.count, 81u);
  ASSERT_TRUE(fire.grid.vertices.Lock());
  const auto* v = static_cast<const TexVertex*>(fire.grid.vertices.locked);
  // The first corner (50, 50) carries (0, 0); the last (250, 150) carries (1 / stretch, 1).
  EXPECT_EQ(v[0].x, 50.0f);
  EXPECT_EQ(v[0].u, 0.0f);
  EXPECT_EQ(v[80].x, 250.0f);
  EXPECT_EQ(v[80].y, 150.0f);
  EXPECT_FLOAT_EQ(v[80].u, 2.0f);
  EXPECT_FLOAT_EQ(v[80].v, 1.0f);
  fire.grid.vertices.Unlock();

  // Setting the local time directly avoids ticking up to it in steps of 0.2 s. Each second
  // component is a multiple of it: 1.3 x 2 = 2.6, 2.1 x 2 = 4.2 and 2.3 x 2 = 4.6.
  fire.speed.localTime = 2.0f;
  fire.BindNoise(IdentityMatrix());
  float c[2];
  fire.effect->GetFloatArray("c11", c, 2);
  EXPECT_EQ(c[0], 0.0f);
  EXPECT_FLOAT_EQ(c[1], 2.6f);
  fire.effect->GetFloatArray("c12", c, 2);
  EXPECT_FLOAT_EQ(c[1], 4.2f);
  fire.effect->GetFloatArray("c13", c, 2);
  EXPECT_FLOAT_EQ(c[1], 4.6f);

  // Without an effect nothing is bound and nothing fails.
  DS_FireFX none;
  none.effectLink = BuiltinEffect(1);
  none.Prepare(nullptr);
  EXPECT_FALSE(none.effect);
  none.BindNoise(IdentityMatrix());
}

TEST_F(BrushTest, ScaleAndMaskPositionFollowThePicture) {
  DS_2D_Light canvas;
  // The slide gives the canvas its 800 x 600 picture, from which the scale gets 800 / 600 and 600
  // / 800.
  StartSlideOn(canvas, 800, 600, 0xFFFFFFFF);
  DS_UnderwaterFX brush;
  brush.Prepare(nullptr);
  ASSERT_TRUE(brush.effect);
  brush.BindScale(canvas);
  brush.BindMaskPosition(canvas);
  float scale[4], position[2];
  brush.effect->GetFloatArray("Scale", scale, 4);
  EXPECT_FLOAT_EQ(scale[0], 1.3333334f);
  EXPECT_FLOAT_EQ(scale[1], 1.0f);
  EXPECT_FLOAT_EQ(scale[2], 0.75f);
  EXPECT_FLOAT_EQ(scale[3], 1.0f);
  brush.effect->GetFloatArray("mask_position", position, 2);
  EXPECT_EQ(position[0], 0.0f);
  // Comparing with == cannot tell -0 from 0, so the sign bits are checked on their own.
  EXPECT_TRUE(std::signbit(position[0]) && std::signbit(position[1])) << "-0 / size";

  // The point is negated and divided by the picture's size: -80 / 800 = -0.1 and 60 / 600 = 0.1.
  brush.SetTargetPoint(80, -60, 0);
  brush.BindMaskPosition(canvas);
  brush.effect->GetFloatArray("mask_position", position, 2);
  EXPECT_FLOAT_EQ(position[0], -0.1f);
  EXPECT_FLOAT_EQ(position[1], 0.1f);
}

// A stored scale of 0 and a canvas without a picture give finite values, not inf or NaN.
TEST_F(BrushTest, ZeroSizesGiveFiniteValues) {
  DS_2D_Light canvas;  // never started: no picture
  DS_UnderwaterFX brush;
  brush.scale.SetValue(0);
  // The point is off zero so that both kinds of bad division would show: 5 / 0 is infinite, 0 / 0
  // is NaN.
  brush.SetTargetPoint(5, 5, 0);
  brush.Prepare(nullptr);
  ASSERT_TRUE(brush.effect);
  brush.BindScale(canvas);
  brush.BindMaskPosition(canvas);
  float values[4];
  brush.effect->GetFloatArray("Scale", values, 4);
  for (float v : values)
    EXPECT_TRUE(std::isfinite(v));
  brush.effect->GetFloatArray("mask_position", values, 2);
  EXPECT_TRUE(std::isfinite(values[0]) && std::isfinite(values[1]));
}

TEST_F(BrushTest, WaveValuesOfEveryType) {
  struct Case {
    int type;
    float x;
    float value;
  };
  const Case cases[] = {
      {2, 0, 0}, {2, kPi / 2, 1}, {2, kPi, 0}, {2, 3 * kPi / 2, -1}, {3, kPi / 2, 1}, {5, 0, 0.6f},
      {0, 1, 0}, {1, 1, 0},       {6, 1, 0},   {-1, 1, 0},
  };
  DS_UnderwaterFX brush;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " at " << c.x);
    brush.speed.localTime = c.x;
    EXPECT_NEAR(brush.WaveValue(c.type), c.value, 1e-5f);
  }
  // The angle, in hundredths of a turn, is added to the phase.
  brush.speed.localTime = 0.0f;
  brush.angle.SetValue(25);
  EXPECT_NEAR(brush.WaveValue(2), 1.0f, 1e-5f);
  // Value noise stays within its octaves' reach and is finite for any phase.
  for (float x : {0.0f, 0.7f, 1e9f}) {
    // At 1e9 neighbouring floats are 64 apart, so the phase has no fraction left; the noise must
    // still be finite there.
    brush.speed.localTime = x;
    const float v = brush.WaveValue(4);
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_LE(std::fabs(v), 1.75f);
  }
}

TEST_F(BrushTest, ScreenRectIsTheMaskQuad) {
  DS_UnderwaterFX brush;
  brush.maskQuad.SetRect(100, 50, D3DXVECTOR3(60, 45, 0));
  // The entry already in the list shows that the call appends and leaves earlier rectangles alone.
  std::vector<ScreenRect> rects{{1, 1, 1, 1}};
  EXPECT_FALSE(brush.AppendScreenRects(rects));
  ASSERT_EQ(rects.size(), 2u);
  // Left and top are the centre less half the size, 60 - 50 = 10 and 45 - 25 = 20; width and
  // height follow.
  EXPECT_EQ(rects[1], (ScreenRect{10, 20, 100, 50}));
}

TEST_F(BrushTest, MaskPictureIsRebuiltOrResetUnderANewId) {
  DS_UnderwaterFX brush;
  brush.maskName = u"mask";
  brush.maskFlag = 0;
  const GUID first = brush.maskId;
  // The one picture stored under the mask id: a 4 x 2 PNG.
  const std::vector<uint8_t> png = gfx_image_test::EncodePicture(
      gfx_image_test::FileKind::Png, 4, 2, 4, gfx_image_test::Words(8, 0xFF00FF00));
  Doc().framesByLink[GuidLinkKey(first)] = {PictureFrame{SharedBytes::CopyOf(png), 0.0f, {}}};

  // Rebuilding reads the picture under the old id and stores it under a new one, so `first` has to
  // be copied beforehand.
  brush.RebuildPicture();
  EXPECT_NE(brush.maskId, first);
  EXPECT_TRUE(brush.maskName.empty());
  EXPECT_EQ(brush.maskFlag, 1);
  ASSERT_TRUE(brush.maskTexture);
  gfx::SurfaceDesc desc;
  ASSERT_EQ(brush.maskTexture->GetLevelDesc(0, &desc), gfx::kOk);
  EXPECT_EQ(desc.width, 4u);
  EXPECT_EQ(Doc().GetGuidTexture(GuidPictureKey{brush.maskId, {}, 1}).Get(),
            brush.maskTexture.Get())
      << "the document holds it under the new id";

  // With no single picture under the id the brush is left without a mask.
  brush.RebuildPicture();
  EXPECT_FALSE(brush.maskTexture);

  brush.maskTexture = Doc().GetGuidTexture(GuidPictureKey{first, {}, 1});
  const GUID before = brush.maskId;
  // Name and flag are set away from their reset values, so that the checks below show the reset
  // itself and not what RebuildPicture left.
  brush.maskName = u"x";
  brush.maskFlag = 0;
  brush.ResetPicture();
  EXPECT_FALSE(brush.maskTexture);
  EXPECT_NE(brush.maskId, before);
  EXPECT_TRUE(brush.maskName.empty());
  EXPECT_EQ(brush.maskFlag, 1);
}

}  // namespace
}  // namespace renderer_test
