// What the frame's draw budget decides for the objects of a slide, drawn through a renderer:
// nothing a frame shows changes because of the budget alone, and what shows nothing keeps nothing
// from what shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/frame_draw_budget.h"
#include "platform/gfx/lowered_budget.h"
#include "renderer_fixture.h"

namespace renderer_test {
namespace {

using Budget = gfx::FrameDrawBudget;

// A sprite layer of `count` quads of `side` pixels of the picture, in rows from (left, top), or,
// with `off`, all of them far outside the picture, where they fill no pixel. The count it draws
// can be lowered and raised again (`shown`).
class Swarm : public ZKW_RenderObj {
 public:
  Swarm(uint32_t count, float left, float top, float side, uint32_t diffuse, bool off = false)
      : ZKW_RenderObj(nullptr) {
    batch.InitQuads(count);
    if (DX_V::PCT* v = batch.LockVertices()) {
      for (uint32_t q = 0; q < count; ++q) {
        const float x = off ? -1e5f : left + side * float(q % 8),
                    y = off ? -1e5f : top + side * float(q / 8);
        const float corners[4][2] = {{x, y + side}, {x, y}, {x + side, y + side}, {x + side, y}};
        for (int i = 0; i < 4; ++i) {
          v[4 * q + i].x = corners[i][0];
          v[4 * q + i].y = corners[i][1];
          v[4 * q + i].diffuse = diffuse;
        }
      }
      batch.UnlockVertices();
    }
    layer.mesh = batch;
    layer.quads = count;
  }
  void Update(float) override {}
  void Draw(DS_2D_Light& renderer) override { renderer.DrawSpriteLayer(layer); }

  PCTSpriteArray batch;
  TestLayer layer;
};

// An object that reads the picture below when told to, and clears a square of `side` pixels of
// its target to kColour: one draw, made whole or not at all.
class Reader : public ZKW_RenderObj {
 public:
  static constexpr uint32_t kColour = 0xFFFF00FF;
  Reader() : ZKW_RenderObj(nullptr) {}
  void Update(float) override {}
  int NeedsPictureBelow() const override { return IsActive() && reads ? 1 : 0; }
  void Draw(DS_2D_Light&) override {
    const gfx::Rect square{0, 0, side, side};
    CurrentDevice()->Clear(1, &square, gfx::ClearFlags::Target, kColour, 1, 0);
  }

  bool reads = false;
  int32_t side = 8;
};

class FrameBudgetSlideTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    StartStripedSlide(canvas_);
    canvas_.BudgetSlide().Restart("slide 1");
    device_->EnableFrameLog(true);
  }

  // The clears of a Reader since the log was cleared.
  int ReaderClears() {
    int clears = 0;
    for (const gfx::FrameLogEntry& entry : Log())
      clears +=
          entry.kind == gfx::FrameLogEntry::Kind::Clear && entry.clearColor == Reader::kColour;
    return clears;
  }

  // The quads of the draws that `layer` made since the log was cleared.
  uint32_t QuadsOf(const TestLayer& layer) {
    uint32_t quads = 0;
    for (const gfx::FrameLogEntry& entry : Log())
      if (entry.kind == gfx::FrameLogEntry::Kind::Draw &&
          entry.vertexBuffer == layer.mesh.vertices.buffer->Id())
        quads += entry.primitiveCount / 2;
    return quads;
  }

  DS_2D_Light canvas_;
};

// An object whose quads come and go (fireworks' bursts) ahead of a steady one, at a budget both
// fit in at first: when the first grows past what is free it is cut, and the steady one draws all
// its quads in every frame, its pixels unchanged; the first never draws more than it was cut to,
// however few it asks for in between, so no quad of it comes and goes by the budget alone.
TEST_F(FrameBudgetSlideTest, NoFrameChangesByTheBudgetAlone) {
  auto steady = std::make_unique<Swarm>(32, 8, 8, 4, 0xFF00FF00);
  auto bursts = std::make_unique<Swarm>(400, 8, 32, 2, 0xFFFF0000);
  Swarm& grows = *bursts;
  const DS_SafePtr<ZKW_RenderObj> steadyObject(std::move(steady));
  const DS_SafePtr<ZKW_RenderObj> burstObject(std::move(bursts));
  // The list draws its last object first: the bursts, then the steady swarm.
  const RuntimeObjectList objects{steadyObject, burstObject};
  const auto& steadyLayer = static_cast<Swarm&>(*steadyObject).layer;
  // Room for what a frame with 100 quads of the bursts draws and 100 quads more.
  const auto cost = [&](uint32_t bursting) {
    grows.layer.quads = bursting;
    canvas_.BudgetSlide().Restart("measured");
    Frame(canvas_, objects);
    return Budget::LastFrame().cost;
  };
  const uint64_t first = cost(100);
  const LoweredBudget lowered(first + (cost(200) - first));
  grows.layer.quads = 100;
  canvas_.BudgetSlide().Restart("slide 1");
  ClearLog();
  Frame(canvas_, objects);
  const std::vector<uint32_t> firstPixels = BackBufferPixels();
  const uint32_t steadyQuads = QuadsOf(steadyLayer);
  EXPECT_EQ(steadyQuads, 32u);
  uint32_t cutTo = 0;
  for (const uint32_t asks : {400u, 100u, 400u, 50u, 400u}) {
    SCOPED_TRACE(asks);
    grows.layer.quads = asks;
    ClearLog();
    Frame(canvas_, objects);
    EXPECT_EQ(QuadsOf(steadyLayer), steadyQuads) << "the steady swarm draws all its quads";
    const uint32_t drawn = QuadsOf(grows.layer);
    if (cutTo == 0 && drawn < asks) cutTo = drawn;
    if (cutTo != 0) {
      EXPECT_EQ(drawn, std::min(asks, cutTo)) << "cut where it was first cut";
    }
  }
  EXPECT_GT(cutTo, 100u) << "it grew into what was free";
  EXPECT_LT(cutTo, 400u) << "and was cut there";
  grows.layer.quads = 100;
  Frame(canvas_, objects);
  EXPECT_EQ(BackBufferPixels(), firstPixels) << "as the first frame";
}

// A swarm of 131,072 quads that all lie outside the picture, drawn before a visible one, leaves
// the visible one what it had alone: a triangle that fills no pixel costs next to nothing.
TEST_F(FrameBudgetSlideTest, WhatShowsNothingKeepsNothingFromWhatShows) {
  const DS_SafePtr<ZKW_RenderObj> visible(std::make_unique<Swarm>(64, 8, 8, 4, 0xFF0000FF));
  const DS_SafePtr<ZKW_RenderObj> unseen(
      std::make_unique<Swarm>(131072, 0, 0, 4, 0xFFFFFFFF, true));
  const auto& visibleLayer = static_cast<Swarm&>(*visible).layer;
  Frame(canvas_, {visible});
  // Room for the visible swarm alone and a little more.
  const LoweredBudget lowered(Budget::LastFrame().cost + 2'000'000);
  canvas_.BudgetSlide().Restart("slide 1");
  Frame(canvas_, {visible});
  const std::vector<uint32_t> alone = BackBufferPixels();
  canvas_.BudgetSlide().Restart("slide 2");
  ClearLog();
  Frame(canvas_, {visible, unseen});
  EXPECT_EQ(QuadsOf(visibleLayer), 64u);
  EXPECT_EQ(QuadsOf(static_cast<Swarm&>(*unseen).layer), 131072u) << "it fits too";
  EXPECT_EQ(BackBufferPixels(), alone);
}

// An object gone from the slide holds nothing of it any more: one that comes in its place, as
// large, draws whole at a budget that held the two before.
TEST_F(FrameBudgetSlideTest, AnObjectGoneFromTheSlideLeavesItsShareToTheOthers) {
  const DS_SafePtr<ZKW_RenderObj> steady(std::make_unique<Swarm>(32, 8, 8, 4, 0xFF00FF00));
  const DS_SafePtr<ZKW_RenderObj> gone(std::make_unique<Swarm>(200, 8, 32, 2, 0xFFFF0000));
  const DS_SafePtr<ZKW_RenderObj> comes(std::make_unique<Swarm>(200, 8, 32, 2, 0xFF0000FF));
  Frame(canvas_, {steady, gone});
  const LoweredBudget lowered(Budget::LastFrame().cost + 1000);
  canvas_.BudgetSlide().Restart("slide 1");
  Frame(canvas_, {steady, gone});
  ClearLog();
  Frame(canvas_, {steady, comes});
  EXPECT_EQ(QuadsOf(static_cast<Swarm&>(*comes).layer), 200u);
  EXPECT_EQ(QuadsOf(static_cast<Swarm&>(*steady).layer), 32u);
}

// The slide decides once that an object reading the picture below has its draws made whole:
// from the first frame in which it reads, also in a frame in which it reads nothing and draws more
// than it ever did, at a budget with no room left. Before it first reads, its draws are bounded.
TEST_F(FrameBudgetSlideTest, AReaderIsDrawnWholeFromItsFirstFrameThatReads) {
  Reader* reader = nullptr;
  const DS_SafePtr<ZKW_RenderObj> object([&reader] {
    auto made = std::make_unique<Reader>();
    reader = made.get();
    return made;
  }());
  // Room for a frame of the square of 8 pixels read nothing.
  Frame(canvas_, {object});
  const LoweredBudget lowered(Budget::LastFrame().cost);
  const struct {
    bool reads;
    int32_t side;
    int clears;
  } frames[] = {
      {false, 40, 0},  // not yet read: bounded, and the frame has no room for it
      {true, 8, 1},    // reads: whole
      {false, 40, 1},  // reads nothing, four times as wide: whole still
  };
  canvas_.BudgetSlide().Restart("slide 2");
  for (const auto& f : frames) {
    SCOPED_TRACE(&f - frames);
    reader->reads = f.reads;
    reader->side = f.side;
    ClearLog();
    Frame(canvas_, {object});
    EXPECT_EQ(ReaderClears(), f.clears);
  }
}

}  // namespace
}  // namespace renderer_test
