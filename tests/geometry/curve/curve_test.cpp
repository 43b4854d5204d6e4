/*
 * Checks the length, point, direction and nearest-point queries of a curve, and the cursor that
 * walks along it, mostly on short polylines whose answers can be worked out by hand. PolylineCurve
 * gives one sample per point, so the expected lengths and tangents follow directly from the listed
 * points. A query on the curve takes its length from the start, while a cursor carries its place
 * from one Advance to the next, so the order of those calls matters. Random polylines then hold
 * many small steps against one jump.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "geometry/curve/polyline_curve.h"
#include "platform/math/d3dx_expect.h"

namespace {

using V = D3DXVECTOR3;

bool Finite(const V& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A sample holds the length of the segment that leaves it and the running total at that segment's
// end: 5, then 5 + 2 = 7. The last sample has no segment to leave by and holds 0 in both, so the
// total of 7 can't be read from it.
TEST(CurveSamples, LengthsFollowThePoints) {
  const PolylineCurve curve({{0, 0, 0}, {3, 4, 0}, {3, 4, 2}});
  const auto& s = curve.Samples();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].segmentLength, 5.0f);
  EXPECT_EQ(s[0].cumulativeLength, 5.0f);
  EXPECT_EQ(s[1].segmentLength, 2.0f);
  EXPECT_EQ(s[1].cumulativeLength, 7.0f);
  EXPECT_EQ(s[2].segmentLength, 0.0f);
  EXPECT_EQ(s[2].cumulativeLength, 0.0f);
  EXPECT_EQ(curve.TotalLength(), 7.0f);

  std::vector<std::pair<float, float>> lengths;
  curve.ForEachLength([&](const float& a, const float& b) { lengths.emplace_back(a, b); });
  EXPECT_EQ(lengths, (std::vector<std::pair<float, float>>{{0, 5}, {5, 7}}));
  int segments = 0;
  // The count goes up before the comparison, so s[segments] is the sample at the segment's far
  // end.
  curve.ForEachSegment([&](const V&, const V& to) {
    ++segments;
    EXPECT_EQ(to, s[segments].position);
  });
  EXPECT_EQ(segments, 2);
}

TEST(CurveQueries, ShortLists) {
  const PolylineCurve empty({});
  const PolylineCurve single({{2, 3, 0}});
  V point(9, 9, 9), direction(9, 9, 9);
  // With no point or one point there is no segment, so these queries fail.
  for (const PolylineCurve* c : {&empty, &single}) {
    EXPECT_EQ(c->TotalLength(), 0.0f);
    EXPECT_FALSE(c->ClosestPoint({0, 0, 0}, &point, &direction));
    EXPECT_FALSE(c->DirectionAtLength(0.0f, &direction));
  }
  EXPECT_EQ(point, V(9, 9, 9)) << "outputs untouched";

  // Unlike the queries above, PointAtLength writes its outputs even when it fails: the origin and
  // the +x direction.
  EXPECT_FALSE(empty.PointAtLength(0.0f, 0.0f, &point, &direction));
  EXPECT_EQ(point, V(0, 0, 0));
  EXPECT_EQ(direction, V(1, 0, 0));
  // A single point answers a length beyond its total of 0, and the offset of 1 doesn't move it.
  EXPECT_TRUE(single.PointAtLength(5.0f, 1.0f, &point, &direction));
  EXPECT_EQ(point, V(2, 3, 0));
  EXPECT_EQ(direction, single.Samples()[0].tangent);

  CurveCursor cursor = single.Cursor();
  // Reset, since the query above left (2, 3, 0) here and an untouched output couldn't be told from
  // a written one.
  point = V(9, 9, 9);
  EXPECT_FALSE(cursor.Advance(1.0f, &point, &direction));
  EXPECT_EQ(point, V(9, 9, 9));
}

TEST(CurveQueries, PointAtLengthOutsideTheCurve) {
  const PolylineCurve curve({{0, 0, 1}, {2, 0, 1}, {2, 2, 1}});
  V point, direction;
  EXPECT_FALSE(curve.PointAtLength(-0.5f, 0.0f, &point, &direction));
  EXPECT_EQ(point, V(0, 0, 0));
  EXPECT_EQ(direction, V(1, 0, 0));

  // The points lie at z = 1 so that the flattened z shows. The direction here is the raw chord of
  // length 2, whereas DirectionAtLength below gives a unit vector.
  EXPECT_FALSE(curve.PointAtLength(curve.TotalLength() + 1.0f, 0.0f, &point, &direction));
  EXPECT_EQ(point, V(2, 2, 0)) << "the last position with z = 0";
  EXPECT_EQ(direction, V(0, 2, 0)) << "the last segment's chord";

  EXPECT_FALSE(curve.DirectionAtLength(-1.0f, &direction));
  // Only a negative length is refused: 99 on a curve of length 4 takes the last segment's
  // direction.
  EXPECT_TRUE(curve.DirectionAtLength(99.0f, &direction));
  EXPECT_EQ(direction, V(0, 1, 0));
  EXPECT_TRUE(curve.DirectionAtLength(1.0f, &direction));
  EXPECT_EQ(direction, V(1, 0, 0));
}

// A positive offset lies to the right of the way along the curve: y = -d on a +x line.
TEST(CurveQueries, OffsetsLieToTheRight) {
  const PolylineCurve line({{0, 0, 0}, {4, 0, 0}, {10, 0, 0}});
  V point, direction;
  for (float d : {0.5f, -2.0f}) {
    // The segments are 4 and 6 long, so these lengths cover the start, both segments and the very
    // end.
    for (float length : {0.0f, 3.0f, 7.0f, line.TotalLength()}) {
      EXPECT_TRUE(line.PointAtLength(length, d, &point, &direction));
      ExpectNear(point, V(length, -d, 0));
    }
  }
}

TEST(CurveCursor, AdvanceWithinAndPastTheEnd) {
  const PolylineCurve curve({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  CurveCursor cursor = curve.Cursor();
  V point, direction;
  EXPECT_TRUE(cursor.Advance(1.0f, &point, &direction));
  EXPECT_EQ(cursor.segment, 0) << "exactly the first segment's length stays in it";
  EXPECT_EQ(point, curve.Samples()[1].position);
  // The direction is already that of the next sample, (0, 1, 0), though the cursor is still in
  // segment 0; SeekLength to such a joint gives the direction of the segment that ends there.
  EXPECT_EQ(direction, curve.Samples()[1].tangent);

  EXPECT_TRUE(cursor.Advance(0.5f, &point, &direction));
  EXPECT_EQ(cursor.segment, 1);
  ExpectNear(point, V(1, 0.5f, 0));

  // From 1.5, a step of 0.75 passes the total of 2; further steps keep failing and keep giving the
  // end point.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(cursor.Advance(0.75f, &point, &direction));
    EXPECT_EQ(point, V(1, 1, 0));
    EXPECT_EQ(direction, curve.Samples()[2].tangent);
  }
}

// A joint belongs to the segment that ends there, and a tie of distances to the earlier one.
TEST(CurveQueries, EarlierSegmentWinsAtAJoint) {
  const PolylineCurve curve({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  V closest, tangent;
  // Both segments are nearest to this point at their shared joint (1, 0, 0), so only the tangent
  // tells which one won.
  ASSERT_TRUE(curve.ClosestPoint({2, -1, 0}, &closest, &tangent));
  EXPECT_EQ(closest, V(1, 0, 0));
  EXPECT_EQ(tangent, V(1, 0, 0)) << "segment 0";
  ASSERT_TRUE(curve.ClosestPoint({0.5f, 0.25f, 0}, &closest, nullptr));
  EXPECT_EQ(closest, V(0.5f, 0, 0));

  CurveCursor cursor = curve.Cursor();
  V point, direction;
  EXPECT_TRUE(cursor.SeekLength(1.0f, 0.0f, &point, &direction));
  EXPECT_EQ(cursor.segment, 0);
  EXPECT_EQ(point, V(1, 0, 0));
  EXPECT_EQ(direction, V(1, 0, 0));
}

// Random polylines: k small steps land where one jump by their sum lands, with and without an
// offset, and a jump never answers a point off the curve's length range.
TEST(CurveCursor, SmallStepsEqualOneSeek) {
  std::mt19937 random(1234);
  std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
  std::uniform_real_distribution<float> stepSize(0.0f, 0.4f);
  for (int trial = 0; trial < 40; ++trial) {
    std::vector<V> points;
    // From 2 to 8 points, so there is at least one segment to walk.
    const int n = 2 + trial % 7;
    for (int i = 0; i < n; ++i)
      points.emplace_back(coordinate(random), coordinate(random), 0.0f);
    const PolylineCurve curve(points);
    const float offset = trial % 2 == 0 ? 0.0f : 0.75f;

    CurveCursor stepping = curve.Cursor();
    float travelled = 0.0f;
    V stepped, direction;
    bool inside = true;
    // The loop ends with the first step past the end, and the jump has to fail at that same step.
    while (inside) {
      const float step = stepSize(random);
      inside = offset == 0.0f ? stepping.Advance(step, &stepped, &direction)
                              : stepping.AdvanceOffset(step, offset, &stepped, &direction);
      travelled += step;
      // A fresh cursor each time, so the jump carries none of the rounding that the steps gather.
      CurveCursor jumping = curve.Cursor();
      V jumped;
      EXPECT_EQ(jumping.SeekLength(travelled, offset, &jumped, nullptr), inside);
      ExpectNear(stepped, jumped, 2e-3f);
      if (inside) {
        EXPECT_EQ(jumping.segment, stepping.segment);
      }
    }
    // Catches a cursor that gives up early; the 0.1% allows for rounding in the summed steps.
    EXPECT_GE(travelled, curve.TotalLength() * 0.999f);
  }
}

// Segments of zero length give finite points and zero tangents, never NaN.
TEST(CurveQueries, ZeroLengthSegments) {
  const PolylineCurve curve({{1, 1, 0}, {1, 1, 0}, {3, 1, 0}, {3, 1, 0}});
  V point, direction;
  CurveCursor cursor = curve.Cursor();
  EXPECT_TRUE(cursor.Advance(0.0f, &point, &direction));
  EXPECT_TRUE(Finite(point) && Finite(direction));
  // The segments are 0, 2 and 0 long, so a length of 1 is halfway along the middle one, at x = 1 +
  // 1 = 2. The offset moves only y.
  EXPECT_TRUE(cursor.AdvanceOffset(1.0f, 0.5f, &point, &direction));
  EXPECT_TRUE(Finite(point) && Finite(direction));
  EXPECT_FLOAT_EQ(point.x, 2.0f);
  EXPECT_FALSE(cursor.Advance(5.0f, &point, &direction));
  EXPECT_EQ(point, V(3, 1, 0));
  EXPECT_TRUE(Finite(direction));

  // Two equal points do form a segment, so these queries succeed where a single point fails, with
  // a zero tangent.
  const PolylineCurve dot({{2, 2, 0}, {2, 2, 0}});
  V closest, tangent;
  ASSERT_TRUE(dot.ClosestPoint({5, 5, 0}, &closest, &tangent));
  EXPECT_EQ(closest, V(2, 2, 0));
  EXPECT_EQ(tangent, V(0, 0, 0));
  EXPECT_TRUE(dot.PointAtLength(0.0f, 1.0f, &point, &direction));
  EXPECT_TRUE(Finite(point) && Finite(direction));
  EXPECT_TRUE(dot.DirectionAtLength(0.0f, &direction));
  EXPECT_EQ(direction, V(0, 0, 0));
}

// A cursor re-reads the list after a rebuild and parks at the end of a shorter one.
TEST(CurveCursor, SurvivesARebuild) {
  PolylineCurve curve({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  CurveCursor cursor = curve.Cursor();
  V point, direction;
  EXPECT_TRUE(cursor.Advance(2.5f, &point, &direction));
  EXPECT_EQ(cursor.segment, 2);
  // The cursor stands in segment 2, which the new list of one segment no longer has. SetPoints
  // only replaces the points; the samples follow with Rebuild.
  curve.SetPoints({{0, 0, 0}, {0, 5, 0}});
  curve.Rebuild();
  EXPECT_FALSE(cursor.Advance(0.1f, &point, &direction));
  EXPECT_EQ(point, V(0, 5, 0));
  EXPECT_EQ(cursor.segment, 0);
}

}  // namespace
