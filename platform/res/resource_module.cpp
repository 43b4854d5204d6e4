/*
 * Builds a Module from a resource table, a PE image in memory or a PE file, and answers lookups by
 * type and name. Both PE builders go through FromPe, which fills `entries_` and `offsets_` side by
 * side. Table and image modules then keep a view of each entry's bytes in `held_`, while file
 * modules group entries into pieces that BytesOf reads on first use. IndexOf picks the entry for
 * Find and Locate, and LoadString decodes the string blocks it gets through Find. After building,
 * a null `file_` marks a module whose bytes are in memory.
 */
#include "platform/res/resource_module.h"

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <utility>

#include "core/archive/file_region.h"
#include "core/zkw_string.h"
#include "platform/res/pe_file_bytes.h"
#include "platform/res/pe_resource_reader.h"

namespace res {
namespace {

constexpr size_t kStringsPerBlock = 16;

// Low byte first, the order in which LoadString puts units together again.
void AppendUnit(std::vector<uint8_t>& out, char16_t u) {
  out.push_back(uint8_t(u & 0xFF));
  out.push_back(uint8_t(u >> 8));
}

}  // namespace

std::unique_ptr<Module> Module::FromTable(const ResourceTable& table) {
  std::unique_ptr<Module> module(new Module);
  for (size_t i = 0; i < table.resourceCount; ++i) {
    const TableResource& r = table.resources[i];
    ResName type = r.typeName ? ResName(r.typeName) : ResName(r.typeId);
    // A view, not a copy: the table's bytes must outlive the module.
    const std::span<const uint8_t> bytes(r.begin, size_t(r.end - r.begin));
    module->entries_.push_back({std::move(type), ResName(r.id), r.language, bytes.size()});
    module->held_.push_back(bytes);
  }
  // Strings go into blocks of 16 counted strings, block n + 1 holding ids 16n to 16n + 15.
  std::map<std::pair<uint16_t, uint16_t>, std::array<std::u16string, kStringsPerBlock>> blocks;
  for (size_t i = 0; i < table.stringCount; ++i) {
    const TableString& s = table.strings[i];
    // Id 35 goes to block 3, slot 3. The first string of a block creates all 16 slots empty, and a
    // repeated id in the same language replaces the earlier text.
    blocks[{uint16_t(s.id / kStringsPerBlock + 1), s.language}][s.id % kStringsPerBlock] =
        FromUtf8(s.text);
  }
  for (const auto& [key, strings] : blocks) {
    std::vector<uint8_t> block;
    for (const std::u16string& text : strings) {
      // The count is in UTF-16 units and no terminator follows: "Hi" is stored as 02 00 48 00 69
      // 00, and an empty slot as 00 00. Empty slots must be written, since LoadString reaches a
      // string by counting those before it.
      AppendUnit(block, char16_t(text.size()));
      for (char16_t u : text)
        AppendUnit(block, u);
    }
    module->blocks_.push_back(std::move(block));
  }
  size_t b = 0;
  // The map is walked in the same order as before, so `b` pairs each key with its block. `blocks_`
  // has stopped growing by the time views of it are taken.
  for (const auto& entry : blocks) {
    const std::span<const uint8_t> bytes = module->blocks_[b++];
    module->entries_.push_back(
        {ResName(kRtString), ResName(entry.first.first), entry.first.second, bytes.size()});
    module->held_.push_back(bytes);
  }
  return module;
}

std::unique_ptr<Module> Module::FromPeImage(std::vector<uint8_t> image) {
  std::unique_ptr<Module> module = FromPe(nullptr, MemoryPeBytes(image));
  if (!module) return nullptr;
  // Moved in before the views are made, so they point into storage the module owns. The offsets
  // found in `image` hold for it unchanged.
  module->image_ = std::move(image);
  for (size_t i = 0; i < module->entries_.size(); ++i)
    module->held_.push_back(std::span<const uint8_t>(module->image_)
                                .subspan(module->offsets_[i], module->entries_[i].size));
  return module;
}

std::unique_ptr<Module> Module::FromPeFile(std::shared_ptr<const ReadOnlyFile> file) {
  if (!file) return nullptr;
  const FilePeBytes bytes(*file);
  // `bytes` refers to the file object and not to the pointer, so it can still be read after the
  // pointer is handed over.
  std::unique_ptr<Module> module = FromPe(std::move(file), bytes);
  if (!module) return nullptr;
  // Entries whose bytes overlap share one piece, read once: a damaged directory whose many
  // entries all span the file holds no more than the file.
  std::vector<size_t> order(module->entries_.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // In order of offset, an entry can only overlap the last piece made, so one pass is enough.
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return module->offsets_[a] < module->offsets_[b]; });
  module->pieceOf_.resize(order.size());
  for (const size_t i : order) {
    const uint64_t begin = module->offsets_[i], end = begin + module->entries_[i].size;
    std::vector<Piece>& pieces = module->pieces_;
    // Entries at 100 to 200 and 150 to 300 share the piece 100 to 300; one that begins at 300 only
    // touches it and starts a new piece. The larger size is kept below so that an entry nested in
    // a piece does not shorten it.
    if (pieces.empty() || begin >= pieces.back().offset + pieces.back().size) {
      pieces.push_back({begin, end - begin});
    } else {
      pieces.back().size = std::max(pieces.back().size, end - pieces.back().offset);
    }
    // Stored under the entry's own index, not its place in the sorted order, because BytesOf looks
    // it up by entry.
    module->pieceOf_[i] = pieces.size() - 1;
  }
  return module;
}

std::unique_ptr<Module> Module::FromPe(std::shared_ptr<const ReadOnlyFile> file,
                                       const PeBytes& bytes) {
  auto found = ReadPeResources(bytes);
  if (!found) return nullptr;
  std::unique_ptr<Module> module(new Module);
  module->file_ = std::move(file);
  module->cut_ = found->cut;
  // Entry and offset are added together, so one index serves both lists. Resources outside the
  // file go to a separate list that IndexOf does not search.
  for (PeResource& r : found->resources) {
    module->entries_.push_back({std::move(r.type), std::move(r.name), r.language, r.size});
    module->offsets_.push_back(r.offset);
  }
  for (PeResource& r : found->outside)
    module->outside_.push_back({std::move(r.type), std::move(r.name), r.language, r.size});
  return module;
}

// Answers with the first match in listed order, whatever its language.
std::optional<uint64_t> Module::SizeOutsideItsFile(const ResName& type, const ResName& name) const {
  for (const Entry& e : outside_)
    if (e.type == type && e.name == name) return e.size;
  return std::nullopt;
}

// An entry in kPreferredLanguage wins wherever it is listed; without one, the first match of any
// language is taken.
std::optional<size_t> Module::IndexOf(const ResName& type, const ResName& name) const {
  std::optional<size_t> first;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    if (!(e.type == type) || !(e.name == name)) continue;
    if (e.language == kPreferredLanguage) return i;
    if (!first) first = i;
  }
  return first;
}

std::optional<std::span<const uint8_t>> Module::Find(const ResName& type,
                                                     const ResName& name) const {
  const std::optional<size_t> i = IndexOf(type, name);
  if (!i) return std::nullopt;
  return BytesOf(*i);
}

// Reads nothing: a file module answers with the region of the file where the bytes lie, any other
// with the bytes it holds.
std::optional<ResourcePlace> Module::Locate(const ResName& type, const ResName& name) const {
  const std::optional<size_t> i = IndexOf(type, name);
  if (!i) return std::nullopt;
  if (!file_) return ResourcePlace{held_[*i], {}};
  return ResourcePlace{{}, FileRegion(file_, offsets_[*i], entries_[*i].size)};
}

std::optional<std::span<const uint8_t>> Module::BytesOf(size_t i) const {
  if (!file_) return held_[i];
  // An empty resource counts as found, with an empty span and no read; nullopt is left for bytes
  // that could not be had.
  if (entries_[i].size == 0) return std::span<const uint8_t>();
  const size_t p = pieceOf_[i];
  // Held during the read, so threads asking for the same piece do not read it twice. The returned
  // span is used after the lock is gone, which works because kept pieces are neither changed nor
  // erased here.
  const std::lock_guard lock(readMutex_);
  auto kept = read_.find(p);
  if (kept == read_.end()) {
    std::vector<uint8_t> bytes(pieces_[p].size);
    // Not kept when it cannot be read, so that a later call tries again.
    if (file_->ReadAt(pieces_[p].offset, bytes.data(), bytes.size()) != bytes.size())
      return std::nullopt;
    kept = read_.emplace(p, std::move(bytes)).first;
  }
  // Every entry lies within its piece: what the file gave is checked all the same.
  const uint64_t at = offsets_[i] - pieces_[p].offset;
  if (at > kept->second.size() || entries_[i].size > kept->second.size() - at) return std::nullopt;
  return std::span<const uint8_t>(kept->second).subspan(size_t(at), entries_[i].size);
}

// Strings vary in length, so the block is walked from its first slot: id 35 takes block 3, passes
// three strings and returns the fourth. A missing or truncated block gives an empty text, just as
// an empty slot does.
std::u16string Module::LoadString(uint16_t id) const {
  const auto block = Find(ResName(kRtString), ResName(uint16_t(id / kStringsPerBlock + 1)));
  if (!block) return {};
  size_t at = 0;
  // Needs no upper bound: the wanted index is at most 15, and a block that ends sooner returns
  // from inside.
  for (size_t index = 0;; ++index) {
    if (at + 2 > block->size()) return {};
    const size_t length = size_t((*block)[at] | (*block)[at + 1] << 8);
    at += 2;
    if (at + 2 * length > block->size()) return {};
    if (index == id % kStringsPerBlock) {
      std::u16string text(length, u'\0');
      for (size_t i = 0; i < length; ++i)
        text[i] = char16_t((*block)[at + 2 * i] | (*block)[at + 2 * i + 1] << 8);
      return text;
    }
    at += 2 * length;
  }
}

const Module& OwnModule() {
  // Built on the first call, and once only even when several threads arrive together.
  static const std::unique_ptr<Module> own = Module::FromTable(OwnResourceTable());
  return *own;
}

std::optional<std::span<const uint8_t>> FindResource(const Module* module, const ResName& type,
                                                     const ResName& name) {
  return (module ? *module : OwnModule()).Find(type, name);
}

std::u16string LoadString(const Module* module, uint16_t id) {
  return (module ? *module : OwnModule()).LoadString(id);
}

}  // namespace res
