#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "core/archive/file_region.h"
#include "core/zkw_string.h"
#include "platform/bytes_read.h"
#include "platform/res/data_modules.h"
#include "platform/res/pe_image_builder.h"
#include "platform/res/resource_module.h"
#include "platform/res/unread_modules.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kSubdirectory = 0x80000000u;

std::string AsText(std::optional<std::span<const uint8_t>> bytes) {
  if (!bytes) return "<none>";
  return std::string(bytes->begin(), bytes->end());
}

class DataModuleFile : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    folder_ = fs::temp_directory_path() /
              ("data-module-file-" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Writes the image's first bytes, then `far` at `farAt` past a hole, into a file `size` bytes
  // long that takes almost no disk; answers its path.
  fs::path WriteSparse(const std::string& name, const std::vector<uint8_t>& image, uint64_t farAt,
                       const std::string& far, uint64_t size) {
    const fs::path path = folder_ / name;
    {
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
      out.seekp(std::streamoff(farAt));
      out.write(far.data(), std::streamsize(far.size()));
    }
    fs::resize_file(path, size);
    return path;
  }

  fs::path folder_;
};

// A module at the bound, 512 MiB, whose resource 77 (4 bytes) lies at its very end and whose
// resource 78 spans 256 MiB: asking for 77 reads its headers, its resource tree and those 4
// bytes, not the rest, and gives the bytes stored.
TEST_F(DataModuleFile, ALargeModuleReadsItsDirectoryAndTheResourceAskedFor) {
  const uint64_t size = res::kMaxDataModuleBytes;
  const uint64_t section = size - PeImageBuilder::kSectionFile;  // the rest of the file
  PeImageBuilder pe;
  pe.Put32(PeImageBuilder::kSectionHeader + 8, uint32_t(section));
  pe.Put32(PeImageBuilder::kSectionHeader + 16, uint32_t(section));
  // Type 10 with the names 77 and 78, one language each.
  const size_t at = PeImageBuilder::kSectionFile;
  pe.Put16(at + 24 + 14, 2);
  pe.Put32(at + 24 + 16, 77);
  pe.Put32(at + 24 + 20, kSubdirectory | 56);
  pe.Put32(at + 24 + 24, 78);
  pe.Put32(at + 24 + 28, kSubdirectory | 80);
  for (const uint32_t dir : {56u, 80u}) {
    pe.Put16(at + dir + 12, 0);
    pe.Put16(at + dir + 14, 1);
    pe.Put32(at + dir + 16, 1033);
    pe.Put32(at + dir + 20, dir == 56 ? 104 : 120);
  }
  pe.Put32(at + 104, uint32_t(PeImageBuilder::kSectionRva + section - 4));
  pe.Put32(at + 108, 4);
  pe.Put32(at + 120, PeImageBuilder::kSectionRva + 0x1000);
  pe.Put32(at + 124, 256u << 20);
  const fs::path path = WriteSparse("large_module.dll", pe.bytes, size - 4, "TAIL", size);

  const uint64_t before = ProcessBytesRead();
  const res::Module* module = res::GetDataModule(FromUtf8(path.string()));
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(AsText(res::FindResource(module, res::kRtRcData, 77)), "TAIL");
  const auto bytes = res::LoadModuleResourceBytes(FromUtf8(path.string()), 77);
  const uint64_t read = ProcessBytesRead() - before;
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "TAIL");
  EXPECT_LT(read, 64u << 10) << "of a module of " << size << " bytes";
  ASSERT_EQ(module->Entries().size(), 2u);
  EXPECT_EQ(module->Entries()[1].size, 256u << 20) << "known, not read";
}

// Resources whose bytes overlap are read once: a damaged directory whose entries all span the
// same stretch of a module holds and reads no more than that stretch. The stretch reaches as far
// as the furthest of its resources, also where a short one starts last.
TEST_F(DataModuleFile, OverlappingResourcesAreReadOnce) {
  const uint32_t span = 1u << 20, data = 0x1000;
  PeImageBuilder pe;
  pe.ResizeSection(data + span);
  std::vector<uint8_t> pattern(span);
  for (size_t i = 0; i < span; ++i)
    pattern[i] = uint8_t(i % 251);
  std::copy(pattern.begin(), pattern.end(), pe.bytes.begin() + PeImageBuilder::kSectionFile + data);
  // Four languages of resource 77: the whole stretch, all but its first 1000 bytes, its first
  // half, and 10 bytes inside it.
  const size_t at = PeImageBuilder::kSectionFile;
  const struct {
    uint32_t offset, size;
  } parts[] = {{0, span}, {1000, span - 1000}, {0, span / 2}, {2000, 10}};
  constexpr uint32_t kParts = 4;
  pe.Put16(at + PeImageBuilder::kLangDir + 14, kParts);
  for (uint32_t i = 0; i < kParts; ++i) {
    const uint32_t entry = 0x200 + 16 * i;
    pe.Put32(at + PeImageBuilder::kLangDir + 16 + 8 * i, 1031 + i);
    pe.Put32(at + PeImageBuilder::kLangDir + 20 + 8 * i, entry);
    pe.Put32(at + entry, PeImageBuilder::kSectionRva + data + parts[i].offset);
    pe.Put32(at + entry + 4, parts[i].size);
  }
  const fs::path path = folder_ / "overlapping.dll";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(pe.bytes.data()), std::streamsize(pe.bytes.size()));

  const uint64_t before = ProcessBytesRead();
  const auto module = res::Module::FromPeFile(ReadOnlyFile::Open(path));
  ASSERT_TRUE(module);
  ASSERT_EQ(module->Entries().size(), kParts);
  for (size_t i = 0; i < kParts; ++i) {
    const auto bytes = module->BytesOf(i);
    ASSERT_TRUE(bytes) << i;
    EXPECT_TRUE(std::ranges::equal(
        *bytes, std::span<const uint8_t>(pattern).subspan(parts[i].offset, parts[i].size)))
        << i;
  }
  EXPECT_LT(ProcessBytesRead() - before, span + (64u << 10));
}

// Threads that ask for the same resources at once all get them, read once and kept: each
// resource's bytes are the same bytes for every thread.
TEST_F(DataModuleFile, ResourcesAreFoundFromManyThreadsAtOnce) {
  constexpr uint32_t kIds = 32;
  PeImageBuilder pe;
  pe.ResizeSection(0x2000);
  const size_t at = PeImageBuilder::kSectionFile;
  pe.Put16(at + PeImageBuilder::kNameDir + 14, uint16_t(kIds));
  for (uint32_t i = 0; i < kIds; ++i) {
    const uint32_t lang = 0x400 + 24 * i, entry = 0xC00 + 16 * i, bytes = 0x1000 + 64 * i;
    pe.Put32(at + PeImageBuilder::kNameDir + 16 + 8 * i, i);
    pe.Put32(at + PeImageBuilder::kNameDir + 20 + 8 * i, kSubdirectory | lang);
    pe.Put16(at + lang + 14, 1);
    pe.Put32(at + lang + 16, 1033);
    pe.Put32(at + lang + 20, entry);
    pe.Put32(at + entry, PeImageBuilder::kSectionRva + bytes);
    pe.Put32(at + entry + 4, 64);
    for (uint32_t b = 0; b < 64; ++b)
      pe.bytes[at + bytes + b] = uint8_t(i);
  }
  const fs::path path = folder_ / "threads.dll";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(pe.bytes.data()), std::streamsize(pe.bytes.size()));
  const auto module = res::Module::FromPeFile(ReadOnlyFile::Open(path));
  ASSERT_TRUE(module);

  constexpr int kThreads = 8;
  std::vector<std::vector<std::optional<std::span<const uint8_t>>>> found(kThreads);
  {
    std::latch start(kThreads);
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        for (uint32_t i = 0; i < kIds; ++i)
          found[t].push_back(module->Find(res::kRtRcData, uint16_t((i + t) % kIds)));
      });
  }
  for (int t = 0; t < kThreads; ++t)
    for (uint32_t i = 0; i < kIds; ++i) {
      const uint32_t id = (i + t) % kIds;
      const auto& bytes = found[t][i];
      ASSERT_TRUE(bytes) << id;
      EXPECT_TRUE(std::ranges::equal(*bytes, std::vector<uint8_t>(64, uint8_t(id)))) << id;
      EXPECT_EQ(bytes->data(), found[0][id]->data()) << "read once, kept";
    }
}

// Every kind of file that is no readable module gives no module, and a reason that names what
// is wrong with it, having read nothing of it (what a junk file holds is its few bytes).
TEST_F(DataModuleFile, SaysWhyAModuleIsNotRead) {
  for (const UnreadModule& m : MakeUnreadModules(folder_)) {
    SCOPED_TRACE(m.what);
    std::string why;
    const uint64_t before = ProcessBytesRead();
    EXPECT_EQ(res::GetDataModule(FromUtf8(m.path.string()), &why), nullptr);
    EXPECT_LT(ProcessBytesRead() - before, 16u << 10);
    EXPECT_EQ(why, m.why);
    EXPECT_EQ(res::GetDataModule(FromUtf8(m.path.string()), &why), nullptr) << "asked again";
  }
}

TEST_F(DataModuleFile, AFileWithoutPermissionIsNotRead) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root, which reads a file without permission";
  const fs::path path = folder_ / "locked_module.dll";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(PeImageBuilder().bytes.data()), 0x400);
  fs::permissions(path, fs::perms::none);
  std::string why;
  EXPECT_EQ(res::GetDataModule(FromUtf8(path.string()), &why), nullptr);
  EXPECT_EQ(why, "the file cannot be read: Permission denied");
}

}  // namespace
