#include "platform/gfx/image/rows_ahead.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/image/blocks_made_ahead.h"
#include "platform/gfx/image/dds_reader.h"
#include "platform/gfx/image/picture_decoder.h"
#include "platform/gfx_image/library_pictures.h"
#include "platform/gfx_image/picture_bytes.h"
#include "platform/process_state.h"

namespace gfx_image_test {
namespace {

using gfx::image::OpenPicture;
using gfx::image::PictureRows;
using gfx::image::RowsDecodedAhead;

// A picture whose every row differs from its neighbours, a row given twice or out of order shows,
// under noise that keeps a PNG's data long enough to be cut within its rows.
Words Rows(int width, int height) {
  Words p;
  uint32_t noise = 1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      p.push_back(0xFF000000u | uint32_t(y & 0xFF) << 16 | uint32_t((y >> 8) * 40 + x % 7) << 8 |
                  (noise >> 24));
    }
  return p;
}

// The rows a picture gives read on one thread, up to the first that fails, and the error then.
struct Read {
  std::vector<Words> rows;
  std::string error;
};

Read OnOneThread(const std::vector<uint8_t>& file) {
  Read read;
  const auto picture = OpenPicture(file);
  if (!picture) return read;
  Words row(picture->Info().width);
  for (uint32_t y = 0; y < picture->Info().height && picture->Read(row.data()); ++y)
    read.rows.push_back(row);
  read.error = picture->Error();
  return read;
}

Read Ahead(const std::vector<uint8_t>& file, const std::function<bool()>& stopped) {
  Read read;
  const auto picture = OpenPicture(file);
  if (!picture) return read;
  {
    RowsDecodedAhead ahead(*picture, stopped);
    for (uint32_t y = 0; y < picture->Info().height; ++y) {
      const uint32_t* row = ahead.Next();
      if (row == nullptr) break;
      read.rows.emplace_back(row, row + picture->Info().width);
    }
  }
  read.error = picture->Error();
  return read;
}

// Rows decoded ahead are those one thread reads, in order, through the ring's turns: whole
// pictures, pictures shorter than half the ring, and damaged ones up to the row that fails.
TEST(RowsDecodedAhead, GivesTheRowsOneThreadReadsAndItsError) {
  const auto cut = [](std::vector<uint8_t> bytes, size_t keep) {
    bytes.resize(keep);
    return bytes;
  };
  const std::vector<uint8_t> png = EncodePicture(FileKind::Png, 256, 400, 3, Rows(256, 400));
  const std::vector<uint8_t> jpeg = EncodePicture(FileKind::Jpg, 256, 400, 3, Rows(256, 400));
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    bool whole;
  };
  const Case cases[] = {
      {"a PNG", png, true},
      {"a JPEG", jpeg, true},
      {"a picture of five rows", EncodePicture(FileKind::Png, 300, 5, 4, Rows(300, 5)), true},
      {"an interlaced PNG", LibPng(260, 300, PNG_COLOR_TYPE_RGB, 8, true).bytes, true},
      {"a PNG cut short", cut(png, png.size() * 2 / 3), false},
      // libjpeg gives the rows past the end as grey, with no error.
      {"a JPEG cut short", cut(jpeg, jpeg.size() / 2), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Read one = OnOneThread(c.file);
    const Read ahead = Ahead(c.file, [] { return false; });
    ASSERT_FALSE(one.rows.empty());
    EXPECT_EQ(one.error.empty(), c.whole) << one.error;
    EXPECT_EQ(ahead.rows.size(), one.rows.size());
    EXPECT_TRUE(ahead.rows == one.rows);
    EXPECT_EQ(ahead.error, one.error);
  }
}

// A decoding told to stop gives no row past the stop, and a taker that wants no more rows ends
// the decoding: neither waits for the rest of the picture.
TEST(RowsDecodedAhead, EndsWhenStoppedOrWhenTheTakerGoes) {
  const std::vector<uint8_t> png = EncodePicture(FileKind::Png, 200, 2000, 3, Rows(200, 2000));
  std::atomic<int> asked{0};
  const Read stopped = Ahead(png, [&asked] { return ++asked > 100; });
  EXPECT_EQ(stopped.rows.size(), 100u);
  EXPECT_EQ(asked.load(), 101);

  const auto picture = OpenPicture(png);
  ASSERT_TRUE(picture);
  std::atomic<int> decoded{0};
  const std::function<bool()> counting = [&decoded] {
    ++decoded;
    return false;
  };
  {
    RowsDecodedAhead ahead(*picture, counting);
    ASSERT_NE(ahead.Next(), nullptr);
  }
  // The decoder ran at most a ring ahead of the one row taken.
  EXPECT_LE(decoded.load(), int(gfx::image::BlocksMadeAhead::kMostBlocks) + 1);
}

// The blocks made ahead of a taker that takes none, once the maker can make no more: it has
// filled the ring and waits (sleeps) for the taker, or it made every block.
size_t MadeAheadOfNoTaker(size_t words, size_t count) {
  std::atomic<size_t> made{0};
  std::atomic<pid_t> maker{0};
  const gfx::image::BlocksMadeAhead::Maker make = [&](uint32_t* block) {
    maker = gettid();
    std::fill_n(block, words, uint32_t(made));
    ++made;
    return true;
  };
  gfx::image::BlocksMadeAhead ahead(words, count, make, "test blocks");
  // Generous: only a maker that never stops takes it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((maker == 0 || StateOf(maker) != 'S') && made < count &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return made;
}

// The blocks made ahead fill a ring of about kRingBytes: as many blocks as it holds, kFewestBlocks
// at the least and kMostBlocks at the most, the one the taker holds included; then the maker
// waits for the taker.
TEST(BlocksMadeAhead, MakeARingOfKRingBytesAhead) {
  using gfx::image::BlocksMadeAhead;
  constexpr size_t kRing = BlocksMadeAhead::kRingBytes;
  struct Case {
    const char* what;
    size_t words, blocks;
  } const cases[] = {
      {"rows of the widest picture", gfx::image::kMaxPictureSize,
       kRing / (gfx::image::kMaxPictureSize * 4)},
      {"rows of 300 pixels", 300, BlocksMadeAhead::kMostBlocks},
      {"blocks of half the ring", kRing / 8, BlocksMadeAhead::kFewestBlocks},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MadeAheadOfNoTaker(c.words, 2 * c.blocks + 1), c.blocks);
  }
}

// Rows that run out of memory at row 10: a stand-in for a decoder whose allocation fails.
class RowsOutOfMemory final : public PictureRows {
 public:
  RowsOutOfMemory() {
    info_.width = 8;
    info_.height = 100;
  }
  bool Read(uint32_t* row) override {
    if (y_ == 10) throw std::bad_alloc();
    std::fill_n(row, info_.width, y_++);
    return true;
  }

 private:
  uint32_t y_ = 0;
};

// What the decoding throws reaches the taker after the rows before it, as on one thread.
TEST(RowsDecodedAhead, ThrowsWhatTheDecodingThrew) {
  RowsOutOfMemory picture;
  const std::function<bool()> never = [] { return false; };
  RowsDecodedAhead ahead(picture, never);
  for (uint32_t y = 0; y < 10; ++y) {
    const uint32_t* row = ahead.Next();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row[7], y);
  }
  EXPECT_THROW(ahead.Next(), std::bad_alloc);
}

}  // namespace
}  // namespace gfx_image_test
