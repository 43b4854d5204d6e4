/*
 * Weighs the cost of a frame's draws against a limit and decides which objects, copies or
 * primitives are left out. A thread-local record ties the scopes together: Frame opens the
 * accounting and sets the slide, ObjectDraws says whose draws follow, and Charge sums one draw and
 * settles it in Finish. The slide keeps a share for each object across frames, so what an object
 * once drew stays held for it and a cut is repeated in later frames. Undecided, Decide, Admitted,
 * HeldCopies and DecideCopies use the current slide untested, so they need an open frame.
 */
#include "platform/gfx/frame_draw_budget.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_set>

namespace gfx {

namespace {

// Shared by all threads, unlike the rest of the accounting. Relaxed order is enough, as no other
// data is published through it.
std::atomic<uint64_t> perFrame{FrameDrawBudget::kPerFrame};

struct ThreadBudget {
  bool active = false;
  bool whole = false;
  uint32_t piece = 0;
  uint64_t refusals = 0;
  FrameDrawBudget::Spending spent, last;
  bool pricing = false;
  uint64_t priced = 0;
  FrameDrawBudget::Slide* slide = nullptr;
  FrameDrawBudget::ObjectId object = FrameDrawBudget::kGround;  // whose draws these are
};

thread_local ThreadBudget budget;
// The decisions of a frame drawn without a slide: its own.
thread_local FrameDrawBudget::Slide frameOnly;

}  // namespace

uint64_t FrameDrawBudget::PerFrame() {
  return perFrame.load(std::memory_order_relaxed);
}

void FrameDrawBudget::Lower(uint64_t cost) {
  // Never goes above kPerFrame, whereas SetPerFrame takes any value. The limit may drop below what
  // a slide already holds, which is why the code below compares before it subtracts.
  perFrame.store(std::min(cost, kPerFrame), std::memory_order_relaxed);
}

void FrameDrawBudget::SetPerFrame(uint64_t cost) {
  perFrame.store(cost, std::memory_order_relaxed);
}

// ---- the slide's decisions ----

void FrameDrawBudget::Slide::Restart(std::string name) {
  // held_ is the sum of the shares' held values, so both are cleared together. aheadOf_ points
  // into the shares and must not outlive them.
  shares_.clear();
  held_ = 0;
  arrivals_ = 0;
  // UINT64_MAX marks a slide not yet drawn; the next Frame puts its own number here. SIZE_MAX in
  // lateFrom_ means no object was decided late.
  firstFrame_ = UINT64_MAX;
  lateFrom_ = SIZE_MAX;
  aheadOf_ = nullptr;
  name_ = std::move(name);
}

// Objects listed twice keep their first place. The ground's share survives even when it is not
// listed, and the units of a dropped share return to the common room.
void FrameDrawBudget::Slide::KeepOnly(std::span<const ObjectId> objects) {
  std::unordered_map<ObjectId, size_t> places;
  for (size_t i = 0; i < objects.size(); ++i)
    places.try_emplace(objects[i], i);
  for (auto share = shares_.begin(); share != shares_.end();) {
    const auto found = places.find(share->first);
    if (share->first == kGround || found != places.end()) {
      if (found != places.end()) share->second.place = found->second;
      ++share;
      continue;
    }
    held_ -= share->second.held;
    share = shares_.erase(share);
  }
  aheadOf_ = nullptr;
}

// Finds or makes the object's share and starts its new frame on first use. The frame number does
// the resetting, so no pass over all shares is needed when a frame opens.
FrameDrawBudget::Slide::Share& FrameDrawBudget::Slide::Of(ObjectId object) {
  const auto [at, added] = shares_.try_emplace(object);
  Share& share = at->second;
  // One the frame's order does not place comes after those it does, in the order they came.
  if (added) share.place = kUnplaced + arrivals_++;
  if (share.frame != frame_) {
    // The first use in a later frame ends the share's first one. held still has that frame's value
    // here, and Decide needs it after the share has grown.
    if (share.frame != UINT64_MAX && !share.firstEnded) {
      share.firstEnded = true;
      share.firstHeld = share.held;
    }
    share.frame = frame_;
    share.used = 0;
    share.primitives = 0;
  }
  return share;
}

// Sums what others hold ahead of this share. The ground and decided objects count wherever they
// are placed, undecided ones only when placed earlier. For a share at place 3, a ground of 10, an
// undecided 30 at place 1, a decided 20 at place 5 and an undecided 15 at place 4 give 60. With
// `first`, undecided shares count as after their first frame.
uint64_t FrameDrawBudget::Slide::Ahead(const Share& share, bool first) const {
  if (!first && aheadOf_ == &share) return ahead_;
  uint64_t ahead = 0;
  for (const auto& [object, other] : shares_) {
    if (&other == &share) continue;
    const bool growing = object != kGround && !other.decided;
    if (growing && other.place >= share.place) continue;
    ahead += first && growing && other.firstEnded ? other.firstHeld : other.held;
  }
  // Only the current sum is cached, for one share at a time, since a draw asks for it again with
  // each triangle.
  if (!first) aheadOf_ = &share, ahead_ = ahead;
  return ahead;
}

bool FrameDrawBudget::Slide::Fits(const Share& share, uint64_t units, uint64_t primitives) const {
  if (share.primitives + primitives > share.primitiveCap) return false;
  const uint64_t total = share.used + units;
  // An object decided whole or as copies draws what it was priced.
  if (share.decided && total <= share.held) return true;
  // Past what it holds, an object takes only from what no object holds: a picture changes between
  // two frames only where its own object changed.
  if (total > share.held && (held_ > PerFrame() || total - share.held > PerFrame() - held_))
    return false;
  // Where an object decided after the slide's first frame (a model read during its slide) took
  // what it would have taken at the slide's start, the objects after it give back what they held:
  // whatever they hold, they take no more than what is left after what is ahead of them.
  if (share.place <= lateFrom_) return true;
  const uint64_t ahead = Ahead(share);
  return ahead <= PerFrame() && total <= PerFrame() - ahead;
}

// The units Fits would still grant, leaving primitiveCap aside. With a limit of 100, 130 held in
// all, 40 held and 5 used here, own is 35 and free 0; if the share is placed after lateFrom_ with
// 90 ahead of it, only 5 remain.
uint64_t FrameDrawBudget::Slide::Room(const Share& share) const {
  const uint64_t free = held_ <= PerFrame() ? PerFrame() - held_ : 0;
  const uint64_t own = share.held > share.used ? share.held - share.used : 0;
  if (share.place <= lateFrom_) return own + free;
  const uint64_t ahead = Ahead(share);
  const uint64_t behind = ahead <= PerFrame() ? PerFrame() - ahead : 0;
  const uint64_t after = behind > share.used ? behind - share.used : 0;
  return std::min(own + free, after);
}

// Makes held the highest use so far: an object that drew 30 units in one frame and 10 in the next
// still holds 30.
void FrameDrawBudget::Slide::Record(Share& share, uint64_t units, uint64_t primitives) {
  share.used += units;
  share.primitives += primitives;
  if (share.used > share.held) Raise(share, share.used);
}

// Only ever raises, and moves held_ by the same amount to keep the sum true. A share's own growth
// leaves its cached Ahead valid, as that sum skips the share itself.
void FrameDrawBudget::Slide::Raise(Share& share, uint64_t units) {
  if (units <= share.held) return;
  held_ += units - share.held;
  share.held = units;
  // What another share has ahead of it may have changed.
  if (aheadOf_ != &share) aheadOf_ = nullptr;
}

// Keeps the smallest place decided after the first frame; the shares behind it are then bound by
// the stricter test in Fits.
void FrameDrawBudget::Slide::NoteDecided(const Share& share) {
  if (frame_ != firstFrame_) lateFrom_ = std::min(lateFrom_, share.place);
}

// Only the first cut is kept. cutOnce stays set after TakeCut has emptied the share, so a cut
// repeated in each frame is reported once.
void FrameDrawBudget::Slide::Note(Share& share, const Cut& cut) {
  if (share.cutOnce) return;
  share.cutOnce = true;
  share.cut = cut;
}

// ---- frames and scopes ----

FrameDrawBudget::Frame::Frame(Slide* slide) : outer_(budget.active) {
  // A frame opened inside another changes nothing, and its destructor leaves the outer one open.
  if (outer_) return;
  budget.active = true;
  budget.refusals = 0;
  budget.spent = {};
  budget.object = kGround;
  if (slide == nullptr) {
    frameOnly.Restart(std::string());
    slide = &frameOnly;
  }
  budget.slide = slide;
  // Advancing the frame number makes each share stale, so Of resets its use when it is next asked
  // for.
  if (++slide->frame_, slide->firstFrame_ == UINT64_MAX) slide->firstFrame_ = slide->frame_;
}

FrameDrawBudget::Frame::~Frame() {
  if (outer_) return;
  budget.last = budget.spent;
  budget.active = false;
  budget.slide = nullptr;
  budget.object = kGround;
}

// Only the outermost scope sets the object: draws of an object nested in another are charged to
// the outer one.
FrameDrawBudget::ObjectDraws::ObjectDraws(ObjectId object)
    : set_(budget.active && budget.object == kGround) {
  if (set_) budget.object = object;
}

FrameDrawBudget::ObjectDraws::~ObjectDraws() {
  if (set_) budget.object = kGround;
}

FrameDrawBudget::DrawsWhole::DrawsWhole(bool whole) : outer_(budget.whole) {
  budget.whole = whole;
}

FrameDrawBudget::DrawsWhole::~DrawsWhole() {
  budget.whole = outer_;
}

FrameDrawBudget::InPieces::InPieces(uint32_t primitives) : outer_(budget.piece) {
  budget.piece = primitives;
}

FrameDrawBudget::InPieces::~InPieces() {
  budget.piece = outer_;
}

// A nested scope starts from 0 and restores the outer total when it ends, so its price is not
// added to the outer one.
FrameDrawBudget::PricingScope::PricingScope() : outer_(budget.pricing), outerTotal_(budget.priced) {
  budget.pricing = true;
  budget.priced = 0;
}

FrameDrawBudget::PricingScope::~PricingScope() {
  budget.pricing = outer_;
  budget.priced = outerTotal_;
}

uint64_t FrameDrawBudget::PricingScope::Total() const {
  return budget.priced;
}

// ---- what the frame has ----

bool FrameDrawBudget::Active() {
  return budget.active;
}

// Without a frame there is no limit, hence the largest value.
uint64_t FrameDrawBudget::Left() {
  if (!budget.active) return UINT64_MAX;
  Slide& slide = *budget.slide;
  return slide.Room(slide.Of(budget.object));
}

bool FrameDrawBudget::Affords(uint64_t cost) {
  if (!budget.active) return true;
  Slide& slide = *budget.slide;
  return slide.Fits(slide.Of(budget.object), cost, 0);
}

uint64_t FrameDrawBudget::Refusals() {
  return budget.active ? budget.refusals : 0;
}

// Counts one refusal and marks the frame as cut; what was refused is recorded by Note.
void FrameDrawBudget::LeaveOut() {
  if (!budget.active) return;
  budget.spent.cut = true;
  ++budget.refusals;
}

bool FrameDrawBudget::Pricing() {
  return budget.pricing;
}

FrameDrawBudget::Spending FrameDrawBudget::LastFrame() {
  return budget.last;
}

FrameDrawBudget::Spending FrameDrawBudget::ThisFrame() {
  return budget.active ? budget.spent : Spending{};
}

FrameDrawBudget::Slide* FrameDrawBudget::CurrentSlide() {
  return budget.active ? budget.slide : nullptr;
}

// Reserves units before they are drawn. A smaller value than the share already holds has no
// effect.
void FrameDrawBudget::Hold(ObjectId object, uint64_t units) {
  if (!budget.active) return;
  Slide& slide = *budget.slide;
  slide.Raise(slide.Of(object), units);
}

std::optional<FrameDrawBudget::Cut> FrameDrawBudget::TakeCut(ObjectId object) {
  if (!budget.active) return std::nullopt;
  Slide::Share& share = budget.slide->Of(object);
  return std::exchange(share.cut, std::nullopt);
}

// ---- whole objects and copies ----

bool FrameDrawBudget::ReadsBelow(ObjectId object, bool reads) {
  if (!budget.active) return reads;
  Slide::Share& share = budget.slide->Of(object);
  share.readsBelow = share.readsBelow || reads;
  return share.readsBelow;
}

bool FrameDrawBudget::Undecided(ObjectId object) {
  return budget.slide->Of(object).whole == Slide::Whole::kUndecided;
}

// Takes the object whole or not at all. With a limit of 100 and 60 ahead, the room is 40: a price
// of 40 goes in, 41 stays out.
void FrameDrawBudget::Decide(ObjectId object, uint64_t price) {
  Slide& slide = *budget.slide;
  Slide::Share& share = slide.Of(object);
  // Decided as at the slide's start, whenever it is asked: what is ahead of it counts as it was
  // after the first frame.
  const uint64_t ahead = slide.Ahead(share, true);
  const uint64_t room = ahead <= PerFrame() ? PerFrame() - ahead : 0;
  if (price > room) {
    share.whole = Slide::Whole::kOut;
    slide.Note(share, {Cut::Kind::kLeftOut, 0, 0, price, room});
    LeaveOut();
    return;
  }
  share.whole = Slide::Whole::kIn;
  // What it will draw is held for it from now on, ahead of every object not so decided.
  share.decided = true;
  slide.NoteDecided(share);
  slide.Raise(share, price);
  // Cleared even where Raise changed nothing, because a decided share now counts ahead of objects
  // placed before it.
  slide.aheadOf_ = nullptr;
}

bool FrameDrawBudget::Admitted(ObjectId object) {
  const Slide::Share& share = budget.slide->Of(object);
  // The decision is kept, but the refusal is counted again each time, so later frames also show as
  // cut.
  if (share.whole == Slide::Whole::kOut) {
    LeaveOut();
    return false;
  }
  return true;
}

std::optional<size_t> FrameDrawBudget::HeldCopies(size_t count) {
  const Slide::Share& share = budget.slide->Of(budget.object);
  // UINT64_MAX means the copies are not decided yet. With a cap of 5, a count of 8 gives 5 and a
  // refusal, a count of 3 gives 3.
  if (share.copyCap == UINT64_MAX) return std::nullopt;
  if (share.copyCap < count) LeaveOut();
  return size_t(std::min<uint64_t>(count, share.copyCap));
}

uint64_t FrameDrawBudget::RoomForCopies(bool hold) {
  Slide& slide = *budget.slide;
  const Slide::Share& share = slide.Of(budget.object);
  if (!hold) return slide.Room(share);
  const uint64_t ahead = slide.Ahead(share, true);
  const uint64_t room = ahead <= PerFrame() ? PerFrame() - ahead : 0;
  return room > share.used ? room - share.used : 0;
}

// An upper bound found by division: room for 100 units at 30 or more each allows at most 3 copies.
// The test for 0 also guards that division.
size_t FrameDrawBudget::CopiesThatMayFit(size_t count, uint64_t leastEach, bool hold) {
  if (!Active() || Unbounded() || leastEach == 0) return count;
  return size_t(std::min<uint64_t>(count, RoomForCopies(hold) / leastEach));
}

void FrameDrawBudget::DecideCopies(size_t fitted, size_t count, uint64_t price) {
  Slide& slide = *budget.slide;
  Slide::Share& share = slide.Of(budget.object);
  share.copyCap = fitted;
  // The copies' price is held for them ahead of every object not so decided.
  share.decided = true;
  slide.NoteDecided(share);
  // What the object drew earlier in this frame is added, so the copies do not have to share their
  // units with it.
  slide.Raise(share, share.used + price);
  slide.aheadOf_ = nullptr;
  if (fitted < count) {
    slide.Note(share, {Cut::Kind::kCopies, fitted, count, 0, RoomForCopies(true)});
    LeaveOut();
  }
}

// ---- the device's charge ----

namespace {

// Units of a sum of edge or pixel units; what is not a number counts nothing, and the sum is
// bounded only to keep llround in its range.
uint64_t Rounded(double units) {
  // Written as a negated comparison so that NaN, for which every comparison is false, also gives
  // 0.
  if (!(units > 0)) return 0;
  return units < 1e18 ? uint64_t(std::llround(units)) : uint64_t{1000000000000000000};
}

// Stops at the largest value; a sum that wrapped round would look cheap and pass Fits.
uint64_t Sum(uint64_t a, uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

}  // namespace

// The scopes are read once here, so a scope opened or closed later does not affect this charge.
FrameDrawBudget::Charge::Charge(uint32_t primitives)
    : primitives_(primitives),
      counts_(budget.active || budget.pricing),
      pricing_(budget.pricing),
      whole_(budget.whole),
      piece_(budget.piece) {}

uint64_t FrameDrawBudget::Charge::CostAdded() const {
  return Sum(Sum(kPerDraw, triangleUnits_), Sum(Rounded(edges_), Rounded(pixels_)));
}

uint64_t FrameDrawBudget::Charge::CostFitted() const {
  return Sum(Sum(kPerDraw, fittedTriangleUnits_),
             Sum(Rounded(fittedEdges_), Rounded(fittedPixels_)));
}

// The share knows nothing of this draw until Finish records it, so the caller passes the draw's
// whole cost so far, not the last triangle's.
bool FrameDrawBudget::Charge::Fits(uint64_t cost, uint32_t primitives) const {
  Slide& slide = *budget.slide;
  return slide.Fits(slide.Of(budget.object), cost, primitives);
}

// Returns false once the draw no longer fits, so the caller can stop adding. Pricing, uncounted
// and whole draws outside pieces go on regardless.
bool FrameDrawBudget::Charge::Add(double edgeUnits, double pixelUnits, double area) {
  ++added_;
  triangleUnits_ += area > 0 ? kPerTriangle : kPerDroppedTriangle;
  edges_ += edgeUnits;
  pixels_ += pixelUnits;
  area_ += area;
  if (pricing_ || !counts_) return true;
  if (piece_ != 0) {
    if (!Fits(CostAdded(), added_)) return false;
    // Remembers the last complete piece that fitted. For 10 primitives in pieces of 4 that is
    // after 4, 8 and 10; if the seventh is refused, 4 remain.
    if (added_ % piece_ == 0 || added_ == primitives_)
      fitted_ = added_, fittedTriangleUnits_ = triangleUnits_, fittedEdges_ = edges_,
      fittedPixels_ = pixels_, fittedArea_ = area_;
    return true;
  }
  return whole_ || Fits(CostAdded(), added_);
}

// Adds sums made elsewhere without testing them or marking a piece; for a draw not in pieces,
// Finish makes the test.
void FrameDrawBudget::Charge::AddAll(uint32_t kept, uint32_t dropped, uint32_t summed,
                                     double edgeUnits, double pixelUnits, double area) {
  added_ += kept + dropped;
  summed_ += summed;
  triangleUnits_ += uint64_t{kPerTriangle} * kept + uint64_t{kPerDroppedTriangle} * dropped;
  edges_ += edgeUnits;
  pixels_ += pixelUnits;
  area_ += area;
}

// Returns how many primitives to draw and charges them to the object. Outside any accounting that
// is all of them; while pricing it is 0, so a priced draw is not made.
uint32_t FrameDrawBudget::Charge::Finish() {
  if (!counts_) {
    madeArea_ = area_;
    return primitives_;
  }
  if (pricing_) {
    budget.priced = Sum(budget.priced, CostAdded());
    if (budget.active) budget.spent.priced += added_;
    return 0;
  }
  uint32_t made = 0;
  double edges = 0, pixels = 0;
  if (piece_ != 0) {
    made = fitted_, madeCost_ = CostFitted(), edges = fittedEdges_, pixels = fittedPixels_,
    madeArea_ = fittedArea_;
  } else if (added_ == primitives_ && (whole_ || Fits(CostAdded(), added_))) {
    made = primitives_, madeCost_ = CostAdded(), edges = edges_, pixels = pixels_,
    madeArea_ = area_;
  }
  Slide& slide = *budget.slide;
  Slide::Share& share = slide.Of(budget.object);
  if (made < primitives_) {
    LeaveOut();
    // From now on the object draws no more primitives a frame than it made so far.
    share.primitiveCap = std::min(share.primitiveCap, share.primitives + made);
    slide.Note(share, {Cut::Kind::kPieces, share.primitives + made, 0, 0, 0});
  }
  if (made == 0) {
    madeCost_ = 0, madeArea_ = 0;
    return 0;
  }
  slide.Record(share, madeCost_, made);
  budget.spent.cost += madeCost_;
  budget.spent.edges += Rounded(edges);
  budget.spent.pixels += Rounded(pixels);
  budget.spent.draws += 1;
  budget.spent.triangles += made;
  // The summed count is not remembered per piece, so it enters only when the draw is made in full.
  budget.spent.summed += made == primitives_ ? summed_ : 0;
  return made;
}

}  // namespace gfx
