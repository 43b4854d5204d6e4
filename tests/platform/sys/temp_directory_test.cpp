/*
 * Checks against the real file system that a temporary directory keeps its files inside itself,
 * deletes only what it wrote and leaves nothing behind, even when it is removed while another
 * thread writes. The fixture gives each test a parent folder, and the directory under test is made
 * below it, so what stays or goes can be seen from outside. The remaining tests need no fixture:
 * they compare file name cleaning, path conversion and command line reading with fixed results.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/sys/command_line.h"
#include "platform/sys/file_paths.h"
#include "platform/sys/temp_directory.h"

namespace {

namespace fs = std::filesystem;

// Stream buffer iterators take the bytes unformatted, so whitespace is kept. A file that does not
// open gives an empty vector, which fails a comparison with the bytes written.
std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TempDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    parent_ = fs::temp_directory_path() / ("temp-dir-test-" + std::to_string(::getpid()));
    fs::create_directories(parent_);
  }
  void TearDown() override { fs::remove_all(parent_); }
  fs::path parent_;
};

TEST_F(TempDirectoryTest, StoredNamesStayInsideThePrivateDirectory) {
  const std::vector<uint8_t> bytes = {1, 2, 3};
  fs::path dir;
  {
    // The inner scope ends the object before the last check, which looks for the directory after
    // its destructor has run.
    sys::TempDirectory temp(parent_);
    dir = temp.Directory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.parent_path(), parent_);
    // A long name in a script of three UTF-8 bytes per character still fits a file name.
    const std::u16string longName = u"C:\\\u66f2\\" + std::u16string(100, u'\u66f2') + u".mp3";
    for (std::u16string_view stored :
         {std::u16string_view(u"C:\\music\\track.mp3"), std::u16string_view(u"../../escape.wav"),
          std::u16string_view(u".."), std::u16string_view(u"a/b\\.."),
          std::u16string_view(u"x:y*?.ogg"), std::u16string_view(u""),
          std::u16string_view(longName)}) {
      const sys::TempFile file = temp.Write(stored, bytes);
      ASSERT_TRUE(file.written) << ToUtf8(stored);
      // The direct parent must be the directory itself: a stored "../../escape.wav" may neither
      // climb out nor make subfolders.
      EXPECT_EQ(file.path.parent_path(), dir) << ToUtf8(stored);
      EXPECT_EQ(ReadAll(file.path), bytes);
    }
    // The same stored name twice gives two files, so one owner's delete never hits another's copy.
    const fs::path a = temp.Write(u"song.mp3", bytes).path;
    const fs::path b = temp.Write(u"song.mp3", bytes).path;
    EXPECT_NE(a, b);
    EXPECT_EQ(a.extension(), ".mp3");
  }
  EXPECT_FALSE(fs::exists(dir)) << "the directory and its files go with the object";
}

TEST_F(TempDirectoryTest, DeletesOnlyFilesItWrote) {
  sys::TempDirectory temp(parent_);
  const sys::TempFile mine = temp.Write(u"mine.wav", std::vector<uint8_t>{7});
  const fs::path foreign = temp.Directory() / "foreign.wav";
  std::ofstream(foreign) << "x";
  const fs::path outside = parent_ / "outside.wav";
  std::ofstream(outside) << "x";

  // Lying in the object's own directory is not enough for a file to be removed; the object must
  // have written it.
  EXPECT_FALSE(temp.Remove(foreign));
  EXPECT_FALSE(temp.Remove(outside));
  EXPECT_TRUE(fs::exists(foreign));
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_TRUE(temp.Remove(mine.path));
  EXPECT_FALSE(fs::exists(mine.path));
  EXPECT_FALSE(temp.Remove(mine.path)) << "a file is deleted once";
}

// An ending removes the folder from whatever thread it runs on, while the main thread may be
// making a file in it: neither a file made after the folder was read nor the folder may stay. Each
// round a thread writes files as fast as it can until RemoveAllNow closes the folder.
TEST_F(TempDirectoryTest, RemovingAllNowWhileAnotherThreadWritesLeavesNothing) {
  const std::vector<uint8_t> bytes(64, 7);
  for (int round = 0; round < 50; ++round) {
    sys::TempDirectory temp(parent_);
    std::atomic<int> written = 0;
    std::thread writer([&] {
      while (temp.Write(u"song.mp3", bytes).written)
        written.fetch_add(1);
    });
    // Waits for 1 to 5 finished writes, depending on the round, so that the removal meets the
    // writer at different points.
    while (written.load() < 1 + round % 5)
      std::this_thread::yield();
    temp.RemoveAllNow();
    // The writer's loop ends only when a write is refused. Joining it before the folder is checked
    // means that no write is still under way.
    writer.join();
    EXPECT_FALSE(temp.Write(u"late.mp3", bytes).written) << "no file is made after the ending";
    // The object is still alive here, so its destructor cannot be what emptied the parent.
    ASSERT_TRUE(fs::is_empty(parent_)) << "round " << round << ": a file or the folder stays";
  }
}

TEST(SanitizeFileName, Cases) {
  const struct {
    std::u16string_view in;
    std::string out;
  } cases[] = {{u"track.mp3", "track.mp3"},
               {u"..", "file"},
               {u"", "file"},
               {u"a:b|c", "a_b_c"},
               {u"\x01x", "_x"},
               {u"\u00e9t\u00e9.ogg", "\xc3\xa9t\xc3\xa9.ogg"}};
  for (const auto& c : cases)
    EXPECT_EQ(sys::SanitizeFileName(c.in), c.out);
  const std::string longName = sys::SanitizeFileName(std::u16string(300, u'a') + u".wav");
  EXPECT_LE(longName.size(), 120u);
  EXPECT_TRUE(longName.ends_with(".wav"));
  // Long names are cut in bytes, between characters: a pair of surrogates stays whole.
  for (const std::u16string& name : {std::u16string(100, u'\u66f2') + u".ogg", [] {
                                       // The one-byte x shifts the four-byte characters. Of 120
                                       // bytes the extension takes 4, and the 116 left would hold
                                       // exactly 29 such characters; after the x only 28 fit, 113
                                       // bytes in all, so a cut made purely by bytes would split
                                       // one.
                                       std::u16string pairs = u"x";
                                       for (int i = 0; i < 61; ++i)
                                         pairs += u"\U0001F3B5";
                                       return pairs + u".ogg";
                                     }()}) {
    const std::string cut = sys::SanitizeFileName(name);
    EXPECT_LE(cut.size(), 120u);
    EXPECT_TRUE(cut.ends_with(".ogg"));
    EXPECT_EQ(ToUtf8(FromUtf8(cut)), cut) << "no character is split";
    // The round trip above would keep a replacement character that is already in the name, so it
    // is looked for separately.
    EXPECT_EQ(cut.find("\xef\xbf\xbd"), std::string::npos) << "no replacement character";
  }
}

TEST(FilePaths, StoredPathsAndExistence) {
  EXPECT_EQ(sys::ToPath(u"music\\a.mp3"), fs::path("music/a.mp3"));
  // Both kinds of slash separate, even mixed in one path: what follows the last of them is the
  // name.
  EXPECT_EQ(sys::FileNamePart(u"C:\\x/y\\z.wav"), u"z.wav");
  EXPECT_EQ(sys::FileNamePart(u"plain"), u"plain");
  EXPECT_TRUE(sys::PathExists(fs::temp_directory_path()));
  EXPECT_FALSE(sys::PathExists(""));
  EXPECT_FALSE(sys::PathExists("/no/such/file/here"));
}

TEST(CommandLine, FirstArgumentOnly) {
  const char* none[] = {"player"};
  EXPECT_FALSE(sys::CommandLine(1, none).FirstArgument());
  const char* two[] = {"player", "/p/sc\xc3\xa8ne.vqp", "extra"};
  EXPECT_EQ(sys::CommandLine(3, two).FirstArgument(), "/p/sc\xc3\xa8ne.vqp");
}

}  // namespace
