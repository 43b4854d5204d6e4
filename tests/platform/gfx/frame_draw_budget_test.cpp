#include "platform/gfx/frame_draw_budget.h"
#include "platform/gfx/lowered_budget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace gfx_test {
namespace {

using Budget = gfx::FrameDrawBudget;

// One draw as the device charges it: its primitives in order, each filling `pixels` units.
uint32_t Draw(uint32_t primitives, uint64_t pixels) {
  Budget::Charge charge(primitives);
  for (uint32_t i = 0; i < primitives; ++i)
    if (!charge.Add(0, pixels, 0.0)) break;
  return charge.Finish();
}

// The draws of a frame of 10,600 units, in order, each made whole, cut to its first pieces that
// fit, or refused: a draw costs 600 for the call, 48 a primitive and the pixels it fills, and
// takes what the ones before it left. Past the budget only a draw made whole is made, and the
// budget ends at nothing; a draw priced is neither made nor charged; a frame made inside the
// frame is the same frame.
TEST(FrameDrawBudgetCharge, EachDrawGetsWhatFitsOfWhatTheOnesBeforeItLeft) {
  static_assert(Budget::kPerDraw == 600 && Budget::kPerTriangle == 48, "the table's figures");
  const LoweredBudget lowered(10600);
  enum Kind { kWhole, kPieces, kMadeWhole, kPriced, kInnerFrame };
  const struct {
    Kind kind;
    uint32_t primitives;
    uint64_t pixels;
    uint32_t made;
    uint64_t left;
  } draws[] = {
      {kWhole, 3, 100, 3, 9556},      // 600 + 3 x 148
      {kWhole, 2, 5000, 0, 9556},     // 10,696 do not fit: refused, nothing taken
      {kPriced, 100, 1000, 0, 9556},  // priced only
      {kPieces, 20, 1000, 8, 572},    // 600 + 8 x 1,048: 8 of 20, in pieces of 2
      {kInnerFrame, 1, 0, 0, 572},    // the same frame: 648 do not fit
      {kWhole, 1, 0, 0, 572},         // nor here
      {kMadeWhole, 2, 500, 2, 0},     // made past the budget: 1,696 taken
  };
  {
    const Budget::Frame frame;
    for (const auto& draw : draws) {
      SCOPED_TRACE(&draw - draws);
      switch (draw.kind) {
        case kWhole:
          EXPECT_EQ(Draw(draw.primitives, draw.pixels), draw.made);
          break;
        case kPieces: {
          const Budget::InPieces pieces(2);
          EXPECT_EQ(Draw(draw.primitives, draw.pixels), draw.made);
          break;
        }
        case kMadeWhole: {
          const Budget::DrawsWhole whole;
          EXPECT_EQ(Draw(draw.primitives, draw.pixels), draw.made);
          break;
        }
        case kPriced:
          EXPECT_EQ(Budget::Price([&] { EXPECT_EQ(Draw(draw.primitives, draw.pixels), 0u); }),
                    600 + draw.primitives * (48 + draw.pixels));
          break;
        case kInnerFrame: {
          const Budget::Frame inner;
          EXPECT_EQ(Draw(draw.primitives, draw.pixels), draw.made);
          break;
        }
      }
      EXPECT_EQ(Budget::Left(), draw.left);
    }
    EXPECT_EQ(Budget::Refusals(), 4u);
  }
  const Budget::Spending last = Budget::LastFrame();
  EXPECT_EQ(last.draws, 3u);
  EXPECT_EQ(last.triangles, 3u + 8 + 2);
  EXPECT_EQ(last.pixels, 3 * 100u + 8 * 1000 + 2 * 500);
  EXPECT_EQ(last.cost, (600 + 3 * 148u) + (600 + 8 * 1048) + (600 + 2 * 548));
  EXPECT_TRUE(last.cut);
  EXPECT_EQ(Draw(1000, 1000000), 1000u) << "outside a frame nothing is bounded";
  EXPECT_EQ(Budget::ThisFrame().cost, 0u);
  const Budget::Frame next;
  EXPECT_EQ(Draw(20, 100), 20u) << "a new frame, a whole budget";
  EXPECT_FALSE(Budget::ThisFrame().cut);
}

}  // namespace
}  // namespace gfx_test
