#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>

namespace gfx {

// What a slide's frame may cost to draw, all its draws together. The device charges every draw
// and every clear it makes while a frame of this thread lives (Device::Draw, Device::Clear), so no
// way of drawing passes it by; draws made outside a frame are not bounded. A clear counts as a
// draw of one primitive, so that one left out leaves out what the object draws after it too.
//
// The software renderer spends its time on five things, and a draw costs each of them, in one
// unit: a pixel of the plainest fill (blended, one texture read bilinearly at wrapping
// coordinates).
// - The pixels it fills: its area on its target, clipped to the viewport and the near plane,
//   faces the cull mode drops left out, times what a pixel of its fragment code costs (what the
//   effect's code declares, or for fixed function what its blending and textures cost:
//   fill_cost.h). A pixel counts what it would at the budget's screen, kScreen: a pixel of the
//   show's picture in the window (Device::SetBudgetScreen) its share of kScreen, an offscreen
//   target's what the target says (Texture::SetCountedAsBackBuffer), so that a project costs the
//   same at every window size.
// - Its triangles (lines, points), kPerTriangle each: vertex work, set-up and binning; a
//   triangle that fills no pixel (a face the cull mode drops) kPerDroppedTriangle.
// - Their edges: the rasteriser's blocks that a triangle covers in part, along its sides, are
//   shaded whole and masked; kPerEdge pixels of its fill for each pixel of its sides' length (as
//   counted at kScreen), so that a long thin triangle costs what its many part blocks do.
// - The pixels a clear writes, kPerClearedPixel each (kPerWholeClearedPixel where it clears the
//   whole target), counted as a draw's pixels are.
// - The call itself, kPerDraw: validation, state and program changes, and the work of the object
//   that makes it around it (its transforms, materials and parts).
// bench/platform/draw_cost_bench.cpp measures them: Mesa's llvmpipe on one core (LP_NUM_THREADS=1)
// at 640 x 480 fills a plain pixel in about 6 ns, a small triangle of a batch costs about 55
// pixels (one of a mesh about 25), one the cull mode drops 2 to 3, its sides about 3 pixels a
// pixel of their length, and a bare call with a texture change about 600; the effects' fragment
// code costs 1 to 8 plain pixels. A draw as the objects that make tens of thousands of them make
// it (3D copies, butterflies: bench/player/frame_budget_bench.cpp) takes 15 to 30 us of a frame;
// kPerDraw, about 15 us, bounds how many a frame makes.
//
// The budget is set far above what a scene an author makes costs (kPerFrame), so that it never
// changes such a scene; it bounds the hostile ones. What it decides for an object it decides for
// the object's slide, so that no picture changes between two frames because of it alone (Slide):
// - each object holds, for the rest of its slide, the most its draws cost in a frame so far; an
//   object may take more only from what no object holds;
// - a draw in pieces (a batch's quads, a mesh's triangles: InPieces) makes its first pieces that
//   fit, and from then on the object draws no more primitives a frame than it made then;
// - an object whose draws make sense only together (a brush) is priced before its first frame
//   and drawn in the slide or left out of it (Admits); copies are counted once (Copies);
// - within DrawsWhole a draw that is not in pieces is made whatever it costs: the frame's ground
//   (the picture, the targets' switches and the renderer's own passes), what an object admitted
//   whole draws, and what an object draws from the first frame of the slide in which it reads the
//   picture below (ReadsBelow): a redraw not made would leave its target cleared.
class FrameDrawBudget {
 public:
  static constexpr uint32_t kScreenWidth = 640, kScreenHeight = 480;
  static constexpr uint64_t kScreen = uint64_t{kScreenWidth} * kScreenHeight;
  static constexpr uint64_t kPerTriangle = 48;
  // A triangle that fills no pixel: a face the cull mode drops, one outside the viewport.
  static constexpr uint64_t kPerDroppedTriangle = 4;
  static constexpr double kPerEdge = 3;
  static constexpr uint64_t kPerDraw = 2500;
  // A pixel of each buffer a clear writes (the call costs kPerDraw): a clear of part of a target
  // is a quad the rasteriser fills as an untextured pixel written over; one of the whole target
  // it makes without drawing, at about a tenth of that.
  static constexpr double kPerClearedPixel = 0.4, kPerWholeClearedPixel = 0.05;
  // Three times the costliest frame of the ordinary scenes an author makes (bench/player/
  // ordinary_scenes_bench.cpp, 1,000 scenes: 983 million, a slide of three particle trees over a
  // photo), so that no such scene meets it: about 9,700 screens of plain fill, or 62 million
  // triangles, some 15 to 20 seconds of a core's work at 640 x 480 for the heaviest kinds
  // (bench/player/frame_budget_bench.cpp).
  static constexpr uint64_t kPerFrame = 3'000'000'000;

  // The budget each frame starts with: kPerFrame, unless a host lowered it (a test that draws a
  // frame at the budget). Never above kPerFrame.
  static uint64_t PerFrame();
  static void Lower(uint64_t cost);
  // Any level, for the tests and benchmarks that draw with a budget of their own; UINT64_MAX
  // bounds nothing and decides nothing: the frame is drawn as it would be without a budget,
  // what it costs still counted.
  static void SetPerFrame(uint64_t cost);
  static bool Unbounded() { return PerFrame() == UINT64_MAX; }

  // What the budget took from an object for the first time in its slide.
  struct Cut {
    enum class Kind : uint8_t {
      kLeftOut,  // a whole object, out of the slide: `price` did not fit in `room`
      kPieces,   // its first `made` primitives of a frame
      kCopies,   // its first `made` copies of `of`
    };
    Kind kind = Kind::kPieces;
    uint64_t made = 0, of = 0;
    uint64_t price = 0, room = 0;
  };

  // Names an object for the budget, never another while the process runs; 0 is the frame's
  // ground (what no object draws).
  using ObjectId = uint64_t;
  static constexpr ObjectId kGround = 0;

  // What the budget decided for the objects of one slide, held from its first frame to its last;
  // the renderer that draws the slide keeps it, and the slide show starts it again when the slide
  // starts.
  class Slide {
   public:
    Slide() = default;
    Slide(const Slide&) = delete;
    Slide& operator=(const Slide&) = delete;

    // The slide starts: every decision is forgotten. `name` names it in the lines the renderer
    // writes of what the budget takes; a line once written for the slide is not written again,
    // however often the slide comes back.
    void Restart(std::string name);
    const std::string& Name() const { return name_; }
    // What its objects and the ground hold together: the most each cost in a frame of the slide.
    uint64_t Held() const { return held_; }
    // The objects of the slide are those of `objects` (and the ground), in the frame's order:
    // what the others held, objects gone from the slide, is free again.
    void KeepOnly(std::span<const ObjectId> objects);
    // Whether the line of `what` (the description of an object, which outlives its run-time
    // objects) has not been written for this slide yet; it counts as written from now on.
    bool FirstTelling(const void* what) { return told_.insert({name_, what}).second; }

   private:
    friend class FrameDrawBudget;
    enum class Whole : uint8_t { kUndecided, kIn, kOut };
    // The places of objects the frame's order does not name start here.
    static constexpr size_t kUnplaced = size_t{1} << 40;
    struct Share {
      uint64_t frame = UINT64_MAX;  // the frame `used` and `primitives` count
      uint64_t used = 0, primitives = 0;
      // The most its draws cost in a frame of the slide; for an object decided whole or as
      // copies, at least its price.
      uint64_t held = 0;
      // What it held when its first frame in the slide ended.
      uint64_t firstHeld = 0;
      bool firstEnded = false;
      size_t place = kUnplaced;  // in the frame's order (KeepOnly)
      bool decided = false;      // priced and decided whole or as copies
      uint64_t primitiveCap = UINT64_MAX, copyCap = UINT64_MAX;
      Whole whole = Whole::kUndecided;
      std::optional<Cut> cut;   // the first, until taken
      bool cutOnce = false;     // a cut was noted in this slide
      bool readsBelow = false;  // it read the picture below in a frame of the slide
    };
    Share& Of(ObjectId object);
    // What the slide holds ahead of `share`: the ground, the objects decided whole or as copies,
    // and what each object before it in the frame's order holds (with `first`, held after its
    // first frame, as at the slide's start).
    uint64_t Ahead(const Share& share, bool first = false) const;
    // Whether `share` may draw `units` and `primitives` more this frame.
    bool Fits(const Share& share, uint64_t units, uint64_t primitives) const;
    // What the budget has for `share` beyond what it drew this frame.
    uint64_t Room(const Share& share) const;
    void Record(Share& share, uint64_t units, uint64_t primitives);
    // `share` holds at least `units` from now on.
    void Raise(Share& share, uint64_t units);
    // `share` was decided whole or as copies: after the slide's first frame, the objects after it
    // give back what it takes.
    void NoteDecided(const Share& share);
    void Note(Share& share, const Cut& cut);

    std::unordered_map<ObjectId, Share> shares_;
    uint64_t held_ = 0;  // what all the shares hold together
    uint64_t frame_ = 0;
    size_t arrivals_ = 0;  // of objects the frame's order does not place
    uint64_t firstFrame_ = UINT64_MAX;
    // The first place of an object decided after the first frame: the objects after it take no
    // more than what is left after what is ahead of them.
    size_t lateFrom_ = SIZE_MAX;
    std::string name_;
    std::set<std::pair<std::string, const void*>> told_;
    // Ahead() of the share that draws now, while no other share changes.
    mutable const Share* aheadOf_ = nullptr;
    mutable uint64_t ahead_ = 0;
  };

  // While the first of these on a thread lives, the thread's draws take from the budget, with
  // the decisions of `slide` (one frame's own without); one made inside it changes nothing (a
  // renderer's own frame within the slide show's).
  class Frame {
   public:
    explicit Frame(Slide* slide = nullptr);
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

   private:
    bool outer_;
  };

  // While it lives, the thread's draws are those of `object`, which holds its share of the
  // slide's budget; inside another, or outside a frame, it changes nothing.
  class ObjectDraws {
   public:
    explicit ObjectDraws(ObjectId object);
    ~ObjectDraws();
    ObjectDraws(const ObjectDraws&) = delete;
    ObjectDraws& operator=(const ObjectDraws&) = delete;

   private:
    bool set_;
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

  // Whether a frame is drawn, and what it has left for the object that draws now: what the
  // object holds and has not drawn this frame, and what no object holds (everything outside a
  // frame).
  static bool Active();
  static uint64_t Left();
  // Whether the object that draws now may draw `cost` more this frame.
  static bool Affords(uint64_t cost);
  // The draws of this frame the budget refused or cut so far.
  static uint64_t Refusals();
  // An object leaves out draws the budget does not afford: counted as one refusal of the frame.
  static void LeaveOut();
  // Whether a draw is only priced now (Price).
  static bool Pricing();

  // What the draws `draw()` makes would cost, made here or not: inside it the device only
  // prices them, taking nothing and drawing nothing.
  template <class Draws>
  static uint64_t Price(Draws draw) {
    const PricingScope pricing;
    draw();
    return pricing.Total();
  }

  // Whether `object` (drawn whole or not at all, a brush) is drawn in the slide: decided the
  // first time it is asked in the slide, from what `price()` says it costs, and held after. A
  // whole object admitted holds its price from then on. Always outside a frame.
  template <class PriceOf>
  static bool Admits(ObjectId object, PriceOf price) {
    if (!Active() || Unbounded()) return true;
    if (Undecided(object)) Decide(object, price());
    return Admitted(object);
  }

  // Whether the draws of `object` are made whole (DrawsWhole) as those of a reader of the picture
  // below: from the first frame of the slide in which it reads (`reads`) to the slide's end, so
  // that a frame in which it reads nothing is not bounded apart from one in which it does.
  static bool ReadsBelow(ObjectId object, bool reads);

  // How many of its `count` copies the object that draws now draws, each whole: decided the
  // first time it asks in the slide, as it would be at the slide's start (what the objects before
  // it hold counted as after their first frame), the first copies whose prices (`price(i)` for
  // copy i) fit taken, their price held for it ahead of every object not so decided, and the same
  // copies drawn after; the copies' draws are then made whole (DrawsWhole). One whose copies are
  // not all there yet (parts of them still being read) asks with `hold` false: its frame takes
  // what fits, and nothing is decided.
  template <class PriceOf>
  static size_t Copies(size_t count, PriceOf price, bool hold = true) {
    if (!Active() || Unbounded()) return count;
    if (const std::optional<size_t> held = HeldCopies(count)) return *held;
    const uint64_t room = RoomForCopies(hold);
    uint64_t total = 0;
    size_t fitted = 0;
    while (fitted < count) {
      const uint64_t next = price(fitted);
      if (next > room - total) break;
      total += next;
      ++fitted;
    }
    if (hold)
      DecideCopies(fitted, count, total);
    else if (fitted < count)
      LeaveOut();
    return fitted;
  }
  // Of `count` copies of which each costs at least `leastEach`, how many Copies may take at the
  // most: those not worth pricing are not.
  static size_t CopiesThatMayFit(size_t count, uint64_t leastEach, bool hold = true);

  // `object` holds at least `units` of the slide's budget from now on, before it draws: what
  // the frame's ground will take, held before the objects are priced.
  static void Hold(ObjectId object, uint64_t units);

  // The first cut of `object` in its slide, once: nothing after.
  static std::optional<Cut> TakeCut(ObjectId object);
  // The slide of the frame drawn now; null outside a frame.
  static Slide* CurrentSlide();

  // What a call of `triangles` triangles costs at least, before their edges and pixels.
  static constexpr uint64_t CallCost(uint64_t triangles) {
    return kPerDraw + kPerDroppedTriangle * triangles;
  }

  // The device's side: one draw of `primitives` primitives, priced either one by one, each added
  // in order with what its sides and its pixels cost (in units, not yet rounded) and the pixels
  // of its target it fills, or, when the draw is not made in pieces, all at once (AddAll). Finish
  // takes what is made from the budget and answers how many primitives that is. Outside a frame
  // everything is made and nothing is counted.
  class Charge {
   public:
    explicit Charge(uint32_t primitives);
    // Whether the budget counts the draw: only then must the device price its primitives.
    bool Counts() const { return counts_; }
    // Whether the draw is made whole or not at all, so that it may be priced all at once.
    bool AllAtOnce() const { return piece_ == 0; }
    // Adds the next primitive, whose sides cost `edgeUnits` and whose pixels `pixelUnits`, and
    // which fills `area` pixels of its target; false once nothing more of the draw can be made.
    bool Add(double edgeUnits, double pixelUnits, double area);
    // Adds every primitive at once: `kept` of them fill pixels, `dropped` do not; `summed` of
    // them were priced from a summary, the others one by one.
    void AddAll(uint32_t kept, uint32_t dropped, uint32_t summed, double edgeUnits,
                double pixelUnits, double area);
    uint32_t Finish();
    // The cost of what Finish made, and the pixels of its target that fills.
    uint64_t Cost() const { return madeCost_; }
    double Area() const { return madeArea_; }

   private:
    // The cost of the primitives added so far, and of the pieces fitted so far.
    uint64_t CostAdded() const;
    uint64_t CostFitted() const;
    bool Fits(uint64_t cost, uint32_t primitives) const;

    uint32_t primitives_;
    bool counts_, pricing_, whole_;
    uint32_t piece_;
    uint32_t added_ = 0, fitted_ = 0, summed_ = 0;
    uint64_t triangleUnits_ = 0, fittedTriangleUnits_ = 0, madeCost_ = 0;
    double edges_ = 0, fittedEdges_ = 0, pixels_ = 0, fittedPixels_ = 0;
    double area_ = 0, fittedArea_ = 0, madeArea_ = 0;
  };

  // What the last frame of this thread that ended spent (in units, and its edge and pixel units,
  // draws and triangles), the primitives it only priced, and whether it refused or cut a draw.
  struct Spending {
    uint64_t cost = 0, edges = 0, pixels = 0, draws = 0, triangles = 0;
    uint64_t priced = 0;
    // Of the triangles drawn, those priced from their draw's summary rather than one by one.
    uint64_t summed = 0;
    bool cut = false;
  };
  static Spending LastFrame();
  // What the frame spent so far; nothing outside a frame.
  static Spending ThisFrame();

 private:
  class PricingScope {
   public:
    PricingScope();
    ~PricingScope();
    PricingScope(const PricingScope&) = delete;
    PricingScope& operator=(const PricingScope&) = delete;
    uint64_t Total() const;

   private:
    bool outer_;
    uint64_t outerTotal_;
  };

  static bool Undecided(ObjectId object);
  static void Decide(ObjectId object, uint64_t price);
  static bool Admitted(ObjectId object);
  static std::optional<size_t> HeldCopies(size_t count);
  // What the object that draws now may take for copies it decides (`hold`), or this frame.
  static uint64_t RoomForCopies(bool hold);
  static void DecideCopies(size_t fitted, size_t count, uint64_t price);
};

}  // namespace gfx
