#include "platform/res/pe_resource_reader.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <set>
#include <string>

namespace res {
namespace {

constexpr uint32_t kSubdirectoryBit = 0x80000000u;
// Directory entries read in one walk. Directories may overlap, so a damaged tree of n bytes could
// otherwise make the walk read about n * n / 64 entries; a real tree reads a few per resource.
constexpr size_t kMaxEntriesRead = 4 * kMaxPeResources;
// UTF-16 units of names read and kept in one walk. Every resource keeps its own copy of its type
// and name, so a few long names shared by many entries would otherwise ask for gigabytes; real
// names are short.
constexpr size_t kMaxNameUnits = size_t(1) << 24;

// Little-endian reads that fail instead of leaving the file.
class Bytes {
 public:
  explicit Bytes(const PeBytes& file) : file_(file) {}
  bool Has(uint64_t offset, uint64_t count) const {
    return offset <= file_.Size() && count <= file_.Size() - offset;
  }
  bool Read(uint64_t offset, void* out, size_t count) const {
    return Has(offset, count) && file_.Read(offset, out, count);
  }
  bool U16(uint64_t offset, uint16_t& out) const {
    uint8_t b[2];
    if (!Read(offset, b, 2)) return false;
    out = uint16_t(b[0] | b[1] << 8);
    return true;
  }
  bool U32(uint64_t offset, uint32_t& out) const {
    uint8_t b[4];
    if (!Read(offset, b, 4)) return false;
    out = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
  }

 private:
  const PeBytes& file_;
};

struct Section {
  uint32_t rva = 0;
  uint32_t virtualSize = 0;
  uint32_t rawSize = 0;
  uint32_t rawOffset = 0;
};

// The sections by address: the addresses each section spans (the larger of its sizes), cut into
// stretches that each belong to one section, the first listed where sections overlap. Laid out
// once, in a sweep over the sections' ends; an address is then found in a binary search, so that
// mapping every entry of a large directory costs no more than a few steps each, however many
// sections the file lists.
class SectionMap {
 public:
  SectionMap(std::vector<Section> sections, uint64_t& steps) : sections_(std::move(sections)) {
    struct End {
      uint64_t at;
      uint32_t section;
      bool start;
    };
    std::vector<End> ends;
    for (uint32_t i = 0; i < sections_.size(); ++i) {
      const Section& s = sections_[i];
      const uint64_t span = std::max(s.virtualSize, s.rawSize);
      if (span == 0) continue;
      ends.push_back({s.rva, i, true});
      ends.push_back({uint64_t(s.rva) + span, i, false});
    }
    std::sort(ends.begin(), ends.end(), [](const End& a, const End& b) { return a.at < b.at; });
    // The sections spanning the sweep's place, the first listed on top; those that ended leave
    // when they come to the top.
    std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<>> spanning;
    std::vector<bool> ended(sections_.size(), false);
    for (size_t e = 0; e < ends.size();) {
      const uint64_t at = ends[e].at;
      for (; e < ends.size() && ends[e].at == at; ++e) {
        ++steps;
        if (ends[e].start) {
          spanning.push(ends[e].section);
        } else {
          ended[ends[e].section] = true;
        }
      }
      while (!spanning.empty() && ended[spanning.top()])
        spanning.pop();
      if (spanning.empty() || e == ends.size()) continue;
      const uint32_t owner = spanning.top();
      if (!stretches_.empty() && stretches_.back().section == owner &&
          stretches_.back().end == at) {
        stretches_.back().end = ends[e].at;
      } else {
        stretches_.push_back({at, ends[e].at, owner});
      }
    }
  }

  // The section whose span holds `rva`; null for none.
  const Section* At(uint32_t rva, uint64_t& steps) const {
    // The first stretch that begins past `rva`.
    size_t low = 0, high = stretches_.size();
    while (low < high) {
      ++steps;
      const size_t mid = low + (high - low) / 2;
      if (stretches_[mid].begin <= rva) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    if (low == 0 || rva >= stretches_[low - 1].end) return nullptr;
    return &sections_[stretches_[low - 1].section];
  }

 private:
  struct Stretch {
    uint64_t begin = 0, end = 0;
    uint32_t section = 0;
  };
  std::vector<Section> sections_;
  std::vector<Stretch> stretches_;  // in order of address, none overlapping
};

// Maps [rva, rva + size) to a file offset when the raw data of the section that holds `rva` holds
// all of it.
std::optional<uint64_t> MapRva(const SectionMap& sections, const Bytes& file, uint32_t rva,
                               uint64_t size, uint64_t& steps) {
  const Section* s = sections.At(rva, steps);
  if (s == nullptr) return std::nullopt;
  const uint64_t delta = uint64_t(rva) - s->rva;
  if (delta + size > s->rawSize) return std::nullopt;
  const uint64_t offset = uint64_t(s->rawOffset) + delta;
  if (!file.Has(offset, size)) return std::nullopt;
  return offset;
}

// The resource tree: offsets inside it are relative to its root.
class Tree {
 public:
  Tree(const Bytes& file, uint64_t root, const SectionMap& sections, PeDirectory& out)
      : file_(file), root_(root), sections_(sections), out_(out) {}

  void Walk() {
    ForEachEntry(0, [&](uint32_t typeName, uint32_t typeTarget) {
      if (!(typeTarget & kSubdirectoryBit)) return;
      const auto type = Name(typeName);
      if (!type) return;
      ForEachEntry(typeTarget & ~kSubdirectoryBit, [&](uint32_t nameName, uint32_t nameTarget) {
        if (!(nameTarget & kSubdirectoryBit)) return;
        const auto name = Name(nameName);
        if (!name) return;
        ForEachEntry(nameTarget & ~kSubdirectoryBit, [&](uint32_t lang, uint32_t dataEntry) {
          if ((dataEntry & kSubdirectoryBit) || (lang & kSubdirectoryBit)) return;
          uint32_t dataRva = 0, dataSize = 0;
          if (!file_.U32(root_ + uint64_t(dataEntry), dataRva) ||
              !file_.U32(root_ + uint64_t(dataEntry) + 4, dataSize))
            return;
          const auto offset = MapRva(sections_, file_, dataRva, dataSize, out_.steps);
          // A resource past the bounds is one the file holds and the list does not.
          if (out_.resources.size() + out_.outside.size() >= kMaxPeResources ||
              !TakeNameUnits(type->Name().size() + name->Name().size())) {
            out_.cut = true;
            return;
          }
          if (!offset) {
            out_.outside.push_back({*type, *name, uint16_t(lang), 0, dataSize});
            return;
          }
          out_.resources.push_back({*type, *name, uint16_t(lang), *offset, dataSize});
        });
      });
    });
  }

 private:
  // Calls fn(name, target) for each entry of the directory at `dir`; each directory is read
  // once, so a tree that points back into itself ends.
  template <typename Fn>
  void ForEachEntry(uint32_t dir, Fn&& fn) {
    if (!visited_.insert(dir).second) return;
    const uint64_t at = root_ + uint64_t(dir);
    uint16_t named = 0, ids = 0;
    if (!file_.U16(at + 12, named) || !file_.U16(at + 14, ids)) return;
    const uint32_t count = uint32_t(named) + ids;
    for (uint32_t i = 0; i < count; ++i) {
      if (entriesRead_ == kMaxEntriesRead) {
        out_.cut = true;
        return;
      }
      ++entriesRead_;
      ++out_.steps;
      uint32_t name = 0, target = 0;
      if (!file_.U32(at + 16 + 8ull * i, name) || !file_.U32(at + 20 + 8ull * i, target)) return;
      fn(name, target);
    }
  }

  std::optional<ResName> Name(uint32_t field) {
    if (!(field & kSubdirectoryBit)) return ResName(uint16_t(field & 0xFFFF));
    const uint64_t at = root_ + uint64_t(field & ~kSubdirectoryBit);
    uint16_t length = 0;
    if (!file_.U16(at, length) || !file_.Has(at + 2, 2ull * length)) return std::nullopt;
    if (!TakeNameUnits(length)) {
      out_.cut = true;
      return std::nullopt;
    }
    // The name in one read: its units are counted above, so it is at most 128 KiB.
    std::vector<uint8_t> units(2 * size_t(length));
    if (!file_.Read(at + 2, units.data(), units.size())) return std::nullopt;
    std::u16string text(length, u'\0');
    for (uint16_t i = 0; i < length; ++i)
      text[i] = char16_t(units[2 * i] | units[2 * i + 1] << 8);
    return ResName(std::u16string_view(text));
  }

  bool TakeNameUnits(size_t units) {
    if (units > nameUnitsLeft_) return false;
    nameUnitsLeft_ -= units;
    return true;
  }

  const Bytes& file_;
  uint64_t root_;
  const SectionMap& sections_;
  PeDirectory& out_;
  std::set<uint32_t> visited_;
  size_t entriesRead_ = 0;
  size_t nameUnitsLeft_ = kMaxNameUnits;
};

}  // namespace

std::optional<PeDirectory> ReadPeResources(const PeBytes& bytes) {
  const Bytes file(bytes);
  uint16_t mz = 0;
  uint32_t peAt = 0, signature = 0;
  if (!file.U16(0, mz) || mz != 0x5A4D || !file.U32(0x3C, peAt)) return std::nullopt;
  if (!file.U32(peAt, signature) || signature != 0x00004550) return std::nullopt;

  const uint64_t coff = uint64_t(peAt) + 4;
  uint16_t sectionCount = 0, optionalSize = 0, magic = 0;
  if (!file.U16(coff + 2, sectionCount) || !file.U16(coff + 16, optionalSize)) return std::nullopt;
  const uint64_t optional = coff + 20;
  if (!file.U16(optional, magic)) return std::nullopt;
  uint64_t countAt = 0;
  if (magic == 0x10B) {
    countAt = 92;
  } else if (magic == 0x20B) {
    countAt = 108;
  } else {
    return std::nullopt;
  }
  std::vector<Section> sections;
  const uint64_t table = optional + optionalSize;
  for (uint16_t i = 0; i < sectionCount; ++i) {
    Section s;
    const uint64_t at = table + 40ull * i;
    if (!file.U32(at + 8, s.virtualSize) || !file.U32(at + 12, s.rva) ||
        !file.U32(at + 16, s.rawSize) || !file.U32(at + 20, s.rawOffset))
      return std::nullopt;
    sections.push_back(s);
  }

  PeDirectory out;
  uint32_t dirCount = 0, resourceRva = 0, resourceSize = 0;
  const uint64_t dirs = countAt + 4;
  const uint64_t resourceDir = dirs + 2 * 8;
  if (!file.U32(optional + countAt, dirCount) || dirCount <= 2 || resourceDir + 8 > optionalSize)
    return out;
  if (!file.U32(optional + resourceDir, resourceRva) ||
      !file.U32(optional + resourceDir + 4, resourceSize) || resourceRva == 0)
    return out;
  const SectionMap map(std::move(sections), out.steps);
  const auto root = MapRva(map, file, resourceRva, 16, out.steps);
  if (!root) return out;
  Tree(file, *root, map, out).Walk();
  return out;
}

}  // namespace res
