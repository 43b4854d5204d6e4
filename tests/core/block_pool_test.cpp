#include "core/block_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <list>
#include <memory>
#include <random>
#include <vector>

namespace {

uintptr_t Address(const void* p) {
  return reinterpret_cast<uintptr_t>(p);
}

// Blocks of one size, each filled with its own number so that overlaps show.
struct Blocks {
  explicit Blocks(BlockPool& pool, size_t bytes) : pool(pool), bytes(bytes) {}
  ~Blocks() {
    while (!live.empty())
      Drop();
  }
  void Make() {
    auto* p = static_cast<uint8_t*>(pool.Allocate(bytes));
    std::memset(p, static_cast<int>(next & 0xFF), bytes);
    live.push_back({p, static_cast<uint8_t>(next++)});
  }
  void Drop() {
    pool.Free(live.front().p, bytes);
    live.pop_front();
  }
  bool Intact() const {
    for (const auto& [p, mark] : live)
      for (size_t i = 0; i < bytes; ++i)
        if (p[i] != mark) return false;
    return true;
  }
  // How often a block lies below the one made before it.
  int StepsBack() const {
    int back = 0;
    for (size_t i = 1; i < live.size(); ++i)
      back += Address(live[i].p) < Address(live[i - 1].p);
    return back;
  }

  BlockPool& pool;
  size_t bytes;
  struct Live {
    uint8_t* p;
    uint8_t mark;
  };
  std::deque<Live> live;
  size_t next = 0;
};

TEST(BlockPool, BlocksAreAlignedDistinctAndInAddressOrder) {
  for (size_t bytes : {size_t{1}, size_t{24}, size_t{48}, size_t{280}, BlockPool::kMaxBlock}) {
    BlockPool pool;
    Blocks blocks(pool, bytes);
    for (int i = 0; i < 500; ++i)
      blocks.Make();
    for (const auto& block : blocks.live)
      EXPECT_EQ(Address(block.p) % BlockPool::kGranule, 0u) << bytes;
    EXPECT_TRUE(blocks.Intact()) << bytes;
    // Backwards only from one chunk to the next.
    EXPECT_LT(size_t(blocks.StepsBack()), pool.Chunks()) << bytes;
  }
}

// Blocks dying in the order they were made leave their places to the next ones in that order,
// however long that goes on: the live blocks in birth order stay a few runs forwards in memory.
// Lifetimes that differ mix the order, but blocks are still reused rather than added.
TEST(BlockPool, ChurnKeepsBirthOrderAndReusesBlocks) {
  BlockPool pool;
  Blocks fifo(pool, 288);
  for (int i = 0; i < 3000; ++i)
    fifo.Make();
  const size_t chunks = pool.Chunks();
  for (int frame = 0; frame < 300; ++frame) {
    for (int i = 0; i < 50; ++i)
      fifo.Drop();
    for (int i = 0; i < 50; ++i)
      fifo.Make();
  }
  EXPECT_TRUE(fifo.Intact());
  EXPECT_EQ(pool.Chunks(), chunks) << "a steady count adds no chunk";
  EXPECT_LE(size_t(fifo.StepsBack()), chunks);

  Blocks mixed(pool, 48);
  for (int i = 0; i < 4000; ++i)
    mixed.Make();
  const size_t before = pool.Chunks();
  std::mt19937 rng(5);
  for (int round = 0; round < 200; ++round) {
    for (int i = 0; i < 40; ++i) {
      const auto at = mixed.live.begin() +
                      std::uniform_int_distribution<long>(0, long(mixed.live.size()) - 1)(rng);
      pool.Free(at->p, 48);
      mixed.live.erase(at);
    }
    for (int i = 0; i < 40; ++i)
      mixed.Make();
  }
  EXPECT_TRUE(mixed.Intact());
  EXPECT_TRUE(fifo.Intact());
  EXPECT_EQ(pool.Chunks(), before);
}

TEST(BlockPool, FreeChunksAreGivenBackAndLargeBlocksPassThrough) {
  BlockPool pool;
  {
    Blocks blocks(pool, 64);
    for (int i = 0; i < 10000; ++i)
      blocks.Make();
    EXPECT_GE(pool.Chunks(), 10u);
  }
  EXPECT_EQ(pool.Chunks(), 1u) << "the last chunk of a size stays";

  void* large = pool.Allocate(BlockPool::kMaxBlock + 1);
  std::memset(large, 1, BlockPool::kMaxBlock + 1);
  pool.Free(large, BlockPool::kMaxBlock + 1);
  pool.Free(nullptr, 16);
  EXPECT_EQ(pool.Chunks(), 1u);
}

// Giving back the chunk the search for a free block is in, when it is the newest, leaves the
// cursor past the end of the chunk list: the next allocation must start over at the first chunk
// instead of reading the chunk just given back.
TEST(BlockPool, GivingBackTheNewestChunkUnderTheCursorRestartsTheSearch) {
  BlockPool pool;
  Blocks blocks(pool, 64);
  for (int i = 0; i < 3000; ++i)
    blocks.Make();
  auto chunkOf = [](const void* p) { return Address(p) & ~(BlockPool::kChunkBytes - 1); };
  // The chunks in the order their first blocks were made; the last block made lies in the
  // newest, where the cursor is.
  std::vector<uintptr_t> chunks;
  for (const auto& block : blocks.live)
    if (std::find(chunks.begin(), chunks.end(), chunkOf(block.p)) == chunks.end())
      chunks.push_back(chunkOf(block.p));
  ASSERT_EQ(chunks.size(), pool.Chunks());
  ASSERT_GE(chunks.size(), 3u);
  const uintptr_t second = chunks[1], newest = chunkOf(blocks.live.back().p);
  ASSERT_EQ(newest, chunks.back());
  // Every other block of the second chunk, so that enough of the rest is free for the newest
  // chunk to be given back; then the whole newest chunk.
  auto freeWhere = [&](auto&& which) {
    for (auto it = blocks.live.begin(); it != blocks.live.end();) {
      if (which(*it)) {
        pool.Free(it->p, blocks.bytes);
        it = blocks.live.erase(it);
      } else {
        ++it;
      }
    }
  };
  bool every = false;
  freeWhere([&](const Blocks::Live& b) { return chunkOf(b.p) == second && (every = !every); });
  ASSERT_EQ(pool.Chunks(), chunks.size());
  freeWhere([&](const Blocks::Live& b) { return chunkOf(b.p) == newest; });
  ASSERT_EQ(pool.Chunks(), chunks.size() - 1) << "the newest chunk is given back";

  blocks.Make();
  ASSERT_EQ(pool.Chunks(), chunks.size() - 1) << "no chunk added";
  ASSERT_NE(chunkOf(blocks.live.back().p), newest) << "a block of the chunk given back";
  EXPECT_TRUE(std::find(chunks.begin(), chunks.end(), chunkOf(blocks.live.back().p)) !=
              chunks.end());
  for (int i = 0; i < 1000; ++i)
    blocks.Make();
  EXPECT_TRUE(blocks.Intact());
}

// Every PoolAllocator hands out and takes back blocks of the one shared pool, so the memory one
// allocator (of any element type) gave is freed through any other: the lists of particles move
// their nodes between lists, whose allocators are copies made apart. They say so by comparing
// equal, which is what lets a list hand its nodes to another. (Under AddressSanitizer each block
// is an allocation of its own, so a free that does not match its allocation shows.)
TEST(BlockPool, ListsOnTheSharedPool) {
  static_assert(std::allocator_traits<PoolAllocator<int>>::is_always_equal::value);
  const PoolAllocator<int> one;
  const PoolAllocator<double> other;
  EXPECT_TRUE(one == PoolAllocator<int>(other));
  EXPECT_TRUE(one == other) << "any element type";
  EXPECT_FALSE(PoolAllocator<int>() != one);
  std::vector<int, PoolAllocator<int>> numbers;
  for (int i = 0; i < 100; ++i)
    numbers.push_back(i);
  std::vector<int, PoolAllocator<int>> copy = numbers;
  EXPECT_EQ(copy, numbers);

  // A block freed through an allocator rebound from another type.
  PoolAllocator<int> maker;
  int* block = maker.allocate(10);
  block[9] = 9;
  PoolAllocator<int>(PoolAllocator<double>(maker)).deallocate(block, 10);

  // Nodes made by one list, spliced and moved on, are freed by the last list to hold them.
  std::list<int, PoolAllocator<int>> to;
  {
    std::list<int, PoolAllocator<int>> from(numbers.begin(), numbers.end());
    to.splice(to.end(), from);
    EXPECT_TRUE(from.empty());
    from.assign(numbers.begin(), numbers.end());
    to.splice(to.begin(), from, from.begin(), std::next(from.begin(), 50));
  }
  EXPECT_EQ(to.size(), 150u);
  std::list<int, PoolAllocator<int>> last = std::move(to);
  EXPECT_EQ(last.front(), 0);
  EXPECT_EQ(last.back(), 99);
  EXPECT_EQ(*std::next(last.begin(), 50), 0);
}

}  // namespace
