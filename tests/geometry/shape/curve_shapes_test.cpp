// The node-defined curve shapes over their smart curves.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/param/recording_control.h"
#include "geometry/shape/curve_shape_kinds.h"
#include "geometry/shape/shape_fixture.h"
#include "geometry/shape/zkw_vgeom2d_rect.h"
#include "geometry/shape/zkw_vgeom2d_visitor.h"
#include "platform/math/d3dx_expect.h"

namespace {

using V = D3DXVECTOR3;

// The z of a position is dropped, since a node is made from x and y. AppendNode keeps a copy of
// its own, so passing the address of a local is fine.
template <class Kind>
void AppendAt(Kind& shape, std::initializer_list<V> positions) {
  for (const V& p : positions) {
    DX_BSplinePnt node(p.x, p.y);
    shape.AppendNode(&node);
  }
}

TEST(CurveShapes, BSplineSegmentGetsHandlesOfAThirdOfTheChord) {
  ZKW_VGeom2D_BSpline spline;
  ASSERT_TRUE(spline.InitAsSegment(0, 0, 0, 10, 0, 0));
  ASSERT_EQ(spline.Smart().GetCount(), 2);
  // A chord of 10 gives handles of length 3, that is 0.3 of it, each pointing at the other end.
  EXPECT_EQ(spline.NodeAt(0)->firstHandle.Value(), V(3, 0, 0));
  EXPECT_EQ(spline.NodeAt(0)->secondHandle.Value(), V(0, 0, 0));
  EXPECT_EQ(spline.NodeAt(1)->secondHandle.Value(), V(-3, 0, 0));
  EXPECT_EQ(spline.NodeAt(1)->Value(), V(10, 0, 0));
  // An index past the end answers null, which the node loop in the next test uses to stop.
  EXPECT_EQ(spline.NodeAt(2), nullptr);
  EXPECT_EQ(spline.Smart().points.currentIndex.Value(), 1);

  // The segment is rebuilt: once its offsetter is built it measures the Bezier segment.
  spline.GetCurve().GetOffsetMaker()->Build(0);
  EXPECT_NEAR(spline.Length(), 10.0f, 1e-3f);
}

TEST(CurveShapes, SegmentsOfTheCornerKinds) {
  ZKW_VGeom2D_Loop loop;
  // The two points are opposite corners of a rectangle. The nodes begin at the first x with the
  // second y, (1, 7), and go round from there.
  ASSERT_TRUE(loop.InitAsSegment(1, 2, 0, 5, 7, 0));
  std::vector<V> nodes;
  for (int i = 0; const DX_BSplinePnt* node = loop.NodeAt(i); ++i)
    nodes.push_back(node->Value());
  EXPECT_EQ(nodes, (std::vector<V>{{1, 7, 0}, {5, 7, 0}, {5, 2, 0}, {1, 2, 0}}));
  EXPECT_TRUE(loop.IsClosed());
  // Sides of 4 and 5 give 2 * (4 + 5) = 18, the closing edge included.
  EXPECT_FLOAT_EQ(loop.Length(), 18.0f) << "the loop's perimeter, rebuilt at once";

  ZKW_VGeom2D_LineSegment segment;
  // The z of 9 does not reach the nodes.
  ASSERT_TRUE(segment.InitAsSegment(1, 2, 9, 4, 6, 9));
  EXPECT_EQ(segment.NodeAt(0)->Value(), V(1, 2, 0));
  EXPECT_EQ(segment.NodeAt(1)->Value(), V(4, 6, 0));
  EXPECT_FALSE(segment.IsClosed());

  ZKW_VGeom2D_CubicSpline cubic;
  // This kind cannot be made from two end points: it answers false and stays without nodes.
  EXPECT_FALSE(cubic.InitAsSegment(0, 0, 0, 1, 1, 0));
  EXPECT_EQ(cubic.Smart().GetCount(), 0);
}

TEST(CurveShapes, PolylineBounds) {
  ZKW_VGeom2D_Polyline polyline;
  // Marker values, to show that a failed call leaves its outputs alone.
  V min(7, 7, 7), max(7, 7, 7);
  EXPECT_FALSE(polyline.GetBounds(&min, &max)) << "no nodes, nothing to measure";
  EXPECT_EQ(min, V(7, 7, 7));
  AppendAt(polyline, {{3, 1, 0}, {0, 5, 0}, {2, -4, 0}});
  ASSERT_TRUE(polyline.GetBounds(&min, &max));
  // Each axis is measured by itself: x = 0 comes from the second node and y = -4 from the third.
  EXPECT_EQ(min, V(0, -4, 0));
  EXPECT_EQ(max, V(3, 5, 0));

  ZKW_VGeom2D_LineSegment segment;
  // The ends are given with x falling, so the corners cannot simply be copied from them.
  segment.InitAsSegment(5, 1, 0, -2, 3, 0);
  ASSERT_TRUE(segment.GetBounds(&min, &max));
  EXPECT_EQ(min, V(-2, 1, 0));
  EXPECT_EQ(max, V(5, 3, 0));

  ZKW_VGeom2D_CubicSpline cubic;
  AppendAt(cubic, {{3, 1, 0}});
  EXPECT_FALSE(cubic.GetBounds(&min, &max));
}

TEST(CurveShapes, AppendNodeStoresAndNotifiesWithoutRebuilding) {
  ZKW_VGeom2D_Polyline polyline;
  std::vector<std::string> log;
  RecordingControl index("index", &log, &polyline.Smart().points.currentIndex);
  RecordingControl list("list", &log, &polyline.Smart().points);
  // Attached so that a notice from the curve itself would show up in the log; none is expected.
  RecordingControl curve("curve", &log, &polyline.GetCurve());

  DX_BSplinePnt node(4, 2);
  node.firstHandle.SetValueSilently({1, 1, 0});
  const int tagShares = node.tag.Count();
  polyline.AppendNode(&node);
  // The index is announced before the list, so whoever listens to the index hears of the new node
  // first.
  EXPECT_EQ(log, (std::vector<std::string>{"index", "list"}));
  const DX_BSplinePnt* stored = polyline.NodeAt(0);
  // A polyline keeps its own corner type, so the node passed in is converted and cannot be the
  // stored object.
  EXPECT_NE(dynamic_cast<const ZKW_CornerBSplinePnt*>(stored), nullptr);
  EXPECT_NE(stored, &node);
  EXPECT_EQ(stored->firstHandle.Value(), V(1, 1, 0)) << "handles are copied";
  EXPECT_EQ(node.tag.Count(), tagShares) << "a corner node gets its own tag";

  log.clear();
  // A null node is ignored without any notice.
  polyline.AppendNode(nullptr);
  EXPECT_TRUE(log.empty());

  // Set in advance to the index the next node will get, so that appending changes nothing there.
  // The log is cleared afterwards because this call is itself recorded.
  polyline.Smart().points.currentIndex.SetValue(1);
  log.clear();
  AppendAt(polyline, {{8, 2, 0}});
  EXPECT_EQ(log, (std::vector<std::string>{"list"})) << "the index did not change";
  // Building the offsetter is not enough: without a Rebuild of the curve it still knows nothing of
  // the appended nodes.
  polyline.GetCurve().GetOffsetMaker()->Build(0);
  EXPECT_EQ(polyline.Length(), 0.0f) << "appending does not rebuild";

  ZKW_VGeom2D_BSpline spline;
  spline.AppendNode(&node);
  EXPECT_EQ(node.tag.Count(), tagShares + 1) << "a B-spline node shares the tag";
  EXPECT_EQ(spline.NodeAt(0)->firstHandle.Value(), V(1, 1, 0));

  ZKW_VGeom2D_LineSegment segment;
  // A line segment takes no further nodes and drops this one silently.
  segment.AppendNode(&node);
  EXPECT_EQ(segment.Smart().GetCount(), 0);
}

TEST(CurveShapes, ConvertToCopiesNodesIntoCurveKindsOnly) {
  // ConvertTo names its target by a string, so the classes are registered before the first
  // conversion.
  RegisterShapeClasses();
  ZKW_VGeom2D_BSpline spline;
  spline.InitAsSegment(0, 0, 0, 10, 0, 0);
  AppendAt(spline, {{10, 10, 0}});

  DS_SafePtr<ZKW_VGeom2D_Curve> polyline = spline.ConvertTo("ZKW_VGeom2D_Polyline");
  auto* converted = dynamic_cast<ZKW_VGeom2D_Polyline*>(polyline.Get());
  ASSERT_NE(converted, nullptr);
  // The caller's handle is the only owner of the new shape.
  EXPECT_EQ(polyline.Count(), 1);
  ASSERT_EQ(converted->Smart().GetCount(), 3);
  // This handle was set by InitAsSegment, so it shows that handles travel along with positions.
  EXPECT_EQ(converted->NodeAt(0)->firstHandle.Value(), V(3, 0, 0));
  EXPECT_EQ(converted->NodeAt(2)->Value(), V(10, 10, 0));
  EXPECT_EQ(converted->Length(), 0.0f) << "the new shape is not rebuilt";

  DS_SafePtr<ZKW_VGeom2D_Curve> segment = converted->ConvertTo("ZKW_VGeom2D_LineSegment");
  ASSERT_NE(dynamic_cast<ZKW_VGeom2D_LineSegment*>(segment.Get()), nullptr);
  // The conversion succeeds but the result is empty, as a line segment does not accept appended
  // nodes.
  EXPECT_EQ(dynamic_cast<ZKW_VGeom2D_LineSegment&>(*segment).Smart().GetCount(), 0);

  // Two shapes that are not curves and a name that matches no class: all three answer an empty
  // handle rather than a shape of the wrong kind.
  for (const char* notACurve : {"ZKW_VGeom2D_Rect", "ZKW_VGeom2D_Stripe", "Nothing"}) {
    DS_SafePtr<ZKW_VGeom2D_Curve> none = spline.ConvertTo(notACurve);
    EXPECT_EQ(none.Get(), nullptr) << notACurve;
    EXPECT_EQ(none.Count(), 1) << "an empty handle";
  }
}

TEST(CurveShapes, CloneSharesNodesAndOutlivesItsOriginal) {
  auto original = std::make_unique<ZKW_VGeom2D_Polyline>();
  original->InitAsSegment(0, 0, 0, 10, 0, 0);
  AppendAt(*original, {{10, 10, 0}});
  // Both steps are needed before the length can be read: Rebuild takes in the appended node, Build
  // then prepares the offsetter that measures.
  original->GetCurve().Rebuild();
  original->GetCurve().GetOffsetMaker()->Build(0);
  ASSERT_FLOAT_EQ(original->Length(), 20.0f);

  std::unique_ptr<ZKW_VGeom2D> copy = original->Clone();
  auto& clone = dynamic_cast<ZKW_VGeom2D_Polyline&>(*copy);
  // If the copied reference still led to the original's curve, it would dangle after the reset
  // below.
  EXPECT_EQ(&clone.GetCurve(), &clone.Smart()) << "the clone answers through its own curve";
  EXPECT_EQ(clone.NodeAt(1), original->NodeAt(1)) << "nodes are shared";
  // The built offsetter is shared too, so the clone can measure without building again.
  EXPECT_EQ(clone.GetCurve().GetOffsetMaker(), original->GetCurve().GetOffsetMaker());
  original.reset();
  EXPECT_FLOAT_EQ(clone.Length(), 20.0f);
  V point;
  // 0.75 of the length 20 is 15: 10 along the first leg and 5 up the second, which gives (10, 5).
  float uv[2] = {0.75f, 0};
  ASSERT_TRUE(clone.PointAt(uv, &point, nullptr));
  ExpectNear(point, {10, 5, 0});
  EXPECT_EQ(clone.NodeAt(2)->Value(), V(10, 10, 0));
}

TEST(CurveShapes, QueriesAlongASampledCurve) {
  ZKW_VGeom2D_CubicSpline cubic;
  AppendAt(cubic, {{0, 0, 0}, {10, 0, 0}});
  // This kind answers from its samples, so a Rebuild is enough and no offsetter is built.
  cubic.GetCurve().Rebuild();
  V point, tangent, normal;
  float uv[2] = {0.25f, 0.9f};
  ASSERT_TRUE(cubic.PointAt(uv, &point, nullptr));
  ExpectNear(point, {2.5f, 0, 0});
  // The second coordinate has no effect: 0.9 and 0.1 give the same point.
  ASSERT_TRUE(cubic.PointAtUV(0.25f, 0.1f, &point, nullptr));
  ExpectNear(point, {2.5f, 0, 0});
  ExpectNear(*cubic.GetCenter(&point), {5, 0, 0});
  ASSERT_TRUE(cubic.TangentAt({0, 0, 0}, uv, &tangent));
  ExpectNear(tangent, {1, 0, 0});
  ASSERT_TRUE(cubic.NormalAtParam({0, 0, 0}, uv, &tangent, &normal));
  ExpectNear(normal, {0, 1, 0});
  // The query point lies at y = 3, above the curve, and the normal leads from it towards the
  // curve, opposite to the one found by parameter.
  ExpectNear(*cubic.NormalAt(&normal, {4, 3, 0}), {0, -1, 0});
  // Even a point on the line is not contained, as an open curve has no inside.
  EXPECT_FALSE(cubic.Contains({1, 0, 0}));
  EXPECT_EQ(cubic.GetSpanAcross(0.5f), 0.0f);

  // The offset kinds find no nearest segment: a fixed normal instead of an unset tangent.
  ZKW_VGeom2D_Polyline polyline;
  polyline.InitAsSegment(0, 0, 0, 10, 0, 0);
  ExpectNear(*polyline.NormalAt(&normal, {4, 3, 0}), {1, 0, 0});
  ZKW_VGeom2D_CubicSpline single;
  // A single node gives no segment, so the normal falls back to the same fixed value and the
  // tangent is refused.
  AppendAt(single, {{2, 2, 0}});
  single.GetCurve().Rebuild();
  ExpectNear(*single.NormalAt(&normal, {4, 3, 0}), {1, 0, 0});
  EXPECT_FALSE(single.TangentAt({0, 0, 0}, uv, &tangent));
}

// Counts the calls of each operation.
struct CountingVisitor : ZKW_VGeom2D_Visitor {
  // The comma counts the visit and then yields true, which Accept hands back to its caller.
  bool VisitPolyline(ZKW_VGeom2D_Polyline&) override { return ++polylines, true; }
  bool VisitLoop(ZKW_VGeom2D_Loop&) override { return ++loops, true; }
  int polylines = 0;
  int loops = 0;
};

TEST(CurveShapes, VisitorsMeetTheKindAndTheSegmentAsAPolyline) {
  CountingVisitor visitor;
  ZKW_VGeom2D_LineSegment segment;
  ZKW_VGeom2D_Loop loop;
  ZKW_VGeom2D_BSpline spline;
  ZKW_VGeom2D_Rect rect;
  // The segment has no operation of its own here and arrives as a polyline, which accounts for the
  // single count below.
  EXPECT_TRUE(segment.Accept(visitor));
  EXPECT_TRUE(loop.Accept(visitor));
  EXPECT_FALSE(spline.Accept(visitor)) << "an operation the visitor leaves alone";
  EXPECT_FALSE(rect.Accept(visitor));
  EXPECT_EQ(visitor.polylines, 1);
  EXPECT_EQ(visitor.loops, 1);
}

TEST(CurveShapes, OffsetCurvesHaveTheirLengthOnceBuilt) {
  ZKW_VGeom2D_BSpline spline;
  ZKW_VGeom2D_LineSegment segment;
  // The list type is spelled out because the two addresses have different types and would not
  // deduce to a common one.
  for (ZKW_VGeom2D_Curve* curve : std::initializer_list<ZKW_VGeom2D_Curve*>{&spline, &segment}) {
    curve->InitAsSegment(0, 0, 0, 100, 0, 0);
    // Read straight after InitAsSegment, with no further call on the curve in between.
    EXPECT_NEAR(curve->Length(), 100.0f, 1e-2f);
    V at;
    EXPECT_TRUE(curve->PointAtLength(25.0f, 0.0f, &at, nullptr));
    EXPECT_NEAR(at.x, 25.0f, 1e-2f);
  }
}

}  // namespace
