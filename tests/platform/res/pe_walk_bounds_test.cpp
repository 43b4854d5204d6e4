// The bounds of one walk of a module's resource directory, each at its number: the directory
// entries it reads and the units of the names it keeps.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/res/pe_image_builder.h"
#include "platform/res/pe_resource_reader.h"

namespace {

constexpr uint32_t kToADirectory = 0x80000000u;

// The directory at `at` in the section: its entry counts, the named ones first.
void WalkDirectory(PeImageBuilder& pe, size_t at, uint32_t entries) {
  const uint16_t named = uint16_t(std::min<uint32_t>(entries, 0xFFFF));
  pe.Put16(PeImageBuilder::kSectionFile + at + 12, named);
  pe.Put16(PeImageBuilder::kSectionFile + at + 14, uint16_t(entries - named));
}

void WalkEntry(PeImageBuilder& pe, size_t directory, uint32_t i, uint32_t name, uint32_t target) {
  pe.Put32(PeImageBuilder::kSectionFile + directory + 16 + 8 * size_t(i), name);
  pe.Put32(PeImageBuilder::kSectionFile + directory + 20 + 8 * size_t(i), target);
}

// The data entry at `at` in the section, for 4 bytes right after it.
void WalkData(PeImageBuilder& pe, size_t at) {
  pe.Put32(PeImageBuilder::kSectionFile + at, PeImageBuilder::kSectionRva + uint32_t(at) + 16);
  pe.Put32(PeImageBuilder::kSectionFile + at + 4, 4);
}

size_t ResourcesWalked(const PeImageBuilder& pe) {
  const auto found = res::ReadPeResources(res::MemoryPeBytes(pe.bytes));
  return found ? found->resources.size() : 0;
}

// A walk reads 262,144 directory entries at the most. One type holds three names: the first two
// lead to languages that are no resources (131,070 entries, then `junk`), the third to 20 that
// are: the walk finds those of them that lie within its 262,144 entries.
TEST(PeResourceWalk, ReadsAtMost262144DirectoryEntries) {
  constexpr size_t kNames = 24, kData = 64, kFound = 96, kFirstJunk = 512;
  constexpr uint32_t kFull = 131070;
  const struct {
    uint32_t junk;
    size_t found;
  } cases[] = {{131050, 20}, {131060, 10}, {131069, 1}, {131070, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.junk);
    PeImageBuilder pe;
    const size_t secondJunk = kFirstJunk + 16 + 8 * size_t(kFull);
    pe.ResizeSection(secondJunk + 16 + 8 * size_t(c.junk));
    WalkDirectory(pe, 0, 1);
    WalkEntry(pe, 0, 0, 10, kToADirectory | kNames);
    WalkDirectory(pe, kNames, 3);
    WalkEntry(pe, kNames, 0, 1, kToADirectory | kFirstJunk);
    WalkEntry(pe, kNames, 1, 2, kToADirectory | uint32_t(secondJunk));
    WalkEntry(pe, kNames, 2, 3, kToADirectory | kFound);
    WalkData(pe, kData);
    WalkDirectory(pe, kFound, 20);
    for (uint32_t i = 0; i < 20; ++i)
      WalkEntry(pe, kFound, i, 1033 + i, kData);
    // Entries of a language that point at a directory are no resources.
    for (const auto& [at, entries] :
         {std::pair{kFirstJunk, kFull}, std::pair{secondJunk, c.junk}}) {
      WalkDirectory(pe, at, entries);
      for (uint32_t i = 0; i < entries; ++i)
        WalkEntry(pe, at, i, 1, kToADirectory | kData);
    }
    // The entries read before the third name's languages: 1 of the root, 3 of the names and
    // 131,070 + junk of the languages.
    EXPECT_EQ(ResourcesWalked(pe), c.found);
  }
}

// A walk keeps 16 Mi units of names at the most (16,777,216): a type and a name of 65,535 units
// each cost 131,070 units once read, and each resource named by them that much again, so 200
// languages of them give the 127 resources that fit.
TEST(PeResourceWalk, KeepsAtMost16MiUnitsOfNames) {
  constexpr size_t kNames = 24, kLanguages = 48, kData = 0x70000, kText = 0x80000;
  PeImageBuilder pe;
  pe.ResizeSection(size_t(1) << 20);
  pe.Put16(PeImageBuilder::kSectionFile + kText, 0xFFFF);
  for (size_t i = 0; i < 0xFFFF; ++i)
    pe.Put16(PeImageBuilder::kSectionFile + kText + 2 + 2 * i, u'A');
  for (const size_t directory : {size_t{0}, kNames}) {
    WalkDirectory(pe, directory, 1);
    WalkEntry(pe, directory, 0, kToADirectory | kText, kToADirectory | uint32_t(directory + 24));
  }
  WalkData(pe, kData);
  WalkDirectory(pe, kLanguages, 200);
  for (uint32_t i = 0; i < 200; ++i)
    WalkEntry(pe, kLanguages, i, i, kData);
  EXPECT_EQ(ResourcesWalked(pe), 127u);
}

}  // namespace
