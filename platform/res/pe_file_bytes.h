#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/archive/file_region.h"
#include "platform/res/pe_resource_reader.h"

namespace res {

// A PE file read where it lies, through a few pages kept from earlier reads: the resource
// reader asks for two or four bytes at a time, mostly near the bytes it read before, so one read
// of the file serves many of its fields. One thread at a time; `file` must outlive it.
class FilePeBytes final : public PeBytes {
 public:
  explicit FilePeBytes(const ReadOnlyFile& file) : file_(file) {}
  uint64_t Size() const override { return file_.Size(); }
  bool Read(uint64_t offset, void* out, size_t count) const override;

 private:
  static constexpr size_t kPageBytes = 4096;
  static constexpr size_t kPages = 16;
  struct Page {
    uint64_t index = UINT64_MAX;
    uint64_t used = 0;  // when it was last asked for
    size_t filled = 0;  // bytes the file gave for it
    std::array<uint8_t, kPageBytes> bytes{};
  };

  // Page `index` of the file, read unless it is kept; it takes the place of the page asked for
  // least recently, so that the few places the reader walks at once (a directory's entries, the
  // data entries they name, their names) each keep their page.
  const Page& PageAt(uint64_t index) const;

  const ReadOnlyFile& file_;
  mutable std::vector<Page> pages_ = std::vector<Page>(kPages);
  mutable uint64_t asked_ = 0;
};

}  // namespace res
