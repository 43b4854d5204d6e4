#include "platform/gfx/frame_draw_budget.h"
#include "platform/gfx/lowered_budget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace gfx_test {
namespace {

using Budget = gfx::FrameDrawBudget;

// One draw as the device charges it: its primitives in order, each filling `pixels` units.
uint32_t Draw(uint32_t primitives, uint64_t pixels) {
  Budget::Charge charge(primitives);
  for (uint32_t i = 0; i < primitives; ++i)
    if (!charge.Add(0, pixels, 1.0)) break;
  return charge.Finish();
}

// A draw of `primitives` primitives of `pixels` units each, in pieces of two, by `object`.
uint32_t DrawPieces(Budget::ObjectId object, uint32_t primitives, uint64_t pixels) {
  const Budget::ObjectDraws draws(object);
  const Budget::InPieces pieces(2);
  return Draw(primitives, pixels);
}

// A frame holds 3,000,000,000 units: a draw of 1,464,842 primitives of 2,000 pixels (2,999,998,916
// with its call of 2,500) is made whole, one of a primitive more (3,000,000,964) is refused.
TEST(FrameDrawBudgetCharge, AFrameHoldsThreeBillionUnits) {
  static_assert(Budget::kPerDraw == 2500 && Budget::kPerTriangle == 48, "the figures");
  const struct { uint32_t primitives, made; } draws[] = {{1464842, 1464842}, {1464843, 0}};
  for (const auto& draw : draws) {
    const Budget::Frame frame;
    const Budget::ObjectDraws by(1);
    EXPECT_EQ(Draw(draw.primitives, 2000), draw.made) << draw.primitives;
  }
}

// The draws of a slide's first frame of 10,000 units and two calls, in order, each of an object
// of its own, made whole, cut to its first pieces that fit, or refused: a draw costs kPerDraw for
// the call, 48 a primitive and the pixels it fills, and takes what the ones before it left. Past
// the budget only a draw made whole is made, and the budget ends at nothing; a draw priced is
// neither made nor charged; a frame made inside the frame is the same frame.
TEST(FrameDrawBudgetCharge, EachDrawGetsWhatFitsOfWhatTheOnesBeforeItLeft) {
  static_assert(Budget::kPerTriangle == 48, "the table's figures");
  constexpr uint64_t kCall = Budget::kPerDraw;
  const LoweredBudget lowered(10000 + 2 * kCall);
  enum Kind { kWhole, kPieces, kMadeWhole, kPriced, kInnerFrame };
  const struct {
    Kind kind;
    uint32_t primitives;
    uint64_t pixels;
    uint32_t made;
    uint64_t left;
  } draws[] = {
      {kWhole, 3, 100, 3, 9556 + kCall},      // a call and 3 x 148
      {kWhole, 2, 5000, 0, 9556 + kCall},     // a call and 10,096 do not fit: nothing taken
      {kPriced, 100, 1000, 0, 9556 + kCall},  // priced only
      {kPieces, 20, 1000, 8, 1172},           // a call and 8 x 1,048: 8 of 20, in pieces of 2
      {kInnerFrame, 1, 1200, 0, 1172},        // the same frame: a call and 1,248 do not fit
      {kWhole, 1, 1200, 0, 1172},             // nor here
      {kMadeWhole, 2, 500, 2, 0},             // made past the budget: a call and 1,096 taken
  };
  {
    const Budget::Frame frame;
    for (const auto& draw : draws) {
      SCOPED_TRACE(&draw - draws);
      const Budget::ObjectDraws by(Budget::ObjectId(1 + (&draw - draws)));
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
                    kCall + draw.primitives * (48 + draw.pixels));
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
  EXPECT_EQ(last.cost, (kCall + 3 * 148) + (kCall + 8 * 1048) + (kCall + 2 * 548));
  EXPECT_TRUE(last.cut);
  EXPECT_EQ(Draw(1000, 1000000), 1000u) << "outside a frame nothing is bounded";
  EXPECT_EQ(Budget::ThisFrame().cost, 0u);
  const Budget::Frame next;
  EXPECT_EQ(Draw(20, 100), 20u) << "a new frame, a whole budget";
  EXPECT_FALSE(Budget::ThisFrame().cut);
}

// What the budget decides for an object holds for its slide. Each object holds the most it drew
// in a frame; one that grows takes only what no object holds, and the first cut of an object in
// pieces bounds the primitives it draws a frame from then on, however much room comes back. So a
// picture changes between two frames only where the objects themselves change. The slide started
// again decides again.
TEST(FrameDrawBudgetSlide, ACutHoldsForTheSlide) {
  // Two calls and 8,800 units.
  constexpr uint64_t kBudget = 8800 + 2 * Budget::kPerDraw;
  const LoweredBudget lowered(kBudget);
  Budget::Slide slide;
  slide.Restart("slide 1");
  const Budget::ObjectId a = 1, b = 2;
  const struct {
    uint32_t aAsks, bAsks;  // primitives of 448 units each (48 + 400)
    uint32_t aMade, bMade;
    bool raised;  // the budget raised far above what they cost
  } frames[] = {
      {10, 20, 10, 8, false},  // a: a call and 4,480; b: what is left, a call and 8 x 448
      {10, 20, 10, 8, false},  // the same again
      {20, 20, 10, 8, false},  // a grows: 736 free, not a piece of two more
      {20, 20, 10, 8, true},   // room enough now, and still no more
      {4, 4, 4, 4, false},     // fewer asked, fewer drawn
  };
  for (const auto& f : frames) {
    SCOPED_TRACE(&f - frames);
    if (f.raised) Budget::Lower(Budget::kPerFrame);
    const Budget::Frame frame(&slide);
    EXPECT_EQ(DrawPieces(a, f.aAsks, 400), f.aMade);
    EXPECT_EQ(DrawPieces(b, f.bAsks, 400), f.bMade);
  }
  Budget::Lower(kBudget);
  {
    const Budget::Frame frame(&slide);
    DrawPieces(b, 20, 400);
    const std::optional<Budget::Cut> cut = Budget::TakeCut(b);
    ASSERT_TRUE(cut) << "said once";
    EXPECT_EQ(cut->kind, Budget::Cut::Kind::kPieces);
    EXPECT_EQ(cut->made, 8u);
    EXPECT_FALSE(Budget::TakeCut(b));
    const std::optional<Budget::Cut> grown = Budget::TakeCut(a);
    ASSERT_TRUE(grown) << "a was cut where it grew";
    EXPECT_EQ(grown->made, 10u);
  }
  slide.Restart("slide 1");
  const Budget::Frame frame(&slide);
  EXPECT_EQ(DrawPieces(b, 20, 400), 20u) << "the slide again: b first now";
  EXPECT_EQ(DrawPieces(a, 20, 400), 0u);
}

// An object drawn whole or not at all is priced once, before its first frame in the slide, and
// admitted when its price fits what no object holds, which it then holds; one left out stays out
// and says so once. Copies are counted once: the first that fit, as many in every frame. With
// the budget off nothing is priced and everything is drawn.
TEST(FrameDrawBudgetSlide, WholeObjectsAndCopiesAreDecidedOnce) {
  const LoweredBudget lowered(1000);
  Budget::Slide slide;
  slide.Restart("slide 2");
  const Budget::ObjectId brush = 1, other = 2, copies = 3;
  int priced = 0;
  const auto price = [&](uint64_t units) {
    return [&priced, units] {
      ++priced;
      return units;
    };
  };
  for (int f = 0; f < 3; ++f) {
    SCOPED_TRACE(f);
    const Budget::Frame frame(&slide);
    EXPECT_TRUE(Budget::Admits(brush, price(600)));
    EXPECT_FALSE(Budget::Admits(other, price(500)));
    const Budget::ObjectDraws draws(copies);
    EXPECT_EQ(Budget::Copies(5,
                             [&](size_t) {
                               ++priced;
                               return uint64_t{150};
                             }),
              2u);
    EXPECT_EQ(priced, 2 + 3) << "priced in the first frame only";
    if (f == 0) {
      const std::optional<Budget::Cut> out = Budget::TakeCut(other);
      ASSERT_TRUE(out);
      EXPECT_EQ(out->kind, Budget::Cut::Kind::kLeftOut);
      EXPECT_EQ(out->price, 500u);
      EXPECT_EQ(out->room, 400u);
      const std::optional<Budget::Cut> cut = Budget::TakeCut(copies);
      ASSERT_TRUE(cut);
      EXPECT_EQ(cut->kind, Budget::Cut::Kind::kCopies);
      EXPECT_EQ(cut->made, 2u);
      EXPECT_EQ(cut->of, 5u);
    }
    EXPECT_FALSE(Budget::TakeCut(other));
  }
  const int description = 0;
  EXPECT_TRUE(slide.FirstTelling(&description));
  EXPECT_FALSE(slide.FirstTelling(&description)) << "a line once for the slide";
  slide.Restart("slide 2");
  EXPECT_FALSE(slide.FirstTelling(&description)) << "the show comes back to the slide";
  slide.Restart("slide 3");
  EXPECT_TRUE(slide.FirstTelling(&description)) << "another slide";

  const UnboundedBudget unbounded;
  slide.Restart("slide 2");
  priced = 0;
  const Budget::Frame frame(&slide);
  EXPECT_TRUE(Budget::Admits(other, price(UINT64_MAX / 2)));
  EXPECT_EQ(Budget::Copies(5,
                           [&](size_t) {
                             ++priced;
                             return UINT64_MAX / 2;
                           }),
            5u);
  EXPECT_EQ(priced, 0);
}

// A whole object asked for the first time after the slide's first frame (a brush whose mesh was
// read while the slide showed) is judged as it would be at the slide's start: beside what the
// system before it held after its first frame, not what it has grown to since. The room a brush
// left out is told is that room.
TEST(FrameDrawBudgetSlide, AWholeObjectDecidedLateIsJudgedOnTheHoldsAtTheStart) {
  constexpr uint64_t kCall = Budget::kPerDraw;
  // A system of 5 primitives of 448 units in the first frame, of 10 from the second on; the
  // budget holds the grown system and 1,000 units more.
  const uint64_t atStart = kCall + 5 * 448, grown = kCall + 10 * 448;
  const LoweredBudget lowered(grown + 1000);
  const uint64_t roomAtStart = grown + 1000 - atStart;
  const Budget::ObjectId system = 1, brush = 2;
  const std::vector<Budget::ObjectId> order = {system, brush};
  for (const uint64_t price : {roomAtStart, roomAtStart + 1}) {
    SCOPED_TRACE(price);
    Budget::Slide slide;
    slide.Restart("slide");
    for (int f = 0; f < 4; ++f) {
      const Budget::Frame frame(&slide);
      slide.KeepOnly(order);
      // The brush is there from the fourth frame.
      if (f == 3) {
        EXPECT_EQ(Budget::Admits(brush, [price] { return price; }), price == roomAtStart);
        if (price != roomAtStart) {
          const std::optional<Budget::Cut> out = Budget::TakeCut(brush);
          ASSERT_TRUE(out);
          EXPECT_EQ(out->room, roomAtStart);
        }
      }
      EXPECT_EQ(DrawPieces(system, f == 0 ? 5 : 10, 400), f == 0 ? 5u : 10u);
    }
  }
}

// An object that reads the picture below has its draws made whole from the first frame of the
// slide in which it reads to the slide's end, also in a frame in which it reads nothing; before
// that frame its draws are bounded as any object's are, and a slide started again decides again.
TEST(FrameDrawBudgetSlide, AReaderOfThePictureBelowIsDecidedForTheSlide) {
  const LoweredBudget lowered(Budget::kPerDraw + 10 * 448);
  const Budget::ObjectId reader = 1;
  Budget::Slide slide;
  for (const bool again : {false, true}) {
    SCOPED_TRACE(again);
    slide.Restart("slide");
    const struct {
      bool reads;
      uint32_t asks, made;
    } frames[] = {
        {false, 20, 0},   // bounded: 20 primitives do not fit
        {true, 20, 20},   // reads: made whole
        {false, 40, 40},  // reads nothing, still whole
    };
    for (const auto& f : frames) {
      SCOPED_TRACE(&f - frames);
      const Budget::Frame frame(&slide);
      const Budget::ObjectDraws draws(reader);
      const bool decided = Budget::ReadsBelow(reader, f.reads);
      EXPECT_EQ(decided, &f != frames);
      const Budget::DrawsWhole whole(decided);
      EXPECT_EQ(Draw(f.asks, 400), f.made);
    }
  }
  EXPECT_FALSE(Budget::ReadsBelow(reader, false)) << "outside a frame, as it reads now";
}

// Copies decided in a later frame of the slide (a model whose mesh was read while the slide showed)
// take what they would have taken at the slide's start: what the objects before them held after
// their first frame, whatever they have grown to since; the objects after them give back what
// they hold from then on. An object gone from the slide frees what it held for the others to grow
// into.
TEST(FrameDrawBudgetSlide, CopiesDecidedLateTakeWhatTheyWouldAtTheStart) {
  constexpr uint64_t kCall = Budget::kPerDraw;
  // Before the model, a system of 5 primitives of 448 units at first and of 10 from the third
  // frame; after it, one that asks for 16; the model's 8 copies cost 3,000 each.
  const LoweredBudget lowered(3 * kCall + 10 * 448 + 3000 * 3 + 8 * 448);
  const Budget::ObjectId before = 1, model = 2, after = 3;
  const std::vector<Budget::ObjectId> order = {before, model, after};
  // Plays `frames` frames of the slide, the model's mesh there from frame `read` on; answers the
  // copies the model draws in the last frame and what the last object drew in each.
  const auto play = [&](int frames, int read) {
    Budget::Slide slide;
    slide.Restart("slide");
    size_t copies = 0;
    std::vector<uint32_t> last;
    for (int f = 0; f < frames; ++f) {
      const Budget::Frame frame(&slide);
      slide.KeepOnly(order);
      DrawPieces(before, f < 2 ? 5 : 10, 400);
      {
        const Budget::ObjectDraws draws(model);
        // Until its mesh is read, a copy draws nothing and costs nothing.
        const bool complete = f >= read;
        copies = Budget::Copies(
            8, [&](size_t) { return complete ? uint64_t{3000} : 0; }, complete);
        const Budget::DrawsWhole whole;
        for (size_t c = 0; complete && c < copies; ++c) {
          EXPECT_EQ(Draw(1, 3000 - kCall - Budget::kPerTriangle), 1u);
        }
      }
      last.push_back(DrawPieces(after, 16, 400));
    }
    return std::pair{copies, last};
  };
  const auto [atStart, afterAtStart] = play(6, 0);
  const auto [late, afterLate] = play(6, 4);
  EXPECT_GT(atStart, 0u);
  EXPECT_LT(atStart, 8u);
  EXPECT_EQ(late, atStart);
  EXPECT_GT(afterLate[3], afterLate[5]) << "the system after the model gave back";
  EXPECT_EQ(afterLate[5], afterAtStart[5]);

  // Of two systems that fill the budget between them, the first grows into what the second held
  // once the second is gone.
  Budget::Slide slide;
  slide.Restart("slide");
  const uint64_t twice = 2 * (kCall + 10 * 448);
  const LoweredBudget both(twice);
  for (const bool gone : {false, false, true}) {
    const Budget::Frame frame(&slide);
    slide.KeepOnly(gone ? std::vector<Budget::ObjectId>{before}
                        : std::vector<Budget::ObjectId>{before, after});
    EXPECT_EQ(DrawPieces(before, gone ? 20 : 10, 400), gone ? 20u : 10u);
    if (!gone) {
      EXPECT_EQ(DrawPieces(after, 10, 400), 10u);
    }
  }
}

}  // namespace
}  // namespace gfx_test
