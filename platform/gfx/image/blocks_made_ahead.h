#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace gfx::image {

// Blocks of a fixed number of words made one after another on a thread of their own, a few ahead
// of the thread that takes them, through a ring of about 2 MiB: so that making them (inflating,
// decoding) and what is made of them run side by side. They come in their order; the results are
// those of making them on one thread.
class BlocksMadeAhead {
 public:
  // Fills the next block; false when it cannot (the maker says why).
  using Maker = std::function<bool(uint32_t* block)>;

  // The ring holds about this many bytes, and between kFewestBlocks and kMostBlocks blocks: the
  // maker makes no more while it is full, the one the taker holds included.
  static constexpr size_t kRingBytes = size_t(2) << 20;
  static constexpr size_t kFewestBlocks = 4, kMostBlocks = 64;

  // Makes `count` blocks of `words` words with `make` on a thread named `name`, which is
  // background work when the calling thread is. Throws std::system_error when no thread can be
  // started. `make` must outlive this.
  BlocksMadeAhead(size_t words, size_t count, const Maker& make, const char* name);
  // Ends the making where it is and waits for its thread.
  ~BlocksMadeAhead();
  BlocksMadeAhead(const BlocksMadeAhead&) = delete;
  BlocksMadeAhead& operator=(const BlocksMadeAhead&) = delete;

  // The next block, valid until the next call; nothing once a block could not be made. Throws
  // what the making threw, after the blocks before it.
  const uint32_t* Next();

 private:
  void Make(bool background, const char* name);

  const Maker& make_;
  const size_t words_;
  const size_t count_;
  const size_t slots_;
  std::vector<uint32_t> ring_;  // slots_ blocks
  std::mutex mutex_;
  std::condition_variable made_, taken_;
  size_t ready_ = 0;           // blocks made and not yet given back
  size_t first_ = 0;           // the slot of the oldest of them
  bool holding_ = false;       // the taker holds the oldest
  bool ended_ = false;         // the making ended: every block, a failure, or cancelled
  bool cancelled_ = false;     // the taker wants no more blocks
  std::exception_ptr thrown_;  // what the making threw
  std::thread thread_;
};

}  // namespace gfx::image
