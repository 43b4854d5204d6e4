#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <vector>

#include "core/archive/ds_iof_archive.h"
#include "core/archive/ds_iof_r.h"
#include "core/archive/resource_buffer.h"

// Bytes for a test, written either to a real file or kept in memory, and read back through the
// same set-up the player uses: a ResourceBuffer, a reading stream over it and an archive.
enum class SourceMode { File, Memory };

inline const char* ModeName(SourceMode m) {
  return m == SourceMode::File ? "File" : "Memory";
}
inline void PrintTo(SourceMode m, std::ostream* os) {
  *os << ModeName(m);
}

class ArchiveSource {
 public:
  ArchiveSource(SourceMode mode, std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
    if (mode == SourceMode::File) {
      static int counter = 0;
      path_ = std::filesystem::temp_directory_path() /
              ("archive_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
      std::ofstream(path_, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes_.data()),
                 static_cast<std::streamsize>(bytes_.size()));
      EXPECT_TRUE(buffer_.Open(path_)) << buffer_.FailureReason();
    } else {
      buffer_.SetMemory(bytes_.data(), bytes_.size());
    }
    archive_ =
        std::make_unique<DS_IOF_Archive>(std::make_unique<DS_IOF_R<ResourceBuffer>>(&buffer_));
  }
  ~ArchiveSource() {
    archive_.reset();
    if (!path_.empty()) std::filesystem::remove(path_);
  }

  ResourceBuffer& buffer() { return buffer_; }
  DS_IOF_Archive& archive() { return *archive_; }
  DS_IOF_Virtual& io() { return archive_->io(); }
  // Bytes consumed so far.
  uint64_t Consumed() const { return bytes_.size() - buffer_.Remaining(); }

 private:
  std::vector<uint8_t> bytes_;
  std::filesystem::path path_;
  ResourceBuffer buffer_;
  std::unique_ptr<DS_IOF_Archive> archive_;
};

inline std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values)
    out.push_back(static_cast<uint8_t>(v));
  return out;
}

inline void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more) {
  out.reserve(out.size() + more.size());
  out.insert(out.end(), more.begin(), more.end());
}

inline void AppendUnits(std::vector<uint8_t>& out, std::u16string_view units) {
  for (char16_t u : units) {
    out.push_back(static_cast<uint8_t>(u & 0xFF));
    out.push_back(static_cast<uint8_t>(u >> 8));
  }
}

// The record with the bytes it left where they lie in a file read into it, to compare it with one
// made in memory.
template <typename Record>
Record HeldInMemory(Record r) {
  if (!r.region.Empty()) {
    r.bytes = r.region.ReadAll().value_or(std::vector<uint8_t>());
    r.region = FileRegion();
  }
  return r;
}

// Replaces the Dword stored right before the first occurrence of `marker` (the bytes of a file
// record) by `size`, so that the record claims that many bytes; answers the Dword's offset.
inline size_t ClaimSize(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& marker,
                        uint32_t size) {
  const auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
  EXPECT_NE(at, bytes.end());
  const size_t offset = size_t(at - bytes.begin()) - 4;
  for (size_t i = 0; i < 4; ++i)
    bytes[offset + i] = uint8_t(size >> (8 * i));
  return offset;
}
