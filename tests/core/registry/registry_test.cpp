/*
 * Checks the registries that make objects from stored class names, and the readers that use them.
 * Small classes defined here write records of a name, a version and a body; ReadByName takes the
 * header, makes the object its name stands for and passes the version to ReadBody, which may call
 * ReadByName again for a nested record. These records carry no length, so after an unknown name
 * the next record cannot be found and the stream fails. The last test turns to the shared
 * registries, which can be filled only until they are sealed.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <list>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "core/archive/archive_fixture.h"
#include "core/archive/ds_iof_w.h"
#include "core/registry/core_class_list.h"
#include "core/registry/read_by_name.h"

namespace {

// Small archived classes of the particle-engine family, for the registry's own tests.
class TestBase : public ZKW_IOF_Item {
 public:
  // Differs from the 9 that is written below, so a body that was not read shows.
  int32_t baseValue = -1;
  uint32_t bodyVersion = 0;
  bool Save(DS_IOF_Archive& ar) const override {
    WriteRecordHeader(ar, u"TestBase", 3);
    ar.io().WriteInt32(baseValue);
    return true;
  }
  // Expects the header to have been consumed already; the caller passes the version found there.
  void ReadBody(DS_IOF_Archive& ar, uint32_t version) {
    bodyVersion = version;
    ar.io().ReadInt32(baseValue);
  }
};

// A derived record is its own header and fields followed by the complete record of its base,
// header included. Save and ReadBody must keep the same order, since nothing in the bytes marks
// which field comes next.
class ZKW_Tears : public TestBase {
 public:
  float value = 0;
  bool Save(DS_IOF_Archive& ar) const override {
    WriteRecordHeader(ar, u"ZKW_Tears", 2);
    ar.io().WriteFloat(value);
    return TestBase::Save(ar);
  }
  void ReadBody(DS_IOF_Archive& ar, uint32_t version) {
    ar.io().ReadFloat(value);
    // The base header is read while the argument is evaluated, so the base body starts right after
    // it and gets its own version 3, not the 2 of this class.
    TestBase::ReadBody(ar, ReadBaseHeader(ar));
    ownVersion = version;
  }
  uint32_t ownVersion = 0;
};

using ItemRegistry = FamilyRegistry<ZKW_IOF_Item>;

std::unique_ptr<ItemRegistry> MakeRegistry() {
  auto registry = std::make_unique<ItemRegistry>();
  AddClass<ZKW_Tears>(*registry, u"ZKW_Tears");
  // The class has to be added first, because an alias for an unknown name throws.
  registry->AddAlias(u"ZKW_TearsAlias", u"ZKW_Tears");
  return registry;
}

// Writes the items one after another with no count in front; a list needs its count added by the
// caller.
std::vector<uint8_t> Saved(const std::vector<const DS_IOF_Item*>& items) {
  auto writer = std::make_unique<DS_IOF_W>();
  DS_IOF_W& w = *writer;
  DS_IOF_Archive archive(std::move(writer));
  for (const DS_IOF_Item* item : items)
    item->Save(archive);
  return w.TakeBytes();
}

TEST(ClassRegistry, LookupIsExactAndCaseSensitive) {
  auto registry = MakeRegistry();
  EXPECT_NE(registry->Find(u"ZKW_Tears"), nullptr);
  EXPECT_EQ(registry->Find(u"zkw_tears"), nullptr);
  // A missing letter and, below, a trailing space: neither a prefix nor padding matches.
  EXPECT_EQ(registry->Find(u"ZKW_Tear"), nullptr);
  EXPECT_EQ(registry->Find(u"ZKW_Tears "), nullptr);
  // The alias counts as an entry of its own.
  EXPECT_EQ(registry->Size(), 2u);
  EXPECT_EQ(registry->Names(), (std::vector<zkw_string>{u"ZKW_Tears", u"ZKW_TearsAlias"}));

  auto aliased = CreateByName(*registry, u"ZKW_TearsAlias");
  EXPECT_NE(dynamic_cast<ZKW_Tears*>(aliased.get()), nullptr)
      << "an alias makes the class it names";
  EXPECT_EQ(CreateByName(*registry, u"Missing"), nullptr);
}

TEST(ClassRegistry, MistakesInAClassListThrow) {
  ItemRegistry registry;
  AddClass<ZKW_Tears>(registry, u"ZKW_Tears");
  AddClass<ZKW_Tears>(registry, u"ZKW_Tears");  // the same entry again: no change
  EXPECT_THROW(AddClass<TestBase>(registry, u"ZKW_Tears"), std::logic_error);
  EXPECT_THROW(registry.AddAlias(u"Other", u"Missing"), std::logic_error);
  registry.Seal();
  EXPECT_THROW(AddClass<TestBase>(registry, u"TestBase"), std::logic_error);
  // The refused additions left no entry behind.
  EXPECT_EQ(registry.Size(), 1u);
}

TEST(ReadByName, ReadsRegisteredRecordsWithTheirVersions) {
  auto registry = MakeRegistry();
  ZKW_Tears tears;
  tears.value = 2.5f;
  tears.baseValue = 9;
  ArchiveSource src(SourceMode::Memory, Saved({&tears}));

  auto read = ReadByName(src.archive(), *registry);
  auto* readTears = dynamic_cast<ZKW_Tears*>(read.get());
  ASSERT_NE(readTears, nullptr);
  EXPECT_EQ(readTears->value, 2.5f);
  EXPECT_EQ(readTears->ownVersion, 2u);
  EXPECT_EQ(readTears->baseValue, 9);
  EXPECT_EQ(readTears->bodyVersion, 3u);
  // Nothing is left over, so both headers and both bodies were read at their stored lengths.
  EXPECT_EQ(src.buffer().Remaining(), 0u);
  EXPECT_FALSE(src.archive().Failed());
}

TEST(ReadByName, UnknownClassFailsTheStreamSoTheRestReadsAsDefaults) {
  auto registry = MakeRegistry();
  TestBase unknown;  // "TestBase" is not registered
  ZKW_Tears tears;
  tears.value = 7.0f;
  ArchiveSource src(SourceMode::Memory, Saved({&unknown, &tears}));
  EXPECT_EQ(ReadByName(src.archive(), *registry), nullptr);
  EXPECT_TRUE(src.archive().Failed());
  // The ZKW_Tears record is intact but is not read either: a failed stream stays failed.
  EXPECT_EQ(ReadByName(src.archive(), *registry), nullptr);
}

TEST(ReadByName, ListKeepsNullsAndRefusesCountsTheBytesCannotHold) {
  auto registry = MakeRegistry();
  ZKW_Tears tears;
  DS_IOF_W count;
  count.WriteDword(2);
  auto bytes = count.TakeBytes();
  Append(bytes, Saved({&tears, &tears}));
  ArchiveSource src(SourceMode::Memory, bytes);
  std::list<std::unique_ptr<ZKW_IOF_Item>> list;
  ReadListByName(src.archive(), *registry, list);
  EXPECT_EQ(list.size(), 2u);

  // Low byte first this is 0x0FFFFFFF, or 268435455 records, with bytes for only one.
  auto huge = Bytes({0xFF, 0xFF, 0xFF, 0x0F});
  Append(huge, Saved({&tears}));
  ArchiveSource bad(SourceMode::File, huge);
  list.clear();
  ReadListByName(bad.archive(), *registry, list);
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(bad.archive().Failed());
}

// A record that may hold another, read but never written.
class WithChild : public ZKW_IOF_Item {
 public:
  bool Save(DS_IOF_Archive&) const override { return true; }
  std::unique_ptr<ZKW_IOF_Item> child;
};

// A registry of the class T alone, under each of `names`; made once for T.
template <class T>
const ItemRegistry& RegistryOf(std::initializer_list<std::u16string_view> names) {
  // Made on the first call for T, so the names given by a later call for the same class would have
  // no effect. The lambda runs at once, while the array behind the initializer_list still exists.
  static const auto registry = [names] {
    auto r = std::make_unique<ItemRegistry>();
    for (const std::u16string_view name : names)
      AddClass<T>(*r, name);
    return r;
  }();
  return *registry;
}

// A record that holds a record of its own class, nested deeper than any project nests.
class Nest : public WithChild {
 public:
  // Declared here and defined after NestRegistry, because the registry needs the complete class
  // and the body needs the registry.
  void ReadBody(DS_IOF_Archive& ar, uint32_t);
};

const ItemRegistry& NestRegistry() {
  return RegistryOf<Nest>({u"Nest"});
}

void Nest::ReadBody(DS_IOF_Archive& ar, uint32_t) {
  // The body is nothing but another record, so reading recurses once for each header in the data.
  child = ReadByName(ar, NestRegistry());
}

TEST(ReadByName, NestingIsBounded) {
  auto writer = std::make_unique<DS_IOF_W>();
  DS_IOF_W& w = *writer;
  DS_IOF_Archive out(std::move(writer));
  // Ten headers more than allowed; without a limit the depth counted below would be 266.
  for (int i = 0; i < kMaxRecordNesting + 10; ++i)
    WriteRecordHeader(out, u"Nest", 1);
  ArchiveSource src(SourceMode::Memory, w.Bytes());
  auto root = ReadByName(src.archive(), NestRegistry());
  int depth = 0;
  for (auto* node = root.get(); node != nullptr; node = static_cast<Nest*>(node)->child.get()) {
    ++depth;
  }
  EXPECT_EQ(depth, 256);
  EXPECT_TRUE(src.archive().Failed());
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the byte number open.
  EXPECT_EQ(src.buffer().FailureReason().rfind("records nest more than 256 deep at byte ", 0), 0u)
      << src.buffer().FailureReason();
}

// A record of a Dword, then, where that is not 0, a record read by name, then a Dword.
class Holder : public WithChild {
 public:
  void ReadBody(DS_IOF_Archive& ar, uint32_t);
};

const ItemRegistry& HolderRegistry() {
  // One class under two names lets the messages tell the outer record from the nested one.
  return RegistryOf<Holder>({u"Outer", u"Inner"});
}

void Holder::ReadBody(DS_IOF_Archive& ar, uint32_t) {
  uint32_t holds = 0, last = 0;
  ar.io().ReadDword(holds);
  if (holds != 0) child = ReadByName(ar, HolderRegistry());
  // The value itself is not used; reading it lets the data end inside the outer record after the
  // inner one is complete.
  ar.io().ReadDword(last);
}

// Data that ends inside a value says so with the value's size and its byte; data that ends where
// a value was to begin names what it ends inside: the record being read, or the header of one.
TEST(ReadByName, DataThatEndsNamesWhatItEndsInside) {
  auto writer = std::make_unique<DS_IOF_W>();
  DS_IOF_W& w = *writer;
  DS_IOF_Archive out(std::move(writer));
  WriteRecordHeader(out, u"Outer", 1);  // bytes 0 to 17
  w.WriteDword(1);                      // 18 to 21
  WriteRecordHeader(out, u"Inner", 1);  // 22 to 39: its name's length at byte 25
  w.WriteDword(0);                      // 40 to 43
  w.WriteDword(7);                      // 44 to 47
  w.WriteDword(8);                      // 48 to 51
  const std::vector<uint8_t> whole = w.Bytes();
  ASSERT_EQ(whole.size(), 52u);
  // Each row cuts the 52 bytes at its end. At 25 the three-byte marker of the inner name is
  // present but its length is not. At 46 two of a word's four bytes are left. At 22, 44 and 48 the
  // cut falls between values, so the record that is still open is named.
  const struct {
    size_t end;
    const char* words;
  } cases[] = {
      {22, "inside the record \"Outer\" at byte 0"},
      {25, "inside the header of the record at byte 22"},
      {44, "inside the record \"Inner\" at byte 22"},
      {46, "inside a value of 4 bytes at byte 44"},
      {48, "inside the record \"Outer\" at byte 0"},
      {0, "where a value of 3 bytes was to begin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.end);
    // Both sources have to give the same words for the same cut.
    for (const SourceMode mode : {SourceMode::Memory, SourceMode::File}) {
      if (c.end == 0 && mode == SourceMode::File) continue;  // an empty file opens as none
      ArchiveSource src(mode, std::vector<uint8_t>(whole.begin(), whole.begin() + long(c.end)));
      (void)ReadByName(src.archive(), HolderRegistry());
      EXPECT_EQ(src.buffer().FailureReason(),
                "the data ends at byte " + std::to_string(c.end) + ", " + c.words);
    }
  }
}

TEST(ClassRegistries, FilledOnceThenSealed) {
  RegisterClasses({RegisterCoreClasses});
  EXPECT_TRUE(ClassRegistriesSealed());
  RegisterClasses({RegisterCoreClasses});  // already ran: nothing to do
  // A registrar that has not run before is refused after sealing, even one that would add nothing.
  EXPECT_THROW(RegisterClasses({[](ClassRegistries&) {}}), std::logic_error);
  EXPECT_TRUE(GetTimingRegistry().Sealed());
  EXPECT_EQ(GetNodeExtraRegistry().Size(), 0u);
  EXPECT_EQ(CreateByName(GetNodeExtraRegistry(), u"Anything"), nullptr);
  EXPECT_EQ(CreateIofItemByName("ZKW_NoSuchClass"), nullptr);
  // 0xC3 opens a two-byte UTF-8 sequence and the parenthesis cannot continue it, so converting the
  // name throws, where a well-formed unknown name gives null.
  EXPECT_THROW(CreateIofItemByName("\xC3("), std::range_error);
}

}  // namespace
