#pragma once

#include <vector>

// The slides that will show, in the order they will: the one that shows now first, then the one
// that follows it, and so on until the show comes back to the first or reaches a slide that stays
// until a jump (nothing follows such a slide by itself). A slide is named by its address, which
// nothing reads through. The document's stores keep what the first of them need and read ahead
// for the next ones in this order.
using ComingSlides = std::vector<const void*>;
