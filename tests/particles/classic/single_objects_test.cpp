/*
 * Checks two kinds that show one picture each, a quad spinning in place and a quad travelling
 * along a path. Each test fills in a description, hands it to a running object, feeds that object
 * a row of times and then reads the result from its batch or from rendered pixels. The spin is
 * kept in the batch's world matrix while the vertices stay put, whereas the path object rewrites
 * its vertices. The spin depends on elapsed time and the path step on the number of updates, so
 * the times passed in matter differently to the two.
 */
#include <gtest/gtest.h>

#include "core/link/builtin_effects.h"
#include "core/math/angles.h"
#include "particles/classic/kinds/single_object_path.h"
#include "particles/classic/kinds/static_object.h"
#include "platform/math/d3dx_math.h"
#include "systems_fixture.h"

namespace classic_test {
namespace {

using SingleObjectsTest = ClassicRenderTest;

// Where the batch's world matrix puts a point.
D3DXVECTOR3 Placed(const PCTSpriteArray& batch, const D3DXVECTOR3& at) {
  // The transform takes the point with w = 1, so the matrix's translation counts. That is needed
  // here, as turning about a middle away from the origin is a rotation plus a shift.
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &at, &batch.node.world);
  return out;
}

TEST_F(SingleObjectsTest, AStaticObjectSpinsAboutItsMiddle) {
  struct Case {
    unsigned speed;
    int direction;
    std::vector<float> times;
    float angle;
  } cases[] = {{100, 0, {0, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f}, 40},
               {100, 1, {0, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f}, -40},
               {100, 0, {0, 1.0f}, 8},  // a gap of 1 s counts 0.2 s
               {0, 0, {0, 0.5f, 1.0f}, 0}};
  // Speed 100 is 40 degrees a second: five gaps of 0.2 s add 5 x 8 = 40 degrees, and direction 1
  // negates the sum. The single gap of 1 s is cut to 0.2 s and so adds 8.
  for (const Case& c : cases) {
    ZKW_StaticObject description;
    WhiteLook(description.appearance, DS_ImageFileLink(u"white.png", 1), 1);
    description.corners.SetRect(20, 10, D3DXVECTOR3(30, 40, 0));
    description.spinSpeed.SetValue(c.speed);
    description.spinDirection.SetValue(c.direction);
    AttachedKind<ZKW_StaticObject> a(description);
    for (float t : c.times)
      a.kind->Update(t);
    EXPECT_NEAR(a.kind->angle, c.angle, 1e-4f) << c.speed << " " << c.direction;
    const PCTSpriteArray& batch = a.mech->batches[0];
    EXPECT_NEAR(Distance(Placed(batch, {30, 40, 0}), D3DXVECTOR3(30, 40, 0)), 0.0f, 1e-4f)
        << "the middle stays";
    // This point lies 10 units right of the middle. At 40 degrees it lands near (37.66, 46.43),
    // and since y grows downwards a positive angle turns the picture clockwise.
    const D3DXVECTOR3 east = Placed(batch, {40, 40, 0});
    const float radians = DegreesToRadians180(c.angle);
    EXPECT_NEAR(east.x, 30 + 10 * std::cos(radians), 1e-3f);
    EXPECT_NEAR(east.y, 40 + 10 * std::sin(radians), 1e-3f);
    // The vertices keep the corners: vertex 0 at corner 1, 1 at 0, 2 at 3, 3 at 2.
    const DX_V::PCT* v = BatchVertices(batch);
    EXPECT_EQ(Corner(v[0]), D3DXVECTOR3(20, 45, 0));
    EXPECT_EQ(Corner(v[1]), D3DXVECTOR3(20, 35, 0));
    EXPECT_EQ(Corner(v[2]), D3DXVECTOR3(40, 45, 0));
    EXPECT_EQ(Corner(v[3]), D3DXVECTOR3(40, 35, 0));
  }
}

TEST_F(SingleObjectsTest, AMarkedPictureTurnsAndFadesWithItsTimeline) {
  const DS_ImageFileLink marked(u"marked.png", 1);
  ZKW_StaticObject description;
  // A red quarter at the top left of a black picture.
  std::vector<uint32_t> texels(16, 0xFF000000);
  // In a picture 4 texels wide, indices 0 and 1 begin the first row and 4 and 5 the second, which
  // makes a 2 x 2 block.
  for (int i : {0, 1, 4, 5})
    texels[i] = 0xFFFF0000;
  ProvideFrames(marked, 4, 4, 4, 4, texels);
  description.appearance.picture.SetValue(DS_NamedFileLinkData({marked}));
  description.appearance.effectLink = BuiltinEffect(kBlurGlowEffect);
  // The square runs from 16 to 48 both ways, so its quarters are 16 pixels wide and the probes at
  // 24 and 40 fall in their middles, away from filtered edges.
  description.corners.SetRect(32, 32, D3DXVECTOR3(32, 32, 0));
  description.spinSpeed.SetValue(225);  // 90 degrees a second
  // Held by reference because the object created below follows this same timeline: the 0.5 set on
  // it later shows up as half alpha in the second frame.
  FixedTimeline& timeline = UseFixedTimeline(description);
  timeline.Set(TimingState::Shown, 1.0f);
  StartSlideOn(renderer_, 64, 64, 0xFF000000);
  RuntimeObjectList objects{DS_SafePtr<ZKW_RenderObj>(description.CreateRuntimeObject())};
  objects.front()->AdvanceTime(0.0f);
  Frame(renderer_, objects);
  EXPECT_EQ(RedOf(PixelAt(24, 24)), 255) << "the mark at the top left";
  EXPECT_EQ(RedOf(PixelAt(40, 24)), 0);

  timeline.Set(TimingState::Shown, 0.5f);
  // Five steps of 0.2 s, as a single jump to 1.0 would be cut to 0.2 s and turn the picture 18
  // degrees instead of 90.
  for (float t : {0.2f, 0.4f, 0.6f, 0.8f, 1.0f})
    objects.front()->AdvanceTime(t);
  Frame(renderer_, objects);
  // The clockwise quarter turn carries the mark from top left to top right. Red 255 at alpha 0.5
  // over black gives about 128.
  EXPECT_NEAR(RedOf(PixelAt(40, 24)), 128, 2) << "turned 90 degrees, at half alpha";
  EXPECT_EQ(RedOf(PixelAt(24, 24)), 0);
  EXPECT_EQ(RedOf(PixelAt(40, 40)), 0);
}

// A path object whose picture is 10 x 10 pixels at 100 percent, on a path through `points`.
std::unique_ptr<ZKW_SigleObjectPath> PathObject(const std::vector<D3DXVECTOR3>& points,
                                                int orientation) {
  // No picture is set here. Tests that measure the quad's size must provide the 10 x 10 frame and
  // link it themselves before attaching the object.
  auto object = std::make_unique<ZKW_SigleObjectPath>();
  object->appearance.size.SetValue(100);
  object->pathSpeed.SetValue(10);  // 1 unit a frame
  object->orientation.SetValue(orientation);
  for (const D3DXVECTOR3& at : points) {
    DX_SmartPnt point;
    point.SetValueSilently(at);
    object->path.AppendPoint(point, nullptr);
  }
  return object;
}

TEST_F(SingleObjectsTest, APathObjectMovesAUnitAFrameAndBack) {
  auto description = PathObject({{0, 0, 0}, {3, 0, 0}}, 2);
  ProvideFrames(DS_ImageFileLink(u"strip.png", 1), 10, 10, 2, 2, std::vector<uint32_t>(4, ~0u));
  description->appearance.picture.SetValue(
      DS_NamedFileLinkData({DS_ImageFileLink(u"strip.png", 1)}));
  AttachedKind<ZKW_SigleObjectPath> a(*description);
  std::vector<float> xs;
  std::vector<bool> mirrored;
  // Frames a second apart or at once: the step is per frame.
  for (float t : {0.0f, 0.01f, 1.0f, 1.0f, 5.0f, 5.1f, 5.2f}) {
    a.kind->Update(t);
    const DX_V::PCT* v = BatchVertices(a.mech->batches[0]);
    xs.push_back(QuadMiddle(v).x);
    // Vertices 0 and 1 form the picture's left side and 2 and 3 its right, so vertex 0 lying
    // further right than vertex 2 means the quad is flipped. Its height keeps its sign.
    mirrored.push_back(v[0].x > v[2].x);
    EXPECT_NEAR(v[2].x - v[0].x, mirrored.back() ? -10.0f : 10.0f, 1e-4f);
    EXPECT_NEAR(v[0].y - v[1].y, 10.0f, 1e-4f);
  }
  // Each update moves one unit, even the second one at time 1.0 where no time has passed. The path
  // is 3 long, so the cursor reaches 3 on the third update, 0 on the sixth, and turns at both.
  EXPECT_EQ(xs, (std::vector<float>{1, 2, 3, 2, 1, 0, 1}));
  // At an end the cursor already faces the way back.
  EXPECT_EQ(mirrored, (std::vector<bool>{false, false, true, true, true, false, false}))
      << "mode 2 mirrors the picture while it moves left";
  EXPECT_EQ(a.mech->quadCounts[0], 1u);

  // The object stood at 1 and was heading right, so without the restart the next update would give
  // 2.
  a.kind->Restart();
  a.kind->Update(6.0f);
  EXPECT_EQ(QuadMiddle(BatchVertices(a.mech->batches[0])).x, 1.0f) << "a restart starts again";

  // No point to stand on: nothing drawn. One point: it stands there.
  auto empty = PathObject({}, 0);
  AttachedKind<ZKW_SigleObjectPath> none(*empty);
  none.kind->Update(0.0f);
  EXPECT_EQ(none.mech->quadCounts[0], 0u);
  auto single = PathObject({{7, 8, 0}}, 1);
  AttachedKind<ZKW_SigleObjectPath> one(*single);
  // Updated twice, so that a step away from the lone point would show.
  one.kind->Update(0.0f);
  one.kind->Update(0.1f);
  EXPECT_EQ(one.mech->quadCounts[0], 1u);
  EXPECT_EQ(QuadMiddle(BatchVertices(one.mech->batches[0])), D3DXVECTOR3(7, 8, 0));
}

TEST_F(SingleObjectsTest, PathOrientationsTurnTheQuad) {
  // Moving down the picture (+y) along a vertical path.
  struct Case {
    int mode;
    D3DXVECTOR3 widthAxis, heightAxis;  // from vertex 1 to 3, and from 1 to 0
  } cases[] = {{0, {10, 0, 0}, {0, 10, 0}},
               {1, {0, 10, 0}, {10, 0, 0}},
               {3, {10, 0, 0}, {0, -10, 0}},
               {7, {10, 0, 0}, {0, 10, 0}}};
  ProvideFrames(DS_ImageFileLink(u"strip.png", 1), 10, 10, 2, 2, std::vector<uint32_t>(4, ~0u));
  for (const Case& c : cases) {
    // The path is 50 long and the object takes a single step of 1, so it is still heading down and
    // no turn at an end can affect the axes.
    auto description = PathObject({{0, 0, 0}, {0, 50, 0}}, c.mode);
    description->appearance.picture.SetValue(
        DS_NamedFileLinkData({DS_ImageFileLink(u"strip.png", 1)}));
    AttachedKind<ZKW_SigleObjectPath> a(*description);
    a.kind->Update(0.0f);
    const DX_V::PCT* v = BatchVertices(a.mech->batches[0]);
    // Differences between corners drop the quad's position and leave its axes. In mode 1 the width
    // follows the travel, in mode 3 the height is flipped, and modes 0 and 7 keep the quad upright
    // for this direction.
    const D3DXVECTOR3 width = Corner(v[3]) - Corner(v[1]);
    const D3DXVECTOR3 height = Corner(v[0]) - Corner(v[1]);
    EXPECT_NEAR(Distance(width, c.widthAxis), 0.0f, 1e-4f) << c.mode;
    EXPECT_NEAR(Distance(height, c.heightAxis), 0.0f, 1e-4f) << c.mode;
  }
}

}  // namespace
}  // namespace classic_test
