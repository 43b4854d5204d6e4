/*
 * Checks the reading of frame containers and the shared byte blocks that hold a frame's data. The
 * container tests build valid bytes with the fixture, damage one part, and expect a refusal. A
 * frame is stored as a size word, its bytes and a four-byte delay, and the offsets counted back
 * from the end rely on that order. The SharedBytes tests cover reading files, sharing a block
 * between copies, refusing sizes past the bound and taking over a vector.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/archive/ds_iof_r.h"
#include "core/archive/resource_buffer.h"
#include "core/picture/frame_fixture.h"
#include "core/zkw_string.h"

namespace {

TEST(FrameContainer, ReadsFramesWithTheirDelaysAndRefusesWhatDoesNotMatch) {
  const std::vector<PictureFrame> two = {Frame({1, 2, 3}, 0.25f), Frame({4}, 0.5f)};
  std::vector<PictureFrame> frames;
  ASSERT_TRUE(ReadFrameContainer(Container(two), frames));
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].delay, 0.25f);
  EXPECT_EQ(frames[1].delay, 0.5f);
  EXPECT_EQ(std::vector<uint8_t>(frames[0].bytes.Data(), frames[0].bytes.Data() + 3),
            (std::vector<uint8_t>{1, 2, 3}));

  std::vector<uint8_t> badTag = Container(two);
  badTag[1] = 'z';
  std::vector<uint8_t> truncated = Container(two);
  // Cuts into the delay of the last frame, so everything before it can still be read.
  truncated.resize(truncated.size() - 3);
  std::vector<uint8_t> hugeCount = Container({});
  // An empty list ends with its count, so this sets the count's low byte: 255 frames claimed, none
  // present.
  hugeCount[hugeCount.size() - 4] = 0xFF;
  // One frame whose size word claims more than the container holds.
  std::vector<uint8_t> hugeSize = Container({Frame({7}, 0.0f)});
  // The last nine bytes are the size word, one data byte and the delay, so the size becomes
  // 0xFFFFFFFF.
  for (size_t i = 0; i < 4; ++i)
    hugeSize[hugeSize.size() - 9 + i] = 0xFF;
  for (const auto& bytes :
       {badTag, Container(two, u"IMH"), Container(two, u"IMGS"), truncated, hugeCount, hugeSize,
        std::vector<uint8_t>(kFrameContainerTag, kFrameContainerTag + 5)}) {
    std::vector<PictureFrame> kept = {Frame({9}, 1.0f)};
    EXPECT_FALSE(ReadFrameContainer(bytes, kept));
    ASSERT_EQ(kept.size(), 1u) << "a refused container leaves the frames as they were";
  }
}

// A frame that the data holds but that passes the bound of a picture is refused as past the
// bound, before anything is allocated for it. The data is an untouched mapping: it takes no
// memory.
TEST(FrameContainer, AFramePastTheBoundIsRefusedAsPastTheBound) {
  std::vector<uint8_t> head = Container({Frame({7}, 0.0f)});
  head.resize(head.size() - 9);  // up to the frame's size word
  const uint32_t size = uint32_t(SharedBytes::kMaxBytes) + 1;
  const size_t length = head.size() + 4 + size + 4;
  // Pages of an anonymous mapping take memory only once touched, and only the first few bytes are
  // written here.
  void* mapped = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  auto* bytes = static_cast<uint8_t*>(mapped);
  std::memcpy(bytes, head.data(), head.size());
  // Copied bytewise because the size word need not be aligned at this place.
  std::memcpy(bytes + head.size(), &size, 4);
  ResourceBuffer buffer;
  // ReadFrameList starts after the tag and the name, so the tag is skipped here and the name is
  // read below. The byte given in the failure reason counts from the start of this buffer.
  buffer.SetMemory(bytes + sizeof kFrameContainerTag, length - sizeof kFrameContainerTag);
  DS_IOF_Archive archive(std::make_unique<DS_IOF_R<ResourceBuffer>>(&buffer));
  zkw_string name;
  archive.io().ReadWideString(name);
  std::vector<PictureFrame> frames;
  ReadFrameList(archive, frames);
  // The checks from here on do not return early, so the mapping is released even when one of them
  // fails.
  EXPECT_TRUE(archive.Failed());
  EXPECT_EQ(buffer.FailureReason(),
            "a frame of 268435457 bytes passes the bound for a picture (256 MiB) at byte 22");
  munmap(mapped, length);
}

TEST(SharedBytes, ReadWholeRegularFilesShareTheirBlockAndRefuseOversizedBlocks) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("shared-bytes-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  auto write = [&](const char* name, std::vector<uint8_t> bytes) {
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read.
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return FromUtf8((folder / name).string());
  };

  SharedBytes bytes;
  ASSERT_TRUE(bytes.ReadFile(write("empty.bin", {})));
  EXPECT_EQ(bytes.Count(), 0u);
  ASSERT_TRUE(bytes.ReadFile(write("three.bin", {1, 2, 3})));
  SharedBytes copy = bytes;
  EXPECT_EQ(copy.Data(), bytes.Data());
  EXPECT_EQ(bytes.Holders(), 2);
  EXPECT_FALSE(bytes.ReadFile(FromUtf8(folder.string())));
  EXPECT_FALSE(bytes.ReadFile(u""));
  EXPECT_EQ(bytes.Count(), 3u) << "a failed read changes nothing";

  EXPECT_FALSE(bytes.Allocate(SharedBytes::kMaxBytes + 1));
  // Cut to 32 bits, this size would be 0 and would pass the bound.
  EXPECT_FALSE(bytes.Allocate(uint64_t{1} << 32)) << "no size wraps to a small block";
  EXPECT_EQ(bytes.Count(), 3u);
  EXPECT_EQ(bytes.Data(), copy.Data()) << "a refused size keeps the block";
  std::filesystem::remove_all(folder);
}

// Adopted bytes are the block itself, not a copy of them: a record's bytes become a frame's
// without being held twice.
TEST(SharedBytes, AdoptedBytesAreTheBlock) {
  std::vector<uint8_t> bytes = {4, 5, 6};
  // Moving a vector hands over its buffer, so the address taken before the move must be the
  // block's address afterwards.
  const uint8_t* data = bytes.data();
  const SharedBytes adopted = SharedBytes::Adopt(std::move(bytes));
  EXPECT_EQ(adopted.Data(), data);
  EXPECT_EQ(adopted.Count(), 3u);
  EXPECT_EQ(adopted.Holders(), 1);
  const SharedBytes shared = adopted;
  EXPECT_EQ(adopted.Holders(), 2);
}

}  // namespace
