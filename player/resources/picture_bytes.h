#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/archive/data_records.h"

// The bytes a record carries: in memory, or where they lie in the project file.
class PictureBytes {
 public:
  // The record's bytes in memory must stay unchanged while they are read from here.
  explicit PictureBytes(const FileDataRecord& record)
      : memory_(record.bytes), region_(record.region) {}
  // Bytes in memory, or when there are none the stretch of a file `region`.
  PictureBytes(std::span<const uint8_t> memory, FileRegion region)
      : memory_(memory), region_(std::move(region)) {}

  uint64_t Size() const { return memory_.empty() ? region_.Size() : memory_.size(); }
  // The first `count` bytes, or all of them when there are fewer; read into `buffer` when they
  // lie in the file. Empty when they cannot be read.
  std::span<const uint8_t> Head(size_t count, std::vector<uint8_t>& buffer) const;
  // Every byte, the same way.
  std::span<const uint8_t> All(std::vector<uint8_t>& buffer) const {
    return Head(size_t(Size()), buffer);
  }

 private:
  std::span<const uint8_t> memory_;
  FileRegion region_;
};
