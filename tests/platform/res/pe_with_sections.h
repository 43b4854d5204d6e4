#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

// A section as a PE file's section table lists it.
struct PeSection {
  uint32_t rva = 0, virtualSize = 0, rawSize = 0, rawOffset = 0;
};

// A PE32 file of `size` bytes, zeros but for its headers and its section table, which lists
// `sections`; its resource directory lies at `treeRva` and takes `treeSize` bytes.
inline std::vector<uint8_t> PeWithSections(const std::vector<PeSection>& sections, uint32_t treeRva,
                                           uint32_t treeSize, size_t size) {
  constexpr size_t kOptional = 0x58, kOptionalSize = 0xE0, kTable = kOptional + kOptionalSize;
  std::vector<uint8_t> out(size, 0);
  const auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&out[at], &v, 2); };
  const auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
  out[0] = 'M';
  out[1] = 'Z';
  put32(0x3C, 0x40);
  std::memcpy(&out[0x40], "PE\0\0", 4);
  put16(0x44, 0x14C);  // machine
  put16(0x46, uint16_t(sections.size()));
  put16(0x54, kOptionalSize);
  put16(kOptional, 0x10B);  // PE32
  put32(kOptional + 92, 16);
  put32(kOptional + 96 + 16, treeRva);
  put32(kOptional + 96 + 20, treeSize);
  for (size_t i = 0; i < sections.size(); ++i) {
    put32(kTable + 40 * i + 8, sections[i].virtualSize);
    put32(kTable + 40 * i + 12, sections[i].rva);
    put32(kTable + 40 * i + 16, sections[i].rawSize);
    put32(kTable + 40 * i + 20, sections[i].rawOffset);
  }
  return out;
}

// Where the section table of PeWithSections ends.
inline size_t PeSectionTableEnd(size_t sections) {
  return 0x58 + 0xE0 + 40 * sections;
}

// Writes one directory of `count` entries at `at` of `out`, the first naming `name` and pointing
// at `target`; counts past 65,535 take the named entries' count as well (a reader adds the two).
inline void WritePeDirectory(std::vector<uint8_t>& out, size_t at, uint32_t count, uint32_t name,
                             uint32_t target) {
  const auto put16 = [&](size_t to, uint16_t v) { std::memcpy(&out[to], &v, 2); };
  const auto put32 = [&](size_t to, uint32_t v) { std::memcpy(&out[to], &v, 4); };
  put16(at + 12, uint16_t(count > 0xFFFF ? count - 0xFFFF : 0));
  put16(at + 14, uint16_t(count > 0xFFFF ? 0xFFFF : count));
  put32(at + 16, name);
  put32(at + 20, target);
}

// A PE32 file of `sections` sections whose last one holds the resource tree: type 10, name 1 and
// `languages` languages (0 up), each its own data entry over the same `data`. The sections before
// it each span 4 KiB of addresses and hold no bytes of the file, so that a reader that looks for
// an address section by section, in the table's order, passes all of them for every resource.
inline std::vector<uint8_t> ManySectionsModule(uint16_t sections, uint32_t languages,
                                               std::span<const uint8_t> data) {
  constexpr uint32_t kSpan = 0x1000;
  const size_t tree = (PeSectionTableEnd(sections) + 0x1FF) & ~size_t{0x1FF};
  const size_t nameDir = 24, langDir = 48, entries = langDir + 16 + 8 * size_t(languages);
  const size_t dataAt = entries + 16 * size_t(languages);
  const uint32_t treeBytes = uint32_t(dataAt + data.size());
  const uint32_t treeRva = kSpan * (uint32_t(sections) + 1);
  std::vector<PeSection> table;
  for (uint32_t i = 0; i + 1 < sections; ++i)
    table.push_back({kSpan * (i + 1), kSpan, 0, 0});
  table.push_back({treeRva, treeBytes, treeBytes, uint32_t(tree)});
  std::vector<uint8_t> out = PeWithSections(table, treeRva, treeBytes, tree + treeBytes);
  const auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&out[tree + at], &v, 4); };
  WritePeDirectory(out, tree, 1, 10, 0x80000000u | uint32_t(nameDir));
  WritePeDirectory(out, tree + nameDir, 1, 1, 0x80000000u | uint32_t(langDir));
  WritePeDirectory(out, tree + langDir, languages, 0, uint32_t(entries));
  for (uint32_t i = 0; i < languages; ++i) {
    put32(langDir + 16 + 8 * size_t(i), i);
    put32(langDir + 20 + 8 * size_t(i), uint32_t(entries + 16 * size_t(i)));
    put32(entries + 16 * size_t(i), treeRva + uint32_t(dataAt));
    put32(entries + 16 * size_t(i) + 4, uint32_t(data.size()));
  }
  if (!data.empty()) std::memcpy(&out[tree + dataAt], data.data(), data.size());
  return out;
}
