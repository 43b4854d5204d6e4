#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "player/render/frame_draw_budget.h"
#include "player/render/quad_blocks.h"
#include "player/render/sprite_array.h"
#include "render_fixture.h"

namespace render_test {
namespace {

using Budget = FrameDrawBudget;

// The budget a frame starts with is lowered for a test and raised back after it.
class LoweredBudget {
 public:
  explicit LoweredBudget(uint64_t triangles) { Budget::Lower(triangles); }
  ~LoweredBudget() { Budget::Lower(Budget::kTrianglesPerFrame); }
  LoweredBudget(const LoweredBudget&) = delete;
  LoweredBudget& operator=(const LoweredBudget&) = delete;
};

// The draws of a frame of 100 triangles, in order, each given the first of what it asks for that
// fit what the ones before it left: a draw call costs 8 on top of its pieces, copies cost what
// each of their draws costs, and once nothing fits nothing is drawn. A frame inside it has a whole
// budget of its own, and the outer frame goes on where it was when that ends.
TEST(FrameDrawBudgetOrder, EachDrawGetsTheFirstOfWhatItAsksForThatFits) {
  const LoweredBudget lowered(100);
  enum Kind { kOneDraw, kCopies, kInnerFrame };
  const struct {
    Kind kind;
    uint64_t count, each, granted;
  } draws[] = {
      {kOneDraw, 5, 2, 5},     // 8 + 10: 82 left
      {kCopies, 10, 30, 2},    // 60: 22 left
      {kInnerFrame, 0, 0, 0},  // the inner frame's draws take nothing from this one
      {kOneDraw, 10, 2, 7},    // 8 + 14: none left
      {kCopies, 1, 1, 0},      // nothing left
      {kOneDraw, 1, 0, 0},     // not even the call itself
  };
  {
    const Budget::Frame frame;
    for (const auto& draw : draws) {
      SCOPED_TRACE(&draw - draws);
      switch (draw.kind) {
        case kOneDraw:
          EXPECT_EQ(Budget::TakeInOneDraw(draw.count, draw.each), draw.granted);
          break;
        case kCopies:
          EXPECT_EQ(Budget::TakeCopies(draw.count, draw.each), draw.granted);
          break;
        case kInnerFrame: {
          const Budget::Frame inner;
          EXPECT_EQ(Budget::TakeCopies(200, 1), 100u);
          break;
        }
      }
    }
  }
  EXPECT_EQ(Budget::LastFrame().triangles, 100u);
  EXPECT_TRUE(Budget::LastFrame().cut);
  EXPECT_EQ(Budget::TakeCopies(1000, 1000), 1000u) << "outside a frame nothing is bounded";
  const Budget::Frame next;
  EXPECT_EQ(Budget::TakeCopies(100, 1), 100u) << "a new frame, a whole budget";
}

// A quad batch of three blocks (16,384, 16,384 and 7,232 quads) bound to the device, and the
// device's frame log of its draws.
class FrameDrawBudgetQuads : public RenderTest {
 protected:
  static constexpr uint32_t kQuads = 40000;

  void SetUp() override {
    RenderTest::SetUp();
    batch_.Reserve(kQuads);
    device_->SetIndices(batch_.indices.Get());
    device_->SetFVF(DX_V::PCT::kFvf);
    device_->SetStreamSource(0, batch_.vertices.buffer.Get(), 0, PCTSpriteArray::kStride);
    device_->EnableFrameLog(true);
  }

  // Every quad of the batch as one object draws them; the draws the device was given.
  std::vector<gfx::FrameLogEntry> DrawAllQuads() {
    EXPECT_EQ(
        DrawIndexedQuads(*device_, batch_.primitiveType, batch_.vertices.count, 0, 2 * kQuads),
        gfx::kOk);
    std::vector<gfx::FrameLogEntry> draws;
    for (const gfx::FrameLogEntry& entry : device_->CurrentFrameLog())
      if (entry.kind == gfx::FrameLogEntry::Kind::Draw) draws.push_back(entry);
    device_->EnableFrameLog(false);
    device_->EnableFrameLog(true);
    return draws;
  }

  PCTSpriteArray batch_;
};

// Three objects of the batch's quads in a frame whose budget holds the first whole and the first
// block and 1,000 quads of the second: the second object draws its first quads, block after
// block from the batch's start, the third none.
TEST_F(FrameDrawBudgetQuads, AnObjectAtTheBudgetDrawsItsFirstQuads) {
  const uint64_t whole = 3 * Budget::kTrianglesPerDraw + 2 * kQuads;
  const uint64_t firstBlock = Budget::DrawCost(2 * 16384);
  const LoweredBudget lowered(whole + firstBlock + Budget::DrawCost(2 * 1000));
  const Budget::Frame frame;
  EXPECT_EQ(DrawAllQuads().size(), 3u);
  const std::vector<gfx::FrameLogEntry> second = DrawAllQuads();
  ASSERT_EQ(second.size(), 2u);
  for (size_t block = 0; block < 2; ++block) {
    EXPECT_EQ(second[block].baseVertex, int32_t(block * 65536)) << block;
    EXPECT_EQ(second[block].first, block * 6 * 16384) << block;
  }
  EXPECT_EQ(second[0].primitiveCount, 2u * 16384);
  EXPECT_EQ(second[1].primitiveCount, 2u * 1000);
  EXPECT_TRUE(DrawAllQuads().empty()) << "the third object draws nothing";
}

}  // namespace
}  // namespace render_test
