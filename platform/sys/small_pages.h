#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace sys {

// The kernel zeroes a fresh 2 MiB page in one fault, which no signal cuts short: a thread that
// runs below the frames (GiveWayToTheFrames), beside busy programs, took seconds for one, and an
// ending of the player waited for it. So the large blocks such a thread writes first take 4 KiB
// pages, whatever malloc asked for them (the start program may ask for large ones): an ending
// waits for one small fault of it at most. Threads as urgent as the frames, the drawing thread
// among them, keep the pages the start chose.

// Whether the calling thread runs below the frames: nicer than the drawing thread, the process's
// first one (GiveWayToTheFrames lowered it, or the thread that started it).
bool BelowTheFrames();

// On a thread below the frames, asks for 4 KiB pages for every page of the `bytes` at `block`,
// before they are written; nothing on any other thread. Answers whether it asked.
bool SmallPagesBelowTheFrames(void* block, size_t bytes);

// Gives `buffer` room for `count` elements in a new block of small pages where the calling thread
// runs below the frames (SmallPagesBelowTheFrames), its elements moved there; nothing when it has
// the room already.
template <class T>
void ReserveBelowTheFrames(std::vector<T>& buffer, size_t count) {
  if (count <= buffer.capacity()) return;
  std::vector<T> grown;
  grown.reserve(count);
  SmallPagesBelowTheFrames(grown.data(), grown.capacity() * sizeof(T));
  grown.insert(grown.end(), std::make_move_iterator(buffer.begin()),
               std::make_move_iterator(buffer.end()));
  buffer.swap(grown);
}
// Resizes `buffer` to `count` elements, its new block taken as ReserveBelowTheFrames takes it.
template <class T>
void ResizeBelowTheFrames(std::vector<T>& buffer, size_t count) {
  ReserveBelowTheFrames(buffer, count);
  buffer.resize(count);
}

// The blocks given small pages so far, and their bytes, in the whole process: a test's record.
struct SmallPagesAsked {
  uint64_t blocks = 0, bytes = 0;
};
SmallPagesAsked SmallPagesAskedSoFar();

}  // namespace sys
