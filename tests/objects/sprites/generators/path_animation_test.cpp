// The path animation: its walk along the control points, the picture's quad, its record.
#include <cmath>
#include <limits>

#include "core/link/builtin_effects.h"
#include "generator_fixture.h"
#include "objects/sprites/generators/ds_path_animtion.h"

namespace generator_test {
namespace {

// Checks the path walker by building a description, starting a runtime copy of it and feeding that
// copy a rising clock. Walker makes the description, StartRuntime yields the run, and RunWalkerTo
// or a loop of Update calls moves it. The tests then read position, cursor or frame from
// run.Clone() and the quad from the object's vertices. The expected positions rest on one scale: a
// stored speed of 10 is 30 pixels per second.
class PathAnimation : public SpriteTest {
 protected:
  // A walker of an 8 x 8 white picture at its pixel size along `points`.
  DS_PathAnimtion Walker(const std::vector<D3DXVECTOR3>& points, unsigned speed) {
    ProvidePicture(kPicture, 8, 8, 0xFFFFFFFF);
    DS_PathAnimtion walker;
    walker.pictures = {kPicture};
    walker.pictureScale.SetValue(100);
    walker.pathSpeed.SetValue(speed);
    for (const D3DXVECTOR3& p : points) {
      DX_SmartPnt point;
      point.SetValueSilently(p);
      walker.path.AppendPoint(point, nullptr);
    }
    return walker;
  }

  const DS_ImageFileLink kPicture{u"walker.dll", 4001};
};

// Steps of 0.1 s from `from` to t; the first step of a clock is 0.
void RunWalkerTo(Running<DS_PathAnimtion>& run, float t, float from = 0.0f) {
  // Counting whole steps and multiplying keeps rounding from piling up. Both ends are included, so
  // a second call has to start one step later: after a run to 0.5, `from` is 0.6.
  for (long k = std::lround(from * 10.0f); k <= std::lround(t * 10.0f); ++k)
    run.obj->Update(static_cast<float>(k) * 0.1f);
}

TEST_F(PathAnimation, TwoPointsThreeHundredApartTakeTenSecondsAtSpeedTenThenComeBack) {
  // At 30 pixels per second the 300 pixels take 10 s. By 12 s the walk has covered 360, which is
  // 300 out and 60 back, so x = 240. At 20 s it is home, and at 21 s it is 30 pixels into the next
  // trip.
  DS_PathAnimtion walker = Walker({{0, 50, 0}, {300, 50, 0}}, 10);
  auto run = StartRuntime(walker);
  ASSERT_NE(run.obj, nullptr);
  const std::pair<float, float> cases[] = {
      {5.0f, 150.0f}, {9.0f, 270.0f}, {12.0f, 240.0f}, {20.0f, 0.0f}, {21.0f, 30.0f}};
  // Kept outside the loop so that one clock runs through all the cases; their times must therefore
  // stay in rising order.
  float at = 0.0f;
  for (const auto& [t, x] : cases) {
    SCOPED_TRACE(t);
    for (; at <= t + 1e-3f; at += 0.1f)
      run.obj->Update(at);
    EXPECT_NEAR(run.Clone().currentPosition.x, x, 0.05f);
    EXPECT_NEAR(run.Clone().currentPosition.y, 50.0f, 1e-4f);
  }
}

TEST_F(PathAnimation, AStepOverSeveralSegmentsTurnsAtTheEndWithinOneFrame) {
  // 75 stored: 225 pixels per second, 45 pixels in a step of 0.2 s over a path 30 long.
  DS_PathAnimtion walker = Walker({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}, 75);
  auto run = StartRuntime(walker);
  ASSERT_NE(run.obj, nullptr);
  run.obj->Update(0.0f);
  run.obj->Update(0.2f);
  // The step uses 30 of its 45 pixels to reach the end and has 15 left for the way back, so x = 30
  // - 15, inside the middle segment.
  EXPECT_NEAR(run.Clone().currentPosition.x, 15.0f, 1e-3f);
  EXPECT_FALSE(run.Clone().path.cursor.forward);
}

// Texture coordinate u of the first corner (0 upright) and v of it (1 upright).
std::pair<float, float> FirstCornerUV(const DS_ParticlesObj& obj) {
  const auto v = LayerVertices(obj, 0);
  // With no quad the pair is -1, which matches neither 0 nor 1, so a missing picture fails the
  // comparison instead of reading past an empty vector.
  return v.empty() ? std::pair{-1.0f, -1.0f} : std::pair{v[0].u, v[0].v};
}

TEST_F(PathAnimation, ModeTwoMirrorsWhileMovingLeftAndModeThreeFlipsWhileMovingDown) {
  DS_PathAnimtion across = Walker({{0, 0, 0}, {30, 0, 0}}, 10);
  across.orientationMode.SetValue(2);
  auto run = StartRuntime(across);
  ASSERT_NE(run.obj, nullptr);
  // The 30 pixels take 1 s, so the readings at 0.5 s and 1.5 s both fall at x = 15 and differ only
  // in direction.
  RunWalkerTo(run, 0.5f);  // moving right
  EXPECT_EQ(FirstCornerUV(*run.obj).first, 0.0f);
  RunWalkerTo(run, 1.5f, 0.6f);  // turned back at 1 s
  EXPECT_EQ(FirstCornerUV(*run.obj).first, 1.0f);

  DS_PathAnimtion down = Walker({{0, 0, 0}, {0, 30, 0}}, 10);
  down.orientationMode.SetValue(3);
  auto fall = StartRuntime(down);
  ASSERT_NE(fall.obj, nullptr);
  RunWalkerTo(fall, 0.5f);  // y growing: down the picture
  // Here the flipped state comes first: v is 0 on the way down and returns to the upright 1 once
  // the walk has turned back up.
  EXPECT_EQ(FirstCornerUV(*fall.obj).second, 0.0f);
  RunWalkerTo(fall, 1.5f, 0.6f);
  EXPECT_EQ(FirstCornerUV(*fall.obj).second, 1.0f);
}

TEST_F(PathAnimation, ModeOneLaysTheWidthAlongTheWay) {
  DS_PathAnimtion walker = Walker({{0, 0, 0}, {0, 100, 0}}, 10);
  walker.orientationMode.SetValue(1);
  walker.pictureScale.SetValue(200);  // 16 x 16
  auto run = StartRuntime(walker);
  ASSERT_NE(run.obj, nullptr);
  RunWalkerTo(run, 1.0f);
  const auto v = LayerVertices(*run.obj, 0);
  ASSERT_EQ(v.size(), 4u);
  // Corner 0 is c - U/2 + V/2 with U = (0, 16), V = (16, 0).
  EXPECT_NEAR(v[0].x, 8.0f, 1e-3f);
  // After 1 s the centre c is at (0, 30). Half the 16 pixel width lies along the path, hence 30 -
  // 8 = 22, and half the height lies across it, hence x = 8.
  EXPECT_NEAR(v[0].y, 30.0f - 8.0f, 1e-3f);
}

TEST_F(PathAnimation, AnUnplacedWalkerTakesTheMiddleThirdOfTheTarget) {
  DS_PathAnimtion walker = Walker({{5, 5, 0}, {6, 6, 0}, {7, 7, 0}}, 10);
  // A keepGuid of 0 marks the points as not placed. The runtime copy then gets two points of its
  // own at half height, here (30, 15) and (60, 15) for a 90 x 30 target.
  walker.keepGuid = 0;
  Context().frameW = 90.0f;
  Context().frameH = 30.0f;
  auto run = StartRuntime(walker);
  ASSERT_NE(run.obj, nullptr);
  const float w = 90.0f, h = 30.0f;
  const auto& positions = run.Clone().path.Positions();
  ASSERT_EQ(positions.size(), 2u);
  EXPECT_EQ(positions[0], D3DXVECTOR3(w / 3.0f, h / 2.0f, 0));
  EXPECT_EQ(positions[1], D3DXVECTOR3(2.0f * (w / 3.0f), h / 2.0f, 0));
  EXPECT_EQ(walker.path.GetCount(), 3);  // the description's own points stay
}

// Paths the walk cannot follow keep the picture at the first point; a huge speed costs no
// more than a round trip.
TEST_F(PathAnimation, DegeneratePathsAndHugeStepsStayFinite) {
  const D3DXVECTOR3 a(4, 4, 0), b(40, 4, 0);
  struct Case {
    std::vector<D3DXVECTOR3> points;
    unsigned speed;
    bool atFirst;
  };
  // The first two paths have no length to walk. The third has empty segments at both ends, and the
  // last pairs an ordinary path with the largest speed that can be stored.
  const Case cases[] = {{{a}, 10, true},
                        {{a, a, a}, 10, true},
                        {{a, a, b, b}, 10, false},
                        {{a, b}, std::numeric_limits<uint32_t>::max(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points.size());
    DS_PathAnimtion walker = Walker(c.points, c.speed);
    auto run = StartRuntime(walker);
    ASSERT_NE(run.obj, nullptr);
    RunWalkerTo(run, 2.0f);
    const D3DXVECTOR3& p = run.Clone().currentPosition;
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    // No tolerance is allowed here: turning at an end must not carry the picture even slightly
    // beyond a or b.
    EXPECT_GE(p.x, a.x);
    EXPECT_LE(p.x, b.x);
    if (c.atFirst) {
      EXPECT_EQ(p, a);
    }
    EXPECT_EQ(run.obj->QuadCount(0), 1u);
  }
  // Passing the zero-length segments, the walk still reaches the far end.
  DS_PathAnimtion repeated = Walker({a, a, b, b}, 10);
  auto run = StartRuntime(repeated);
  ASSERT_NE(run.obj, nullptr);
  RunWalkerTo(run, 1.0f);
  // One second is 30 pixels from x = 4. The empty first segment must cost no distance, or the
  // result would fall short of 34.
  EXPECT_NEAR(run.Clone().currentPosition.x, 34.0f, 0.05f);
}

TEST_F(PathAnimation, WithoutAPictureOrPointsNothingIsDrawn) {
  DS_PathAnimtion bare;
  DX_SmartPnt point;
  bare.path.AppendPoint(point, nullptr);
  auto run = StartRuntime(bare);
  ASSERT_NE(run.obj, nullptr);
  RunWalkerTo(run, 0.3f);
  EXPECT_EQ(run.obj->QuadCount(0), 0u);
  // The opposite lack: a picture but no control points. In both cases the runtime object still
  // starts and accepts updates.
  DS_PathAnimtion pointless = Walker({}, 10);
  auto none = StartRuntime(pointless);
  ASSERT_NE(none.obj, nullptr);
  RunWalkerTo(none, 0.3f);
  EXPECT_EQ(none.obj->QuadCount(0), 0u);
}

TEST_F(PathAnimation, FramesPlayOnTheFrameClock) {
  DS_PathAnimtion walker = Walker({{0, 0, 0}, {30, 0, 0}}, 10);
  // Walker has already registered the picture, so the set holds a texture to copy. Both frames
  // share it, which leaves frameIndex as the only sign of which one plays. The change must come
  // before StartRuntime.
  ImageTextureSet& set = Doc().imageTextureSets[kPicture.Key()];
  set.textures.push_back(set.textures.front());
  set.delays = {0.5f, 0.5f};
  // At speed 100 the frame clock reaches 0.6 s, past the first delay of 0.5. At speed 50 it
  // reaches only 0.3 s and stays on frame 0.
  for (const auto& [speed, frame] : {std::pair{100u, 1u}, {50u, 0u}}) {
    SCOPED_TRACE(speed);
    walker.frameSpeed.SetValue(speed);
    auto run = StartRuntime(walker);
    ASSERT_NE(run.obj, nullptr);
    RunWalkerTo(run, 0.6f);
    EXPECT_EQ(run.Clone().textures[0].frameIndex, frame);
  }
}

TEST_F(PathAnimation, RecordsRoundTripAndVersionOnePlaysFramesAtSpeedOne) {
  DS_PathAnimtion walker = Walker({{1, 2, 3}, {4, 5, 6}}, 7);
  walker.pictureScale.SetValue(150);
  walker.orientationMode.SetValue(2);
  walker.verticalFlip.SetValue(1);
  walker.frameSpeed.SetValue(40);
  ReadResult read = RoundTrip(walker);
  ASSERT_NE(read.object, nullptr);
  const auto& back = As<DS_PathAnimtion>(read);
  EXPECT_FLOAT_EQ(back.pathSpeed.Scaled(), 21.0f);
  EXPECT_FLOAT_EQ(back.pictureScale.Scaled(), 1.5f);
  EXPECT_FLOAT_EQ(back.frameSpeed.Scaled(), 0.4f);
  ASSERT_EQ(back.path.GetCount(), 2);
  EXPECT_EQ(back.path.Value()[1]->Value(), D3DXVECTOR3(4, 5, 6));

  // A version 1 record written by hand: five numbers and then the base part, with no frame speed
  // among them. The reader has to supply 1.0, which differs from the walker's own 0.4.
  const std::vector<uint8_t> v1 = Written([&](DS_IOF_Archive& archive) {
    WriteRecordHeader(archive, u"DS_PathAnimtion", 1);
    DS_IOF_Virtual& io = archive.io();
    io.WriteUInt32(7);
    io.WriteUInt32(150);
    for (int i = 0; i < 3; ++i)
      io.WriteInt32(0);
    // The qualified call appends the base class part alone; the walker's own Save would write a
    // whole current record here.
    walker.DS_PathGenerator::Save(archive);
  });
  read = ReadDescription(v1);
  ASSERT_TRUE(ReadWhole(read));
  EXPECT_FLOAT_EQ(As<DS_PathAnimtion>(read).frameSpeed.Scaled(), 1.0f);
  EXPECT_EQ(As<DS_PathAnimtion>(read).path.GetCount(), 2);

  // Cut short, and with a point count the bytes cannot hold, the record fails.
  const std::vector<uint8_t> bytes = SavedBytes(walker);
  for (size_t cut : {bytes.size() / 3, bytes.size() - 1})
    EXPECT_TRUE(ReadDescription(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut)).failed);
  const std::vector<uint8_t> huge = Written([&](DS_IOF_Archive& archive) {
    WriteRecordHeader(archive, u"DS_PathAnimtion", 2);
    DS_IOF_Virtual& io = archive.io();
    for (int i = 0; i < 6; ++i)
      io.WriteUInt32(0);
    WriteRecordHeader(archive, u"DS_PathGenerator", 1);
    io.WriteDword(0xFFFFFFFFu);
  });
  EXPECT_TRUE(ReadDescription(huge).failed);
}

// The walker drawn through the single-layer effect: white where the path has taken it, the grey
// left as it was elsewhere.
TEST_F(PathAnimation, TheWalkerIsDrawnWhereThePathTookIt) {
  DS_2D_Light renderer;
  StartSlideOn(renderer, width_, height_, kGrey);
  DS_PathAnimtion walker = Walker({{10, 16, 0}, {50, 16, 0}}, 10);
  walker.effectLink = BuiltinEffect(kGeneratorLayerEffect);
  auto run = StartRuntime(walker);
  ASSERT_NE(run.obj, nullptr);
  RunWalkerTo(run, 1.0f);  // 30 pixels along
  Frame(renderer, {run.handle});
  const auto at = [&](int x, int y) { return BackBufferPixels()[size_t(y) * width_ + x]; };
  // The walk has gone from x = 10 to 40. The point at x = 12 lies by the start, so grey there
  // shows that no earlier position is left behind.
  EXPECT_EQ(at(40, 16), 0xFFFFFFFFu);
  EXPECT_EQ(at(12, 16), kGrey);
  EXPECT_EQ(at(40, 4), kGrey);
}

}  // namespace
}  // namespace generator_test
