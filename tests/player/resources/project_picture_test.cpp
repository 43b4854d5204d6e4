#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "platform/bytes_read.h"
#include "platform/gfx/image/level_buffers.h"
#include "platform/gfx/surface_pixels.h"
#include "platform/gfx_image/picture_bytes.h"
#include "platform/stderr_capture.h"
#include "player/resources/file_writes.h"
#include "player/resources/picture_loader.h"
#include "player/resources/picture_textures.h"
#include "player/resources/project_picture.h"
#include "player/support/body_writer.h"
#include "player/support/document_fixture.h"

namespace document_test {
namespace {

using ProjectPictureTest = DocumentTest;
using gfx_image_test::EncodePicture, gfx_image_test::FileKind;

struct PictureCase {
  const char* what;
  std::vector<uint8_t> file;
};

std::vector<PictureCase> Pictures() {
  gfx_image_test::Words pixels(6 * 5);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = 0xFF000000u | uint32_t(i * 0x0A1B2C) | (i % 3 == 0 ? 0x80000000u : 0);
  return {{"a JPEG", EncodePicture(FileKind::Jpg, 6, 5, 3, pixels)},
          {"a PNG with alpha", EncodePicture(FileKind::Png, 6, 5, 4, pixels)},
          {"a PNG higher than wide", EncodePicture(FileKind::Png, 5, 6, 3, pixels)},
          {"a BMP, decoded to be known", EncodePicture(FileKind::Bmp, 6, 5, 3, pixels)},
          {"a DDS, told by its header",
           gfx_image_test::MakeDds(gfx::Format::A8R8G8B8, 6, 5,
                                   {std::vector<uint8_t>(6 * 5 * 4, 0x9C)})},
          {"a damaged JPEG", {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3}}};
}

// A JPEG of 64 x 48 pixels whose header follows `metadata` bytes of comments, and 4 MiB after its
// end that no decoder reads.
std::vector<uint8_t> JpegAfterMetadata(size_t metadata) {
  const std::vector<uint8_t> jpeg =
      EncodePicture(FileKind::Jpg, 64, 48, 3, gfx_image_test::Words(64 * 48, 0xFF336699));
  std::vector<uint8_t> file(jpeg.begin(), jpeg.begin() + 2);  // the start of the image
  for (size_t left = metadata; left > 0;) {
    const size_t part = std::min<size_t>(left, 65533 + 4);
    const size_t length = part - 2;  // the segment's length counts itself, not its marker
    file.insert(file.end(), {0xFF, 0xFE, uint8_t(length >> 8), uint8_t(length)});
    file.resize(file.size() + part - 4, 'c');
    left -= part;
  }
  file.insert(file.end(), jpeg.begin() + 2, jpeg.end());
  file.resize(file.size() + (4 << 20));
  return file;
}

// A picture reads its header from its first 64 KiB, and from all its bytes only where the header
// does not lie within them (large metadata first).
TEST_F(ProjectPictureTest, AHeaderIsReadFromTheFirst64KiBElseFromAllTheBytes) {
  for (const auto& [metadata, whole] :
       {std::pair(size_t(60) << 10, false), std::pair(size_t(70) << 10, true)}) {
    SCOPED_TRACE(metadata);
    const std::vector<uint8_t> file = JpegAfterMetadata(metadata);
    ResourceDataRecord record = Record(0, u"", {}, u"photo");
    record.region = FileRegion::WholeFile(ToUtf8(WriteFile("photo", file)));
    const uint64_t before = ProcessBytesRead();
    const auto picture = std::make_shared<ProjectPicture>(record, "the picture photo");
    const uint64_t read = ProcessBytesRead() - before;
    if (whole) {
      EXPECT_GE(read, file.size());
    } else {
      EXPECT_LE(read, (uint64_t(64) << 10) + 512) << "and its own count's few bytes";
    }
    const TextureRef made = picture->Texture();
    EXPECT_EQ(made.width, 64u);
    EXPECT_EQ(made.height, 48u);
  }
}

// A picture makes the texture that decoding its bytes at once makes, from bytes in memory or left
// in the project file, at once or decoded by the loader; given back, it holds nothing, and used
// again it comes back the same, in the same texture object.
TEST_F(ProjectPictureTest, MakesWhatDecodingMakesAndMakesItAgainAfterItsRelease) {
  PictureLoader loader;
  for (const PictureCase& c : Pictures()) {
    const TextureRef expected = CreateTextureFromBytes(c.file);
    for (const bool inFile : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (inFile ? " in the project file" : " in memory"));
      ResourceDataRecord record = Record(0, u"", {}, u"photo");
      if (inFile) {
        record.region = FileRegion::WholeFile(ToUtf8(WriteFile("photo", c.file)));
      } else {
        record.bytes = c.file;
      }
      const auto picture = std::make_shared<ProjectPicture>(record, "the picture photo");
      const TextureRef made = picture->Texture();
      EXPECT_EQ(made.width, expected.width);
      EXPECT_EQ(made.height, expected.height);
      EXPECT_EQ(made.aspect, expected.aspect);
      ASSERT_EQ(bool(made.texture), bool(expected.texture));
      if (!made.texture) continue;
      EXPECT_EQ(made.texture->GetFormat(), expected.texture->GetFormat());
      const std::vector<uint32_t> pixels = gfx_test::TexturePixels(expected.texture.Get());
      EXPECT_EQ(gfx_test::TexturePixels(made.texture.Get()), pixels) << "made at once";
      EXPECT_GT(picture->ResidentBytes(), 0u);

      picture->Release();
      EXPECT_FALSE(made.texture->HasStorage());
      EXPECT_EQ(picture->ResidentBytes(), 0u);
      EXPECT_EQ(gfx_test::TexturePixels(made.texture.Get()), pixels) << "made again at once";

      picture->Release();
      picture->Load(loader);
      EXPECT_GT(picture->ResidentBytes(), 0u) << "decoded ahead";
      EXPECT_EQ(gfx_test::TexturePixels(made.texture.Get()), pixels) << "decoded by the loader";
      EXPECT_EQ(picture->Texture().texture.Get(), made.texture.Get())
          << "the same texture throughout";

      // A load dropped before it ends leaves the picture to be made at once.
      picture->Release();
      picture->Load(loader);
      picture->DropLoad();
      EXPECT_EQ(picture->ResidentBytes(), 0u);
      EXPECT_EQ(gfx_test::TexturePixels(made.texture.Get()), pixels);
    }
  }
}

// A picture of `side` x `side` pixels of one colour the project carries, its texture made, and the
// pixels that decoding it at once gives.
struct Photo {
  explicit Photo(int side)
      : record(Record(0, u"", Png(side, side, 0xFF3366AAu), u"photo.png")),
        pixels(gfx_test::TexturePixels(CreateTextureFromBytes(record.bytes).texture.Get())),
        picture(std::make_shared<ProjectPicture>(record, "the picture photo.png")),
        made(picture->Texture()) {}

  const ResourceDataRecord record;
  const std::vector<uint32_t> pixels;
  const std::shared_ptr<ProjectPicture> picture;
  const TextureRef made;
};

// A draw never waits for a picture's decoding: while the loader has not decoded it, the texture
// draws as zero bytes and takes no storage, and the first draw after writes the pixels. A
// picture given a loader once goes back to it when it is drawn again after its release.
TEST_F(ProjectPictureTest, ADrawDoesNotWaitForTheDecoding) {
  const Photo photo(4);
  const std::vector<uint32_t>& pixels = photo.pixels;
  const auto& picture = photo.picture;
  const TextureRef& made = photo.made;
  ASSERT_TRUE(made.texture);

  PictureLoader loader;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "loaded" : "drawn again after its release");
    // The loader is busy with another picture until the test lets it go.
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    auto busy = loader.Queue([released](const std::atomic<bool>&) {
      released.wait();
      return PreparedPicture();
    });
    if (round == 0) picture->Load(loader);
    made.texture->DefineUnwrittenLevels();  // as a draw asks for it
    EXPECT_FALSE(made.texture->HasStorage()) << "drawn as zero bytes";
    EXPECT_GT(picture->ResidentBytes(), 0u) << "being decoded";
    release.set_value();
    loader.FinishAll();
    made.texture->DefineUnwrittenLevels();
    EXPECT_TRUE(made.texture->HasStorage());
    EXPECT_EQ(gfx_test::TexturePixels(made.texture.Get()), pixels);
    picture->Release();
  }
}

// Pixels decoded ahead are written a piece of at most the bytes given at a time, and drawn only
// whole: a draw before the last piece writes the rest, within what its frame writes.
TEST_F(ProjectPictureTest, DecodedPixelsAreWrittenAPieceAtATime) {
  constexpr size_t kPiece = 64 * 4 * 16;  // 16 rows of 64 pixels
  const Photo photo(64);
  const std::vector<uint32_t>& pixels = photo.pixels;
  const auto& picture = photo.picture;
  const TextureRef& made = photo.made;
  ASSERT_TRUE(made.texture);
  PictureLoader loader;
  EXPECT_EQ(picture->WriteSome(kPiece), 0u) << "nothing decoded";
  for (const bool drawnBeforeTheEnd : {true, false}) {
    SCOPED_TRACE(drawnBeforeTheEnd ? "drawn after two pieces" : "written to its end");
    picture->Release();
    picture->Load(loader);
    loader.FinishAll();
    int pieces = 0;
    while (!drawnBeforeTheEnd || pieces < 2) {
      const size_t written = picture->WriteSome(kPiece);
      if (written == 0) break;
      EXPECT_EQ(written, kPiece);
      ++pieces;
      EXPECT_TRUE(made.texture->HasStorage());
      EXPECT_EQ(picture->Ready(), pieces == 4);
    }
    EXPECT_EQ(pieces, drawnBeforeTheEnd ? 2 : 4);
    made.texture->DefineUnwrittenLevels();  // as a draw asks for it
    EXPECT_TRUE(picture->Ready());
    EXPECT_EQ(picture->WriteSome(kPiece), 0u) << "nothing left to write";
    EXPECT_EQ(gfx_test::TexturePixels(made.texture.Get()), pixels);
  }
}

// The draws of a frame write 16 MiB of decoded pictures at most, whatever they draw: a picture
// of 32 MiB (2,048 x 2,304 pixels, 2,048 x 4,096 in its texture) drawn once its pixels are decoded
// draws as zero bytes until the next frame has written the rest, and another drawn in the same
// frame writes nothing.
TEST_F(ProjectPictureTest, TheDrawsOfAFrameWriteSixteenMebibytesOfPicturesAtMost) {
  ASSERT_EQ(FileWrites::kAFrame, size_t(16) << 20);
  // The pictures read their records' bytes, which stay while they live.
  const ResourceDataRecord largeRecord = Record(0, u"", Png(2048, 2304), u"large.png"),
                           otherRecord = Record(0, u"", Png(64, 64), u"other.png");
  const auto large = std::make_shared<ProjectPicture>(largeRecord, "the picture large.png");
  const auto other = std::make_shared<ProjectPicture>(otherRecord, "the picture other.png");
  const TextureRef made = large->Texture(), otherMade = other->Texture();
  ASSERT_TRUE(made.texture && otherMade.texture);
  PictureLoader loader;
  large->Load(loader);
  other->Load(loader);
  loader.FinishAll();
  made.texture->DefineUnwrittenLevels();  // as a draw asks for it
  EXPECT_FALSE(made.texture->Written()) << "16 MiB of its 32 MiB written";
  EXPECT_EQ(FileWrites::Left(), 0u);
  otherMade.texture->DefineUnwrittenLevels();
  EXPECT_FALSE(otherMade.texture->HasStorage()) << "the frame has written what it writes";
  EXPECT_EQ(device_->Present(), gfx::kOk);
  made.texture->DefineUnwrittenLevels();
  EXPECT_TRUE(large->Ready()) << "the rest in the next frame";
  EXPECT_EQ(device_->Present(), gfx::kOk);
  otherMade.texture->DefineUnwrittenLevels();
  EXPECT_TRUE(other->Ready());
  // Both of one colour, to their last rows.
  const uint32_t colour = gfx_test::TexturePixels(otherMade.texture.Get()).back();
  const std::vector<uint32_t> texels = gfx_test::TexturePixels(made.texture.Get());
  EXPECT_EQ(texels.front(), colour);
  EXPECT_EQ(texels.back(), colour);
}

// What a frame has written counts for its device only: a device made after one released, also
// where the released one was (devices are made until one is, 64 at most), starts with a whole
// frame.
TEST_F(ProjectPictureTest, ANewDeviceStartsWithAWholeFrameToWrite) {
  constexpr size_t kWritten = size_t(1) << 20;
  std::vector<const gfx::Device*> places;
  bool madeWhereOneWas = false;
  for (int made = 1; made <= 64 && !madeWhereOneWas; ++made) {
    FileWrites::Take(kWritten);
    ASSERT_EQ(FileWrites::Left(), FileWrites::kAFrame - kWritten);
    places.push_back(device_.Get());
    GetDeviceValues().device = nullptr;
    device_.Reset();
    ASSERT_EQ(gfx::Device::CreateHeadless(16, 16, device_.Put()), gfx::kOk);
    GetDeviceValues().device = device_.Get();
    madeWhereOneWas = std::count(places.begin(), places.end(), device_.Get()) > 0;
    ASSERT_EQ(FileWrites::Left(), FileWrites::kAFrame)
        << "device " << made << (madeWhereOneWas ? ", made where a released one was" : "");
  }
}

// A picture written into new storage, which the driver clears, first frees a kept decoding buffer,
// so that the storage is made of memory given back just now; one that takes the storage of a
// picture given back frees it too: kept for storage that is not made, it would stay held unused.
TEST_F(ProjectPictureTest, NewStorageIsMadeOfAKeptBufferFreedJustBefore) {
  // Pictures of 512 x 512 pixels: 1 MiB, the least storage a kept buffer is freed for. The
  // kept buffer of 4 MiB is too large for their decoding to take it; what is kept is checked
  // after their first rows, before their own buffers are kept.
  constexpr int kSide = 512;
  constexpr size_t kKept = size_t(4) << 20, kFirstRows = kSide * 4 * 16;
  const gfx::image::LevelBufferReuse reuse;
  const auto keep = [] {
    std::vector<uint8_t> buffer;
    buffer.reserve(kKept);
    gfx::image::ReleaseLevelBuffer(std::move(buffer));
  };
  // Writes the picture, and checks after its first rows what was freed of the kept buffers.
  const auto write = [&](ProjectPicture& picture, size_t freed, const char* why) {
    const size_t kept = gfx::image::KeptBufferBytes();
    EXPECT_EQ(picture.WriteSome(kFirstRows), kFirstRows);
    EXPECT_EQ(gfx::image::KeptBufferBytes(), kept - freed) << why;
    while (picture.WriteSome(SIZE_MAX) > 0) {
    }
    ASSERT_TRUE(picture.Ready());
  };
  const Photo giver(kSide);
  PictureLoader loader;
  keep();
  giver.picture->Load(loader);
  loader.FinishAll();
  write(*giver.picture, kKept, "freed before its new storage was made");
  EXPECT_EQ(gfx_test::TexturePixels(giver.made.texture.Get()), giver.pixels);

  // Another of its size takes its storage.
  const ResourceDataRecord record = Record(0, u"", Png(kSide, kSide, 0xFF112233u), u"taker.png");
  const auto taker = std::make_shared<ProjectPicture>(
      record, "the picture taker.png",
      [&](gfx::Texture& texture) { ASSERT_TRUE(texture.TakeStorage(*giver.made.texture.Get())); });
  const TextureRef made = taker->Texture();
  ASSERT_TRUE(made.texture);
  keep();
  taker->Load(loader);
  loader.FinishAll();
  write(*taker, kKept, "no new storage made, nor a buffer kept for it");
  EXPECT_EQ(gfx_test::TexturePixels(made.texture.Get()).front(), 0xFF112233u);
}

// A picture decoded where no kept buffer covers its level, as a show's first is, leaves a buffer of
// its size written and kept by the loader's thread: its new storage is made of that memory, freed
// just before.
TEST_F(ProjectPictureTest, AFirstPictureLeavesAWrittenBufferForItsStorage) {
  constexpr int kSide = 512;  // 1 MiB, the least a buffer is kept for
  constexpr size_t kLevel = size_t(kSide) * kSide * 4, kFirstRows = kSide * 4 * 16;
  const gfx::image::LevelBufferReuse reuse;
  ASSERT_EQ(gfx::image::KeptBufferBytes(), 0u);
  const Photo first(kSide);
  PictureLoader loader;
  first.picture->Load(loader);
  loader.FinishAll();
  EXPECT_EQ(gfx::image::KeptBufferBytes(), kLevel) << "written for its storage";
  EXPECT_EQ(first.picture->WriteSome(kFirstRows), kFirstRows);
  EXPECT_EQ(gfx::image::KeptBufferBytes(), 0u) << "freed before its storage was made";
  while (first.picture->WriteSome(SIZE_MAX) > 0) {
  }
  ASSERT_TRUE(first.picture->Ready());
  EXPECT_EQ(gfx_test::TexturePixels(first.made.texture.Get()), first.pixels);
}

// The loader's thread writes that buffer after the picture's job has ended, so the first rows can
// come while it is still being written: they wait for it rather than make new storage in memory the
// system has held back. A write of the whole picture at once (a read of its texture) does not wait,
// nor does storage under 1 MiB, which no kept buffer is freed for.
TEST_F(ProjectPictureTest, NewStorageWaitsForABufferStillBeingWrittenForIt) {
  constexpr int kSide = 512;  // 1 MiB, the least a buffer is kept for
  constexpr size_t kLevel = size_t(kSide) * kSide * 4, kFirstRows = kSide * 4 * 16;
  const gfx::image::LevelBufferReuse reuse;
  const Photo first(kSide), second(kSide), small(kSide / 2);
  PictureLoader loader;
  for (const Photo* photo : {&first, &second, &small})
    photo->picture->Load(loader);
  loader.FinishAll();
  ASSERT_EQ(gfx::image::KeptBufferBytes(), kLevel);
  {
    const gfx::image::KeptBufferWriting writing;
    EXPECT_EQ(first.picture->WriteSome(kFirstRows), 0u);
    EXPECT_FALSE(first.picture->HoldsStorage());
    EXPECT_EQ(gfx::image::KeptBufferBytes(), kLevel) << "nothing freed meanwhile";
    second.picture->WriteNow();
    EXPECT_TRUE(second.picture->Ready()) << "written whole at once";
    EXPECT_EQ(gfx_test::TexturePixels(second.made.texture.Get()), second.pixels);
    EXPECT_EQ(small.picture->WriteSome(kFirstRows), kFirstRows) << "storage under 1 MiB";
  }
  EXPECT_EQ(first.picture->WriteSome(kFirstRows), kFirstRows);
  while (first.picture->WriteSome(SIZE_MAX) > 0) {
  }
  ASSERT_TRUE(first.picture->Ready());
  EXPECT_EQ(gfx_test::TexturePixels(first.made.texture.Get()), first.pixels);
}

// Pixels found damaged only when they are decoded leave the picture out then, with one line, and
// its texture transparent black.
TEST_F(ProjectPictureTest, PixelsFoundDamagedLeaveThePictureOutWhenTheyAreNeeded) {
  std::vector<uint8_t> png = Png(4, 4);
  // The image data's zlib header, right after the IDAT chunk's type.
  const auto idat = std::search(png.begin(), png.end(), std::begin("IDAT"), std::end("IDAT") - 1);
  ASSERT_NE(idat, png.end());
  idat[4] = 0xFF;
  idat[5] = 0xFF;
  ResourceDataRecord record = Record(0, u"", png, u"broken.png");
  const auto picture = std::make_shared<ProjectPicture>(record, "the picture broken.png");
  StderrCapture whenMade;
  const TextureRef made = picture->Texture();
  EXPECT_EQ(whenMade.Take(), "");
  ASSERT_TRUE(made.texture) << "its header is sound";
  EXPECT_EQ(made.width, 4u);
  StderrCapture whenUsed;
  EXPECT_EQ(gfx_test::TexturePixels(made.texture.Get()), std::vector<uint32_t>(16, 0u));
  const std::string line = whenUsed.Take();
  EXPECT_EQ(line.rfind("Vornview: the picture broken.png is left out: ", 0), 0u) << line;
}

}  // namespace
}  // namespace document_test
