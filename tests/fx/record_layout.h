#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "fx/fx_fixture.h"

namespace fx_test {

// One stored field of a record: a 4-byte word (Int32 fields as their bits, floats as theirs), a
// link (wide-string name and Int64 id) or a wide string (a GUID's text).
struct StoredItem {
  enum class Kind { Word, Link, Text } kind;
  uint32_t word = 0;
  zkw_string text;
  int64_t id = 0;
};

inline StoredItem Word(uint32_t word) {
  return {StoredItem::Kind::Word, word, {}, 0};
}
inline StoredItem Float(float value) {
  return Word(std::bit_cast<uint32_t>(value));
}
inline StoredItem Link(zkw_string name, int64_t id) {
  return {StoredItem::Kind::Link, 0, std::move(name), id};
}
inline StoredItem Text(zkw_string text) {
  return {StoredItem::Kind::Text, 0, std::move(text), 0};
}
inline std::vector<StoredItem> Words(std::initializer_list<uint32_t> words) {
  std::vector<StoredItem> items;
  for (uint32_t word : words)
    items.push_back(Word(word));
  return items;
}

// The record in `bytes` is `name` version `version`, holds `items` in that order and goes on
// with the record of `base`.
inline void ExpectLayout(const std::vector<uint8_t>& bytes, const char16_t* name, uint32_t version,
                         const std::vector<StoredItem>& items, const char16_t* base) {
  ReadArchive layout(bytes);
  DS_IOF_Virtual& io = layout.archive().io();
  zkw_string text;
  uint32_t word = 0;
  io.ReadWideString(text);
  io.ReadDword(word);
  EXPECT_EQ(text, name);
  EXPECT_EQ(word, version);
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "field " << i);
    const StoredItem& item = items[i];
    switch (item.kind) {
      case StoredItem::Kind::Word:
        io.ReadUInt32(word);
        EXPECT_EQ(word, item.word);
        break;
      case StoredItem::Kind::Link: {
        int64_t id = 0;
        io.ReadWideString(text);
        io.ReadInt64(id);
        EXPECT_EQ(text, item.text);
        EXPECT_EQ(id, item.id);
        break;
      }
      case StoredItem::Kind::Text:
        io.ReadWideString(text);
        EXPECT_EQ(text, item.text);
        break;
    }
  }
  io.ReadWideString(text);
  EXPECT_EQ(text, base);
  EXPECT_FALSE(layout.archive().Failed());
}

inline std::string KindName(const DS_ABObj_Constructor& description) {
  return typeid(description).name();
}

// The brush's record read back through the object registry is a brush of its kind and name that
// writes the same bytes again; cut short, it fails the stream and still gives a brush of its
// kind.
inline void ExpectRoundTrip(const DS_FX_Constructor& brush) {
  const std::vector<uint8_t> bytes = Written([&](DS_IOF_Archive& a) { brush.Save(a); });
  {
    ReadArchive source(bytes);
    std::unique_ptr<DS_ABObj_Constructor> read = ReadByName(source.archive(), GetObjectRegistry());
    EXPECT_FALSE(source.archive().Failed());
    EXPECT_EQ(source.Remaining(), 0u);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(KindName(*read), KindName(brush));
    EXPECT_EQ(read->name, brush.name);
    EXPECT_EQ(Written([&](DS_IOF_Archive& a) { read->Save(a); }), bytes);
  }
  for (size_t keep : {bytes.size() / 3, bytes.size() - 1}) {
    ReadArchive source(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(keep)));
    std::unique_ptr<DS_ABObj_Constructor> read = ReadByName(source.archive(), GetObjectRegistry());
    EXPECT_TRUE(source.archive().Failed()) << keep << " bytes";
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(KindName(*read), KindName(brush));
  }
}

// A brush kind's record: the brush with its own fields set to telling values, and those fields
// as stored ahead of the record of its base.
struct RecordCase {
  const char16_t* kind;
  uint32_t version;
  std::function<std::unique_ptr<DS_FX_Constructor>()> make;
  std::vector<StoredItem> items;
  const char16_t* base;
};

// The case's brush, named and with a mask quad, stores the case's layout and reads back.
inline void ExpectRecord(const RecordCase& c) {
  SCOPED_TRACE(ToUtf8(c.kind));
  std::unique_ptr<DS_FX_Constructor> brush = c.make();
  brush->name = u"brush";
  brush->maskQuad.SetRect(10, 20, D3DXVECTOR3(30, 40, 0));
  ExpectLayout(Written([&](DS_IOF_Archive& a) { brush->Save(a); }), c.kind, c.version, c.items,
               c.base);
  ExpectRoundTrip(*brush);
}

// A kind's own fields of an older version, then the base record `base` writes.
inline std::vector<uint8_t> OldRecord(const char16_t* kind, uint32_t version,
                                      const std::vector<uint32_t>& fields,
                                      const std::function<void(DS_IOF_Archive&)>& base) {
  return Written([&](DS_IOF_Archive& a) {
    a.io().WriteWideString(kind);
    a.io().WriteDword(version);
    for (uint32_t v : fields)
      a.io().WriteUInt32(v);
    base(a);
  });
}

}  // namespace fx_test
