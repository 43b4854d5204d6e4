#pragma once

#include <cstdint>

namespace gfx {

// What a slide's frame may cost to draw, all its draws together. The device charges every draw
// it makes while a frame of this thread lives (Device::Draw), so no way of drawing passes it by;
// draws made outside a frame are not bounded.
//
// The software renderer spends its time on four things, and a draw costs each of them, in one
// unit: a pixel of the plainest fill (a textured, blended pixel).
// - The pixels it fills: its area on its target, clipped to the viewport and the near plane,
//   faces the cull mode drops left out, times what a pixel of its fragment code costs (1, or what
//   the effect's code declares). On a back buffer larger than kScreen pixels a pixel counts its
//   share of kScreen, so that a project draws the same at every size: the budget bounds the time
//   of a frame at 640 x 480, and larger screens take longer in proportion.
// - Its triangles (lines, points), kPerTriangle each: vertex work, set-up and binning.
// - Their edges: the rasteriser's blocks that a triangle covers in part, along its sides, cost
//   far more a pixel than whole ones; kPerEdge times the square root of the pixels a triangle
//   fills (as counted at kScreen), which grows as its sides do. A full-screen quad pays 2.5 %
//   more for them, a quad of 25 x 25 pixels 60 % more.
// - The call itself, kPerDraw: validation, state and program changes.
// bench/platform/draw_cost_bench.cpp measures them: Mesa's llvmpipe on one core (LP_NUM_THREADS=1)
// at 640 x 480 fills a plain pixel in about 6.5 ns, a small triangle costs about 50 pixels, its
// edges 11 to 14 pixels a square root of its area (kPerEdge takes the low side, which leaves
// every frame of the demo as it was), and a call with a texture change about 600; the effects'
// fragment code costs 1 to 8 plain pixels.
// The budget is 1.25 times the heaviest frame of the player's demo at 640 x 480 (its layer
// brushes, a blur among them, on offscreen targets three times the window's size: 64 million),
// about 0.5 s of that work.
//
// The draws take from the budget in the frame's order; the ones after an object get what it
// left. A draw that does not fit is not made, but:
// - a draw in pieces (a batch's quads, a mesh's triangles: InPieces) makes its first pieces
//   that fit, so that an object at the budget draws its first quads;
// - within DrawsWhole a draw that is not in pieces is made whatever it costs, the budget ending
//   at nothing: the frame's ground (the picture, the targets' switches and the renderer's own
//   passes) and the redraws of an object that reads the picture below, which would leave a
//   cleared target where they are not made.
// Objects whose draws make sense only together decide before they draw: copies price each copy
// (Price) and draw the first ones the budget affords, a brush is left out when what it cost the
// last time does not fit (Affords).
class FrameDrawBudget {
 public:
  static constexpr uint64_t kScreen = 640 * 480;
  static constexpr uint64_t kPerTriangle = 48;
  static constexpr double kPerEdge = 10;
  static constexpr uint64_t kPerDraw = 600;
  // About 260 screens of plain fill, or 1.6 million triangles.
  static constexpr uint64_t kPerFrame = 80'000'000;

  // The budget each frame starts with: kPerFrame, unless a host lowered it (a test that draws a
  // frame at the budget). Never above kPerFrame.
  static uint64_t PerFrame();
  static void Lower(uint64_t cost);

  // While the first of these on a thread lives, the thread's draws take from a whole budget;
  // one made inside it changes nothing (a renderer's own frame within the slide show's).
  class Frame {
   public:
    Frame();
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

   private:
    bool outer_;
  };

  // Within it, a draw that is not in pieces is made past the budget (or, with false, refused
  // again where it does not fit).
  class DrawsWhole {
   public:
    explicit DrawsWhole(bool whole = true);
    ~DrawsWhole();
    DrawsWhole(const DrawsWhole&) = delete;
    DrawsWhole& operator=(const DrawsWhole&) = delete;

   private:
    bool outer_;
  };

  // Within it, a draw may be cut after any `primitives` of its primitives (2: a quad).
  class InPieces {
   public:
    explicit InPieces(uint32_t primitives);
    ~InPieces();
    InPieces(const InPieces&) = delete;
    InPieces& operator=(const InPieces&) = delete;

   private:
    uint32_t outer_;
  };

  // Whether a frame is drawn, and what it has left (everything outside a frame).
  static bool Active();
  static uint64_t Left();
  // Whether `cost` fits in what the frame has left.
  static bool Affords(uint64_t cost);
  // The draws of this frame the budget refused or cut so far.
  static uint64_t Refusals();
  // An object leaves out draws the budget does not afford (copies, a brush): counted as one
  // refusal of the frame.
  static void LeaveOut();

  // What the draws `draw()` makes would cost, made here or not: inside it the device only
  // prices them, taking nothing and drawing nothing.
  template <class Draws>
  static uint64_t Price(Draws draw) {
    const Pricing pricing;
    draw();
    return pricing.Total();
  }

  // Makes the draws of `draw()` when the frame affords all of them, priced first (always outside
  // a frame); answers whether it made them.
  template <class Draws>
  static bool DrawIfAffordable(Draws draw) {
    if (Active() && !Affords(Price(draw))) {
      LeaveOut();
      return false;
    }
    draw();
    return true;
  }

  // What a call of `triangles` triangles costs before their edges and pixels.
  static constexpr uint64_t CallCost(uint64_t triangles) {
    return kPerDraw + kPerTriangle * triangles;
  }
  // The edge units of a triangle that fills `screenArea` pixels as counted at kScreen.
  static uint64_t EdgeUnits(double screenArea);

  // The device's side: one draw of `primitives` primitives, each added in order with its edge
  // units and the pixel units it fills; Finish takes what is made from the budget and answers how
  // many primitives that is. Outside a frame everything is made and nothing is counted.
  class Charge {
   public:
    explicit Charge(uint32_t primitives);
    // Whether the budget counts the draw: only then must the device price its primitives.
    bool Counts() const { return counts_; }
    // Adds the next primitive, which costs `edgeUnits` and `pixelUnits` and fills `area` pixels
    // of its target; false once nothing more of the draw can be made.
    bool Add(uint64_t edgeUnits, uint64_t pixelUnits, double area);
    uint32_t Finish();
    // The cost of what Finish made, and the pixels of its target that fills.
    uint64_t Cost() const { return madeCost_; }
    double Area() const { return madeArea_; }

   private:
    uint32_t primitives_;
    bool counts_, pricing_, whole_;
    uint32_t piece_;
    uint64_t left_;
    uint32_t added_ = 0, fitted_ = 0;
    uint64_t cost_, fittedCost_ = 0, pixels_ = 0, fittedPixels_ = 0, madeCost_ = 0;
    uint64_t edges_ = 0, fittedEdges_ = 0;
    double area_ = 0, fittedArea_ = 0, madeArea_ = 0;
  };

  // What the last frame of this thread that ended spent (in units, and its edge and pixel units,
  // draws and triangles), and whether it refused or cut a draw.
  struct Spending {
    uint64_t cost = 0, edges = 0, pixels = 0, draws = 0, triangles = 0;
    bool cut = false;
  };
  static Spending LastFrame();
  // What the frame spent so far; nothing outside a frame.
  static Spending ThisFrame();

 private:
  class Pricing {
   public:
    Pricing();
    ~Pricing();
    Pricing(const Pricing&) = delete;
    Pricing& operator=(const Pricing&) = delete;
    uint64_t Total() const;

   private:
    bool outer_;
    uint64_t outerTotal_;
  };
};

}  // namespace gfx
