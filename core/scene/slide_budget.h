#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

// What the objects of one slide hold for their copies, in bytes: the instances of 3D arrays with
// their frame trees, the sprites of sprite arrays with their quads, the particles of classic
// systems with their quads, and the particles of node trees with their transforms, their copies
// of their node's effects and the stripes of their curves with every point. The player makes two
// slides at once (the one that shows and the one that follows it), so that the copies of a
// show's objects never hold more than twice this, however long the show. The objects of a slide
// take from it in the slide's order as they make copies and give back what they let go: past
// it an object makes fewer copies (its first ones) or none, and a system makes no more particles
// until some die. A slide's lists that hold no copies (its descriptions, its meshes and
// pictures) are not counted here.
inline constexpr uint64_t kSlideCopyBytes = uint64_t{64} << 20;

// What the allocator adds to every block it gives out, counted with each block a copy holds.
inline constexpr uint64_t kHeapBlockBytes = 16;

namespace slide_budget_detail {
inline std::atomic<uint64_t> slideCopyBytes{kSlideCopyBytes};
}  // namespace slide_budget_detail

// The bound of every slide's budget: kSlideCopyBytes, unless a host lowered it (tests hold a
// slide's objects to a small budget; the project fuzz target bounds what a run may hold). The
// player never lowers it.
inline uint64_t SlideCopyBytes() {
  return slide_budget_detail::slideCopyBytes.load(std::memory_order_relaxed);
}
inline void SetSlideCopyBytes(uint64_t bytes) {
  slide_budget_detail::slideCopyBytes.store(bytes, std::memory_order_relaxed);
}

// The bytes a slide's objects hold together for their copies, against SlideCopyBytes(). Main
// thread only.
class SlideBudget {
 public:
  uint64_t Held() const { return held_; }
  uint64_t Room() const {
    const uint64_t bound = SlideCopyBytes();
    return held_ < bound ? bound - held_ : 0;
  }
  // `bytes` more are held, or fewer (never below none).
  void Take(uint64_t bytes) { held_ += bytes; }
  void Give(uint64_t bytes) { held_ -= bytes < held_ ? bytes : held_; }

 private:
  uint64_t held_ = 0;
};

// While it lives, the objects made on this thread take from `budget` (their slide's, as its
// objects are read and made); the scope that was in force before it takes over again when it
// ends.
class SlideBudgetScope {
 public:
  explicit SlideBudgetScope(std::shared_ptr<SlideBudget> budget);
  ~SlideBudgetScope();
  SlideBudgetScope(const SlideBudgetScope&) = delete;
  SlideBudgetScope& operator=(const SlideBudgetScope&) = delete;

 private:
  std::shared_ptr<SlideBudget> previous_;
};

// The budget of the slide whose objects are made on this thread; null outside every scope.
std::shared_ptr<SlideBudget> CurrentSlideBudget();

// The part of its slide's budget that one object holds for its copies: the budget in scope when
// the share was made (a copy of a share is a share of its own, holding nothing), or none, which
// bounds nothing. It gives back what it holds when it changes it and when it ends.
class BudgetShare {
 public:
  BudgetShare() : budget_(CurrentSlideBudget()) {}
  BudgetShare(const BudgetShare&) : BudgetShare() {}
  BudgetShare& operator=(const BudgetShare&) = delete;
  ~BudgetShare() { Hold(0); }

  uint64_t Bytes() const { return bytes_; }
  // How many copies of `each` bytes the share may hold in all, up to `wanted`: those that fit in
  // what it holds and the budget's room; `wanted` without a budget.
  uint64_t Fit(uint64_t wanted, uint64_t each) const;
  // Holds `bytes` from now on (the caller has fitted them).
  void Hold(uint64_t bytes);

 private:
  std::shared_ptr<SlideBudget> budget_;
  uint64_t bytes_ = 0;
};
