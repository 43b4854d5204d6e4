#include "platform/gfx/image/png_inflated_ahead.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <system_error>

#include "platform/gfx/image/picture_decoder.h"
#include "platform/gfx/image/picture_formats.h"
#include "platform/gfx/image/rows_ahead.h"
#include "platform/sys/background_work.h"

namespace gfx::image {

namespace {

// A stored block holds at most 65,535 bytes.
constexpr size_t kBlockBytes = size_t(32) << 10;
constexpr uint32_t kIdat = 0x49444154, kIend = 0x49454E44;
constexpr uint32_t kLongestChunk = 0x7FFFFFFF;

void PutPngWord(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    p[i] = uint8_t(v >> (24 - 8 * i));
}

// Bits a pixel of a colour type and sample depth; 0 for a pair PNG does not have.
unsigned BitsPerPixel(unsigned colorType, unsigned depth) {
  const auto depthIn = [depth](std::initializer_list<unsigned> depths) {
    return std::find(depths.begin(), depths.end(), depth) != depths.end();
  };
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
      return depthIn({1, 2, 4, 8, 16}) ? depth : 0;
    case PNG_COLOR_TYPE_RGB:
      return depthIn({8, 16}) ? 3 * depth : 0;
    case PNG_COLOR_TYPE_PALETTE:
      return depthIn({1, 2, 4, 8}) ? depth : 0;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return depthIn({8, 16}) ? 2 * depth : 0;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return depthIn({8, 16}) ? 4 * depth : 0;
    default:
      return 0;
  }
}

}  // namespace

std::unique_ptr<PngInflatedAhead> PngInflatedAhead::Start(std::span<const uint8_t> file) {
  // The signature, then IHDR: width, height, depth, colour type, compression, filter, interlace.
  constexpr size_t kHeaderEnd = 8 + 8 + 13 + 4;
  if (file.size() < kHeaderEnd) return nullptr;
  const uint64_t width = PngWord(&file[16]), height = PngWord(&file[20]);
  const unsigned bits = BitsPerPixel(file[25], file[24]);
  if (width * height < kRowsAheadPixels || width * height > kMaxPicturePixels || bits == 0 ||
      file[26] != 0 || file[27] != 0 || file[28] != 0)
    return nullptr;
  // Each row inflates to a filter byte and its samples.
  const uint64_t size = height * (1 + (width * bits + 7) / 8);

  size_t at = 8;
  for (;;) {
    if (file.size() - at < 8) return nullptr;
    const uint32_t length = PngWord(&file[at]), type = PngWord(&file[at + 4]);
    if (length > kLongestChunk || type == kIend) return nullptr;
    if (type == kIdat) break;
    at += 12 + size_t(length);
    if (at > file.size()) return nullptr;
  }

  std::unique_ptr<PngInflatedAhead> ahead(new PngInflatedAhead(file, at, size));
  // A window of the size the stream's header gives, and no Adler-32 check: as libpng is set.
  if (inflateInit2(&ahead->z_, 0) != Z_OK) return nullptr;
  ahead->inflating_ = true;
  inflateValidate(&ahead->z_, 0);
  try {
    ahead->ahead_ = std::make_unique<BlocksMadeAhead>(kBlockBytes / 4, ahead->blocks_,
                                                      ahead->inflate_, "png inflate");
  } catch (const std::system_error&) {
    return nullptr;
  }
  return ahead;
}

PngInflatedAhead::PngInflatedAhead(std::span<const uint8_t> file, size_t idat, uint64_t size)
    : file_(file),
      size_(size),
      blocks_(size_t((size + kBlockBytes - 1) / kBlockBytes)),
      nextIdat_(idat),
      piece_(file.first(idat)),
      inflate_([this](uint32_t* block) { return Inflate(block); }) {}

PngInflatedAhead::~PngInflatedAhead() {
  ahead_.reset();
  if (inflating_) inflateEnd(&z_);
}

size_t PngInflatedAhead::BlockBytes(size_t block) const {
  return size_t(std::min<uint64_t>(kBlockBytes, size_ - uint64_t(block) * kBlockBytes));
}

bool PngInflatedAhead::InflateFailed(const char* why, const char* detail) {
  inflateError_ = why;
  if (detail != nullptr) inflateError_ += detail;
  return false;
}

// Moves to the data of the next IDAT chunk; the file's IDAT chunks follow one another.
bool PngInflatedAhead::NextIdat() {
  const size_t at = nextIdat_;
  if (at > file_.size() || file_.size() - at < 8) return InflateFailed("truncated picture");
  const uint32_t length = PngWord(&file_[at]);
  if (PngWord(&file_[at + 4]) != kIdat) return InflateFailed("Not enough image data");
  if (length > kLongestChunk) return InflateFailed("IDAT: invalid chunk length");
  const size_t data = at + 8;
  nextIdat_ = data + length + 4;                  // past the chunk's CRC
  z_.next_in = const_cast<Bytef*>(&file_[data]);  // which zlib only reads
  z_.avail_in = uInt(std::min<size_t>(length, file_.size() - data));
  return true;
}

bool PngInflatedAhead::Inflate(uint32_t* block) {
  sys::YieldToFrames();
  z_.next_out = reinterpret_cast<Bytef*>(block);
  z_.avail_out = uInt(BlockBytes(inflated_++));
  while (z_.avail_out > 0) {
    if (z_.avail_in == 0 && !NextIdat()) return false;
    const int result = inflate(&z_, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      if (z_.avail_out > 0) return InflateFailed("Not enough image data");
    } else if (result == Z_MEM_ERROR) {
      return InflateFailed("out of memory");
    } else if (result != Z_OK && (result != Z_BUF_ERROR || z_.avail_in > 0)) {
      return InflateFailed("IDAT: ", z_.msg != nullptr ? z_.msg : "damaged data");
    }
  }
  return true;
}

bool PngInflatedAhead::Read(uint8_t* out, size_t n) noexcept {
  while (n > 0) {
    if (piece_.empty() && !NextPiece()) return false;
    const size_t part = std::min(n, piece_.size());
    std::memcpy(out, piece_.data(), part);
    out += part;
    n -= part;
    piece_ = piece_.subspan(part);
  }
  return true;
}

// After the file's chunks up to its first IDAT, each block of inflated data in an IDAT chunk of
// its own: the chunk's head (the zlib header before the first block) and the stored block's, the
// data, then the CRC (after the last block the stream's Adler-32 first), neither checked. Then
// IEND.
bool PngInflatedAhead::NextPiece() noexcept {
  const bool first = block_ == 0, last = block_ + 1 == blocks_;
  size_t n = 0;
  switch (next_) {
    case Piece::Head: {
      const auto bytes = uint16_t(BlockBytes(block_));
      PutPngWord(&frame_[n], uint32_t((first ? 2 : 0) + 5 + bytes + (last ? 4 : 0)));
      PutPngWord(&frame_[n + 4], kIdat);
      n += 8;
      if (first) {
        frame_[n++] = 0x78;  // deflate with a 32 KiB window
        frame_[n++] = 0x01;  // no dictionary; the header's check bits
      }
      frame_[n++] = last ? 1 : 0;  // stored, and whether it is the final block
      frame_[n++] = uint8_t(bytes), frame_[n++] = uint8_t(bytes >> 8);
      frame_[n++] = uint8_t(~bytes), frame_[n++] = uint8_t(~bytes >> 8);
      next_ = Piece::Data;
      break;
    }
    case Piece::Data: {
      const uint32_t* block = nullptr;
      try {
        block = ahead_->Next();
      } catch (...) {
        error_ = "out of memory";
        return false;
      }
      if (block == nullptr) {
        error_ = inflateError_.c_str();
        return false;
      }
      piece_ = {reinterpret_cast<const uint8_t*>(block), BlockBytes(block_)};
      next_ = Piece::Tail;
      return true;
    }
    case Piece::Tail:
      frame_.fill(0);
      n = last ? 8 : 4;
      ++block_;
      next_ = last ? Piece::End : Piece::Head;
      break;
    case Piece::End: {
      static constexpr uint8_t kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
      std::memcpy(frame_.data(), kEnd, sizeof kEnd);
      n = sizeof kEnd;
      next_ = Piece::Past;
      break;
    }
    case Piece::Past:
      error_ = "truncated picture";
      return false;
  }
  piece_ = {frame_.data(), n};
  return true;
}

}  // namespace gfx::image
