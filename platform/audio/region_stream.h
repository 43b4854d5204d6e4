#pragma once

#include <SDL_rwops.h>

#include "core/archive/file_region.h"

namespace audio {

// A read-only SDL stream over a region of a file, which the mixer's decoders and the player's own
// read as they would a file of those bytes alone, on any thread; null for an empty region. It
// holds its own share of the file until it is closed.
SDL_RWops* OpenRegionStream(const FileRegion& region);

}  // namespace audio
