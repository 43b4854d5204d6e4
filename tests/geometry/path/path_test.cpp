/*
 * Walks cursors along paths, rebuilds and samples them, and checks who owns their points. A plain
 * path turns its control points into a position list on Rebuild, and the cursor steps back and
 * forth along that list, keeping its index, heading and leftover distance between calls. A spline
 * path fills a list of curve samples instead, with tangents and running lengths. The remaining
 * cases cover shared points and undo copies, automatic handles, and writing and reading a vector
 * of spline points, including input that ends too soon.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/archive/archive_fixture.h"
#include "core/timing/timing_test_support.h"
#include "geometry/path/bspline_point_io.h"
#include "geometry/path/smart_path.h"
#include "geometry/path/spline_path.h"
#include "platform/math/d3dx_expect.h"

namespace {

using V = D3DXVECTOR3;

// A plain path through the given positions, rebuilt.
std::unique_ptr<SmartPath<DX_SmartPnt>> PathThrough(const std::vector<V>& positions) {
  // AppendPoint stores a copy, so the local point may go out of scope on each round. Repeated and
  // NaN positions are passed on as they are, which the cursor tests depend on.
  auto path = std::make_unique<SmartPath<DX_SmartPnt>>();
  for (const V& p : positions) {
    DX_SmartPnt point;
    point.SetValueSilently(p);
    path->AppendPoint(point, nullptr);
  }
  // Fills the position list from the control points; appending alone is not relied on for that.
  path->Rebuild();
  return path;
}

// One step of a fresh cursor set to `distance`.
V StepFromStart(ZKW_PathCtrlPoints& path, float distance) {
  // Resets index, heading and leftover distance together, since a step continues from whatever the
  // cursor holds.
  path.cursor = PathCursor{};
  path.cursor.distance = distance;
  V point;
  path.StepAlongPoints(&point);
  return point;
}

TEST(PathCursor, PingPongAlongThreePositions) {
  // Segments of length 2 and 1, so the end lies 3 from the start.
  auto path = PathThrough({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}});
  EXPECT_EQ(StepFromStart(*path, 1.0f), V(1, 0, 0));
  // 2 of the 2.5 use up the first segment; the cursor moves to index 1 and 0.5 remains on the
  // second.
  EXPECT_EQ(StepFromStart(*path, 2.5f), V(2, 0.5f, 0));
  EXPECT_EQ(path->cursor.index, 1);

  // 3 of the 3.5 reach the end and the other 0.5 leads back from (2, 1). The index names the
  // position the cursor last left, here the final one, and the distance is measured from there
  // along the heading.
  EXPECT_EQ(StepFromStart(*path, 3.5f), V(2, 0.5f, 0)) << "past the end and on the way back";
  EXPECT_EQ(path->cursor.index, 2);
  EXPECT_FALSE(path->cursor.forward);
  EXPECT_EQ(path->cursor.distance, 0.5f);
  EXPECT_EQ(path->cursor.direction, V(0, -1, 0));
}

// Steps of 0.25 along one segment of length 1 trace it forth and back, again and again.
TEST(PathCursor, ReversesAtBothEnds) {
  auto path = PathThrough({{0, 0, 0}, {1, 0, 0}});
  const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.25f, 0.5f};
  for (float x : expected) {
    // Added to, not assigned: the cursor keeps the part of the way already covered since its
    // index. The fifth step passes the end at 1 and answers 0.75.
    path->cursor.distance += 0.25f;
    V point;
    path->StepAlongPoints(&point);
    ExpectNear(point, V(x, 0, 0));
  }
}

TEST(PathCursor, StaysWhereItIsWhenItCannotMove) {
  V point(7, 7, 7);
  auto empty = PathThrough({});
  // With no positions the caller's point is left as it was.
  EXPECT_EQ(*empty->StepAlongPoints(&point), V(7, 7, 7));

  auto single = PathThrough({{3, 4, 0}});
  // No segment can use up this distance, so the lone position is the answer.
  single->cursor.distance = 5.0f;
  EXPECT_EQ(*single->StepAlongPoints(&point), V(3, 4, 0));

  // Segments without length never reduce the distance; a walk that waited for it to run out would
  // not end.
  auto same = PathThrough({{1, 1, 0}, {1, 1, 0}, {1, 1, 0}});
  same->cursor.distance = 2.0f;
  EXPECT_EQ(*same->StepAlongPoints(&point), V(1, 1, 0));
  same->cursor.distance = -1.0f;
  EXPECT_EQ(*same->StepAlongPoints(&point), V(1, 1, 0));

  // A position that is not a number makes its segments unusable; the walk still ends.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto broken = PathThrough({{0, 0, 0}, {1, 0, 0}, {nan, 0, 0}});
  // Only the return from the call matters here; the point itself is not checked.
  for (float d : {0.5f, 5.0f, -1.0f}) {
    broken->cursor.distance = d;
    broken->StepAlongPoints(&point);
  }
  EXPECT_TRUE(std::isnan(PathThrough({{nan, 0, 0}, {nan, 1, 0}})->StepAlongPoints(&point)->x));

  auto line = PathThrough({{0, 0, 0}, {1, 0, 0}});
  line->cursor.distance = nan;
  // A distance that is not finite is dropped: the answer is the position at the cursor and the
  // stored distance returns to 0, so later steps work again.
  EXPECT_EQ(*line->StepAlongPoints(&point), V(0, 0, 0));
  EXPECT_EQ(line->cursor.distance, 0.0f);
  line->cursor.distance = std::numeric_limits<float>::infinity();
  EXPECT_EQ(*line->StepAlongPoints(&point), V(0, 0, 0));
}

TEST(PathCursor, ZeroLengthSegmentsAndLongDistances) {
  // Lengths 0, 2, 0 and 2: 4 one way, 8 for the round trip. The repeated positions have no
  // direction of their own, so the heading must come from a segment with length.
  auto path = PathThrough({{0, 0, 0}, {0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 2, 0}});
  ExpectNear(StepFromStart(*path, 1.0f), V(1, 0, 0));
  EXPECT_EQ(path->cursor.direction, V(1, 0, 0));
  ExpectNear(StepFromStart(*path, 3.0f), V(2, 1, 0));
  ExpectNear(StepFromStart(*path, 5.0f), V(2, 1, 0));  // back from the end

  // A distance of many round trips (8 each) ends where the rest of it ends.
  ExpectNear(StepFromStart(*path, 8.0f * 1000000.0f + 1.0f), V(1, 0, 0), 0.05f);
  // Floats this large are multiples of 8, so the remainder is 0 and both calls land on the start.
  ExpectNear(StepFromStart(*path, 1e30f), StepFromStart(*path, std::fmod(1e30f, 8.0f)), 1e-3f);
}

TEST(PathCursor, AListShortenedUnderTheCursorTurnsIt) {
  auto path = PathThrough({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  path->cursor.distance = 2.5f;
  V point;
  path->StepAlongPoints(&point);
  // 2 of the 2.5 are used up, which leaves 0.5 beyond index 2.
  EXPECT_EQ(path->cursor.index, 2);
  path->EraseAt(3, nullptr);
  path->Rebuild();
  // Index 2 is now the last position, so the 0.5 + 0.25 = 0.75 is walked backwards from x = 2 to
  // 1.25.
  path->cursor.distance += 0.25f;
  path->StepAlongPoints(&point);
  ExpectNear(point, V(1.25f, 0, 0));  // from the new last position it turns back

  // Two positions remain, with indices 0 and 1, while the cursor still says 2.
  path->EraseAt(2, nullptr);
  path->Rebuild();
  path->StepAlongPoints(&point);
  EXPECT_EQ(path->cursor.index, 0) << "an index past the list restarts the cursor";
}

TEST(PathRebuild, SmoothingNeedsMoreThanTwoPoints) {
  // The z of 5 tells the two forms apart: unsmoothed positions keep it, smoothed ones lie at z =
  // 0.
  auto two = PathThrough({{0, 0, 5}, {4, 2, 5}});
  two->smoothing.SetValue(1);
  two->Rebuild();
  EXPECT_EQ(two->Positions(), (std::vector<V>{{0, 0, 5}, {4, 2, 5}}));

  auto three = PathThrough({{0, 0, 5}, {4, 2, 5}, {8, 0, 5}});
  EXPECT_EQ(three->Positions().size(), 3u);
  three->smoothing.SetValue(1);
  three->Rebuild();
  const auto& smooth = three->Positions();
  // Either count is accepted, so the middle sample need not fall exactly on the control point;
  // hence the wide tolerance below.
  ASSERT_GE(smooth.size(), 100u);
  ASSERT_LE(smooth.size(), 101u);
  ExpectNear(smooth.front(), V(0, 0, 0));
  ExpectNear(smooth[smooth.size() / 2], V(4, 2, 0), 0.1f);
  EXPECT_EQ(three->TotalLength(), 0.0f) << "plain paths keep no samples";
}

TEST(SmartPath, PointOperationsNotifyAndCopiesSharePoints) {
  SmartPath<DX_SmartPnt> path;
  DX_SmartPnt source;
  source.SetValueSilently({1, 2, 3});
  // The path makes its own point but shares the tag, which then has two holders: source and stored
  // point.
  DX_SmartPnt* stored = path.AppendPoint(source, nullptr);
  EXPECT_NE(stored, &source);
  EXPECT_EQ(stored->Value(), V(1, 2, 3));
  EXPECT_EQ(source.tag.Count(), 2) << "the tag is shared";
  EXPECT_EQ(path.UndoControl().Saved(), path.Value()) << "the undo copy follows";
  EXPECT_EQ(path.ControlPointAt(5), nullptr);
  // This kind of path refuses insertion even at a valid index, by throwing an int; SplinePath
  // accepts it.
  EXPECT_THROW(path.InsertPoint(0, source, nullptr), int);

  SmartPath<DX_SmartPnt> copy(path);
  EXPECT_EQ(copy.ControlPointAt(0), stored);
  // Each path holds the point once in its list and once in its undo copy: 2 * 2 = 4.
  EXPECT_EQ(path.Value()[0].Count(), 4) << "two paths and their undo copies";
  // Erasing changes the copy's own list only; the shared point stays in the original.
  copy.EraseAt(0, nullptr);
  EXPECT_EQ(copy.GetCount(), 0);
  EXPECT_EQ(path.GetCount(), 1);

  // A camera path makes its own point type from the plain one, with defaults for the values the
  // source lacks.
  CameraPath camera;
  DX_CamPathPnt* cameraPoint = camera.AppendPoint(source, nullptr);
  EXPECT_EQ(cameraPoint->travelTime.Value(), 5.0f);
  EXPECT_EQ(cameraPoint->zoomPercent.Value(), 100u);
}

TEST(SplinePath, AppendedPointsGetAutomaticHandles) {
  SplinePath path;
  DX_BSplinePnt first(1, 0);
  first.firstHandle.SetValue({5, 5, 5});  // the argument's handles are never taken over
  path.AppendPoint(first, nullptr);
  path.AppendPoint(DX_BSplinePnt(4, 0), nullptr);
  const DX_BSplinePnt& a = *path.ControlPointAt(0);
  const DX_BSplinePnt& b = *path.ControlPointAt(1);
  // Handles are relative to their point and 0.33 of the distance to the neighbour: 3 * 0.33 =
  // 0.99. The second handle looks back and the first looks ahead.
  ExpectNear(b.secondHandle.Value(), V(-0.99f, 0, 0));
  ExpectNear(a.firstHandle.Value(), V(0.99f, 0, 0));
  // The first point has no predecessor, so this handle stays zero.
  EXPECT_EQ(a.secondHandle.Value(), V(0, 0, 0));
  EXPECT_EQ(path.InsertPoint(0, first, nullptr), &b) << "inserting answers the last point";
}

// Two segments of 20 steps: 41 samples, the joint once; length and totals agree.
TEST(SplinePath, BezierSamplesWithoutDoubledJoints) {
  SplinePath path;
  for (V p : {V(0, 0, 0), V(10, 0, 0), V(10, 10, 0)})
    path.AppendPoint(DX_BSplinePnt(p.x, p.y), nullptr);
  path.Rebuild();
  const auto& s = path.Samples();
  ASSERT_EQ(s.size(), 41u);
  EXPECT_EQ(s.front().position, V(0, 0, 0));
  // Step 20 ends the first segment and starts the second, but is stored once.
  EXPECT_EQ(s[20].position, V(10, 0, 0));
  EXPECT_EQ(s.back().position, V(10, 10, 0));
  for (size_t i = 1; i < s.size(); ++i)
    EXPECT_NE(s[i].position, s[i - 1].position) << i;
  // A sample's running length includes the step that leaves it, so the last but one already holds
  // the total.
  EXPECT_EQ(path.totalLength, s[s.size() - 2].cumulativeLength);
  EXPECT_EQ(path.TotalLength(), path.totalLength);
  // The chords alone add up to 20; the factor leaves room for rounding.
  EXPECT_GT(path.totalLength, 20.0f * 0.9f);
  ExpectNear(s.front().tangent, V(1, 0, 0));
  EXPECT_TRUE(path.Positions().empty()) << "the position list is not touched";

  int segments = 0;
  path.ForEachSegment([&](const V&, const V&) { ++segments; });
  // 41 samples make 40 neighbouring pairs.
  EXPECT_EQ(segments, 40);
}

TEST(SplinePath, ReverseSamplingRunsFromTheLastPointBack) {
  SplinePath path;
  path.AppendPoint(DX_BSplinePnt(0, 0), nullptr);
  path.AppendPoint(DX_BSplinePnt(3, 3), nullptr);
  std::vector<CurveSample> forward, reversed;
  // The samples go into the caller's vector, but each call also sets the path's total length,
  // which is why it is compared after the reversed run.
  path.SampleBezierSegments(forward, 20, false);
  path.SampleBezierSegments(reversed, 20, true);
  ASSERT_EQ(reversed.size(), 21u);
  EXPECT_EQ(reversed.front().position, V(3, 3, 0));
  EXPECT_EQ(reversed.back().position, V(0, 0, 0));
  for (size_t i = 0; i < reversed.size(); ++i) {
    // Sample i of the reversed run mirrors sample 20 - i, with its tangent turned round.
    ExpectNear(reversed[i].position, forward[20 - i].position);
    ExpectNear(reversed[i].tangent, -forward[20 - i].tangent);
    EXPECT_LT(reversed[i].tangent.x, 0.0f);
  }
  EXPECT_NEAR(path.totalLength, forward[19].cumulativeLength, 1e-4f);

  SplinePath single;
  single.AppendPoint(DX_BSplinePnt(2, 5), nullptr);
  single.Rebuild();
  ASSERT_EQ(single.Samples().size(), 1u);
  // One point gives no direction, so +x stands in for the tangent.
  EXPECT_EQ(single.Samples()[0].tangent, V(1, 0, 0));
  EXPECT_EQ(single.totalLength, 0.0f);
}

TEST(BSplinePointIO, VectorRoundTripsAndReplacesOldPoints) {
  std::vector<DS_SafePtr<DX_BSplinePnt>> points;
  for (float x : {1.0f, 2.0f}) {
    points.emplace_back(std::make_unique<DX_BSplinePnt>(x, -x));
    points.back()->firstHandle.SetValue({x, 0.5f, 0});
    points.back()->secondHandle.SetValue({-x, 0, 0.25f});
  }
  const auto bytes = WrittenBytes([&](DS_IOF_Archive& a) { WriteBSplinePointVector(a, points); });
  // A four-byte count and 40 bytes for each point: 84 in all.
  EXPECT_EQ(bytes.size(), 4u + 2u * 40u);

  DS_SafePtr<DX_BSplinePnt> old(std::make_unique<DX_BSplinePnt>());
  // The vector starts with content, to show that reading replaces it rather than adding to it. The
  // point has two holders here and one after the read.
  std::vector<DS_SafePtr<DX_BSplinePnt>> back{old};
  ArchiveSource source(SourceMode::Memory, bytes);
  ReadBSplinePointVector(source.archive(), back);
  EXPECT_EQ(old.Count(), 1) << "the old points were released";
  ASSERT_EQ(back.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(back[i]->Value(), points[i]->Value());
    EXPECT_EQ(back[i]->firstHandle.Value(), points[i]->firstHandle.Value());
    EXPECT_EQ(back[i]->secondHandle.Value(), points[i]->secondHandle.Value());
  }

  // A count of zero is valid: it empties the vector and the archive stays good.
  ArchiveSource none(SourceMode::Memory, Bytes({0, 0, 0, 0}));
  ReadBSplinePointVector(none.archive(), back);
  EXPECT_TRUE(back.empty());
  EXPECT_FALSE(none.archive().Failed());

  // Three points are announced but only four bytes follow, too few for even one. The reader has to
  // mark the archive as failed and hand back no partial list.
  ArchiveSource tooMany(SourceMode::Memory, Bytes({3, 0, 0, 0, 1, 0, 0, 0}));
  ReadBSplinePointVector(tooMany.archive(), back);
  EXPECT_TRUE(back.empty());
  EXPECT_TRUE(tooMany.archive().Failed());
}

}  // namespace
