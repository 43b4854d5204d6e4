/*
 * Tests how trees of particle nodes are saved, read back, advanced and drawn. Records are built in
 * memory, either by saving a live object or by writing headers and fields by hand to imitate an
 * earlier format, then read by class name and compared with what went in. The object tests turn a
 * constructor into its run-time object, advance it, and look at the root particle's fields, the
 * quad batches and the frame log. Order matters in the batch test: advancing the time fills the
 * batches, and the frame that draws them comes after.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "core/link/builtin_effects.h"
#include "core/param/color_set_params.h"
#include "core/registry/read_by_name.h"
#include "particles/behaviour/physics/exploding_pic.h"
#include "tree_fixture.h"

namespace tree_test {
namespace {

using TreeRecords = TreeRenderTest;

// A tree under the root: a picture with a Blank child over an exploding picture.
std::unique_ptr<ZKW_PtclSys_Constructor> SampleSystem(bool builder) {
  // Both kinds are held as the base type, so the same settings go on either one;
  // EveryClassReadsBack tells them apart again by casting to the builder.
  std::unique_ptr<ZKW_PtclSys_Constructor> system =
      builder ? std::make_unique<ZKW_PtclSys_Builder>()
              : std::make_unique<ZKW_PtclSys_Constructor>();
  // Stored in hundredths, so 150 scales to 1.5. It differs from the default of 100, so a speed
  // lost in reading would show.
  system->speed.SetValue(150);
  system->Root().Physics().spinSpeed.SetValue(20);
  auto picture = std::make_unique<ZKW_PtclSysNode_Picture>();
  picture->name = u"stars";
  picture->SetPhysics(Group(3));
  picture->size.SetValue(24);
  picture->flipHorizontal.SetValue(1);
  picture->colour.SetValue(0x336699);
  picture->additive.SetValue(1);
  picture->childrenOrder.SetValue(1);
  picture->atlasLoop.SetValue(0);
  picture->rotation.angles->spread.SetValue(45);
  picture->options.glow.enabled.SetValue(1);
  picture->options.shadow.angle.SetValue(200);
  picture->effects.Insert(INT_MAX,
                          DS_SafePtr<ZKW_ParticlSystem_Effect>(
                              std::make_unique<ZKW_PtclSysEffect<ZKW_PtclSysEffect_Spin>>()));
  auto blank = std::make_unique<ZKW_PtclSysNode_Blank>();
  // Unlike the picture, this node is given no physics: the test still expects an exploding-picture
  // physics on it after reading, so the node brings its own.
  blank->AddChild(DS_SafePtr<ZKW_PtclSys_Node>(std::make_unique<ZKW_PtclSysNodePic_Explode>()));
  picture->AddChild(DS_SafePtr<ZKW_PtclSys_Node>(std::move(blank)));
  // The tree is built from the inside out because std::move leaves the local pointer empty: a
  // setting made on `picture` after this line would go through a null pointer.
  system->Root().AddChild(DS_SafePtr<ZKW_PtclSys_Node>(std::move(picture)));
  return system;
}

// Saves the sample tree, reads it back and saves the copy. Comparing the two byte strings covers
// settings that have no check of their own here, such as the flip, the glow and the shadow angle;
// the casts then check the classes and the shape of the tree.
TEST_F(TreeRecords, EveryClassReadsBack) {
  for (const bool builder : {false, true}) {
    const auto system = SampleSystem(builder);
    const std::vector<uint8_t> bytes = Saved(*system);
    bool whole = false;
    const auto read = ReadObject(bytes, &whole);
    auto* readSystem = dynamic_cast<ZKW_PtclSys_Constructor*>(read.get());
    ASSERT_NE(readSystem, nullptr);
    EXPECT_TRUE(whole);
    EXPECT_EQ(Saved(*read), bytes);
    // A builder is also a ZKW_PtclSys_Constructor, so the cast above succeeds for both kinds; this
    // comparison shows that the exact class survived.
    EXPECT_EQ(dynamic_cast<ZKW_PtclSys_Builder*>(read.get()) != nullptr, builder);
    EXPECT_FLOAT_EQ(readSystem->speed.Scaled(), 1.5f);
    const auto& children = readSystem->Root().children.Value();
    ASSERT_EQ(children.size(), 1u);
    auto* picture = dynamic_cast<ZKW_PtclSysNode_Picture*>(children[0].Get());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->parent, &readSystem->Root());
    EXPECT_EQ(picture->effects.Value().size(), 1u);
    ASSERT_EQ(picture->children.Value().size(), 1u);
    const auto& blank = *picture->children.Value()[0];
    EXPECT_NE(dynamic_cast<const ZKW_PtclSysNode_Blank*>(&blank), nullptr);
    ASSERT_EQ(blank.children.Value().size(), 1u);
    auto* explode = dynamic_cast<ZKW_PtclSysNodePic_Explode*>(blank.children.Value()[0].Get());
    ASSERT_NE(explode, nullptr);
    EXPECT_NE(dynamic_cast<ZKW_PtclSysPhys_ExplodingPic*>(explode->physics.Get()), nullptr);
  }
}

// Reads three hand-written records: one in older versions, one with parts of the wrong class
// inside the root, and one whose root itself is of the wrong class. In all three the reader must
// use up the bytes exactly and leave a usable tree.
TEST_F(TreeRecords, OlderAndDamagedRecordsRead) {
  // A version 1 constructor (no speed) around a root whose node part is version 1 (no effects).
  const std::vector<uint8_t> old = Bytes([](DS_IOF_Archive& a) {
    WriteRecordHeader(a, u"ZKW_PtclSys_Constructor", 1);
    WriteRecordHeader(a, u"ZKW_PtclSysNode_Root", 1);
    ZKW_PtclSysPhys_RootPnt(D3DXVECTOR3(5, 6, 0)).Save(a);
    WriteRecordHeader(a, u"ZKW_PtclSys_Node", 1);
    a.io().WriteWideString(u"old root");
    a.io().WriteDword(1);
    ZKW_PtclSysNode_Emitter emitter;
    emitter.SetPhysics(Group(2));
    emitter.Save(a);
    // The qualified call bypasses the virtual Save and writes the base-class part alone; a plain
    // call would put a second full constructor record inside this one.
    ZKW_PtclSys_Constructor().DS_ABObj_Constructor::Save(a);
  });
  bool whole = false;
  const auto read = ReadObject(old, &whole);
  auto* system = dynamic_cast<ZKW_PtclSys_Constructor*>(read.get());
  ASSERT_NE(system, nullptr);
  EXPECT_TRUE(whole);
  EXPECT_EQ(system->speed.Value(), 100u);
  EXPECT_EQ(system->Root().name, u"old root");
  EXPECT_EQ(system->Root().Physics().position.Value().y, 6.0f);
  ASSERT_EQ(system->Root().children.Value().size(), 1u);

  // A child record of another class (a physics) is dropped, and a root physics of another class
  // leaves the default root point.
  const std::vector<uint8_t> strays = Bytes([](DS_IOF_Archive& a) {
    WriteRecordHeader(a, u"ZKW_PtclSysNode_Root", 1);
    ZKW_PtclSysPhys_ConstPntGroup().Save(a);
    WriteRecordHeader(a, u"ZKW_PtclSys_Node", 2);
    a.io().WriteWideString(u"strays");
    // Two children are announced and two records follow, but the tree ends with one child. The
    // dropped record must still be read through, or the blank node after it would be read from the
    // wrong position.
    a.io().WriteDword(2);
    ZKW_PtclSysPhys_ConstPntGroup().Save(a);
    ZKW_PtclSysNode_Blank().Save(a);
    // Version 2 of the node part goes on after the children, where the version 1 record above
    // stopped; these two fields let the read end exactly at the last byte.
    a.io().WriteWideString(u"");
    a.io().WriteDword(0);
  });
  renderer_test::ReadArchive strayRecord(strays);
  auto strayItem = ReadByName(strayRecord.archive(), GetIofItemRegistry());
  auto* strayRoot = dynamic_cast<ZKW_PtclSysNode_Root*>(strayItem.get());
  ASSERT_NE(strayRoot, nullptr);
  EXPECT_EQ(strayRecord.Remaining(), 0u);
  ASSERT_EQ(strayRoot->children.Value().size(), 1u);
  EXPECT_NE(dynamic_cast<ZKW_PtclSysNode_Blank*>(strayRoot->children.Value()[0].Get()), nullptr);
  EXPECT_EQ(strayRoot->Physics().particles.size(), 1u) << "the default root point";

  // A root record of another class leaves a default root that still plays.
  const std::vector<uint8_t> foreign = Bytes([](DS_IOF_Archive& a) {
    WriteRecordHeader(a, u"ZKW_PtclSys_Constructor", 2);
    // An emitter stands where the root node belongs. The speed and the base part after it must
    // still be read from the right position, which `whole` confirms.
    ZKW_PtclSysNode_Emitter().Save(a);
    a.io().WriteUInt32(100);
    ZKW_PtclSys_Constructor().DS_ABObj_Constructor::Save(a);
  });
  const auto readForeign = ReadObject(foreign, &whole);
  auto* withDefault = dynamic_cast<ZKW_PtclSys_Constructor*>(readForeign.get());
  ASSERT_NE(withDefault, nullptr);
  EXPECT_TRUE(whole);
  EXPECT_TRUE(withDefault->Root().children.Value().empty());
  // Playing the object shows that the default root is complete: it has no children to draw, so the
  // batch list stays empty.
  auto object = withDefault->CreateRuntimeObject();
  object->Update(1.0f);
  EXPECT_TRUE(static_cast<ZKW_PtclSys_Obj&>(*object).Batches().empty());
}

using TreeObject = TreeRenderTest;

// The root particle's age serves as a readout of the object's clock. It grows by the time since
// the last update, at most 0.2 s, times the speed of 2: from 5.0 to 5.1 it gains 0.1 x 2 = 0.2,
// and from 5.1 to 6.1 it gains 0.2 x 2 = 0.4, which makes 0.6.
TEST_F(TreeObject, TheClockStepsAtMostAFifthOfASecond) {
  auto system = std::make_unique<ZKW_PtclSys_Constructor>();
  system->speed.SetValue(200);
  auto object = system->CreateRuntimeObject();
  const auto& root = static_cast<ZKW_PtclSys_Obj&>(*object).System().Root().Physics().Root();
  object->Update(5.0f);
  EXPECT_EQ(root.floats[ParticleRecord::kAge], 0.0f) << "the first update moves nothing";
  object->Update(5.1f);
  EXPECT_NEAR(root.floats[ParticleRecord::kAge], 0.2f, 1e-5f);
  object->Update(6.1f);
  EXPECT_NEAR(root.floats[ParticleRecord::kAge], 0.6f, 1e-5f) << "a 1-s gap: 0.2 s x speed 2";
  object->Update(3.0f);
  EXPECT_NEAR(root.floats[ParticleRecord::kAge], 0.6f, 1e-5f) << "time going back";
  // The step back to 3.0 added nothing but became the new starting point, so this update adds 0.1
  // x 2 = 0.2. Measured from 6.1 it would count as going back too, and the age would stay at 0.6.
  object->Update(3.1f);
  EXPECT_NEAR(root.floats[ParticleRecord::kAge], 0.8f, 1e-5f);

  // Time mode 1: the timeline value becomes the root particle's alpha.
  system->timing.timeMode.SetValue(1);
  auto faded = system->CreateRuntimeObject();
  faded->Update(0.0f);
  EXPECT_EQ(static_cast<ZKW_PtclSys_Obj&>(*faded)
                .System()
                .Root()
                .Physics()
                .Root()
                .floats[ParticleRecord::kAlpha],
            system->timing.TimelineValue());
}

// Checks that filling and drawing walk the tree in the same order for both values of
// childrenOrder. The groups differ in size, so a quad count is enough to tell which node a batch
// belongs to.
TEST_F(TreeObject, FillAndRenderTakeTheSameBatches) {
  const DS_ImageFileLink link(u"white.png", 1);
  for (const int order : {0, 1}) {
    SCOPED_TRACE(order);
    auto system = std::make_unique<ZKW_PtclSys_Constructor>();
    auto a = std::make_unique<ZKW_PtclSysNode_Picture>();
    a->SetPhysics(Group(2));
    a->childrenOrder.SetValue(order);
    UsePicture(*a, link, 4, 4, 2, 2, std::vector<uint32_t>(4, 0xFFFFFFFF));
    auto b = std::make_unique<ZKW_PtclSysNode_Picture>();
    b->SetPhysics(Group(3));
    UsePicture(*b, link, 4, 4, 2, 2, std::vector<uint32_t>(4, 0xFFFFFFFF));
    a->AddChild(DS_SafePtr<ZKW_PtclSys_Node>(std::move(b)));
    auto blank = std::make_unique<ZKW_PtclSysNode_Blank>();
    blank->SetPhysics(Group(1));
    auto d = std::make_unique<ZKW_PtclSysNode_Picture>();
    d->SetPhysics(Group(4));
    UsePicture(*d, link, 4, 4, 2, 2, std::vector<uint32_t>(4, 0xFFFFFFFF));
    blank->AddChild(DS_SafePtr<ZKW_PtclSys_Node>(std::move(d)));
    system->Root().AddChild(DS_SafePtr<ZKW_PtclSys_Node>(std::move(a)));
    system->Root().AddChild(DS_SafePtr<ZKW_PtclSys_Node>(std::move(blank)));

    StartSlideOn(renderer_, 64, 64, 0xFF000000);
    RuntimeObjectList objects{DS_SafePtr<ZKW_RenderObj>(system->CreateRuntimeObject())};
    // Advancing the time fills the batches without drawing, so they can be checked before a frame
    // is made.
    objects.front()->AdvanceTime(0.0f);
    const QuadBatches& batches = static_cast<ZKW_PtclSys_Obj&>(*objects.front()).Batches();
    ASSERT_EQ(batches.size(), 4u) << "every picture node counts a batch, the Blank one too";
    // Last child first: the Blank's child, then the picture and its child in its order.
    const uint32_t want[2][4] = {{4, 6, 2, 0}, {4, 2, 6, 0}};
    // A group's count multiplies with the parent's particles: `a` has 2, its child `b` has 2 x 3 =
    // 6, and `d` has 1 x 4 = 4. The closing 0 is the Blank node's batch, which gets no quads.
    // Order 0 puts `b` before `a`, order 1 the reverse.
    for (size_t i = 0; i < 4; ++i)
      EXPECT_EQ(batches[i].QuadCount(), want[order][i]) << i;

    ClearLog();
    Frame(renderer_, objects);
    std::vector<uint32_t> drawn;
    for (const gfx::FrameLogEntry& e : Log())
      if (e.technique == "BlendNormal_PMTexture") drawn.push_back(e.vertexCount);
    // Six indices a quad: each node draws the batch it filled.
    EXPECT_EQ(drawn, (std::vector<uint32_t>{24, order == 0 ? 36u : 12u, order == 0 ? 12u : 36u}));
  }
}

}  // namespace
}  // namespace tree_test

namespace tree_test {
namespace {

// A picture record of an older `version` with size 30, flipped vertically, a glow of mode 2
// (versions 4 to 9), additive (above 4), a radial glow of size 80 (7 to 9), a shadow at 45
// degrees (9), and a point group of 5 (a physics record of its own in version 1).
std::vector<uint8_t> OldPicture(uint32_t version) {
  return Bytes([version](DS_IOF_Archive& a) {
    DS_IOF_Virtual& io = a.io();
    WriteRecordHeader(a, u"ZKW_PtclSysNode_Picture", version);
    WriteFileLink(a, BuiltinEffect(kNodeTreePicturesEffect));
    ZKW_AlerterTextureSRC texture;
    texture.SetValueSilently(DS_SafePtr<ZKW_TextureSRC>(std::make_unique<ZKW_ResIDTex>()));
    WriteAlerterTextureSRC(a, texture);
    io.WriteUInt32(30);
    io.WriteInt32(1);
    io.WriteInt32(0);
    // Below version 6 the colour is a whole colour set, left here at its defaults, which the test
    // expects to come out as 0xFFFFFF.
    if (version < 6) {
      WriteColorSetParams(a, ColorSetParams());
    } else {
      ColorAlphaParam colour;
      colour.SetValue(0x123456);
      WriteColorAlphaParam(a, colour);
    }
    // These values differ from what a picture has when its record lacks the option (glow mode 3,
    // radial size 50, shadow angle 315), so the test can tell a value that was read from a
    // default.
    PictureOptions options;
    options.glow.mode.SetValue(2);
    options.radialGlow.size.SetValue(80);
    options.shadow.angle.SetValue(45);
    if (version >= 4) WriteGlowOption(a, options.glow);
    if (version > 4) io.WriteInt32(1);
    if (version >= 7) WriteRadialGlowOption(a, options.radialGlow);
    if (version == 9) WriteShadowOption(a, options.shadow);
    ZKW_PtclSysNode_Emitter emitter;
    emitter.SetPhysics(Group(5));
    // Version 1 has no emitter record around its physics and node part. The qualified Save writes
    // the node part alone, where the virtual one would write the full emitter.
    if (version == 1) {
      emitter.physics->Save(a);
      emitter.ZKW_PtclSys_Node::Save(a);
    } else {
      emitter.Save(a);
    }
  });
}

// The chosen versions fall on different sides of the format's changes. Version 5, for example, has
// the glow and the additive flag but still a colour set, so it must give glow mode 2, additive 1,
// colour 0xFFFFFF, radial size 50 and shadow angle 315.
TEST_F(TreeRecords, OlderPicturesRead) {
  for (const uint32_t version : {1u, 5u, 8u, 9u}) {
    SCOPED_TRACE(version);
    renderer_test::ReadArchive source(OldPicture(version));
    auto item = ReadByName(source.archive(), GetIofItemRegistry());
    auto* picture = dynamic_cast<ZKW_PtclSysNode_Picture*>(item.get());
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(source.archive().Failed());
    EXPECT_EQ(source.Remaining(), 0u);
    EXPECT_EQ(picture->size.Value(), 30u);
    EXPECT_EQ(picture->flipVertical.Value(), 1);
    EXPECT_NE(dynamic_cast<ZKW_ResIDTex*>(picture->texture.Source()), nullptr);
    EXPECT_EQ(picture->colour.Value(), version >= 6 ? 0x123456u : 0xFFFFFFu);
    EXPECT_EQ(picture->options.glow.mode.Value(), version >= 4 ? 2 : 3);
    EXPECT_EQ(picture->additive.Value(), version > 4 ? 1 : 0);
    EXPECT_EQ(picture->options.radialGlow.size.Value(), version >= 7 ? 80u : 50u);
    EXPECT_EQ(picture->options.shadow.angle.Value(), version == 9 ? 45u : 315u);
    auto* group = dynamic_cast<ZKW_PtclSysPhys_ConstPntGroup*>(picture->physics.Get());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->count.Value(), 5u);
  }
}

}  // namespace
}  // namespace tree_test
