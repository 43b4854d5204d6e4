#include "platform/gfx/image/level_buffers.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <optional>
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

// While a LevelBufferReuse lives, kMostLevelBuffersKept buffers given back are kept and the rest
// freed; a written one is kept while there is room for it.
TEST(LevelBuffers, KeepsKMostLevelBuffersKeptAtTheMost) {
  for (const size_t given :
       {kMostLevelBuffersKept - 1, kMostLevelBuffersKept, kMostLevelBuffersKept + 1}) {
    SCOPED_TRACE(given);
    const LevelBufferReuse reuse;
    for (size_t i = 0; i < given; ++i)
      Keep({1});
    const size_t kept = std::min(given, kMostLevelBuffersKept);
    EXPECT_EQ(KeptBufferBytes(), kept * kMiB);
    EXPECT_EQ(KeepWrittenBufferFor(2 * kMiB), kept < kMostLevelBuffersKept ? 2 * kMiB : 0);
  }
}

// The resident pages of this process, in bytes, once the allocator has given back the free pages
// it holds: a buffer made of memory freed before (by earlier tests) is resident only as it is
// written.
size_t Resident() {
  malloc_trim(0);
  size_t pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * size_t(sysconf(_SC_PAGESIZE));
}

// A decoded level that no kept buffer covers leaves one of its size kept, every page of it
// written (resident); none where one covers it already, without room or reuse, or under 1 MiB.
TEST(LevelBuffers, ALevelNoKeptBufferCoversLeavesAWrittenOne) {
  struct Case {
    const char* what;
    bool reuse;
    std::initializer_list<size_t> kept;  // MiB
    size_t level;                        // bytes
    bool keeps;
  } const cases[] = {
      {"none kept", true, {}, 16 * kMiB, true},
      {"only smaller ones kept", true, {2, 8}, 16 * kMiB, true},
      {"one that covers it kept", true, {2, 16}, 16 * kMiB, false},
      {"no room", true, {1, 1, 1, 1}, 16 * kMiB, false},
      {"no reuse", false, {}, 16 * kMiB, false},
      {"under 1 MiB", true, {}, kMiB - 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<LevelBufferReuse> reuse;
    if (c.reuse) reuse.emplace();
    Keep(c.kept);
    const size_t kept = KeptBufferBytes(), resident = Resident();
    EXPECT_EQ(KeepWrittenBufferFor(c.level), c.keeps ? c.level : 0);
    EXPECT_EQ(KeptBufferBytes(), kept + (c.keeps ? c.level : 0));
    if (c.keeps) {
      EXPECT_GE(Resident(), resident + c.level * 9 / 10) << "its pages written";
    }
  }
}

// Storage that a texture took from another is not made: the buffer kept for it is freed, or, while
// one is being written for it, that one is not kept. Nothing of it lasts past the writing.
TEST(LevelBuffers, StorageNotMadeLeavesNoBufferKeptForIt) {
  struct Case {
    const char* what;
    std::initializer_list<size_t> kept;  // MiB
    bool writing;                        // a buffer is being written meanwhile
    size_t freed;                        // MiB
  } const cases[] = {
      {"one kept covers it", {2, 16}, false, 16},
      {"one being written", {}, true, 0},
      {"none kept or written", {}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LevelBufferReuse reuse;
    Keep(c.kept);
    const size_t before = KeptBufferBytes();
    {
      std::optional<KeptBufferWriting> writing;
      if (c.writing) writing.emplace();
      EXPECT_EQ(DropKeptBufferFor(16 * kMiB), c.freed * kMiB);
      if (c.writing) {
        EXPECT_EQ(KeepWrittenBufferFor(16 * kMiB), 0u) << "the one being written is not kept";
      }
    }
    EXPECT_EQ(KeptBufferBytes(), before - c.freed * kMiB);
    EXPECT_EQ(KeepWrittenBufferFor(16 * kMiB), 16 * kMiB) << "later storage still has one kept";
  }
}

}  // namespace
}  // namespace gfx::image
