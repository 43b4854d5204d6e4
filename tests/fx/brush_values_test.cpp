// What each brush kind sets on its effect, read back with the effect's getters, on an 800 x 600
// picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "core/link/builtin_effects.h"
#include "core/math/angles.h"
#include "core/scene/scene_services.h"
#include "fx/distortion/ds_bend_fx.h"
#include "fx/distortion/ds_expand_fx.h"
#include "fx/distortion/ds_quorbel_radial.h"
#include "fx/distortion/ds_quorbel_vortical.h"
#include "fx/distortion/ds_rotation_fx.h"
#include "fx/fx_class_list.h"
#include "fx/fx_fixture.h"
#include "fx/lines/ds_perspective_fx.h"
#include "fx/lines/ds_stretch_fx.h"
#include "fx/waves/ds_radial_wave_fx.h"
#include "fx/waves/ds_waves_fx.h"
#include "platform/math/d3dx_math.h"

namespace fx_test {
namespace {

// Half of 800 x 600, so a brush placed here has its centre at (0.5, 0.5) in texture coordinates.
const D3DXVECTOR3 kSceneMiddle(400, 300, 0);

// The expected numbers in the tests below rest on this size: 400 / 800 gives 0.5, and the aspect
// is 800 / 600. If the fixture's size changes, this test names the cause before the others fail
// for less obvious reasons.
TEST_F(BrushValuesTest, TheCanvasIsThePictureAndTheTarget) {
  float w = 0, h = 0;
  CurrentTargetSize(w, h);
  EXPECT_EQ(w, 800.0f);
  EXPECT_EQ(h, 600.0f);
  EXPECT_EQ(GetSceneView()->pictureWidth, 800u);
}

TEST_F(BrushValuesTest, WavesRunAlongTheirAngleWithTheirCopy) {
  // Read from a record: the read brush keeps the default vectors, its run-time copy turns them.
  DS_WavesFX written;
  // At 90 degrees the direction is (0, 1), and direction_n is its perpendicular (y, -x) = (1, 0).
  written.directionAngle.SetValue(90);
  auto read = ReadBrush<DS_WavesFX>(Written([&](DS_IOF_Archive& a) { written.Save(a); }));
  ASSERT_NE(read, nullptr);
  // Checked before the brush is drawn: loading the angle alone must not turn the stored vector.
  // Only the copy that Drawn returns carries the turned one.
  EXPECT_EQ(read->direction, DS_WavesFX().direction);
  DS_FX_Constructor& brush = Drawn(*read);
  ExpectNear(Values(brush, "direction", 2), {0, 1});
  ExpectNear(Values(brush, "direction_n", 2), {1, 0});

  // With the flag set, direction_n equals the direction itself, (0, 1), instead of its
  // perpendicular.
  read->parallelFlag.SetValue(1);
  ExpectNear(Values(Drawn(*read), "direction_n", 2), {0, 1}, 1e-5f, "along the direction");

  DS_WavesFX plain;
  // A wavelength of 0 must not divide by zero: the frequency stops at 1000, as expected below.
  plain.wavelength.SetValue(0);
  // A timeline held at 0.5 halves the amplitude, 0.0125 to 0.00625, and leaves the frequency and
  // the time alone.
  plain.timing.SetTiming(std::make_unique<FixedTimeline>(0.5f));
  DS_FX_Constructor& drawn = Drawn(plain, 1.0f);
  ExpectNear(Values(drawn, "direction", 2), {-1, 0});
  ExpectNear(Values(drawn, "direction_n", 2), {0, 1});
  ExpectNear(Values(drawn, "frequency", 1), {1000}, 1e-3f);
  ExpectNear(Values(drawn, "amplitude", 1), {0.0125f * 0.5f});
  // Speed 25 over one second gives a phase of 25, so the effect's time is 25 x 0.08 = 2.
  ExpectNear(Values(drawn, "time", 1), {drawn.Phase() * 0.08f});
  EXPECT_NEAR(drawn.Phase(), 25.0f, 1e-3f) << "speed 25";
  ExpectNear(Values(drawn, "Scale", 2), {800.0f / 600.0f, 1});
  EXPECT_EQ(drawn.effect->GetCurrentTechnique(), std::string("Main"));
}

TEST_F(BrushValuesTest, RadialWavesAreRoundAboutTheirCentre) {
  DS_RadialWaveFX brush;
  brush.centre.SetValue(D3DXVECTOR3(200, 450, 0));
  // The target point is added to the centre before the division by the picture's size: (200 + 200,
  // 450 - 150) = (400, 300), which is (0.5, 0.5).
  brush.SetTargetPoint(200, -150, 0);
  DS_FX_Constructor& drawn = Drawn(brush, 1.0f);
  ExpectNear(Values(drawn, "bg_scale_factor", 2), {1, 0.75f});
  ExpectNear(Values(drawn, "center", 2), {0.5f, 0.5f}, 1e-5f, "moved by the target point");
  // The same run-time brush is drawn again, which shows that the centre is worked out at each draw
  // and not kept from the first one. Without the shift it is 200 / 800 and 450 / 600.
  drawn.SetTargetPoint(0, 0, 0);
  drawn.Draw(canvas_);
  ExpectNear(Values(drawn, "center", 2), {0.25f, 0.75f});
  ExpectNear(Values(drawn, "frequency", 1), {1.0f / 0.006f}, 1e-2f);
  ExpectNear(Values(drawn, "time", 1), {-drawn.Phase() * 0.08f}, 1e-5f, "rings run out");

  // This flag takes the minus off the time, so the rings run the other way.
  brush.timeSignFlag.SetValue(1);
  brush.ringStretch.SetValue(0);
  brush.wavelength.SetValue(0);
  // A timeline at 0 leaves no amplitude, while time, scale and frequency are still set.
  brush.timing.SetTiming(std::make_unique<FixedTimeline>(0.0f));
  DS_FX_Constructor& inwards = Drawn(brush, 1.0f);
  ExpectNear(Values(inwards, "time", 1), {inwards.Phase() * 0.08f});
  // A ring stretch of 0 triples the vertical factor: 3 x 600 / 800 = 2.25, against 0.75 with the
  // default stretch.
  ExpectNear(Values(inwards, "bg_scale_factor", 2), {1, 3 * 0.75f});
  ExpectNear(Values(inwards, "frequency", 1), {1000}, 1e-3f);
  ExpectNear(Values(inwards, "amplitude", 1), {0});
}

TEST_F(BrushValuesTest, ExpandMagnifiesOrShrinksWithTheTimeline) {
  DS_ExpandFX brush;
  brush.centre.SetValue(kSceneMiddle);
  brush.timing.SetTiming(std::make_unique<FixedTimeline>(0.5f));
  DS_FX_Constructor& expanding = Drawn(brush, 0.5f);
  // The two parts are expansion and contraction, and a brush in a fixed mode fills one and leaves
  // the other 0. Here the default expansion of 0.25 is halved by the timeline to 0.125.
  ExpectNear(Values(expanding, "amplitude", 2), {0.25f * 0.5f, 0});
  ExpectNear(Values(expanding, "Center", 2), {0.5f, 0.5f});
  // The first pair is the aspect 800 / 600 and the second its inverse, 600 / 800 = 0.75.
  ExpectNear(Values(expanding, "Scale", 4), {800.0f / 600.0f, 1, 0.75f, 1});

  brush.swingMode.SetValue(1);
  // The contraction counts in steps of 0.005, so 40 is 0.2, halved by the timeline to 0.1 in the
  // second part.
  brush.contraction.SetValue(40);
  ExpectNear(Values(Drawn(brush, 0.5f), "amplitude", 2), {0, 0.2f * 0.5f});

  // Swinging: at phase pi / 2 the sine swing is at full expansion.
  brush.swingMode.SetValue(3);
  brush.speed.SetValue(50);
  brush.timing.SetTiming(std::make_unique<FixedTimeline>(1.0f));
  auto& swing = static_cast<DS_ExpandFX&>(Drawn(brush, 0.0f));
  // Phase and last time are set by hand, so that Tick(1.0f) finds no time gone by and the phase
  // stays at pi / 2. With another last time the speed of 50 would carry it past the peak.
  swing.speed.localTime = kPi / 2;
  swing.speed.lastTime = 1.0;
  swing.Tick(1.0f);
  EXPECT_NEAR(swing.amount, 0.25f, 1e-5f);
}

TEST_F(BrushValuesTest, RotationTurnsOnItsEllipse) {
  DS_RotationFX brush;
  EXPECT_TRUE(brush.effectLink.name.empty()) << "no link of its own";
  // The link has to be set before the brush is drawn, as a new rotation brush names no effect.
  brush.effectLink = BuiltinEffect(kRotationEffect);
  brush.centre.SetValue(kSceneMiddle);
  // The ratio counts in thousandths, so 1000 is a ratio of 1, a circle, and the matrix below is a
  // plain rotation.
  brush.ellipseRatio.SetValue(1000);
  brush.speed.SetValue(200);  // x 0.005: 1 radian a second
  auto& turning = static_cast<DS_RotationFX&>(Drawn(brush, 0.5f));
  // Kept by value, as the circle and ellipse cases below draw the brush again at 0.5 seconds and
  // expect the same turn.
  const float a = turning.turn;
  EXPECT_NEAR(a, 0.5f, 1e-4f) << "turns with the phase";
  // The 2 x 2 part of the rotation matrix, row by row. With the offset of minus the centre, the
  // picture turns about its middle.
  ExpectNear(Values(turning, "coord_transf", 4),
             {std::cos(a), std::sin(a), -std::sin(a), std::cos(a)});
  ExpectNear(Values(turning, "offset", 2), {-0.5f, -0.5f});
  ExpectNear(Values(turning, "mix_color", 4), {1, 1, 1, 1});

  // A ratio of 0 (the default) is a circle too, not a division by zero.
  brush.ellipseRatio.SetValue(0);
  const Floats circle = Values(Drawn(brush, 0.5f), "coord_transf", 4);
  ExpectNear(circle, {std::cos(a), std::sin(a), -std::sin(a), std::cos(a)});

  // An ellipse of ratio 2 tilted by 90 degrees: T' R T with R's corners scaled.
  brush.ellipseRatio.SetValue(2000);
  brush.ellipseTilt.SetValue(90);
  // The three products are u, then r, then t: tilt back, turn, tilt again. Scaling _12 by 2 and
  // _21 by 1 / 2 keeps the determinant at 1. The tilt of 90 degrees swaps the two factors: for a =
  // 0.5 the result has _12 = sin(a) / 2, about 0.24, and _21 = -2 sin(a), about -0.96.
  D3DXMATRIX r, t, u, m;
  D3DXMatrixRotationZ(&r, a);
  r._12 *= 2;
  r._21 /= 2;
  D3DXMatrixRotationZ(&t, DegreesToRadians180(90));
  D3DXMatrixRotationZ(&u, DegreesToRadians180(-90));
  D3DXMatrixMultiply(&m, &u, &r);
  // The product is written over its own left operand, so the multiply must finish reading before
  // it writes.
  D3DXMatrixMultiply(&m, &m, &t);
  ExpectNear(Values(Drawn(brush, 0.5f), "coord_transf", 4), {m._11, m._12, m._21, m._22});

  // Timeline-driven: the turn follows the fade; time mode 1 fades the colour.
  brush.timelineDriven.SetValue(1);
  brush.reverseFlag.SetValue(2);
  brush.angleOffset.SetValue(90);
  brush.timing.timeMode.SetValue(1);
  brush.timing.SetTiming(std::make_unique<FixedTimeline>(0.5f));
  auto& fading = static_cast<DS_RotationFX&>(Drawn(brush, 0.5f));
  // The offset of 90 degrees is pi / 2. A fade of 0.5 takes half of it, and with reverse flag 2 it
  // is negative: about -0.785. The half second drawn adds nothing here.
  EXPECT_NEAR(fading.turn, -0.5f * kPi / 2, 1e-5f);
  // The fade reaches the fourth part only, so the colour itself stays white.
  ExpectNear(Values(fading, "mix_color", 4), {1, 1, 1, 0.5f});
}

TEST_F(BrushValuesTest, BendSwingsBetweenItsAngles) {
  DS_BendFX brush;
  brush.effectLink = BuiltinEffect(kBendEffect);
  brush.centre.SetValue(kSceneMiddle);
  // Bend angles count in steps of 0.002 radian: 500 is 1 and the 250 below is 0.5.
  brush.bendAngleA.SetValue(500);  // 1 radian
  brush.bendAngleB.SetValue(250);
  brush.bendStrength.SetValue(50);
  brush.timing.SetTiming(std::make_unique<FixedTimeline>(0.5f));
  struct Case {
    int mode;
    float turn;
  };
  // At phase 0 a sine swing sits halfway: (A - B) / 2.
  for (const Case c : {Case{0, -1}, Case{1, 1}, Case{3, 0.25f}, Case{-1, 0.25f}}) {
    SCOPED_TRACE(c.mode);
    brush.swingMode.SetValue(c.mode);
    DS_FX_Constructor& drawn = Drawn(brush);
    // The timeline's 0.5 scales the angle, whereas the bend below stays 1 in each mode.
    ExpectNear(Values(drawn, "Angle", 1), {c.turn * 0.5f});
    ExpectNear(Values(drawn, "Bend", 1), {1});
  }
}

TEST_F(BrushValuesTest, GridKindsDrawTheirQuadInModeZeroAndFollowTheTargetPoint) {
  DS_BendFX brush;
  brush.effectLink = BuiltinEffect(kBendEffect);
  brush.centre.SetValue(kSceneMiddle);
  brush.maskQuad.SetRect(200, 100, kSceneMiddle);
  object_ = MakeObject(brush);
  // This is the brush inside the object, not the description above, so the target point given to
  // the object shows up in it.
  DS_FX_Constructor& drawn = Brushed(object_).Brush();
  object_->SetTargetPoint(40, -20, 0);
  // The log is emptied before each draw so that its last entry can only come from that draw.
  ClearLog();
  object_->Draw(canvas_);
  // (400 + 40) / 800 = 0.55 and (300 - 20) / 600 = 0.4667. The quad's world matrix moves by the
  // same 40 and -20, so the quad and the effect's centre stay together.
  ExpectNear(Values(drawn, "Center", 2), {0.55f, 0.4666667f});
  EXPECT_EQ(drawn.grid.node.world._41, 40.0f);
  EXPECT_EQ(drawn.grid.node.world._42, -20.0f);
  // Stops the test here if nothing was drawn, since back() on an empty log is undefined.
  ASSERT_FALSE(Log().empty());
  EXPECT_TRUE(Log().back().indexed);
  EXPECT_EQ(Log().back().technique, "Main");
  // Each of the 4 cells is two triangles.
  EXPECT_EQ(Log().back().primitiveCount, 8u) << "2 x 2 cells";

  // The mode is changed on the live brush, so the next draw must choose its path anew: no index
  // buffer and another technique.
  drawn.mode.SetValue(1);
  ClearLog();
  object_->Draw(canvas_);
  ASSERT_FALSE(Log().empty());
  EXPECT_FALSE(Log().back().indexed) << "the whole picture";
  EXPECT_EQ(Log().back().technique, "MainFX");
}

TEST_F(BrushValuesTest, RipplesShiftByTheFractionOfATurn) {
  DS_QuorbelRadial ripple;
  ripple.amplitude.SetValue(10);
  DS_QuorbelVortical swirl;
  swirl.amplitude.SetValue(10);
  // Both kinds go through their common base. LinkEffect works on the originals, so ripple is still
  // linked when it is drawn after the loop.
  for (DS_FX_Constructor* description :
       {static_cast<DS_FX_Constructor*>(&ripple), static_cast<DS_FX_Constructor*>(&swirl)}) {
    LinkEffect(*description);
    DS_FX_Constructor& drawn = Drawn(*description);
    for (float phase : {0.0f, 2 * kPi, 4 * kPi, kPi}) {
      SCOPED_TRACE(phase);
      // The phase is set directly, which tries exact multiples of a turn. Whole turns must come
      // out as 0 and not as a fraction just below 1, or the ripple would jump at the seam; pi is
      // half a turn.
      drawn.speed.localTime = phase;
      EXPECT_NEAR(drawn.FractionalTurn(), phase == kPi ? 0.5f : 0.0f, 1e-6f);
    }
  }
  // An amplitude of 10 is 0.05, in steps of 0.005. The direction flag decides which of the two
  // parts gets it, and the other stays 0.
  ExpectNear(Values(Drawn(ripple), "Amplitude", 2), {0, 0.05f}, 1e-5f, "inwards");
  ripple.directionFlag.SetValue(1);
  ExpectNear(Values(Drawn(ripple), "Amplitude", 2), {0.05f, 0}, 1e-5f, "outwards");
  EXPECT_TRUE(ripple.KindFlag());
  EXPECT_FALSE(swirl.KindFlag());
}

TEST_F(BrushValuesTest, SwirlTurnsItsEllipseAndReversesOnlyForOne) {
  DS_QuorbelVortical swirl;
  swirl.effectLink = BuiltinEffect(kQuorbelVorticalEffect);
  swirl.centre.SetValue(kSceneMiddle);
  swirl.amplitude.SetValue(20);
  swirl.ellipseTilt.SetValue(30);
  swirl.ellipseDeformation.SetValue(250);
  swirl.SetTargetPoint(100, 100, 0);
  object_ = MakeObject(swirl);
  // The point is set on the description and on the object, so that neither way can move the
  // swirl's centre.
  Brushed(object_).SetTargetPoint(100, 100, 0);
  object_->Draw(canvas_);
  DS_FX_Constructor& drawn = Brushed(object_).Brush();
  ExpectNear(Values(drawn, "Center", 2), {0.5f, 0.5f}, 1e-5f, "it does not follow the target");
  ExpectNear(Values(drawn, "ElipsDeform", 1), {0.25f});
  ExpectNear(Values(drawn, "Amplitude", 1), {0.1f});
  D3DXMATRIX turn, back, expected;
  drawn.effect->GetMatrix("r_matrix2", &turn);
  drawn.effect->GetMatrix("r_matrix3", &back);
  // The element _12 is the sine, 0.5 at 30 degrees. It carries the sign of the turn, so comparing
  // it tells the tilt from its inverse, which a cosine could not.
  D3DXMatrixRotationZ(&expected, DegreesToRadians180(30));
  EXPECT_NEAR(turn._12, expected._12, 1e-6f);
  EXPECT_NEAR(back._12, -expected._12, 1e-6f);
  // The flag is not a plain yes or no: 1 negates the amplitude and 2 leaves it positive.
  for (const auto& [flag, sign] : {std::pair{1, -1.0f}, std::pair{2, 1.0f}}) {
    swirl.reverseFlag.SetValue(flag);
    ExpectNear(Values(Drawn(swirl), "Amplitude", 1), {sign * 0.1f});
  }
}

TEST_F(BrushValuesTest, LinesThroughTheCentreInTextureCoordinates) {
  DS_StretchFX stretch;
  stretch.effectLink = BuiltinEffect(kStretchEffect);
  stretch.centre.SetValue(kSceneMiddle);
  DS_PerspectiveFX perspective;
  perspective.effectLink = BuiltinEffect(kPerspectiveEffect);
  perspective.centre.SetValue(kSceneMiddle);

  auto& lines = static_cast<DS_LineBased&>(Drawn(stretch));
  // Each line is held as a, b, c of a x + b y + c = 0. Thus (0, 1, -0.5) is y = 0.5 and (1, 0,
  // -0.5) is x = 0.5, both through the centre.
  ExpectNear({lines.ln.begin(), lines.ln.end()}, {0, 1, -0.5f});
  ExpectNear({lines.lt.begin(), lines.lt.end()}, {1, 0, -0.5f});
  ExpectNear(Values(lines, "Ln", 3), {0, 1, -0.5f});
  ExpectNear(Values(lines, "t", 2), {0, -1});
  ExpectNear(Values(lines, "n", 2), {1, 0});

  auto& tilted = static_cast<DS_LineBased&>(Drawn(perspective));
  ExpectNear({tilted.ln.begin(), tilted.ln.end()}, {0, 1, -0.5f});
  // Still the line x = 0.5, but with all three numbers divided by the height of 600. They are so
  // small that the tolerance has to be tighter than elsewhere.
  ExpectNear({tilted.lt.begin(), tilted.lt.end()}, {1.0f / 600, 0, -1.0f / 1200}, 1e-7f);

  // Outside mode 0 the lines go through the centre moved by the target point.
  tilted.mode.SetValue(1);
  // (300 + 150) / 600 = 0.75, hence the -0.75 below. The point stays set when the mode goes back
  // to 0, which shows that mode 0 ignores it.
  tilted.SetTargetPoint(0, 150, 0);
  // Called directly, as changing the mode or the target point is followed by no draw here that
  // would bring the lines up to date.
  tilted.ComputeLines();
  ExpectNear({tilted.ln.begin(), tilted.ln.end()}, {0, 1, -0.75f});
  tilted.mode.SetValue(0);
  tilted.ComputeLines();
  ExpectNear({tilted.ln.begin(), tilted.ln.end()}, {0, 1, -0.5f});
}

TEST_F(BrushValuesTest, PerspectiveTiltsByItsLargerStrength) {
  DS_PerspectiveFX brush;
  brush.effectLink = BuiltinEffect(kPerspectiveEffect);
  brush.centre.SetValue(kSceneMiddle);
  brush.tilt.SetValue(3);
  // Both strengths are still 0, so the larger one is 0 as well. The tilt must then be 0 in each
  // mode, and not the result of a division by it.
  for (int mode : {0, 1, 3}) {
    SCOPED_TRACE(mode);
    brush.swingMode.SetValue(mode);
    DS_FX_Constructor& drawn = Drawn(brush, 0.5f);
    ExpectNear(Values(drawn, "amplitude", 1), {0});
    ExpectNear(Values(drawn, "p_amplitude", 1), {0});
  }
  brush.swingMode.SetValue(0);
  // 500 is the strength at which the scale is 1: one radian, an amplitude of cos(1) - 1 = -0.46
  // and a p_amplitude of about 252.4.
  brush.strengthA.SetValue(500);
  DS_FX_Constructor& drawn = Drawn(brush);
  ExpectNear(Values(drawn, "amplitude", 1), {std::fabs(std::cos(1.0f)) - 1});
  ExpectNear(Values(drawn, "p_amplitude", 1), {std::sin(1.0f) * 30 * 10}, 1e-3f);

  // The larger strength scales the tilt to 1 radian: B of 1000 turns the other way by 1, x 2.
  brush.swingMode.SetValue(1);
  brush.strengthB.SetValue(1000);
  DS_FX_Constructor& other = Drawn(brush);
  // The factor 2 is 1000 / 500. The amplitude is even in the angle and keeps its sign, about
  // -0.92, while p_amplitude follows the sine and turns negative, about -504.9.
  ExpectNear(Values(other, "amplitude", 1), {(std::fabs(std::cos(1.0f)) - 1) * 2});
  ExpectNear(Values(other, "p_amplitude", 1), {-std::sin(1.0f) * 30 * 2 * 10}, 1e-3f);
}

TEST_F(BrushValuesTest, StretchAmountFollowsItsSideAndTheTimeline) {
  DS_StretchFX brush;
  brush.effectLink = BuiltinEffect(kStretchEffect);
  brush.centre.SetValue(kSceneMiddle);
  // Both strengths are equal, so only the sign can tell the sides apart: 100 is 1, halved by the
  // timeline, negative in mode 0 and positive in mode 1.
  brush.strengthA.SetValue(100);
  brush.strengthB.SetValue(100);
  brush.timing.SetTiming(std::make_unique<FixedTimeline>(0.5f));
  brush.swingMode.SetValue(0);
  ExpectNear(Values(Drawn(brush), "amplitude", 1), {-0.5f});
  brush.swingMode.SetValue(1);
  ExpectNear(Values(Drawn(brush), "amplitude", 1), {0.5f});
}

TEST_F(BrushValuesTest, ANeverPlacedBrushMovesToTheMiddleOfTheScene) {
  DS_ExpandFX brush;
  brush.centre.SetValue(D3DXVECTOR3(10, 20, 0));
  auto& kept = static_cast<DS_CentralBased&>(Drawn(brush));
  EXPECT_EQ(kept.centre.Value(), D3DXVECTOR3(10, 20, 0)) << "placed: it stays";

  // A value of 0 marks the brush as never placed. It is set before Clone, so the copy takes it
  // over together with the centre (10, 20).
  brush.keepGuid = 0;
  int told = 0;
  std::unique_ptr<DS_FX_Constructor> copy = brush.Clone();
  auto& central = static_cast<DS_CentralBased&>(*copy);
  // Counts the notices from the centre through a reference to told, so the count can be read
  // outside the listener.
  struct Counter : MediaControl {
    explicit Counter(int& n) : n(n) {}
    void OnParamChanged(MediaControl*) override { ++n; }
    int& n;
  } counter(told);
  // Added after Clone and just before Prepare, so that only changes made by Prepare are counted.
  central.centre.AddControl(&counter);
  central.Prepare(nullptr);
  // The counter is destroyed before the copy, being declared after it, so it has to be taken off
  // the centre while both still exist.
  central.centre.RemoveControl(&counter);
  EXPECT_EQ(central.centre.Value(), kSceneMiddle);
  // The move also marks the brush as placed, and its listeners are told exactly once.
  EXPECT_EQ(central.keepGuid, 1);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(DS_ExpandFX().centre.Value(), D3DXVECTOR3(0, 0, 0)) << "a new brush starts at 0";
}

// On a canvas without a picture, in a scene and a target of no size, with a scale of 0 and the
// zero defaults, every kind sets finite values.
TEST_F(BrushValuesTest, EmptySizesGiveFiniteValues) {
  DS_2D_Light empty;
  DocumentTlsSlot::Install(std::make_unique<DS_DocResManager>());
  RenderContext bare;
  // The slot takes the address of a local, which therefore has to outlive each use of the slot in
  // the loop.
  RenderContextTlsSlot::Set(&bare);

  // The kind's own parameters; those it sets only in some cases may keep their defaults.
  struct Case {
    std::u16string_view kind;
    // Each pair is a parameter name and the number of floats to read from it.
    std::vector<std::pair<const char*, int>> values;
  };
  const std::pair<const char*, int> kCommon[] = {{"Scale", 2}, {"mask_position", 2}};
  const Case cases[] = {
      {u"DS_WavesFX", {{"frequency", 1}, {"amplitude", 1}}},
      {u"DS_RadialWaveFX", {{"bg_scale_factor", 2}, {"center", 2}, {"frequency", 1}}},
      {u"DS_ExpandFX", {{"Scale", 4}, {"Center", 2}}},
      {u"DS_RotationFX", {{"coord_transf", 4}, {"offset", 2}}},
      {u"DS_BendFX", {{"Scale", 4}, {"Center", 2}}},
      {u"DS_QuorbelRadial", {{"Amplitude", 2}}},
      {u"DS_QuorbelVortical", {{"ElipsDeform", 1}}},
      {u"DS_PerspectiveFX",
       {{"Ln", 3}, {"Lt", 3}, {"t", 2}, {"n", 2}, {"amplitude", 1}, {"p_amplitude", 1}}},
      {u"DS_StretchFX", {{"Ln", 3}, {"Lt", 3}, {"t", 2}, {"n", 2}, {"amplitude", 1}}},
      {u"DS_ColorShiftFX", {{"color_shift", 1}, {"val_shift", 2}, {"sat_shift", 2}}},
      {u"DS_SaturationWaveFX", {{"BgSize", 2}, {"WavePos", 2}, {"WaveDir", 2}, {"WaveFreq", 1}}},
      // Its band of no width makes "WaveFreq" +inf on purpose: a hard edge.
      {u"DS_SaturationFX", {{"BgSize", 2}, {"WavePos", 2}, {"WaveDir", 2}}},
      {u"DS_DayToNight", {{"Scale", 4}, {"Fade", 1}}},
      {u"DS_LightFX", {{"multiplier", 1}}},
      {u"DS_LightFX_II", {{"BlendColor", 4}}},
      {u"DS_LightWaveFX", {{"BgSize", 2}, {"WavePos", 2}, {"WaveDir", 2}, {"BlendColor", 4}}},
      {u"DS_EraseLayerFX", {{"mask_mod", 2}}},
      {u"DS_BlureFX", {{"Radius", 1}, {"PixelSize", 2}}},
      {u"DS_PatternBrush", {{"mix_color", 4}}},
      {u"DS_PatternBrushC", {{"mix_color", 4}}},
      {u"DS_HeatDistortion", {{"bump_scale", 2}, {"Offset", 2}, {"Scale", 4}}},
      {u"DS_BumpFX", {{"BumpStep", 2}, {"BumpTexScale", 4}, {"LightDir", 3}, {"Animator", 2}}},
      {u"DS_MoveFX", {{"Direction", 2}}},
      {u"DS_QuorbelLinear", {{"Direction", 2}, {"Shift", 1}}},
      {u"DS_WaterfallFX",
       {{"base_color", 3},
        {"treshold", 1},
        {"shift", 2},
        {"transluency", 1},
        {"noise_shift", 2},
        {"bump_scale", 2},
        {"noise_amplitude", 1}}},
      {u"DS_CloudFX",
       {{"Threshold", 1},
        {"Density", 1},
        {"Velocity", 2},
        {"mask_tex_shift", 4},
        {"PX_Transform", 1},
        {"PY_TransformH", 1},
        {"PY_TransformZ", 1},
        {"tex_shift", 4}}},
      {u"DS_WaterFX",
       {{"P1", 3},
        {"P2", 3},
        {"Vhalf", 3},
        {"BampTrans", 4},
        {"Time", 1},
        {"Direction1", 2},
        {"Direction2", 2},
        {"Shadows", 1},
        {"Color", 3}}},
      {u"DS_BackgroundCopy", {{"offset", 2}}},
      {u"DS_FireFX",
       {{"bg_scale_factor", 2},
        {"ColorK1", 3},
        {"ColorK2", 3},
        {"Brightness", 1},
        {"Density", 1},
        {"c11", 2},
        {"c12", 2},
        {"c13", 2}}},
  };
  // Walks the registered kinds and not the table, so a kind added to the list without a case here
  // is reported. The loop then goes on, and the remaining kinds are still checked.
  for (const BrushKind& kind : BrushKinds()) {
    SCOPED_TRACE(ToUtf8(kind.className));
    const auto c = std::find_if(std::begin(cases), std::end(cases),
                                [&](const Case& entry) { return entry.kind == kind.className; });
    if (c == std::end(cases)) {
      ADD_FAILURE() << ToUtf8(kind.className) << " has no case in EmptySizesGiveFiniteValues";
      continue;
    }
    std::unique_ptr<DS_FX_Constructor> brush = kind.make();
    LinkEffect(*brush);
    // Scale, placement and target point are set before Clone, as the copy is the one prepared and
    // drawn.
    brush->scale.SetValue(0);
    brush->keepGuid = 0;
    brush->SetTargetPoint(3, 4, 0);
    std::unique_ptr<DS_FX_Constructor> copy = brush->Clone();
    copy->Prepare(nullptr);
    // The first tick gives a starting time and the second lets 0.1 seconds pass, so values that
    // depend on elapsed time are covered too.
    copy->Tick(0.0f);
    copy->Tick(0.1f);
    // The reads below go through this pointer, so a kind without an effect ends the test here.
    ASSERT_TRUE(copy->effect);
    copy->Draw(empty);
    // The shared parameters where the kind's effect has them, the kind's own always.
    for (const auto& [name, count] : kCommon) {
      Floats v(size_t(count), 0.0f);
      // A failed read means that this effect lacks the shared parameter, which is allowed and
      // skipped.
      if (gfx::Succeeded(copy->effect->GetFloatArray(name, v.data(), uint32_t(count)))) {
        for (float x : v)
          EXPECT_TRUE(std::isfinite(x)) << name;
      }
    }
    for (const auto& [name, count] : c->values) {
      for (float v : Values(*copy, name, count))
        EXPECT_TRUE(std::isfinite(v)) << name;
    }
  }
  // Puts the fixture's own context back before the local one goes out of scope, so the slot is not
  // left pointing at it.
  RenderContextTlsSlot::Set(&Context());
}

}  // namespace
}  // namespace fx_test
