#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/res/pe_resource_reader.h"
#include "platform/res/pe_with_sections.h"
#include "platform/res/resource_module.h"

namespace {

const std::vector<uint8_t> kData = {'D', 'A', 'T', 'A'};

// What the work of reading a directory may be: each section laid out once, each entry read once,
// and each mapping of an address a binary search over the sections.
uint64_t StepsAllowed(uint64_t sections, uint64_t entries) {
  return 2 * sections + (entries + 2) * (std::bit_width(sections) + 2);
}

// Reading a directory costs its entries and its sections, not the one times the other: a module
// whose resources lie in the last of many sections is read in a few steps an entry.
TEST(PeDirectory, ReadingItCostsItsEntriesPlusItsSections) {
  for (const uint16_t sections : {uint16_t(1), uint16_t(64), uint16_t(4096)}) {
    SCOPED_TRACE(sections);
    constexpr uint32_t kEntries = 4096;
    const std::vector<uint8_t> file = ManySectionsModule(sections, kEntries, kData);
    const auto read = res::ReadPeResources(res::MemoryPeBytes(file));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->resources.size(), kEntries);
    EXPECT_FALSE(read->cut);
    EXPECT_EQ(read->resources.back().offset, file.size() - kData.size());
    EXPECT_LE(read->steps, StepsAllowed(sections, kEntries));
  }
}

// A PE32 file whose sections are `sections`, then one far above them holding a resource tree of
// one resource (type 10, id 77, language 1033) whose bytes are the 4 at `dataRva`. The file is
// 0x8100 bytes long; the sections' raw bytes lie below 0x8000.
std::vector<uint8_t> WithSections(std::vector<PeSection> sections, uint32_t dataRva) {
  constexpr size_t kTree = 0x8000;
  constexpr uint32_t kTreeRva = 0x20000000;
  sections.push_back({kTreeRva, 0x100, 0x100, uint32_t(kTree)});
  std::vector<uint8_t> out = PeWithSections(sections, kTreeRva, 0x100, kTree + 0x100);
  WritePeDirectory(out, kTree, 1, 10, 0x80000000u | 24);
  WritePeDirectory(out, kTree + 24, 1, 77, 0x80000000u | 48);
  WritePeDirectory(out, kTree + 48, 1, 1033, 72);
  std::memcpy(&out[kTree + 72], &dataRva, 4);
  const uint32_t size = 4;
  std::memcpy(&out[kTree + 76], &size, 4);
  return out;
}

// An address lies in the first section listed whose addresses (the larger of its two sizes)
// hold it, however the sections lie; its bytes must then lie in that section's raw bytes.
TEST(PeDirectory, AnAddressLiesInTheFirstSectionListedThatSpansIt) {
  const struct {
    const char* what;
    std::vector<PeSection> sections;
    uint32_t rva;
    std::optional<uint64_t> offset;
  } cases[] = {
      {"one section", {{0x1000, 0x100, 0x100, 0x400}}, 0x1010, 0x410},
      {"the last bytes of a section", {{0x1000, 0x100, 0x100, 0x400}}, 0x10FC, 0x4FC},
      {"past a section's end", {{0x1000, 0x100, 0x100, 0x400}}, 0x1100, std::nullopt},
      {"overlapping: the first listed",
       {{0x1000, 0x200, 0x200, 0x400}, {0x1100, 0x200, 0x200, 0x800}},
       0x1150,
       0x550},
      {"overlapping, listed the other way round",
       {{0x1100, 0x200, 0x200, 0x800}, {0x1000, 0x200, 0x200, 0x400}},
       0x1150,
       0x850},
      {"inside a small section listed before a large one around it",
       {{0x1100, 0x10, 0x10, 0x400}, {0x1000, 0x1000, 0x1000, 0x1000}},
       0x1108,
       0x408},
      {"in a large section, past a small one inside it",
       {{0x1100, 0x10, 0x10, 0x400}, {0x1000, 0x1000, 0x1000, 0x1000}},
       0x1200,
       0x1200},
      {"in a gap between sections",
       {{0x1000, 0x100, 0x100, 0x400}, {0x3000, 0x100, 0x100, 0x800}},
       0x2000,
       std::nullopt},
      {"in a section's addresses past its raw bytes, where a later one has bytes",
       {{0x1000, 0x1000, 0x100, 0x400}, {0x1800, 0x100, 0x100, 0x800}},
       0x1800,
       std::nullopt},
      {"past a section of no size",
       {{0x1000, 0, 0, 0x400}, {0x1000, 0x100, 0x100, 0x800}},
       0x1010,
       0x810},
      {"in a section whose addresses pass 4 GiB",
       {{0xFFFFF000, 0x2000, 0x2000, 0x400}},
       0xFFFFF010,
       0x410},
      {"many sections listed backwards",
       {{0x5000, 0x1000, 0x100, 0x2000},
        {0x4000, 0x1000, 0x100, 0x1800},
        {0x3000, 0x1000, 0x100, 0x1000},
        {0x2000, 0x1000, 0x100, 0x800}},
       0x3020,
       0x1020},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto read = res::ReadPeResources(res::MemoryPeBytes(WithSections(c.sections, c.rva)));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->resources.size(), c.offset ? 1u : 0u);
    if (c.offset) {
      EXPECT_EQ(read->resources[0].offset, *c.offset);
    }
  }
}

// A module that lists more resources than the reader takes gives those it takes and says that it
// holds more; one of exactly as many does not.
TEST(PeDirectory, AModuleOfMoreResourcesThanItReadsSaysSo) {
  for (const uint32_t listed :
       {uint32_t(res::kMaxPeResources), uint32_t(res::kMaxPeResources + 1)}) {
    SCOPED_TRACE(listed);
    const auto module = res::Module::FromPeImage(ManySectionsModule(1, listed, kData));
    ASSERT_TRUE(module);
    EXPECT_EQ(module->Entries().size(), res::kMaxPeResources);
    EXPECT_EQ(module->Cut(), listed > res::kMaxPeResources);
  }
}

}  // namespace
