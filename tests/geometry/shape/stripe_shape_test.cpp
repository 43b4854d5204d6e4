// The stripe shape: a band of varying width along a curve shape.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "geometry/graph/vgraph_line.h"
#include "geometry/shape/curve_shape_kinds.h"
#include "geometry/shape/shape_fixture.h"
#include "geometry/shape/zkw_vgeom2d_stripe.h"
#include "platform/math/d3dx_expect.h"

namespace {

using V = D3DXVECTOR3;

// A stripe along the polyline (0, 0) - (100, 0) with width value `width`.
std::unique_ptr<ZKW_VGeom2D_Stripe> StraightStripe(unsigned width) {
  auto stripe = std::make_unique<ZKW_VGeom2D_Stripe>();
  stripe->curve.Get()->InitAsSegment(0, 0, 0, 100, 0, 0);
  stripe->width.value.SetValue(width);
  // This has to come last, because the offsetter is built for the curve and the width as they are
  // at this moment.
  stripe->RebuildOffsetter();
  return stripe;
}

TEST(StripeShape, DefaultStripeIsItsCentreLine) {
  ZKW_VGeom2D_Stripe fresh;
  ASSERT_NE(dynamic_cast<ZKW_VGeom2D_Polyline*>(fresh.curve.Get()), nullptr);
  EXPECT_EQ(fresh.curve.Get()->Length(), 0.0f);
  EXPECT_EQ(fresh.start.Value(), 0u);
  EXPECT_EQ(fresh.end.Value(), 100u);

  auto stripe = StraightStripe(0);
  V point;
  for (float v : {0.0f, 0.5f, 1.0f}) {
    float uv[2] = {0.25f, v};
    // With a width of 0 both edges fall on the centre line, so v has no effect and u = 0.25 gives
    // x = 25 each time.
    ASSERT_TRUE(stripe->PointAt(uv, &point, nullptr));
    ExpectNear(point, {25, 0, 0}, 1e-4f);
  }
  EXPECT_EQ(stripe->GetSpanAcross(0.5f), 0.0f);
  EXPECT_FLOAT_EQ(stripe->GetSpanAlong(0), 100.0f);
  ExpectNear(*stripe->GetCenter(&point), {50, 0, 0}, 1e-4f);
  EXPECT_FALSE(stripe->IsClosed());
}

TEST(StripeShape, StartAndEndRemapUAndWriteItBack) {
  auto stripe = StraightStripe(0);
  stripe->start.SetValue(20);
  stripe->end.SetValue(60);
  V point;
  float uv[2] = {0.5f, 0.5f};
  ASSERT_TRUE(stripe->PointAt(uv, &point, nullptr));
  // The range from 20 to 60 percent turns u = 0.5 into 0.2 + 0.5 * (0.6 - 0.2) = 0.4. The caller's
  // array is changed, so passing the same array a second time would remap it again.
  EXPECT_FLOAT_EQ(uv[0], 0.4f);
  ExpectNear(point, {40, 0, 0}, 1e-3f);
  // PointAtUV does not apply start and end: u = 0.5 is the middle of the whole curve at x = 50,
  // not the 40 that PointAt gave.
  ASSERT_TRUE(stripe->PointAtUV(0.5f, 0.5f, &point, nullptr));
  ExpectNear(point, {50, 0, 0}, 1e-3f);
}

TEST(StripeShape, OffsetsAcrossTheBandAndTheirDirections) {
  auto stripe = StraightStripe(10);
  V point, direction;
  float uv[2] = {0.5f, 0};
  // The offset is (v - 0.5) times the width, so v = 0 gives -5 and v = 1 gives +5 for a width of
  // 10.
  ASSERT_TRUE(stripe->PointAt(uv, &point, &direction));
  ExpectNear(point, {50, 5, 0}, 1e-3f);  // offset -5 lies on the left of +x
  // The direction is the quarter turn of what the curve answers, negated on the right. An offset
  // curve answers its ring normal (0, 1, 0), so the band's direction runs along the curve.
  ExpectNear(direction, {-1, 0, 0});
  uv[1] = 1;
  ASSERT_TRUE(stripe->PointAt(uv, &point, &direction));
  ExpectNear(point, {50, -5, 0}, 1e-3f);  // offset +5 lies on the right
  ExpectNear(direction, {1, 0, 0});
  EXPECT_FLOAT_EQ(stripe->GetSpanAcross(0.3f), 10.0f);

  // The spread and the envelope narrow the band.
  stripe->width.spread.SetValue(50);
  stripe->width.envelope.SetGraph(DS_SafePtr<ZKW_VGraph>(
      std::make_unique<ZKW_VGraph_Line>(std::vector<ZKW_VGraph_Line::Point>{{0, 1}, {1, 0}})));
  // A spread of 50 percent halves the width of 10 to 5, and the envelope, which falls from 1 to 0,
  // halves it again at u = 0.5. The edge at v = 1 is then 2.5 / 2 = 1.25 from the centre line.
  EXPECT_FLOAT_EQ(stripe->GetSpanAcross(0.5f), 2.5f);
  uv[0] = 0.5f;
  uv[1] = 1;
  ASSERT_TRUE(stripe->PointAt(uv, &point, nullptr));
  ExpectNear(point, {50, -1.25f, 0}, 1e-3f);

  // An offset past the band the offsetter was built for has no point.
  stripe->width.spread.SetValue(0);
  stripe->width.envelope.SetGraph(DS_SafePtr<ZKW_VGraph>(
      std::make_unique<ZKW_VGraph_Line>(std::vector<ZKW_VGraph_Line::Point>{{0, 3}, {1, 3}})));
  point = {7, 7, 7};
  // The envelope of 3 makes the width 30 and the offset 15, but the offsetter was built for a
  // width of 10 and has not been rebuilt. The call fails and leaves the point as it was.
  EXPECT_FALSE(stripe->PointAt(uv, &point, &direction));
  EXPECT_EQ(point, V(7, 7, 7));
}

TEST(StripeShape, ReadingBuildsTheOffsetterForTheWidth) {
  RegisterShapeClasses();
  const std::unique_ptr<ZKW_VGeom2D> back = ReadWhole(SavedBytes(*StraightStripe(10)));
  ASSERT_NE(back, nullptr);
  V point;
  // RebuildOffsetter is not called here, so the edge point at -5 can be found only if reading the
  // record has built the offsetter.
  ASSERT_TRUE(back->PointAtUV(0.5f, 1, &point, nullptr));
  ExpectNear(point, {50, -5, 0}, 1e-3f);
}

TEST(StripeShape, NormalPointsToTheSideOfThePoint) {
  auto stripe = StraightStripe(10);
  V normal;
  // An offset curve finds no nearest segment.
  ExpectNear(*stripe->NormalAt(&normal, {50, 3, 0}), {1, 0, 0});

  auto cubic = std::make_unique<ZKW_VGeom2D_CubicSpline>();
  DX_BSplinePnt a(0, 0), b(100, 0);
  cubic->AppendNode(&a);
  cubic->AppendNode(&b);
  cubic->GetCurve().Rebuild();
  stripe->curve.Set(std::move(cubic));
  // On a curve that does find its nearest segment, the normal takes the side of the point: up for
  // y = 3 and down for y = -3.
  ExpectNear(*stripe->NormalAt(&normal, {50, 3, 0}), {0, 1, 0});
  ExpectNear(*stripe->NormalAt(&normal, {50, -3, 0}), {0, -1, 0});
  // Without a width there are no sides to tell apart, so a point above the line gets the same
  // downward normal as one below it.
  stripe->width.value.SetValue(0);
  ExpectNear(*stripe->NormalAt(&normal, {50, 3, 0}), {0, -1, 0});  // the plain curve's normal
  V tangent;
  const float uv[2] = {0.5f, 0.5f};
  ASSERT_TRUE(stripe->TangentAt({0, 0, 0}, uv, &tangent));
  ExpectNear(tangent, {1, 0, 0});
}

TEST(StripeShape, WithoutACurveEveryQueryAnswersEmpty) {
  ZKW_VGeom2D_Stripe stripe;
  stripe.width.value.SetValue(4);
  stripe.curve.Set(nullptr);
  ASSERT_EQ(stripe.curve.Get(), nullptr);
  // Rebuilding with no curve has to be harmless, since the holder can be empty after a record with
  // an unsuitable centre line is read.
  stripe.RebuildOffsetter();
  V point(7, 7, 7), direction;
  float uv[2] = {0.5f, 0.5f};
  EXPECT_FALSE(stripe.PointAt(uv, &point, &direction));
  EXPECT_FALSE(stripe.PointAtUV(0.5f, 0.5f, &point, nullptr));
  EXPECT_FALSE(stripe.RandomPoint(&point, uv));
  EXPECT_EQ(point, V(7, 7, 7));
  // Here the point is overwritten with zeros, unlike in the failed calls above, because GetCenter
  // and NormalAt have no way to report failure by a bool.
  EXPECT_EQ(*stripe.GetCenter(&point), V(0, 0, 0));
  EXPECT_EQ(*stripe.NormalAt(&point, {1, 1, 0}), V(0, 0, 0));
  EXPECT_FALSE(stripe.TangentAt({1, 1, 0}, uv, &point));
  EXPECT_FALSE(stripe.NormalAtParam({1, 1, 0}, uv, &point, &direction));
  EXPECT_FALSE(stripe.IsClosed());
  EXPECT_FALSE(stripe.IsClosedV());
  EXPECT_EQ(stripe.GetSpanAlong(0), 0.0f);
  // The width across depends on the width settings alone, so it is still 4 without a curve.
  EXPECT_EQ(stripe.GetSpanAcross(0), 4.0f);
}

TEST(StripeShape, CloneSharesTheCurveAndTheEnvelope) {
  auto stripe = StraightStripe(6);
  stripe->end.SetValue(50);
  std::unique_ptr<ZKW_VGeom2D> copy = stripe->Clone();
  auto& clone = dynamic_cast<ZKW_VGeom2D_Stripe&>(*copy);
  // The clone holds the same curve object, not a copy, so an edit of the curve through one stripe
  // shows in the other. The plain parameters are separate values.
  EXPECT_EQ(clone.curve.Get(), stripe->curve.Get());
  EXPECT_EQ(clone.width.envelope.Graph(), stripe->width.envelope.Graph());
  EXPECT_EQ(clone.width.value.Value(), 6u);
  EXPECT_FLOAT_EQ(clone.end.Scaled(), 0.5f);
  // The original is destroyed before the clone is asked for a point, so the clone must keep the
  // shared curve alive and have an offsetter of its own to use.
  stripe.reset();
  V point;
  float uv[2] = {1, 0.5f};
  // With the end at 50 percent, u = 1 is remapped to 0.5, which is x = 50. At v = 0.5 the offset
  // is 0, so the point is on the centre line.
  ASSERT_TRUE(clone.PointAt(uv, &point, nullptr));
  ExpectNear(point, {50, 0, 0}, 1e-3f);

  // A closed centre line closes the stripe.
  auto loop = std::make_unique<ZKW_VGeom2D_Loop>();
  loop->InitAsSegment(0, 0, 0, 10, 10, 0);
  clone.curve.Set(std::move(loop));
  EXPECT_TRUE(clone.IsClosed());
}

}  // namespace
