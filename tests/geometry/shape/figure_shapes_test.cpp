// The figure shapes: rectangle, sector, spiral and sphere.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/math/angles.h"
#include "core/param/owned_control_list.h"
#include "geometry/shape/zkw_vgeom2d_rect.h"
#include "geometry/shape/zkw_vgeom2d_sector.h"
#include "geometry/shape/zkw_vgeom2d_sphere.h"
#include "geometry/shape/zkw_vgeom2d_spiral.h"
#include "platform/math/d3dx_expect.h"

namespace {

using V = D3DXVECTOR3;

// The untouched rectangle is 600 wide and 400 high around the origin, so 300 and 200 are the
// limits in x and y. Points on the edge count as inside, and z plays no part: (-300, -200, 5) is
// contained although the shape lies at z = 0.
TEST(RectShape, ContainsAndPoints) {
  ZKW_VGeom2D_Rect rect;
  EXPECT_TRUE(rect.Contains({300, 200, 0}));
  EXPECT_TRUE(rect.Contains({-300, -200, 5}));
  EXPECT_FALSE(rect.Contains({300.5f, 0, 0}));
  EXPECT_FALSE(rect.Contains({0, -201, 0}));
  V point, direction(7, 7, 7);
  float uv[2] = {1, 1};
  // uv runs from 0 to 1 across the whole size, so (1, 1) gives x = 600 * (1 - 0.5) = 300 and y =
  // 400 * (1 - 0.5) = 200.
  ASSERT_TRUE(rect.PointAt(uv, &point, &direction));
  EXPECT_EQ(point, V(300, 200, 0));
  EXPECT_EQ(direction, V(7, 7, 7)) << "no direction";
  rect.position.SetValue({10, 20, 3});
  // u = 0.5 stays at the centre x of 10, and v = 0 lies half the height below the centre: 20 - 200
  // = -180. The z comes from the position.
  ASSERT_TRUE(rect.PointAtUV(0.5f, 0, &point, nullptr));
  EXPECT_EQ(point, V(10, -180, 3));
  EXPECT_EQ(rect.GetSpanAcross(0), 400.0f);
  EXPECT_EQ(rect.GetSpanAlong(0), 600.0f);
  V tangent, normal;
  ASSERT_TRUE(rect.NormalAtParam(point, uv, &tangent, &normal));
  EXPECT_EQ(tangent, V(1, 0, 0));
  EXPECT_EQ(normal, V(-0.0f, 1, 0));
  // Float equality treats -0 and +0 as the same, so the comparison above can't see the sign of x
  // and it needs a check of its own.
  EXPECT_TRUE(std::signbit(normal.x));
}

TEST(RectShape, ClipRayLeavesThroughTheSideItMeets) {
  ZKW_VGeom2D_Rect rect;
  const struct {
    V from, along, exit;
  } cases[] = {
      {{0, 0, 0}, {1, 1, 0}, {200, 200, 0}},  // the x side is out of range: the y side
      {{0, 0, 0}, {1, 0, 0}, {300, 0, 0}},
      {{0, 0, 0}, {-1, 0.1f, 0}, {-300, 30, 0}},
      {{100, 0, 0}, {0, -1, 0}, {100, -200, 0}},
      {{300, 200, 0}, {1, 1, 0}, {300, 200, 0}},  // a corner: both sides, the y side wins
      {{10, 20, 4}, {0, 0, 0}, {10, 20, 4}},      // no direction: the start itself
  };
  for (const auto& c : cases) {
    // A value that no case expects, so a call that returns true without writing the exit is
    // caught.
    V exit(9, 9, 9);
    ASSERT_TRUE(rect.ClipRay(c.from, c.along, &exit));
    ExpectNear(exit, c.exit, 1e-3f);
  }
  V exit(9, 9, 9);
  EXPECT_FALSE(rect.ClipRay({400, 0, 0}, {1, 0, 0}, &exit)) << "a start outside";
  EXPECT_EQ(exit, V(9, 9, 9));

  // The limits move with the position: along the diagonal from (1000, 0) the y side at 200 is met
  // before the x side at 1300, which gives (1200, 200). The exit takes its z of 5 from the shape,
  // not from the ray's start at z = 0.
  rect.position.SetValue({1000, 0, 5});
  ASSERT_TRUE(rect.ClipRay({1000, 0, 0}, {1, 1, 0}, &exit));
  EXPECT_EQ(exit, V(1200, 200, 5));
}

TEST(RectShape, NormalOfTheNearestSide) {
  ZKW_VGeom2D_Rect rect;
  V normal;
  // (290, 10) is 10 away from the right side and 190 from the upper one, so the x side wins. The
  // sign of the normal then follows the sign of the coordinate.
  EXPECT_EQ(*rect.NormalAt(&normal, {290, 10, 0}), V(1, 0, 0));
  EXPECT_EQ(*rect.NormalAt(&normal, {-290, 10, 0}), V(-1, 0, 0));
  EXPECT_EQ(*rect.NormalAt(&normal, {0, 0, 0}), V(0, 1, 0)) << "+0 counts as positive";
  // -0 < 0 is false, so a plain comparison would answer (0, 1, 0) here. The expected result
  // depends on the sign bit of y.
  EXPECT_EQ(*rect.NormalAt(&normal, {0, -0.0f, 0}), V(0, -1, 0));
  EXPECT_EQ(*rect.NormalAt(&normal, {5, -150, 0}), V(0, -1, 0));
  // In a 100 by 100 square the point (10, 10) is 40 away from both the right and the upper side.
  rect.width.SetValue(100);
  rect.height.SetValue(100);
  EXPECT_EQ(*rect.NormalAt(&normal, {10, 10, 0}), V(0, 1, 0)) << "a tie picks the y side";
}

TEST(RectShape, CallbacksFollowTheGeometryUntilCleared) {
  ZKW_VGeom2D_Rect rect;
  // The callbacks hold a reference to this counter. It is declared before the list and so is
  // destroyed after it.
  int calls = 0;
  OwnedControlList list;
  rect.AttachParamCallbacks(list, [&calls] { ++calls; });
  EXPECT_EQ(list.Size(), 3u) << "position, width and height";
  // The new value must differ from the default width of 600, or the callback would not run.
  rect.width.SetValue(601);
  EXPECT_EQ(calls, 1);
  rect.width.SetValue(601);
  EXPECT_EQ(calls, 1) << "an unchanged value tells nobody";
  rect.position.SetValue({1, 0, 0});
  rect.height.SetValue(1);
  EXPECT_EQ(calls, 3);
  // Clearing the list takes its controls off the rectangle's parameters, so the change of width
  // that follows is no longer counted.
  list.Clear();
  rect.width.SetValue(5);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(rect.width.ControlCount(), 1) << "only the undo control is left";

  // A list that outlives its shape.
  auto sector = std::make_unique<ZKW_VGeom2D_Sector>();
  sector->AttachParamCallbacks(list, [&calls] { ++calls; });
  sector->innerRadius.SetValue(5);
  EXPECT_EQ(calls, 4);
  // The shape goes first while the list still holds controls attached to its parameters. Clear
  // then has to work without reaching into the destroyed sector.
  sector.reset();
  list.Clear();

  ZKW_VGeom2D_Sphere sphere;
  sphere.AttachParamCallbacks(list, [&calls] { ++calls; });
  EXPECT_EQ(list.Size(), 0u) << "the sphere watches nothing";
}

TEST(SectorShape, PointsNormalsAndSpans) {
  ZKW_VGeom2D_Sector sector;
  V point;
  float uv[2] = {0, 0.5f};
  // u runs from the outer radius at 0 to the inner radius at 1, and v runs along the sweep. With v
  // = 0.5 the angle is the sector's direction itself, here 0, which gives (400, 0).
  ASSERT_TRUE(sector.PointAt(uv, &point, nullptr));
  ExpectNear(point, {400, 0, 0}, 1e-3f);
  EXPECT_EQ(sector.GetSpanAlong(0), 400.0f);
  EXPECT_NEAR(sector.GetSpanAcross(0), 400 * kTwoPi, 1e-3f);

  // v = 0 on the edge at direction + sweep / 2: 90 degrees turns towards -y.
  sector.sweep.SetValue(180);
  sector.innerRadius.SetValue(100);
  uv[1] = 0;
  ASSERT_TRUE(sector.PointAt(uv, &point, nullptr));
  ExpectNear(point, {0, -400, 0}, 1e-3f);
  // The other end of both ranges: v = 1 lies 90 degrees to the other side of the direction, and u
  // = 1 is the inner radius, so the point is (0, 100).
  uv[0] = 1;
  uv[1] = 1;
  ASSERT_TRUE(sector.PointAt(uv, &point, nullptr));
  ExpectNear(point, {0, 100, 0}, 1e-3f);
  EXPECT_EQ(sector.GetSpanAlong(0), 300.0f);
  // The argument is u, so 1 measures the arc on the inner edge: radius 100 times the sweep of pi.
  EXPECT_NEAR(sector.GetSpanAcross(1), 100 * kPi, 1e-3f);

  V normal, tangent;
  // The ring reaches from 100 to 400. Radius 200 is nearer to the inner edge, so its normal points
  // to the centre, while 300 is nearer to the outer edge and its normal points away.
  ExpectNear(*sector.NormalAt(&normal, {200, 0, 0}), {-1, 0, 0});
  ExpectNear(*sector.NormalAt(&normal, {300, 0, 0}), {1, 0, 0});
  ExpectNear(*sector.NormalAt(&normal, {0, 0, 0}), {0, 0, 0});  // no direction at the centre
  sector.innerRadius.SetValue(400);
  ExpectNear(*sector.NormalAt(&normal, {0, 200, 0}), {0, 1, 0});  // no ring when Ri = R
  ASSERT_TRUE(sector.NormalAtParam({0, 200, 0}, uv, &tangent, &normal));
  // The tangent points to the centre, the way u grows from the outer to the inner radius, and the
  // normal is at a right angle to it.
  ExpectNear(tangent, {0, -1, 0});
  ExpectNear(normal, {-1, 0, 0});
}

TEST(SpiralShape, PointsAlongTheArms) {
  ZKW_VGeom2D_Spiral spiral;
  V point;
  for (float v : {0.0f, 0.3f, 0.99f}) {
    float uv[2] = {0, v};
    ASSERT_TRUE(spiral.PointAt(uv, &point, nullptr));
    EXPECT_EQ(point, V(0, 0, 0)) << "the centre for any v";
  }
  float uv[2] = {1, 0};
  ASSERT_TRUE(spiral.PointAt(uv, &point, nullptr));
  // The point is still 300 from the centre, since 113.07² + 277.88² is about 300². The twist
  // changes the angle of a point, not its distance.
  ExpectNear(point, {113.07f, 277.88f, 0}, 0.02f);
  EXPECT_EQ(spiral.GetSpanAlong(0), 300.0f);
  EXPECT_EQ(spiral.GetSpanAcross(0), 0.0f);

  // v = 1/3 starts the second of three arms, 120 degrees on; an untwisted arm is straight.
  spiral.arms.twist.SetValue(0);
  uv[1] = 1.0f / 3;
  ASSERT_TRUE(spiral.PointAt(uv, &point, nullptr));
  ExpectNear(point, {300 * std::cos(2.0943952f), -300 * std::sin(2.0943952f), 0}, 0.02f);

  // No arms count as one, instead of dividing by zero.
  spiral.arms.armCount.SetValue(0);
  spiral.arms.armSpan.SetValue(90);
  // A single arm 90 degrees wide is halved by v = 0.5, so the point lies at 45 degrees, or
  // 0.7853982 radians. Angles turn towards -y here as they do in the sector.
  uv[1] = 0.5f;
  ASSERT_TRUE(spiral.PointAt(uv, &point, nullptr));
  ExpectNear(point, {300 * std::cos(0.7853982f), -300 * std::sin(0.7853982f), 0}, 0.02f);
}

TEST(SpiralShape, TangentsAreFiniteEverywhere) {
  ZKW_VGeom2D_Spiral spiral;
  spiral.position.SetValue({10, 10, 0});
  V tangent, normal;
  const float uv[2] = {0, 0};
  // At the centre the offset d is zero and has no direction to normalise, so a fixed unit vector
  // is the answer instead of NaN.
  ASSERT_TRUE(spiral.TangentAt({10, 10, 0}, uv, &tangent));
  EXPECT_EQ(tangent, V(1, 0, 0)) << "at the centre";
  EXPECT_EQ(*spiral.NormalAt(&normal, {10, 10, 0}), V(1, 0, 0));

  // With the twist, the tangent of the bent circle: q = 1 / (t 2 pi k).
  const float q = 1.0f / (-1.0f * 2 * kPi * spiral.arms.twist.Scaled());
  ASSERT_TRUE(spiral.TangentAt({13, 14, 0}, uv, &tangent));
  // The point is d = (3, 4) from the position, with |d| = 5. The expected vector is the quarter
  // turn (-4, 3) plus -q times the unit offset (0.6, 0.8), normalised afterwards.
  V expected(-4 - 0.6f * q, 3 - 0.8f * q, 0);
  expected /= std::sqrt(expected.x * expected.x + expected.y * expected.y);
  ExpectNear(tangent, expected);
  ASSERT_TRUE(spiral.NormalAtParam({13, 14, 0}, uv, &tangent, &normal));
  // This normal is the quarter turn of the unit offset (0.6, 0.8), so q does not enter into it.
  ExpectNear(normal, {0.8f, -0.6f, 0});

  // Without a twist, the limit: -t d / |d|, outwards for turn 0 and inwards for turn 1.
  spiral.arms.twist.SetValue(0);
  // With a twist of 0 the formula for q above would divide by zero, so this case needs the limit.
  // For turn 0, t is -1 and the result is +d / |d| = (0.6, 0.8).
  ASSERT_TRUE(spiral.TangentAt({13, 14, 0}, uv, &tangent));
  ExpectNear(tangent, {0.6f, 0.8f, 0});
  spiral.arms.turn.SetValue(1);
  ExpectNear(*spiral.NormalAt(&normal, {13, 14, 0}), {-0.6f, -0.8f, 0});
}

TEST(SphereShape, PointAtIsTheCentre) {
  ZKW_VGeom2D_Sphere sphere;
  sphere.position.SetValue({1, 2, 3});
  V point(9, 9, 9), direction(7, 7, 7), normal;
  float uv[2] = {0.3f, 0.6f};
  // The uv values have no influence, and the direction is left as it was even though the call
  // succeeds.
  ASSERT_TRUE(sphere.PointAt(uv, &point, &direction));
  EXPECT_EQ(point, V(1, 2, 3));
  EXPECT_EQ(direction, V(7, 7, 7));
  ASSERT_TRUE(sphere.PointAtUV(1, 1, &point, nullptr));
  EXPECT_EQ(point, V(1, 2, 3));
  ExpectNear(*sphere.NormalAt(&normal, {1, 2, 8}), {0, 0, 1});
  // The sphere has no tangent and no normal by parameter, and it contains no point, not even its
  // own centre. Callers have to check the result before they use the vectors.
  EXPECT_FALSE(sphere.TangentAt(point, uv, &direction));
  EXPECT_FALSE(sphere.NormalAtParam(point, uv, &direction, &normal));
  EXPECT_FALSE(sphere.Contains(point));
}

}  // namespace
