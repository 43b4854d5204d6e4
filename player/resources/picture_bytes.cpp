/*
 * Reads a picture's bytes from wherever they lie, and tells from their size and first bytes why
 * they cannot be a picture. A named file goes before memory, and memory before the region. Size
 * and Head must choose in that same order, or the size would belong to other bytes than those
 * read.
 */
#include "player/resources/picture_bytes.h"

#include <algorithm>

#include "platform/gfx/image/d3dx_texture.h"
#include "platform/gfx/image/picture_decoder.h"

namespace {

// The most read at once: a stop is seen between two pieces.
constexpr size_t kPiece = size_t(4) << 20;

// Reads `buffer.size()` bytes of `region` in pieces; false when they cannot all be read or `stop`
// turned true.
bool ReadPieces(const FileRegion& region, std::vector<uint8_t>& buffer,
                const std::atomic<bool>* stop) {
  for (size_t at = 0; at < buffer.size(); at += kPiece) {
    // Relaxed order is enough, as the flag guards no other data. It is looked at before each
    // piece: 10 MB are read as 4, 4 and 2, with three looks.
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return false;
    const size_t count = std::min(kPiece, buffer.size() - at);
    if (region.Read(at, buffer.data() + at, count) != count) return false;
  }
  return true;
}

}  // namespace

PictureBytes PictureBytes::File(std::filesystem::path path, uint64_t size) {
  PictureBytes bytes;
  bytes.file_ = std::move(path);
  bytes.fileSize_ = size;
  return bytes;
}

uint64_t PictureBytes::Size() const {
  if (!file_.empty()) return fileSize_;
  return memory_.empty() ? region_.Size() : memory_.size();
}

std::span<const uint8_t> PictureBytes::Head(size_t count, std::vector<uint8_t>& buffer,
                                            const std::atomic<bool>* stop) const {
  // This view is of the record's own memory and leaves `buffer` untouched; the one returned at the
  // end lasts only while `buffer` is unchanged.
  if (file_.empty() && !memory_.empty()) return memory_.first(std::min(count, memory_.size()));
  const FileRegion region = file_.empty() ? region_ : FileRegion::WholeFile(file_);
  buffer.resize(size_t(std::min<uint64_t>(count, std::min(Size(), region.Size()))));
  // A file that has become shorter than its given size fails rather than giving part of the bytes:
  // asked for 100 with a size of 80 and 50 now there, the buffer gets 50, which is below 80, and
  // is cleared.
  if (buffer.size() < std::min<uint64_t>(count, Size()) || !ReadPieces(region, buffer, stop))
    buffer.clear();
  return buffer;
}

std::string PicturePastItsBound(uint64_t size, std::string_view holder) {
  return "it is a " + std::string(holder) + " of " + std::to_string(size) +
         " bytes, past the bound of " + std::to_string(kMaxPictureBytes) + " bytes";
}

std::string WhyNoPicture(const PictureBytes& bytes, std::string_view holder) {
  const std::string it(holder);
  const uint64_t size = bytes.Size();
  if (size > kMaxPictureBytes) return PicturePastItsBound(size, holder);
  // Tested before Head, whose empty answer can then only mean a failed read.
  if (size == 0) return "the " + it + " is empty";
  std::vector<uint8_t> buffer;
  const std::span<const uint8_t> head = bytes.Head(gfx::image::kPictureHeadBytes, buffer);
  if (head.empty()) return "the " + it + " cannot be read";
  std::string why;
  if (StartsTexturePicture(head, &why)) return {};
  return why.empty() ? "it starts no picture the player decodes" : why;
}
