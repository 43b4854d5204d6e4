/*
 * Pins down what the archive's reading stream takes from hand-written bytes and what it leaves
 * alone when those bytes run short. Most tests lay an ArchiveSource over a byte vector, then check
 * the value read, the bytes consumed and whether the stream has failed. The parameterized tests
 * run the same bytes from a file and from memory; the ReadingModes tests take up cases where the
 * two sources differ or one is enough.
 */
#include <gtest/gtest.h>

#include "core/archive/archive_fixture.h"

namespace {

// The parameter is where the bytes come from, so a TEST_P states a rule for both sources; where
// they differ, it branches on GetParam().
class ReadingTest : public ::testing::TestWithParam<SourceMode> {};

INSTANTIATE_TEST_SUITE_P(Modes, ReadingTest,
                         ::testing::Values(SourceMode::File, SourceMode::Memory),
                         [](const auto& info) { return ModeName(info.param); });

// Four header bytes and eleven two-byte units make 26; the trailing 0x55 shows that the read stops
// at the counted length.
TEST_P(ReadingTest, SignatureTextReadsAsElevenUnits) {
  auto bytes = Bytes({0xFF, 0xFE, 0xFF, 0x0B});
  AppendUnits(bytes, u"ZRT v 5.0.0");
  Append(bytes, Bytes({0x55}));
  ArchiveSource src(GetParam(), bytes);
  zkw_string text;
  src.io().ReadWideString(text);
  EXPECT_EQ(text, u"ZRT v 5.0.0");
  EXPECT_EQ(src.Consumed(), 26u);
}

struct LengthCase {
  uint32_t units;
  std::vector<uint8_t> header;
};

// After FF FE FF comes a one-byte length; 0xFF there means that two bytes follow, and 0xFFFF in
// those that four follow. So 255 no longer fits one byte, and 65535 needs the four-byte form
// because its two-byte value is the escape itself. The headers take 3+1, 3+1+2 and 3+1+2+4 bytes.
TEST_P(ReadingTest, LengthEscapesGiveHeadersOfFourSixAndTen) {
  const LengthCase cases[] = {
      {254, Bytes({0xFF, 0xFE, 0xFF, 0xFE})},
      {255, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00})},
      {65535, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
  };
  for (const auto& c : cases) {
    auto bytes = c.header;
    AppendUnits(bytes, zkw_string(c.units, u'x'));
    ArchiveSource src(GetParam(), bytes);
    zkw_string text;
    src.io().ReadWideString(text);
    EXPECT_EQ(text.size(), c.units);
    EXPECT_EQ(src.Consumed(), c.header.size() + 2u * c.units);
    EXPECT_FALSE(src.buffer().Failed());
  }
}

// The count covers five units, so 4 + 10 = 14 bytes go although the text keeps two units. Stopping
// at the nul would start the next field inside this one.
TEST_P(ReadingTest, TextEndsAtFirstNulButEveryUnitIsConsumed) {
  auto bytes = Bytes({0xFF, 0xFE, 0xFF, 5});
  // The length is spelled out because a view made from the literal alone would end at the embedded
  // nul.
  AppendUnits(bytes, std::u16string_view(u"ab\0cd", 5));
  AppendUnits(bytes, u"z");
  ArchiveSource src(GetParam(), bytes);
  zkw_string text;
  src.io().ReadWideString(text);
  EXPECT_EQ(text, u"ab");
  EXPECT_EQ(src.Consumed(), 14u);
}

// Both modes consume just the header, but a string reused across reads keeps its old text only
// when the source is a file.
TEST(ReadingModes, EmptyWideStringKeepsFileDestinationButClearsMemoryDestination) {
  for (auto mode : {SourceMode::File, SourceMode::Memory}) {
    ArchiveSource src(mode, Bytes({0xFF, 0xFE, 0xFF, 0x00, 0x11}));
    zkw_string text = u"abc";
    src.io().ReadWideString(text);
    EXPECT_EQ(text, mode == SourceMode::File ? u"abc" : u"") << ModeName(mode);
    EXPECT_EQ(src.Consumed(), 4u);
  }
}

// From a file, the count byte and its three characters are consumed and the text is cut at the
// nul. From memory the destination is cleared and the position stays on the count byte.
TEST(ReadingModes, NarrowStringIsReadFromFilesOnly) {
  auto bytes = Bytes({3, 'a', 0, 'c', 0x42});
  {
    ArchiveSource src(SourceMode::File, bytes);
    std::string text = "old";
    src.io().ReadNarrowString(text);
    EXPECT_EQ(text, "a");
    EXPECT_EQ(src.Consumed(), 4u);
  }
  {
    ArchiveSource src(SourceMode::Memory, bytes);
    std::string text = "old";
    src.io().ReadNarrowString(text);
    EXPECT_EQ(text, "");
    EXPECT_EQ(src.Consumed(), 0u);
  }
}

// The bytes 34 12 replace the low half of 0xAABBCCDD and the upper half keeps its old value, so
// only Failed() tells that the result is partial.
TEST_P(ReadingTest, DwordPastTheEndFillsOnlyWhatRemainsAndFailsTheStream) {
  ArchiveSource src(GetParam(), Bytes({0x34, 0x12}));
  uint32_t v = 0xAABBCCDD;
  src.io().ReadDword(v);
  EXPECT_EQ(v, 0xAABB1234u);
  EXPECT_TRUE(src.io().Failed());
  uint32_t after = 7;
  src.io().ReadDword(after);
  EXPECT_EQ(after, 7u);
}

TEST_P(ReadingTest, DwordWithNothingLeftKeepsDestination) {
  ArchiveSource src(GetParam(), {});
  uint32_t v = 99;
  src.io().ReadDword(v);
  EXPECT_EQ(v, 99u);
  EXPECT_TRUE(src.io().Failed());
}

// Size 0 does not leave out the path: 4 size bytes, 4 header bytes and one unit make 10.
TEST_P(ReadingTest, FileDataOfSizeZeroConsumesSizeAndPathOnly) {
  auto bytes = Bytes({0, 0, 0, 0, 0xFF, 0xFE, 0xFF, 1});
  AppendUnits(bytes, u"p");
  ArchiveSource src(GetParam(), bytes);
  FileDataRecord r;
  src.io().ReadFileData(r);
  EXPECT_TRUE(r.bytes.empty());
  EXPECT_EQ(r.path, u"p");
  EXPECT_EQ(src.Consumed(), 10u);
}

// Id, module, size, bytes and path take 4 + 8 + 4 + 3 + 6 = 25 bytes.
TEST_P(ReadingTest, ResourceRecordReadsIdModuleThenFilePart) {
  auto bytes = Bytes({7, 0, 0, 0, 0xFF, 0xFE, 0xFF, 2});
  AppendUnits(bytes, u"md");
  Append(bytes, Bytes({3, 0, 0, 0, 1, 2, 3, 0xFF, 0xFE, 0xFF, 1}));
  AppendUnits(bytes, u"f");
  ArchiveSource src(GetParam(), bytes);
  ResourceDataRecord r;
  src.io().ReadResourceRecord(r);
  EXPECT_EQ(r.resourceId, 7u);
  EXPECT_EQ(r.module, u"md");
  EXPECT_EQ(HeldInMemory(r).bytes, Bytes({1, 2, 3}));
  EXPECT_EQ(r.path, u"f");
  EXPECT_EQ(src.Consumed(), bytes.size());
}

// Lengths and counts that the remaining bytes cannot hold fail the stream without allocating
// (a 4 GiB request here would otherwise abort the sanitizer run).
TEST_P(ReadingTest, OversizedLengthsFailWithoutAllocating) {
  {
    // Both escapes lead to 0xFFFFFFFE units, nearly 8 GiB of text, with a single unit left in the
    // data.
    ArchiveSource src(GetParam(),
                      Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 'a', 0}));
    zkw_string text = u"keep";
    src.io().ReadWideString(text);
    EXPECT_EQ(text, u"keep");
    EXPECT_TRUE(src.io().Failed());
  }
  {
    ArchiveSource src(GetParam(), Bytes({0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}));
    FileDataRecord r;
    src.io().ReadFileData(r);
    EXPECT_TRUE(r.bytes.empty());
    EXPECT_TRUE(src.io().Failed());
  }
  {
    // 0x7FFFFFFF values of four bytes need almost 8 GiB, a product that would wrap to 0xFFFFFFFC
    // in 32 bits. The old element survives the refused count.
    ArchiveSource src(GetParam(), Bytes({0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0}));
    std::vector<uint32_t> v{5};
    src.buffer().ReadDwordVector(v);
    EXPECT_EQ(v, std::vector<uint32_t>{5});
    EXPECT_TRUE(src.buffer().Failed());
  }
  {
    ArchiveSource src(GetParam(), Bytes({0x00, 0x00, 0x00, 0x10, 0, 0, 0, 0}));
    std::vector<ResourceDataRecord> list;
    src.archive().ReadResourceRecordList(list);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(src.io().Failed());
  }
}

// A bounded record's size is checked before anything is allocated or read: a file part at the
// bound reads, a larger one fails the stream at its size and names it; so does a record list.
TEST_P(ReadingTest, FilePartsAboveTheirBoundFailAtTheSize) {
  const FileBound bound{3, "picture"};
  for (uint32_t size : {3u, 4u}) {
    SCOPED_TRACE(size);
    auto bytes = Bytes({int(size), 0, 0, 0, 1, 2, 3});
    // The fourth byte is present, so the refusal comes from the bound and not from the end of the
    // data.
    if (size == 4) bytes.push_back(4);
    Append(bytes, Bytes({0xFF, 0xFE, 0xFF, 1}));
    AppendUnits(bytes, u"p");
    ArchiveSource src(GetParam(), bytes);
    FileDataRecord r;
    src.io().ReadFileData(r, bound);
    EXPECT_EQ(src.io().Failed(), size > bound.maxBytes);
    if (size > bound.maxBytes) {
      EXPECT_EQ(src.buffer().Position(), 4u) << "nothing after the size";
      EXPECT_TRUE(r.bytes.empty());
      EXPECT_EQ(src.io().FailureReason(),
                "a picture of 4 bytes at byte 0 is larger than the largest one taken, 3 bytes");
    } else {
      EXPECT_EQ(HeldInMemory(r).bytes, Bytes({1, 2, 3}));
      EXPECT_EQ(r.path, u"p");
    }
  }
  // Module and path are empty here, so the first record takes 4 + 4 + 4 + 3 + 4 = 19 bytes. After
  // the 4-byte count the second one starts at byte 23 and its size at 31, the position the failure
  // names.
  auto list = Bytes({2, 0, 0, 0});
  for (int size : {3, 4}) {
    Append(list, Bytes({0, 0, 0, 0, 0xFF, 0xFE, 0xFF, 0, size, 0, 0, 0, 1, 2, 3}));
    if (size == 4) list.push_back(4);
    Append(list, Bytes({0xFF, 0xFE, 0xFF, 0}));
  }
  ArchiveSource src(GetParam(), list);
  std::vector<ResourceDataRecord> records;
  src.archive().ReadResourceRecordList(records, bound);
  EXPECT_TRUE(src.io().Failed());
  // The refused record stays in the list without bytes, so the list's length does not tell whether
  // reading succeeded.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(HeldInMemory(records[0]).bytes, Bytes({1, 2, 3}));
  EXPECT_TRUE(records[1].bytes.empty());
  EXPECT_NE(src.io().FailureReason().find("a picture of 4 bytes at byte 31"), std::string::npos)
      << src.io().FailureReason();
}

// A picture record of a sparse 4 GB file that claims 0xF0000000 bytes is refused at its size:
// nothing of those bytes is read or allocated.
TEST(ReadingModes, AHugePictureRecordIsRefusedUnread) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("huge_record_" + std::to_string(getpid()));
  const uint32_t claim = 0xF0000000;
  // The stream is a temporary, closed at the end of this statement, so the claim is in the file
  // before it is resized.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(&claim), 4);
  // Long enough for the claimed bytes and four more, which leaves the bound as the only ground for
  // refusal.
  std::filesystem::resize_file(path, uint64_t{4} + claim + 4);
  ResourceBuffer buffer;
  ASSERT_TRUE(buffer.Open(path));
  FileDataRecord r;
  buffer.ReadFileData(r, kPictureFile);
  EXPECT_TRUE(buffer.Failed());
  EXPECT_EQ(buffer.Position(), 4u);
  EXPECT_EQ(r.bytes.capacity(), 0u);
  EXPECT_EQ(buffer.FailureReason(),
            "a picture of 4026531840 bytes at byte 0 is larger than the largest one taken, "
            "268435456 bytes");
  std::filesystem::remove(path);
}

// A record that claims more bytes than the data holds is refused at its size, before anything is
// read or allocated, naming what it holds and where it starts: for every kind of file part.
TEST_P(ReadingTest, AFilePartPastTheEndIsRefusedWithItsPosition) {
  for (const FileBound& bound : {kAnyFile, kPictureFile, kMusicFile, kSoundFile, kLinkedFile}) {
    SCOPED_TRACE(bound.what);
    // A dword and a byte come first so that the record starts at byte 5 instead of 0. Its size
    // ends at byte 9, and three of the twelve bytes remain for the 100 claimed.
    auto bytes = Bytes({7, 0, 0, 0, 9, 100, 0, 0, 0, 1, 2, 3});
    ArchiveSource src(GetParam(), bytes);
    uint32_t before = 0;
    uint8_t byte = 0;
    src.io().ReadDword(before);
    src.io().ReadByte(byte);
    FileDataRecord r;
    r.path = u"kept";
    src.io().ReadFileData(r, bound);
    EXPECT_TRUE(src.io().Failed());
    EXPECT_EQ(src.io().FailureReason(), "a " + std::string(bound.what) +
                                            " of 100 bytes at byte 5 passes the end of the data "
                                            "at byte 12");
    EXPECT_EQ(src.buffer().Position(), 9u) << "nothing after the size";
    EXPECT_FALSE(r.Carries());
    EXPECT_EQ(r.path, u"kept");
  }
}

// From a file, a file part that may stay there becomes a region of the file and is not read:
// reading goes on after it, and the region reads its bytes when asked, also once the buffer is
// gone and the file deleted. A picture is read into memory; from memory, every part is.
TEST_P(ReadingTest, FilePartsStayInTheFileUntilTheyAreRead) {
  auto bytes = Bytes({3, 0, 0, 0, 1, 2, 3, 0xFF, 0xFE, 0xFF, 1});
  AppendUnits(bytes, u"a");
  Append(bytes, Bytes({2, 0, 0, 0, 4, 5, 0xFF, 0xFE, 0xFF, 1}));
  AppendUnits(bytes, u"b");
  FileDataRecord kept, picture;
  {
    ArchiveSource src(GetParam(), bytes);
    src.io().ReadFileData(kept, kMusicFile);
    // This second record reads correctly only if the position has moved past the three bytes left
    // in the file and the path after them.
    src.io().ReadFileData(picture, kPictureFile);
    EXPECT_FALSE(src.io().Failed());
    EXPECT_EQ(src.Consumed(), bytes.size());
  }
  EXPECT_EQ(kept.path, u"a");
  EXPECT_EQ(kept.Size(), 3u);
  EXPECT_EQ(kept.region.Empty(), GetParam() == SourceMode::Memory);
  EXPECT_EQ(kept.bytes.empty(), GetParam() == SourceMode::File);
  EXPECT_EQ(HeldInMemory(kept).bytes, Bytes({1, 2, 3}));
  if (GetParam() == SourceMode::File) {
    // From offset 1 of a 3-byte region two bytes are left; without the limit the read would run on
    // into the path's header.
    uint8_t tail[4] = {};
    EXPECT_EQ(kept.region.Read(1, tail, 4), 2u) << "a read stops at the region's end";
  }
  EXPECT_TRUE(picture.region.Empty());
  EXPECT_EQ(picture.bytes, Bytes({4, 5}));
}

TEST_P(ReadingTest, DwordVectorReadsCountThenValues) {
  ArchiveSource src(GetParam(), Bytes({2, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0, 0, 0}));
  std::vector<uint32_t> v;
  src.buffer().ReadDwordVector(v);
  EXPECT_EQ(v, (std::vector<uint32_t>{1, 255}));
  EXPECT_FALSE(src.buffer().Failed());
}

// A stream over a buffer that failed to open can still be called: its reads leave their
// destinations as they were.
TEST(ReadingModes, ClosedSourceDeliversNothing) {
  ResourceBuffer buffer;
  EXPECT_FALSE(buffer.Open("/nonexistent/file"));
  DS_IOF_R<ResourceBuffer> io(&buffer);
  zkw_string text = u"keep";
  uint32_t v = 3;
  io.ReadWideString(text);
  io.ReadDword(v);
  EXPECT_EQ(text, u"keep");
  EXPECT_EQ(v, 3u);
}

}  // namespace
