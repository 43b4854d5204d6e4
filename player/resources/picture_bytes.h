#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/archive/data_records.h"

// The bytes a record carries: in memory, or where they lie in the project file; or a picture file
// named outside the project.
class PictureBytes {
 public:
  // The record's bytes in memory must stay unchanged while they are read from here.
  explicit PictureBytes(const FileDataRecord& record)
      : memory_(record.bytes), region_(record.region) {}
  // Bytes in memory, or when there are none the stretch of a file `region`.
  PictureBytes(std::span<const uint8_t> memory, FileRegion region)
      : memory_(memory), region_(std::move(region)) {}
  // The first `size` bytes of the file at `path`, opened anew at each read, so that nothing holds
  // it open in between (a show may name more picture files than a process may hold open).
  static PictureBytes File(std::filesystem::path path, uint64_t size);

  uint64_t Size() const;
  // The first `count` bytes, or all of them when there are fewer; read into `buffer` when they
  // lie in a file, a few megabytes at a time. Empty when they cannot be read, or when `stop`
  // (when given) turns true while they are read.
  std::span<const uint8_t> Head(size_t count, std::vector<uint8_t>& buffer,
                                const std::atomic<bool>* stop = nullptr) const;
  // Every byte, the same way.
  std::span<const uint8_t> All(std::vector<uint8_t>& buffer,
                               const std::atomic<bool>* stop = nullptr) const {
    return Head(size_t(Size()), buffer, stop);
  }

 private:
  PictureBytes() = default;

  std::span<const uint8_t> memory_;
  FileRegion region_;
  std::filesystem::path file_;
  uint64_t fileSize_ = 0;
};

// Why `bytes` are no picture to read, in words for a line that names the picture held in a
// `holder` ("file", "resource"): they are more than a picture may be (kMaxPictureBytes; told by
// their size, nothing read), none, or their first bytes start no picture the player decodes (only
// they read, as StartsTexturePicture takes them). Empty when they may be read.
std::string WhyNoPicture(const PictureBytes& bytes, std::string_view holder);

// The words of WhyNoPicture for a picture of `size` bytes, past kMaxPictureBytes.
std::string PicturePastItsBound(uint64_t size, std::string_view holder);
