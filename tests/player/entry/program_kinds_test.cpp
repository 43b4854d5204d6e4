// Every scene-object and renderer kind of the program's class lists, made with its defaults:
// its record names the class it is entered under, reads back whole into the same kind, whose
// record reads back into the same bytes, and fails the stream when cut short.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "core/registry/read_by_name.h"
#include "player/support/every_class.h"
#include "renderers/light/ds_2d_light.h"
#include "renderers/renderer_fixture.h"

namespace {

using renderer_test::ReadArchive;

std::vector<uint8_t> Written(const DS_IOF_Item& item) {
  return renderer_test::Bytes([&](DS_IOF_Archive& a) { item.Save(a); });
}

// The first `size` bytes read through `registry`; `whole` tells whether the stream held exactly
// one record and did not fail.
template <class Reader>
auto ReadBack(const ClassRegistry<Reader>& registry, const std::vector<uint8_t>& bytes, size_t size,
              bool& whole) {
  ReadArchive source(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(size)));
  auto read = ReadByName(source.archive(), registry);
  whole = !source.archive().Failed() && source.Remaining() == 0;
  return read;
}

template <class Reader>
void ExpectEveryKindRoundTrips(const ClassRegistry<Reader>& registry, const char* family) {
  for (const zkw_string& name : registry.Names()) {
    SCOPED_TRACE(ToUtf8(name) + ", a " + family + " kind");
    const auto made = CreateByName(registry, name);
    ASSERT_NE(made, nullptr);
    const std::vector<uint8_t> bytes = Written(*made);

    ReadArchive header(bytes);
    zkw_string stored;
    header.archive().io().ReadWideString(stored);
    EXPECT_EQ(ToUtf8(stored), ToUtf8(name)) << "stored under another name than its entry's";

    bool whole = false;
    const auto read = ReadBack(registry, bytes, bytes.size(), whole);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(whole);
    EXPECT_EQ(std::string(typeid(*read).name()), typeid(*made).name());
    // Reading may settle values (a lighting description always plays on a random timeline);
    // what a read object writes reads back as it is.
    const std::vector<uint8_t> again = Written(*read);
    const auto reread = ReadBack(registry, again, again.size(), whole);
    ASSERT_NE(reread, nullptr);
    EXPECT_TRUE(whole);
    EXPECT_EQ(Written(*reread), again) << "read back, it writes other bytes";

    for (size_t keep : {bytes.size() / 2, bytes.size() - 1}) {
      (void)ReadBack(registry, bytes, keep, whole);
      EXPECT_FALSE(whole) << "cut to " << keep << " of " << bytes.size() << " bytes";
    }
  }
}

TEST(ProgramKindsTest, EveryKindsDefaultRecordReadsBackUnderItsEntrysName) {
  RegisterEveryClass();
  ExpectEveryKindRoundTrips(GetObjectRegistry(), "scene-object");
  ExpectEveryKindRoundTrips(GetRendererRegistry(), "renderer");
}

}  // namespace
