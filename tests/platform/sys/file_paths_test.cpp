#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/bytes_read.h"
#include "platform/sys/file_paths.h"

namespace {

namespace fs = std::filesystem;

class ReadWholeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("read-whole-file-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A file of `size` bytes that takes no disk: a hole, which reads as zeros.
  fs::path Sparse(const std::string& name, uint64_t size) {
    const fs::path file = folder_ / name;
    std::ofstream{file};
    fs::resize_file(file, size);
    return file;
  }

  fs::path folder_;
};

// A file past the bound its caller gives is refused by its size: nothing of it is read or held,
// however large it is, and the refusal says how large it is. Within the bound it reads whole.
TEST_F(ReadWholeFileTest, AFilePastItsBoundIsRefusedUnread) {
  const fs::path huge = Sparse("huge.png", 4'294'968'502);
  const uint64_t before = ProcessBytesRead();
  std::string refusal;
  EXPECT_FALSE(sys::ReadWholeFile(huge, uint64_t(256) << 20, &refusal));
  EXPECT_LT(ProcessBytesRead() - before, 64u << 10);
  EXPECT_EQ(refusal, "it is a file of 4294968502 bytes, past the bound of 268435456 bytes");

  const fs::path small = Sparse("small.bin", 1000);
  refusal.clear();
  const auto whole = sys::ReadWholeFile(small, 1000, &refusal);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->size(), 1000u);
  EXPECT_EQ(refusal, "");
  EXPECT_FALSE(sys::ReadWholeFile(small, 999));
  const auto empty = sys::ReadWholeFile(Sparse("empty.bin", 0), 0);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(sys::ReadWholeFile(folder_ / "missing.bin"));
  EXPECT_FALSE(sys::ReadWholeFile(folder_)) << "a folder is no file";
}

}  // namespace
