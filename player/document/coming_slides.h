#pragma once

#include <limits>
#include <vector>

// One slide that will show, named by its address (which nothing reads through), with when it
// shows and when it goes, in seconds from the moment the show told it: the slide that shows now
// shows in 0 s, and a slide that stays until a jump never goes. A slide whose times are not told
// is taken to show after every other and never to go.
struct ComingSlide {
  static constexpr double kNever = std::numeric_limits<double>::infinity();

  ComingSlide(const void* slide = nullptr, double showsIn = kNever, double goesIn = kNever)
      : slide(slide), showsIn(showsIn), goesIn(goesIn) {}

  const void* slide;
  double showsIn, goesIn;
};

// The slides that will show, in the order they will: the one that shows now first, then the one
// that follows it, and so on until the show comes back to the first or reaches a slide that stays
// until a jump (nothing follows such a slide by itself). The document's stores keep what the
// first of them need and read ahead for the next ones in this order.
using ComingSlides = std::vector<ComingSlide>;

// The slide at `at` of `coming`; null past its end.
inline const void* SlideAt(const ComingSlides& coming, size_t at) {
  return at < coming.size() ? coming[at].slide : nullptr;
}
