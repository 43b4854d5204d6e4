#pragma once

#include <SDL_rwops.h>

#include <memory>

namespace audio {

// A source of bytes (a file, memory, a part of a file) that closes when it goes.
struct RwCloser {
  void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};
using RwPtr = std::unique_ptr<SDL_RWops, RwCloser>;

}  // namespace audio
