/*
 * Presents a file region as a read-only SDL_RWops by filling in its callback table.
 * OpenRegionStream puts a RegionReader, the region and a position in it, behind the stream's user
 * pointer; seeking and reading share that position, and closing frees both objects.
 */
#include "platform/audio/region_stream.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace audio {
namespace {

struct RegionReader {
  FileRegion region;
  uint64_t position = 0;
};

RegionReader& ReaderOf(SDL_RWops* rw) {
  return *static_cast<RegionReader*>(rw->hidden.unknown.data1);
}

Sint64 RegionSize(SDL_RWops* rw) {
  return Sint64(ReaderOf(rw).region.Size());
}

Sint64 RegionSeek(SDL_RWops* rw, Sint64 offset, int whence) {
  RegionReader& reader = ReaderOf(rw);
  // An unknown whence gives -1, which the check below refuses like a negative position.
  const Sint64 base = whence == RW_SEEK_SET   ? 0
                      : whence == RW_SEEK_CUR ? Sint64(reader.position)
                      : whence == RW_SEEK_END ? Sint64(reader.region.Size())
                                              : -1;
  // A position before the start, or past what an offset can hold, is refused.
  if (base < 0 || (offset > 0 && offset > std::numeric_limits<Sint64>::max() - base) ||
      base + offset < 0)
    return SDL_SetError("seek outside the sound's bytes");
  // A position past the end is accepted; RegionRead then finds nothing left and gives 0.
  reader.position = uint64_t(base + offset);
  return Sint64(reader.position);
}

size_t RegionRead(SDL_RWops* rw, void* out, size_t size, size_t count) {
  if (size == 0 || count == 0) return 0;
  RegionReader& reader = ReaderOf(rw);
  const uint64_t left =
      reader.position < reader.region.Size() ? reader.region.Size() - reader.position : 0;
  // Whole objects only, as SDL's own streams deliver them.
  const size_t objects = size_t(std::min<uint64_t>(count, left / size));
  // With 10 bytes left, size 4 and count 5, this asks for two objects, 8 bytes.
  const size_t bytes = reader.region.Read(reader.position, out, objects * size);
  // Advances by the bytes that came, even when they end inside an object that the returned count
  // leaves out.
  reader.position += bytes;
  return bytes / size;
}

size_t RegionWrite(SDL_RWops*, const void*, size_t, size_t) {
  SDL_SetError("the sound's bytes are read-only");
  return 0;
}

int RegionClose(SDL_RWops* rw) {
  // The reader goes first, as it is reached through rw.
  delete &ReaderOf(rw);
  SDL_FreeRW(rw);
  return 0;
}

}  // namespace

SDL_RWops* OpenRegionStream(const FileRegion& region) {
  if (region.Empty()) return nullptr;
  SDL_RWops* rw = SDL_AllocRW();
  if (rw == nullptr) return nullptr;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->size = RegionSize;
  rw->seek = RegionSeek;
  rw->read = RegionRead;
  rw->write = RegionWrite;
  rw->close = RegionClose;
  rw->hidden.unknown.data1 = new RegionReader{region};
  return rw;
}

}  // namespace audio
