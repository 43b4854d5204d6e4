/*
 * Checks scene descriptions: their defaults, their stored record in several versions, copying, the
 * making of runtime objects and the following of group links. The record tests write through an
 * archive or assemble bytes by hand, read them with ReadDescription and compare fields. Some also
 * save the result again and compare the bytes, which catches fields not checked one by one. Stored
 * timelines are named by class, so the fixture registers those classes first. Group links are
 * resolved by GUID alone, so the linked runtime objects are kept in variables until the last
 * lookup.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "core/param/recording_control.h"
#include "core/scene/runtime_object_map.h"
#include "core/scene/scene_test_kinds.h"
#include "core/timing/continues_timeline.h"
#include "core/timing/ds_timeline_control.h"
#include "core/timing/manual_timeline.h"
#include "core/timing/random_timeline.h"
#include "core/timing/timing_test_support.h"

namespace {

const GUID kGuid = GUID::Parse(u"{12345678-9ABC-DEF0-1234-56789ABCDEF0}");

class DescriptionTest : public ::testing::Test {
 protected:
  // Runs before each test, so registering the same classes repeatedly has to be accepted.
  void SetUp() override { RegisterTimelineClasses(); }
};

// Reads a "DS_ABObj_Constructor" record (header included) into `d`; answers whether every byte
// was consumed.
bool ReadDescription(const std::vector<uint8_t>& bytes, TestDescription& d) {
  ArchiveSource src(SourceMode::Memory, bytes);
  // The header is read while the arguments are evaluated, which leaves the archive at the start of
  // the body. The qualified name picks the ReadBody of the base class itself.
  d.DS_ABObj_Constructor::ReadBody(src.archive(), ReadBaseHeader(src.archive()));
  return !src.archive().Failed() && src.buffer().Remaining() == 0;
}

TEST_F(DescriptionTest, Defaults) {
  TestDescription d;
  EXPECT_EQ(d.depth.Value(), 100u);
  EXPECT_TRUE(d.name.empty());
  EXPECT_EQ(d.restartFlag.Value(), 1);
  EXPECT_EQ(d.keepGuid, 1);
  EXPECT_TRUE(d.guid.IsNull());
  EXPECT_NE(dynamic_cast<ZKW_ContinuesTimeLine*>(d.timing.Current()), nullptr);
  EXPECT_EQ(std::u16string_view(d.GetPresetFolder()), u"\\Animations Presets\\");
  // The number, the flag and the scale start different from the answers expected below, so one
  // that GetPicture left alone would be noticed.
  PictureRef picture{nullptr, 5, true, 0.25f};
  EXPECT_EQ(d.GetPicture(&picture), &picture);
  EXPECT_EQ(picture.link, nullptr);
  EXPECT_EQ(picture.value, 0);
  EXPECT_FALSE(picture.flag);
  EXPECT_EQ(picture.scale, 1.0f);
  EXPECT_TRUE(d.KindQuery());
  EXPECT_FALSE(d.TestFlag(1));
}

TEST_F(DescriptionTest, CurrentRecordLayoutAndReadBack) {
  TestDescription d;
  d.name = u"Lamp";
  d.depth.SetValue(80);
  d.guid = kGuid;
  d.restartFlag.SetValue(0);
  d.timing.SetValue(2);
  d.timing.timeMode.SetValue(2);
  const auto bytes = SavedBytes(d);
  const auto expected = WrittenBytes([&](DS_IOF_Archive& ar) {
    WriteRecordHeader(ar, u"DS_ABObj_Constructor", 4);
    ar.io().WriteWideString(u"Lamp");
    ar.io().WriteUInt32(80);
    WriteRecordHeader(ar, u"ZKW_RenderObjData", 2);
    ar.WriteGuid(kGuid);
    // Written by the timing itself, so this checks its place in the record and not its own layout;
    // the records built by hand below cover that.
    d.timing.Save(ar);
    ar.io().WriteInt32(0);
  });
  EXPECT_EQ(bytes, expected);

  TestDescription back;
  EXPECT_TRUE(ReadDescription(bytes, back));
  EXPECT_EQ(back.name, u"Lamp");
  EXPECT_EQ(back.depth.Value(), 80u);
  EXPECT_EQ(back.guid, kGuid);
  EXPECT_EQ(back.restartFlag.Value(), 0);
  EXPECT_NE(dynamic_cast<ZKW_ManualTimeLine*>(back.timing.Current()), nullptr);
  // Saving again has to give the same bytes, which also covers the time mode, not checked above.
  EXPECT_EQ(SavedBytes(back), bytes);
}

// The stored forms of every version.
TEST_F(DescriptionTest, OlderVersions) {
  // The older form of the timing settings, stored inside version 2 and 3 records; its kind and
  // limits have to arrive in a random timeline.
  DS_TimeLineControl legacy;
  legacy.kind.SetValue(1);
  legacy.hiddenMin.SetValue(12);
  legacy.fadeIn.SetValue(70);
  TestDescription current;
  current.depth.SetValue(40);
  current.timing.SetValue(2);

  struct Case {
    const char* what;
    uint32_t version;
    std::function<void(DS_IOF_Archive&)> body;  // after name (and depth)
    bool hasDepth;
    // Depth, kind and restart flag are what the description must hold after reading. Where the
    // record lacks one, that is the default: 100, 0 or 1.
    unsigned depth;
    int kind;
    int restartFlag;
  };
  const Case cases[] = {
      {"v0: name only", 0, [](DS_IOF_Archive&) {}, false, 100, 0, 1},
      {"v1: name only", 1, [](DS_IOF_Archive&) {}, false, 100, 0, 1},
      {"v2: legacy timing right after the name", 2, [&](DS_IOF_Archive& ar) { legacy.Save(ar); },
       false, 100, 1, 1},
      {"v3: depth, then legacy timing", 3, [&](DS_IOF_Archive& ar) { legacy.Save(ar); }, true, 40,
       1, 1},
      {"v4 with a version 1 object data record: restart flag stays 1", 4,
       [&](DS_IOF_Archive& ar) {
         // Version 1 of this inner record ends after the timing and stores no restart flag.
         WriteRecordHeader(ar, u"ZKW_RenderObjData", 1);
         ar.WriteGuid(kGuid);
         current.timing.Save(ar);
       },
       true, 40, 2, 1},
      {"v7 reads as v4", 7,
       [&](DS_IOF_Archive& ar) {
         // A version higher than the 4 that Save writes is read with the layout of 4, so the
         // restart flag of 0 has to be taken from the data.
         WriteRecordHeader(ar, u"ZKW_RenderObjData", 2);
         ar.WriteGuid(kGuid);
         current.timing.Save(ar);
         ar.io().WriteInt32(0);
       },
       true, 40, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto bytes = WrittenBytes([&](DS_IOF_Archive& ar) {
      WriteRecordHeader(ar, u"DS_ABObj_Constructor", c.version);
      ar.io().WriteWideString(u"Old");
      if (c.hasDepth) ar.io().WriteUInt32(40);
      c.body(ar);
    });
    TestDescription d;
    std::vector<std::string> log;
    // Subscribed before reading, so that an announcement made during the read is caught.
    RecordingControl watcher("kind", &log, &d.timing);
    EXPECT_TRUE(ReadDescription(bytes, d));
    EXPECT_EQ(d.name, u"Old");
    EXPECT_EQ(d.depth.Value(), c.depth);
    EXPECT_EQ(d.timing.Kind(), c.kind);
    EXPECT_EQ(d.restartFlag.Value(), c.restartFlag);
    ASSERT_NE(d.timing.Current(), nullptr);
    if (c.version < 2) {
      EXPECT_EQ(log.size(), 1u);  // the kind's observers hear of kind 0
    }
    if (c.kind == 1) {
      auto* random = dynamic_cast<ZKW_RandomTimeLine*>(d.timing.Current());
      ASSERT_NE(random, nullptr);
      EXPECT_EQ(random->params.hiddenMin.Value(), 12u);
      EXPECT_FLOAT_EQ(random->params.fadeIn.Scaled(), 0.7f);
    }
  }
}

// Records assembled byte by byte from the stored forms, independent of the writer: what a
// project made by the editor holds must read field for field.
class GoldenBytes {
 public:
  // A string is the bytes FF FE FF, one length byte and the UTF-16 units, so this suits only texts
  // whose length fits one byte. "Lamp" takes 4 + 8 = 12 bytes.
  GoldenBytes& Text(std::u16string_view text) {
    Append(bytes, Bytes({0xFF, 0xFE, 0xFF, static_cast<int>(text.size())}));
    AppendUnits(bytes, text);
    return *this;
  }
  // Low byte first: 80 becomes 50 00 00 00 in hex.
  GoldenBytes& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i)
      bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  GoldenBytes& F32(float v) {
    // Takes the float's bits unchanged: 1.0 is 0x3F800000, stored as 00 00 80 3F.
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    return U32(bits);
  }
  std::vector<uint8_t> bytes;
};

TEST_F(DescriptionTest, GoldenVersion4WithARandomTimeline) {
  GoldenBytes g;
  g.Text(u"DS_ABObj_Constructor").U32(4).Text(u"Lamp").U32(80);
  g.Text(u"ZKW_RenderObjData").U32(2).Text(u"{12345678-9ABC-DEF0-1234-56789ABCDEF0}");
  // After the version come kind 1, time mode 2 and the flags.
  g.Text(u"ZKW_SmartTiming").U32(1).U32(1).U32(2).U32(0x21);
  // After the version come the hidden, shown and fade limits in pairs. All six differ, so two
  // swapped fields would show.
  g.Text(u"ZKW_RandomTimeLine").U32(1).U32(10).U32(20).U32(30).U32(40).U32(5).U32(6);
  // The base record closes the timeline; it holds a version and no fields, so the next word
  // already belongs to the description.
  g.Text(u"ZKW_Timing").U32(1);
  g.U32(0);  // restart flag

  TestDescription d;
  ASSERT_TRUE(ReadDescription(g.bytes, d));
  EXPECT_EQ(d.name, u"Lamp");
  EXPECT_EQ(d.depth.Value(), 80u);
  EXPECT_EQ(d.guid, kGuid);
  EXPECT_EQ(d.timing.Kind(), 1);
  EXPECT_EQ(d.timing.timeMode.Value(), 2);
  EXPECT_EQ(d.timing.flags, 0x21u);
  EXPECT_EQ(d.restartFlag.Value(), 0);
  auto* random = dynamic_cast<ZKW_RandomTimeLine*>(d.timing.Current());
  ASSERT_NE(random, nullptr);
  const RandomTimeLineParams& p = random->params;
  EXPECT_EQ(std::vector<unsigned>({p.hiddenMin.Value(), p.hiddenMax.Value(), p.shownMin.Value(),
                                   p.shownMax.Value(), p.fadeIn.Value(), p.fadeOut.Value()}),
            std::vector<unsigned>({10, 20, 30, 40, 5, 6}));
  EXPECT_FLOAT_EQ(p.fadeOut.Scaled(), 0.06f);
  EXPECT_EQ(SavedBytes(d), g.bytes);
}

TEST_F(DescriptionTest, GoldenVersion3WithALegacyManualRecordOfVersion1) {
  GoldenBytes g;
  g.Text(u"DS_ABObj_Constructor").U32(3).Text(u"Old").U32(40);
  g.Text(u"DS_TimeLineControl").U32(1);
  g.U32(2).U32(2);                                // kind manual, time mode 2
  g.U32(1).U32(2).U32(3).U32(4).U32(25).U32(75);  // limits and fades
  // A count, then four floats for each key, in the order in which the key set below lists them.
  g.U32(2).F32(1).F32(3).F32(1.5f).F32(2.5f);     // two keys...
  g.F32(2).F32(4).F32(2).F32(4);                  // ...the second overlapping
  // Version 1 stores no period.

  TestDescription d;
  ASSERT_TRUE(ReadDescription(g.bytes, d));
  EXPECT_EQ(d.depth.Value(), 40u);
  EXPECT_EQ(d.timing.Kind(), 2);
  EXPECT_EQ(d.timing.timeMode.Value(), 2);
  auto* manual = dynamic_cast<ZKW_ManualTimeLine*>(d.timing.Current());
  ASSERT_NE(manual, nullptr);
  // With no period in the record, the manual timeline has 1000.
  EXPECT_EQ(manual->period.Value(), 1000u);
  // The key stored first stays, and the one that overlaps it is dropped.
  EXPECT_EQ(manual->keys, (TimeKeySet{{1, 3, 1.5f, 2.5f}}));
}

TEST_F(DescriptionTest, CopyKeepsEverythingButTheGroupLink) {
  TestDescription d;
  d.name = u"n";
  d.depth.SetValue(55);
  d.tag = 6;
  d.guid = kGuid;
  // Set to 0 to show that the flag is copied and that the copy has the GUID even so.
  d.keepGuid = 0;
  d.restartFlag.SetValue(0);
  d.groupLink = kGuid;
  d.timing.SetValue(1);
  TestDescription copy(d);
  EXPECT_EQ(copy.name, u"n");
  EXPECT_EQ(copy.depth.Value(), 55u);
  EXPECT_EQ(copy.tag, 6);
  EXPECT_EQ(copy.guid, kGuid);
  EXPECT_EQ(copy.keepGuid, 0);
  EXPECT_EQ(copy.restartFlag.Value(), 0);
  EXPECT_TRUE(copy.groupLink.IsNull());
  EXPECT_EQ(copy.timing.Current(), d.timing.Current());  // timelines are shared
}

TEST_F(DescriptionTest, DescriptionsSharingAGuidShareOneRuntimeObject) {
  TestDescription a, b, c, zero1, zero2;
  a.guid = kGuid;
  b.guid = kGuid;
  c.guid = GUID::Parse(u"{00000000-0000-0000-0000-000000000003}");
  RuntimeObjectList objects;
  RuntimeObjectsByGuid made;
  // Each call appends to the list, also when the object exists already, so five descriptions give
  // five entries for four objects.
  for (TestDescription* d : {&a, &zero1, &b, &c, &zero2})
    d->GetOrCreateRuntimeObject(objects, made);
  ASSERT_EQ(objects.size(), 5u);
  EXPECT_EQ(objects[0], objects[2]);
  EXPECT_EQ(objects[0].Count(), 3);   // the list twice and the map once
  EXPECT_NE(objects[1], objects[4]);  // zero GUIDs never share
  EXPECT_NE(objects[0], objects[3]);
  // The shared GUID, that of c and the zero GUID make three keys. The size is checked first
  // because [] would add a missing key.
  EXPECT_EQ(made.size(), 3u);
  EXPECT_EQ(made[GUID{}], objects[4]);  // the later zero-GUID object replaced the first
}

TEST_F(DescriptionTest, ScreenRectWithoutARenderContextIsEmpty) {
  TestDescription d;
  std::vector<ScreenRect> rects;
  // The call succeeds and still appends one rectangle, with all four numbers 0.
  EXPECT_TRUE(d.AppendScreenRects(rects));
  EXPECT_EQ(rects, (std::vector<ScreenRect>{{0, 0, 0, 0}}));
}

// A group description answers the node it holds; plain descriptions pass the link on.
class GroupDescription : public TestDescription {
 public:
  // Ends the search here: the group's own link plays no part in the answer.
  ZKW_GroupNode* ResolveGroupLink() override { return node; }
  std::unique_ptr<ZKW_RenderObj> CreateRuntimeObject() override {
    // The object gets its own copy of the description, so node has to be set before the object is
    // made.
    return std::make_unique<TestObject>(std::make_unique<GroupDescription>(*this));
  }
  ZKW_GroupNode* node = nullptr;
};

TEST_F(DescriptionTest, ResolveGroupLink) {
  int nodeStandIn = 0;
  GroupDescription group;
  group.guid = kGuid;
  // Only the address is compared; the tests do not read through it.
  group.node = reinterpret_cast<ZKW_GroupNode*>(&nodeStandIn);
  auto groupObject = group.CreateRuntimeObject();

  TestDescription member;
  EXPECT_EQ(member.ResolveGroupLink(), nullptr);  // no link
  member.groupLink = GUID::Parse(u"{00000000-0000-0000-0000-0000000000FF}");
  EXPECT_EQ(member.ResolveGroupLink(), nullptr);  // no such object
  member.groupLink = kGuid;
  EXPECT_EQ(member.ResolveGroupLink(), group.node);

  // A plain object in between passes the link on; one without a link ends the chain.
  TestDescription middle;
  middle.guid = GUID::Parse(u"{00000000-0000-0000-0000-0000000000AA}");
  auto middleObject = middle.CreateRuntimeObject();
  // The object has a description of its own, so the link has to be set there; setting it on middle
  // now would not reach the object.
  auto* middleDescription = static_cast<TestObject*>(middleObject.get())->Description();
  member.groupLink = middle.guid;
  EXPECT_EQ(member.ResolveGroupLink(), nullptr);
  middleDescription->groupLink = kGuid;
  EXPECT_EQ(member.ResolveGroupLink(), group.node);

  // A link that leads back to itself (objects sharing GUIDs) ends instead of recursing.
  middleDescription->groupLink = middle.guid;
  EXPECT_EQ(member.ResolveGroupLink(), nullptr);
}

// A chain of group links is followed for 64 links: a group 64 links away is found, one 65 away
// is not.
TEST_F(DescriptionTest, AChainOfGroupLinksIsFollowedFor64Links) {
  int nodeStandIn = 0;
  GroupDescription group;
  group.guid = kGuid;
  group.node = reinterpret_cast<ZKW_GroupNode*>(&nodeStandIn);
  const auto groupObject = group.CreateRuntimeObject();
  for (const int links : {64, 65}) {
    SCOPED_TRACE(links);
    // The objects between the member and the group, each linking to the next.
    std::vector<std::unique_ptr<ZKW_RenderObj>> between;
    GUID next = kGuid;
    // Works outwards from the group: links - 1 objects, the first linking to the group and each
    // later one to the object made before it. The loop stops before 0 because a zero GUID means no
    // link.
    for (int i = links - 1; i > 0; --i) {
      TestDescription plain;
      char16_t text[] = u"{00000000-0000-0000-0000-000000000000}";
      // Characters 35 and 36 are the last two hex digits: 63 gives 3F and 64 gives 40.
      text[35] = u"0123456789ABCDEF"[i / 16];
      text[36] = u"0123456789ABCDEF"[i % 16];
      plain.guid = GUID::Parse(text);
      // The objects are released at the end of each round, so the second round can use the same
      // GUIDs again.
      between.push_back(plain.CreateRuntimeObject());
      // Set after the object is made, since copying a description drops its link.
      static_cast<TestObject*>(between.back().get())->Description()->groupLink = next;
      next = plain.guid;
    }
    TestDescription member;
    member.groupLink = next;
    // For 64 links there are 63 objects between the member and the group; one more puts the group
    // out of reach.
    EXPECT_EQ(member.ResolveGroupLink(), links <= 64 ? group.node : nullptr);
  }
}

}  // namespace
