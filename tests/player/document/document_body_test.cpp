/*
 * Checks how a document body turns into textures and lookup tables, and how a document is written
 * back. Most tests assemble bytes with BodyWriter, where the order of the calls is the order of
 * the sections, pass them to the fixture's Read and then look into the tables of Doc(). Read
 * leaves the outcome of the stream in failed_, which the next Read overwrites. Tests that read in
 * a loop install a new document for each pass, because the tables of the current one outlive a
 * single Read.
 */
#include <gtest/gtest.h>

#include "core/archive/archive_fixture.h"
#include "core/link/ds_named_file_link.h"
#include "core/scene/scene_services.h"
#include "platform/gfx/image/d3dx_image_types.h"
#include "platform/stderr_capture.h"
#include "player/support/body_writer.h"
#include "player/support/document_fixture.h"

namespace document_test {
namespace {

LinkKey K(const char16_t* name, int64_t id) {
  return LinkKey{name, id};
}

// The body's GUID picture and the lookups share this value; its text form also serves as a link
// name where a frame list has to meet the picture's key.
const GUID kGuid = GUID::Parse(u"{11111111-2222-3333-4444-555555555555}");

class DocumentBody : public DocumentTest {
 protected:
  // Reads a body of the given version into the current document; answers the bytes left.
  uint64_t Read(std::vector<uint8_t> bytes, uint32_t version, SourceMode mode = SourceMode::File) {
    // The source lives only as long as this call, so the failure flag and the count of bytes left
    // are taken from it before returning.
    ArchiveSource src(mode, std::move(bytes));
    Doc().Read(src.archive(), version);
    failed_ = src.archive().Failed();
    return src.buffer().Remaining();
  }

  // A body with one entry in each of the five sections.
  static std::vector<uint8_t> FullBody() {
    BodyWriter body;
    // Each section gets exactly one entry, so a section that is not read shows up as one missing
    // key. The image is 4 by 2, which gives an aspect other than 1, and the mesh bytes are no
    // picture at all.
    body.Records({{u"glimres.dll", 7, {Record(7, u"glimres.dll", Png(4, 2))}}})
        .Delays({{u"glimres.dll", 7, {0.5f}}})
        .Records({{u"mesh.x", 3, {Record(0, u"", {1, 2, 3}, u"mesh.x")}}})
        .Guids({{kGuid, u"picture", true, Png(8, 8)}})
        .Frames({{u"anim.png", 9, {Frame(Png(2, 2), 0.1f), Frame(Png(2, 2), 0.2f)}}});
    return body.Bytes();
  }

  // Outcome of the latest Read only.
  bool failed_ = false;
};

TEST_F(DocumentBody, VersionSaysHowManySectionsAreRead) {
  const LinkKey image{u"glimres.dll", 7}, mesh{u"mesh.x", 3}, frames{u"anim.png", 9};
  const GuidPictureKey guid{kGuid, u"", 0};
  for (uint32_t version : {1u, 2u, 3u, 4u, 0u, 77u}) {
    SCOPED_TRACE("version " + std::to_string(version));
    // Without a new document, versions 0 and 77 would pass on the entries that version 4 had left
    // behind.
    DocumentTlsSlot::Install(std::make_unique<DS_DocResManager>());
    const uint64_t left = Read(FullBody(), version);
    // Version n reads n + 1 sections: 1 gives records and delays, 4 gives all five. Version 0 and
    // versions above 4, such as 77, are read like 4.
    const int sections = version == 0 || version > 4 ? 5 : int(version) + 1;
    EXPECT_FALSE(failed_);
    // The body holds all five sections, so a lower version stops early and leaves the rest unread
    // without counting as a failure.
    EXPECT_EQ(left == 0, sections == 5);

    ASSERT_EQ(Doc().imageTextureSets.count(image), 1u);
    const ImageTextureSet& set = Doc().imageTextureSets[image];
    ASSERT_EQ(set.textures.size(), 1u);
    EXPECT_TRUE(set.textures[0]);
    EXPECT_EQ(set.width, 4u);
    // The aspect is height over width: 2 / 4 = 0.5.
    EXPECT_EQ(set.aspect, 0.5f);
    EXPECT_EQ(Doc().resourceRecords.count(mesh), sections >= 3 ? 1u : 0u);
    EXPECT_EQ(Doc().guidTextures.count(guid), sections >= 4 ? 1u : 0u);
    // Section four fills two tables: the picture's texture, and a frame list under the link key
    // made from the GUID.
    EXPECT_EQ(Doc().framesByLink.count(GuidLinkKey(kGuid)), sections >= 4 ? 1u : 0u);
    EXPECT_EQ(Doc().framesByLink.count(frames), sections >= 5 ? 1u : 0u);
    EXPECT_TRUE(Doc().imageRecordTable.empty() && Doc().frameDelayTable.empty() &&
                Doc().linkRecordTable.empty() && Doc().guidPictureTable.empty())
        << "staging tables are emptied however far the body goes";
  }
  // The document of the last pass, version 77, is still installed. The size check keeps begin()
  // from being dereferenced on an empty table, a case the loop has already reported.
  if (Doc().guidTextures.size() == 1) {
    EXPECT_EQ(FirstTexel(Doc().guidTextures.begin()->second.Get()), 0xFF336699u);
  }
}

// A GUID picture that cannot be decoded is left out with one line naming it, by its GUID when it
// has no name.
TEST_F(DocumentBody, AGuidPictureLeftOutSaysSo) {
  const GUID unnamed = GUID::Parse(u"{66666666-7777-8888-9999-AAAAAAAAAAAA}");
  BodyWriter body;
  body.Records({}).Delays({}).Records({}).Guids(
      {{kGuid, u"mask", false, {1, 2, 3}}, {unnamed, u"", false, {4, 5, 6}}});
  // The lines are written while the body is read, so the capture has to start before Read.
  StderrCapture capture;
  Read(body.Bytes(), 3);
  // A picture that cannot be decoded costs only itself: the stream goes on, and the second picture
  // gets its own line.
  EXPECT_FALSE(failed_);
  EXPECT_EQ(capture.Take(),
            "Vornview: the picture mask is left out: unknown image type\n"
            "Vornview: the picture " +
                ToUtf8(unnamed.ToString()) + " is left out: unknown image type\n");
}

TEST_F(DocumentBody, FirstEntryWinsAndSectionOneBeatsSectionThree) {
  BodyWriter body;
  body.Records({{u"a.png", 1, {Record(0, u"", Png(2, 2), u"first.png")}},
                {u"a.png", 1, {Record(0, u"", Png(4, 4), u"second.png")}},
                {u"b.png", 2, {Record(0, u"", Png(2, 4), u"b.png")}}})
      .Delays({})
      .Records({{u"b.png", 2, {Record(0, u"", {9}, u"from section 3")}},
                {u"c.x", 3, {Record(0, u"", {1}, u"c.x")}},
                {u"c.x", 3, {Record(0, u"", {2}, u"dropped")}}})
      .Guids({})
      .Frames({});
  // No bytes are left, so dropped duplicates are still consumed; otherwise the entries after them
  // would be read from the wrong place.
  EXPECT_EQ(Read(body.Bytes(), 4), 0u);
  EXPECT_FALSE(failed_);
  auto& records = Doc().resourceRecords;
  // Path and width are both checked, to show that the record and the texture come from the same
  // entry: first.png is 2 wide, second.png 4.
  EXPECT_EQ(records[K(u"a.png", 1)].at(0).path, u"first.png");
  EXPECT_EQ(Doc().imageTextureSets[K(u"a.png", 1)].width, 2u);
  EXPECT_EQ(records[K(u"b.png", 2)].at(0).path, u"b.png");
  EXPECT_EQ(records[K(u"c.x", 3)].at(0).path, u"c.x");
}

TEST_F(DocumentBody, GuidPictureFrameBeatsStoredFrameList) {
  // The frame list is named by the GUID's text with id 0, the same key the GUID picture uses.
  // Section four is read first, so its single frame is already in place when the two stored frames
  // arrive.
  BodyWriter body;
  body.Records({})
      .Delays({})
      .Records({})
      .Guids({{kGuid, u"", false, Png(2, 2)}})
      .Frames({{kGuid.ToString(), 0, {Frame({1, 2}, 0.5f), Frame({3, 4}, 0.5f)}}});
  Read(body.Bytes(), 4);
  const auto& frames = Doc().framesByLink[GuidLinkKey(kGuid)];
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].bytes.Count(), Png(2, 2).size());
  EXPECT_TRUE(frames[0].name.empty());
}

TEST_F(DocumentBody, DelaysOnlyForLinksOfSeveralPictures) {
  BodyWriter body;
  body.Records({{u"one.png", 1, {Record(0, u"", Png(2, 2), u"one.png")}},
                {u"two.png",
                 2,
                 {Record(0, u"", Png(2, 2), u"a.png"), Record(0, u"", {0xBA, 0xD0}, u"b.png")}},
                {u"three.png",
                 3,
                 {Record(0, u"", Png(2, 2), u"a.png"), Record(0, u"", Png(2, 2), u"b.png")}}})
      .Delays({{u"one.png", 1, {0.3f}}, {u"two.png", 2, {0.1f, 0.2f}}});
  // Version 1 is enough here, as it covers the records and the delays.
  Read(body.Bytes(), 1);
  EXPECT_TRUE(Doc().imageTextureSets[K(u"one.png", 1)].delays.empty());
  const ImageTextureSet& two = Doc().imageTextureSets[K(u"two.png", 2)];
  EXPECT_EQ(two.delays, (std::vector<float>{0.1f, 0.2f}));
  ASSERT_EQ(two.textures.size(), 2u);
  EXPECT_TRUE(two.textures[0]);
  EXPECT_FALSE(two.textures[1]) << "an undecodable picture leaves a null texture";
  // The size comes from the last picture, so the failed second one replaces the 2 by 2 of the
  // first with the fallback, 800 wide with an aspect of 0.75.
  EXPECT_EQ(two.width, 800u) << "and reports the fallback size";
  EXPECT_EQ(two.aspect, 0.75f);
  EXPECT_TRUE(Doc().imageTextureSets[K(u"three.png", 3)].delays.empty())
      << "no delays stored: an empty list";
}

TEST_F(DocumentBody, DamagedCountsFailTheStreamWithoutAllocating) {
  for (uint32_t section = 0; section < 5; ++section) {
    SCOPED_TRACE("section " + std::to_string(section + 1));
    DocumentTlsSlot::Install(std::make_unique<DS_DocResManager>());
    BodyWriter body;
    // An empty section is a single zero count, so these zeros lead the reader to the section under
    // test.
    for (uint32_t s = 0; s < section; ++s)
      body.Dword(0);
    // The count promises 0x7FFFFFFF entries while only four more bytes follow.
    body.Dword(0x7FFFFFFF).Dword(0);
    Read(body.Bytes(), 4, SourceMode::Memory);
    EXPECT_TRUE(failed_);
  }
  // A frame list whose frame claims more bytes than remain.
  BodyWriter body;
  body.Records({}).Delays({}).Records({}).Guids({});
  // The fifth section is written by hand, because its size field must disagree with the bytes that
  // follow it.
  body.Dword(1);
  body.Archive().io().WriteWideString(u"x.png");
  body.Archive().io().WriteInt64(1);
  body.Dword(1).Dword(1).Dword(0x7FFFFFF0).Dword(0);
  Read(body.Bytes(), 4);
  EXPECT_TRUE(failed_);
  // The link was named before the failure, yet no partial frame list may stay under its key.
  EXPECT_EQ(Doc().framesByLink.count(K(u"x.png", 1)), 0u);
}

// A picture that claims more than the largest picture fails the stream at its size, before its
// bytes are read. The files of other links are not pictures: theirs fail only past the end, also
// at their size.
TEST_F(DocumentBody, PicturesLargerThanTheLargestFailAtTheirSize) {
  // ClaimSize uses these bytes to find the payload in a finished body and put a false size on it.
  const std::vector<uint8_t> marker = {0xB1, 0x6B, 0x1C, 0x7E};
  // One byte above the limit is the smallest claim that has to fail.
  const std::string picture = "a picture of " + std::to_string(kMaxPictureBytes + 1) + " bytes";
  const std::string other = "a linked file of " + std::to_string(kMaxPictureBytes + 1) + " bytes";
  struct Case {
    const char* what;
    std::vector<uint8_t> body;
    std::string reason;
  };
  Case cases[] = {
      {"an image record",
       BodyWriter().Records({{u"a.png", 1, {Record(0, u"", marker, u"a")}}}).Bytes(), picture},
      {"a link record",
       BodyWriter()
           .Records({})
           .Delays({})
           .Records({{u"m.x", 2, {Record(0, u"", marker, u"m")}}})
           .Bytes(),
       other},
      {"a GUID picture",
       BodyWriter().Records({}).Delays({}).Records({}).Guids({{kGuid, u"", false, marker}}).Bytes(),
       picture},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    DocumentTlsSlot::Install(std::make_unique<DS_DocResManager>());
    const size_t size = ClaimSize(c.body, marker, kMaxPictureBytes + 1);
    ArchiveSource src(SourceMode::Memory, c.body);
    Doc().Read(src.archive(), 4);
    // These bodies end after the section under test, so a version 4 read would run out of bytes in
    // any case. Only the reason and its offset show that the claimed size was what failed.
    EXPECT_TRUE(src.io().Failed());
    const std::string at = " at byte " + std::to_string(size);
    // With a start position of 0, rfind can match only at the beginning, so this tests a prefix
    // and leaves the text after the offset open.
    EXPECT_EQ(src.io().FailureReason().rfind(c.reason + at, 0), 0u) << src.io().FailureReason();
  }
}

TEST_F(DocumentBody, RoundTripThroughTheWriter) {
  const std::vector<DS_ImageFileLink> images = {DS_ImageFileLink(u"pics.dll", 5),
                                                DS_ImageFileLink(u"", 0)};
  BodyWriter body;
  body.Records({{u"pics.dll",
                 5,
                 {Record(5, u"pics.dll", Png(2, 2)), Record(6, u"pics.dll", Png(4, 4))}}})
      .Delays({{u"pics.dll", 5, {0.25f, 0.75f}}})
      .Records({{u"fx.dll", 88, {Record(88, u"fx.dll", {1, 2, 3})}}})
      .Guids({{kGuid, u"g", false, Png(2, 2)}})
      .Frames({{u"anim.png", 9, {Frame(Png(2, 2), 0.1f), Frame(Png(4, 2), 0.2f)}}});
  Read(body.Bytes(), 4);
  ASSERT_FALSE(failed_);
  Doc().BuildLinkTextures(DS_FileLink3(u"anim.png", 9), D3DX_FILTER_NONE);

  // The scene's records are written first; their links register with the document.
  DS_IOF_Archive scene(std::make_unique<DS_IOF_W>());
  // Only links registered by these writes are saved, so the scene has to be written before
  // SaveDocumentRecord. The unnamed image and mesh links are included to show that they leave no
  // entry.
  WriteImageLinks(scene, images);
  WriteImageLinks(scene, {DS_ImageFileLink(u"anim.png", 9)});
  WriteFileLink(scene, DS_HLSLEffectFile(u"fx.dll", 88));
  WriteFileLink(scene, DS_MeshFile(u"", 0));
  DS_IOF_Archive out(std::make_unique<DS_IOF_W>());
  SaveDocumentRecord(Doc(), out);
  EXPECT_TRUE(Doc().imageRecordTable.empty() && Doc().framesToSave.empty() &&
              Doc().linkRecordTable.empty());

  // The cast holds because out was created over a DS_IOF_W above.
  std::vector<uint8_t> bytes = static_cast<DS_IOF_W&>(out.io()).Bytes();
  const DS_DocResManager& first = Doc();
  // The second document is not installed, so Doc() remains the first and the two can be compared.
  auto second = std::make_unique<DS_DocResManager>();
  ArchiveSource src(SourceMode::Memory, bytes);
  zkw_string name;
  uint32_t version = 0;
  // The saved record opens with a class name and a version. Read expects the stream to stand at
  // the body, so both are taken off first.
  src.io().ReadWideString(name);
  src.io().ReadDword(version);
  EXPECT_EQ(name, u"DS_DocResManager");
  EXPECT_EQ(version, 4u);
  second->Read(src.archive(), version);
  EXPECT_FALSE(src.archive().Failed());
  EXPECT_EQ(src.buffer().Remaining(), 0u);

  // The pictures and the link's file stayed in the file the first document was read from, and
  // were written from there.
  const auto& pictures = first.resourceRecords.at(K(u"pics.dll", 5));
  ASSERT_EQ(pictures.size(), 2u);
  // The first document was read in file mode and the second in memory mode, so the first's records
  // go through HeldInMemory before they are compared.
  EXPECT_EQ(second->resourceRecords.at(K(u"pics.dll", 5)),
            (std::vector{HeldInMemory(pictures[0]), HeldInMemory(pictures[1])}));
  EXPECT_EQ(second->imageTextureSets.at(K(u"pics.dll", 5)).delays,
            (std::vector<float>{0.25f, 0.75f}));
  ASSERT_EQ(first.resourceRecords.at(K(u"fx.dll", 88)).size(), 1u);
  EXPECT_EQ(second->resourceRecords.at(K(u"fx.dll", 88)),
            std::vector{HeldInMemory(first.resourceRecords.at(K(u"fx.dll", 88))[0])});
  EXPECT_EQ(second->resourceRecords.count(K(u"", 0)), 0u) << "unnamed links are not stored";
  const auto& frames = second->framesByLink.at(K(u"anim.png", 9));
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1].delay, 0.2f);
  EXPECT_EQ(frames[1].bytes.Count(), Png(4, 2).size());
  EXPECT_EQ(second->guidTextures.size(), 0u) << "GUID pictures are not written back";
}

TEST_F(DocumentBody, RegisteringAnUnnamedLinkChangesNothing) {
  Doc().RegisterSavedLink(DS_ImageFileLink());
  // The tables are tested with empty(), since a lookup by operator[] would itself add an entry.
  EXPECT_TRUE(Doc().imageRecordTable.empty());
  EXPECT_TRUE(Doc().imageTextureSets.empty());
  EXPECT_TRUE(Doc().resourceRecords.empty());
}

}  // namespace
}  // namespace document_test
