#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/archive/file_region.h"
#include "platform/res/resource_name.h"
#include "platform/res/resource_table.h"

namespace res {

class PeBytes;

// Where a resource's bytes are: in memory for the life of its module (a compiled-in table's, a
// PE image's held whole), or a stretch of its module's file, which whoever reads it reads when
// it needs the bytes and which the module does not keep.
struct ResourcePlace {
  std::span<const uint8_t> held;
  FileRegion region;

  uint64_t Size() const { return region.Empty() ? held.size() : region.Size(); }
};

// A set of resources to search by (type, name): the player's own, or those of a PE file read
// as data. Its resources never change after it is made; Find may be called from any thread.
class Module {
 public:
  struct Entry {
    ResName type;
    ResName name;
    uint16_t language;
    size_t size;  // bytes
  };

  // The resources of a compiled-in table; its string entries become string-table blocks.
  static std::unique_ptr<Module> FromTable(const ResourceTable& table);
  // The resources of a PE file's bytes, held in memory; null when the bytes are not a PE file.
  static std::unique_ptr<Module> FromPeImage(std::vector<uint8_t> image);
  // The resources of the PE file open as `file`, which the module keeps open: its directory is
  // read now, in small reads, and each resource's bytes when Find first answers it, kept from
  // then on. Null when the file is no PE file.
  static std::unique_ptr<Module> FromPeFile(std::shared_ptr<const ReadOnlyFile> file);

  // The resource's bytes in language 1033, else in the first language stored; nothing when the
  // module has no such resource, or its bytes in the file cannot be read. The bytes stay valid
  // for the module's life: read from a file, they are kept.
  std::optional<std::span<const uint8_t>> Find(const ResName& type, const ResName& name) const;
  // Where the resource Find answers lies, read nothing of it and keeping nothing; nothing when
  // the module has no such resource.
  std::optional<ResourcePlace> Locate(const ResName& type, const ResName& name) const;
  // Whether its file lists resources past the bounds its directory is read to
  // (kMaxPeResources, ReadPeResources), which it does not hold.
  bool Cut() const { return cut_; }
  // The size that a resource its file lists under (type, name) states, when that resource's bytes
  // lie outside the file (past its end, or past its section's data): Find and Locate answer
  // nothing for it. Nothing when no such resource is listed.
  std::optional<uint64_t> SizeOutsideItsFile(const ResName& type, const ResName& name) const;
  // String-table entry `id` (stored in blocks of 16 under type 6); empty when absent.
  std::u16string LoadString(uint16_t id) const;

  const std::vector<Entry>& Entries() const { return entries_; }
  // The bytes of Entries()[i] (i below Entries().size()), as Find answers them.
  std::optional<std::span<const uint8_t>> BytesOf(size_t i) const;

 private:
  Module() = default;
  // The index in entries_ of the resource Find answers.
  std::optional<size_t> IndexOf(const ResName& type, const ResName& name) const;
  // The resources that ReadPeResources finds in `bytes`, their bytes not yet taken; `file`
  // (may be null) is kept.
  static std::unique_ptr<Module> FromPe(std::shared_ptr<const ReadOnlyFile> file,
                                        const PeBytes& bytes);

  // A stretch of file_ that holds the bytes of one or more entries, which may overlap.
  struct Piece {
    uint64_t offset = 0;
    uint64_t size = 0;
  };

  std::vector<Entry> entries_;
  // The entries whose bytes lie outside the file (SizeOutsideItsFile).
  std::vector<Entry> outside_;
  // Where each entry's bytes are: in memory (a table's or an image's), or at offsets in file_.
  std::vector<std::span<const uint8_t>> held_;
  std::vector<uint64_t> offsets_;
  std::vector<uint8_t> image_;
  std::vector<std::vector<uint8_t>> blocks_;
  std::shared_ptr<const ReadOnlyFile> file_;
  bool cut_ = false;
  // The pieces of file_ that entries lie in (no two overlap, so that what is read never passes
  // the file's size), and each entry's piece.
  std::vector<Piece> pieces_;
  std::vector<size_t> pieceOf_;
  // The pieces read so far; a map's values stay where they are as it grows.
  mutable std::mutex readMutex_;
  mutable std::map<size_t, std::vector<uint8_t>> read_;
};

// The player's own resources.
const Module& OwnModule();

// The resource search: a null module means the player's own.
[[nodiscard]] std::optional<std::span<const uint8_t>> FindResource(const Module* module,
                                                                   const ResName& type,
                                                                   const ResName& name);
std::u16string LoadString(const Module* module, uint16_t id);

}  // namespace res
