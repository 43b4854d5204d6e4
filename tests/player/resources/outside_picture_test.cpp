// Picture files a project names outside itself: checked against the picture bound by their size,
// and left out with why when they cannot be opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "bench/resident_size.h"
#include "core/archive/data_records.h"
#include "platform/bytes_read.h"
#include "platform/stderr_capture.h"
#include "platform/unopenable_files.h"
#include "player/resources/texture_cache.h"
#include "player/support/body_writer.h"
#include "player/support/document_fixture.h"

namespace document_test {
namespace {

using OutsidePictureTest = DocumentTest;

// A picture file larger than any picture the player takes is left out by its size, at once and
// with one line however often it is asked for: nothing of its 4.3 GB (a hole, no disk) is read or
// held. A file at the bound whose first bytes start no picture is left out having read its first
// 4 KiB alone. (The counts hold the little this process reads of its own counter too.)
TEST_F(OutsidePictureTest, AFilePastThePictureBoundIsLeftOutUnread) {
  const std::filesystem::path huge = folder_ / "huge.png";
  std::ofstream{huge};
  std::filesystem::resize_file(huge, 4'294'968'502);
  const zkw_string path = FromUtf8(huge.string());
  TextureCache& cache = Doc().Cache();

  const long resident = StatusMiB("VmRSS");
  const uint64_t readBefore = ProcessBytesRead();
  StderrCapture capture;
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(cache.GetLinkTexture(Record(0, u"", {}, path)).texture);
  const uint64_t read = ProcessBytesRead() - readBefore;
  EXPECT_EQ(capture.Take(), "Vornview: the picture " + huge.string() +
                                " is left out: it is a file of 4294968502 bytes, past the bound "
                                "of 268435456 bytes\n");
  EXPECT_LT(read, 1024u);
  EXPECT_LT(StatusMiB("VmRSS") - resident, 16);

  // At the bound: refused for what its first 4 KiB are, the rest unread.
  std::filesystem::resize_file(huge, kMaxPictureBytes);
  const uint64_t readBeforeTheCheck = ProcessBytesRead();
  StderrCapture atTheBound;
  EXPECT_FALSE(cache.GetLinkTexture(Record(0, u"", {}, path)).texture);
  const uint64_t readByTheCheck = ProcessBytesRead() - readBeforeTheCheck;
  EXPECT_EQ(atTheBound.Take(),
            "Vornview: the picture " + huge.string() + " is left out: unknown image type\n");
  EXPECT_GE(readByTheCheck, 4096u);
  EXPECT_LT(readByTheCheck, 4096u + 1024u);
}

// A picture file that cannot be opened, or holds nothing, is left out with one line that names it
// and says why, however often it is asked for.
TEST_F(OutsidePictureTest, AFileThatCannotBeOpenedSaysWhy) {
  std::vector<UnopenableFile> files = MakeUnopenableFiles(folder_, ".png");
  std::ofstream{folder_ / "empty.png"};
  files.push_back({"an empty file", folder_ / "empty.png", "the file is empty"});
  TextureCache& cache = Doc().Cache();
  for (const UnopenableFile& file : files) {
    SCOPED_TRACE(file.what);
    StderrCapture capture;
    for (int i = 0; i < 2; ++i)
      EXPECT_FALSE(cache.GetLinkTexture(Record(0, u"", {}, FromUtf8(file.path.string()))).texture);
    EXPECT_EQ(capture.Take(),
              "Vornview: the picture " + file.path.string() + " is left out: " + file.why + "\n");
  }
}

}  // namespace
}  // namespace document_test
