#include "platform/gfx/image/level_buffers.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace gfx::image {
namespace {

constexpr size_t kMiB = size_t(1) << 20;

// Keeps buffers of the given sizes in MiB.
void Keep(std::initializer_list<size_t> sizes) {
  for (const size_t size : sizes) {
    std::vector<uint8_t> buffer;
    buffer.reserve(size * kMiB);
    ReleaseLevelBuffer(std::move(buffer));
  }
}

// Before the driver makes new storage, the kept buffer that best covers it is freed: the smallest
// that holds it, else the largest; none when none is kept, or for storage the allocator's free
// lists hold.
TEST(LevelBuffers, TheKeptBufferThatBestCoversNewStorageIsFreed) {
  struct Case {
    const char* what;
    std::initializer_list<size_t> kept;
    size_t storage;  // bytes
    size_t freed;    // MiB
  } const cases[] = {
      {"the smallest that holds it", {8, 2, 5}, 4 * kMiB, 5},
      {"one of its size", {3, 4}, 4 * kMiB, 4},
      {"the largest, where none holds it", {2, 6, 3}, 16 * kMiB, 6},
      {"none kept", {}, 4 * kMiB, 0},
      {"none for storage under 1 MiB", {2}, kMiB - 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LevelBufferReuse reuse;
    Keep(c.kept);
    size_t all = 0;
    for (const size_t size : c.kept)
      all += size * kMiB;
    ASSERT_EQ(KeptBufferBytes(), all);
    EXPECT_EQ(FreeKeptBufferFor(c.storage), c.freed * kMiB);
    EXPECT_EQ(KeptBufferBytes(), all - c.freed * kMiB) << "the others stay kept";
  }
}

}  // namespace
}  // namespace gfx::image
