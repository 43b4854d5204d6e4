#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "platform/res/resource_name.h"

namespace res {

// One resource found in a PE file: its type, name and language, and where its bytes lie in the
// file.
struct PeResource {
  ResName type;
  ResName name;
  uint16_t language = 0;
  uint64_t offset = 0;
  uint32_t size = 0;
};

// The bytes of a PE file as the reader asks for them: a few at a time, at offsets.
class PeBytes {
 public:
  virtual ~PeBytes() = default;
  // Bytes the file holds.
  virtual uint64_t Size() const = 0;
  // Copies the `count` bytes at `offset` to `out`; false when they are not all there or cannot
  // be read.
  virtual bool Read(uint64_t offset, void* out, size_t count) const = 0;
};

// A PE file held in memory.
class MemoryPeBytes final : public PeBytes {
 public:
  explicit MemoryPeBytes(std::span<const uint8_t> image) : image_(image) {}
  uint64_t Size() const override { return image_.size(); }
  bool Read(uint64_t offset, void* out, size_t count) const override {
    if (offset > image_.size() || count > image_.size() - offset) return false;
    if (count > 0) std::memcpy(out, image_.data() + offset, count);
    return true;
  }

 private:
  std::span<const uint8_t> image_;
};

// The most resources read of one PE file; a directory that lists more gives these.
inline constexpr size_t kMaxPeResources = size_t(1) << 16;

// What ReadPeResources found in a PE file.
struct PeDirectory {
  std::vector<PeResource> resources;
  // The resources listed whose bytes lie outside the file (past its end, or past their section's
  // data), with the size each states (its offset means nothing): none of them is read, and a
  // resource asked for among them is told apart from one the file does not list.
  std::vector<PeResource> outside;
  // A bound of the walk stopped it (kMaxPeResources, or the entries or name units it reads):
  // the file lists resources that `resources` does not hold.
  bool cut = false;
  // The steps it took: sections laid out, directory entries read and sections looked at to map
  // an address. A file of n entries and s sections takes about n + s steps, each of the n
  // mappings a binary search; the tests bound this count.
  uint64_t steps = 0;
};

// Reads the resource directory of a PE file (PE32 or PE32+), mapping the data RVAs through the
// section table; it reads the headers, the section table and the resource tree, never the
// resources' bytes. Nothing of the file is executed. Answers nothing for bytes that are not a PE
// file; a PE file without resources gives an empty list. Entries that point outside the file are
// skipped; the walk and the names it keeps are bounded, so damaged files cannot make it loop or
// run out of memory. Where sections overlap, an address lies in the first one listed.
std::optional<PeDirectory> ReadPeResources(const PeBytes& file);

}  // namespace res
