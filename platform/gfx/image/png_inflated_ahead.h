#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include <zlib.h>

#include "platform/gfx/image/blocks_made_ahead.h"

namespace gfx::image {

// A large PNG's image data inflated on a thread of its own, a few blocks ahead of libpng, which
// unfilters and converts the rows. Inflating is most of a PNG's decoding: on a thread of its own
// it runs beside the rest.
//
// libpng inflates what it reads itself. So it reads the file as it stands up to the first IDAT
// chunk, then IDAT chunks of the data already inflated, held in deflate's stored blocks, which it
// passes through: the rows, their transforms and libpng's checks are those of the file.
class PngInflatedAhead {
 public:
  // For a PNG of at least kRowsAheadPixels pixels, not interlaced, with an IDAT chunk after
  // whole chunks: its data, being inflated from now on. Nothing for other files, or when no
  // thread can be started: libpng then reads the file itself. `file` must outlive the result.
  static std::unique_ptr<PngInflatedAhead> Start(std::span<const uint8_t> file);
  ~PngInflatedAhead();
  PngInflatedAhead(const PngInflatedAhead&) = delete;
  PngInflatedAhead& operator=(const PngInflatedAhead&) = delete;

  // Gives the next `n` bytes libpng reads; false, with the reason in Error(), when the file
  // turned out damaged or cut short. Throws nothing: libpng's frames lie around it.
  bool Read(uint8_t* out, size_t n) noexcept;
  const char* Error() const { return error_; }

 private:
  PngInflatedAhead(std::span<const uint8_t> file, size_t idat, uint64_t size);

  // The inflating thread's.
  bool Inflate(uint32_t* block);
  bool NextIdat();
  bool InflateFailed(const char* why, const char* detail = nullptr);

  // libpng's.
  bool NextPiece() noexcept;
  size_t BlockBytes(size_t block) const;

  const std::span<const uint8_t> file_;
  const uint64_t size_;  // the bytes the rows inflate to
  const size_t blocks_;

  z_stream z_{};
  bool inflating_ = false;  // z_ holds zlib's state
  size_t nextIdat_ = 0;     // where the IDAT chunk after the one being inflated starts
  size_t inflated_ = 0;     // blocks inflated
  std::string inflateError_;

  enum class Piece { Head, Data, Tail, End, Past };
  Piece next_ = Piece::Head;
  size_t block_ = 0;  // the block libpng reads
  std::span<const uint8_t> piece_;
  std::array<uint8_t, 16> frame_{};
  const char* error_ = "";

  const BlocksMadeAhead::Maker inflate_;
  std::unique_ptr<BlocksMadeAhead> ahead_;  // last: its thread ends before the rest goes
};

}  // namespace gfx::image
