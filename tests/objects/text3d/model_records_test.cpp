// The records of the drifting instances and of the 3D model kinds, written and read back through
// the program's streams.
#include <algorithm>
#include <typeinfo>

#include "core/archive/archive_fixture.h"
#include "model_fixture.h"
#include "objects/text3d/ds_3d_in_2d_array_constructor.h"
#include "objects/text3d/ds_butterfly_constructor.h"
#include "objects/text3d/ds_clock_constructor.h"

namespace model_test {
namespace {

using renderer_test::Written;

// The UTF-16 code units of `text` as stored, low byte first.
std::vector<uint8_t> Utf16Bytes(const std::u16string& text) {
  std::vector<uint8_t> bytes;
  // Each unit gives two bytes: L, 0x004C, is stored as 4C 00.
  for (char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  return bytes;
}

// How often `text` appears in `bytes`.
int Occurrences(const std::vector<uint8_t>& bytes, const std::u16string& text) {
  const std::vector<uint8_t> needle = Utf16Bytes(text);
  int n = 0;
  // The search goes on one byte after the start of the last match, so a text is found at odd
  // offsets too, and matches that overlap are counted.
  for (auto it = bytes.begin();
       (it = std::search(it, bytes.end(), needle.begin(), needle.end())) != bytes.end(); ++it)
    ++n;
  return n;
}

// Where `text` first appears in `bytes`; bytes.size() when it does not.
size_t Position(const std::vector<uint8_t>& bytes, const std::u16string& text) {
  const std::vector<uint8_t> needle = Utf16Bytes(text);
  // std::search gives the end when nothing matches, which makes the difference bytes.size().
  return size_t(std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) -
                bytes.begin());
}

// A resource is named by a path or by a module with an id; the test below uses one record of each
// sort and leaves the other names empty.
ResourceDataRecord StoredRecord(uint32_t id, const zkw_string& module, const zkw_string& path,
                                std::vector<uint8_t> bytes) {
  ResourceDataRecord record;
  record.resourceId = id;
  record.module = module;
  record.path = path;
  record.bytes = std::move(bytes);
  return record;
}

using ModelRecords = ModelTest;

TEST_F(ModelRecords, DriftingInstancesRoundTripWithTheNameWrittenTwice) {
  // The numbers set here differ from one another, so that two fields read in the wrong order
  // cannot pass for each other.
  DS_3D_in_2D_array_Constructor leaves;
  leaves.name = u"Leafy";
  leaves.count.SetValue(7);
  leaves.mesh = StoredRecord(0, u"", u"c:\\leaf.x", {1, 2, 3});
  leaves.picture = StoredRecord(5, u"pics.dll", u"", {4, 5});
  leaves.drift.size.SetValue(28);
  leaves.drift.speed.SetValue(9);
  leaves.drift.sway.SetValue(30);
  leaves.drift.swayFrequency.SetValue(4);
  leaves.drift.spin.SetValue(60);
  leaves.drift.SetDirection(90);
  const std::vector<uint8_t> bytes = SavedBytes(leaves);
  EXPECT_EQ(Occurrences(bytes, u"Leafy"), 2) << "in its own record and in the description's";
  // The class name stands in the header of its record, so the order of the two names shows the
  // order of the records.
  EXPECT_LT(Position(bytes, u"DS_3D_in_2D_array_Constructor"),
            Position(bytes, u"DS_ABObj_Constructor"));

  const ReadResult read = ReadDescription(bytes);
  ASSERT_TRUE(ReadWhole(read));
  const auto& back = dynamic_cast<const DS_3D_in_2D_array_Constructor&>(*read.object);
  EXPECT_EQ(back.name, u"Leafy");
  EXPECT_EQ(back.count.Value(), 7u);
  EXPECT_EQ(back.mesh, leaves.mesh);
  EXPECT_EQ(back.picture, leaves.picture);
  EXPECT_EQ(back.drift.size.Value(), 28u);
  EXPECT_EQ(back.drift.speed.Value(), 9u);
  EXPECT_EQ(back.drift.sway.Value(), 30u);
  EXPECT_EQ(back.drift.swayFrequency.Value(), 4u);
  EXPECT_EQ(back.drift.spin.Value(), 60u);
  EXPECT_EQ(back.drift.Direction(), 90u);
  // The direction's vectors follow the angle read: up the screen, swaying to the left.
  EXPECT_NEAR(back.drift.DriftVector().y, -1.0f, 1e-6f);
  // The sway runs at right angles to the drift. The tolerance is there because the vectors are
  // worked out from the angle in floats.
  EXPECT_NEAR(back.drift.SwayVector().x, -1.0f, 1e-6f);

  // A record cut short reads what it holds and fails the stream.
  const ReadResult cut = ReadDescription({bytes.begin(), bytes.begin() + 80});
  // The first class name alone takes 58 of the 80 bytes, 29 units of two, so the cut comes early
  // in the fields. The two class names together take 98, so the range stays inside the saved
  // bytes.
  EXPECT_TRUE(cut.failed);

  // A picture that claims more than the largest picture fails the read at its size; the mesh is
  // no picture, and fails only because its bytes pass the end, also at its size.
  for (const ResourceDataRecord* record : {&leaves.picture, &leaves.mesh}) {
    // A fresh copy for each turn, so that only one of the two records claims a false size.
    std::vector<uint8_t> claimed = bytes;
    // The position returned is that of the size, which the reason for the failure has to name.
    const size_t size = ClaimSize(claimed, record->bytes, kMaxPictureBytes + 1);
    const ReadResult huge = ReadDescription(claimed);
    EXPECT_TRUE(huge.failed);
    const bool picture = record == &leaves.picture;
    // With a start of 0, rfind tries the beginning of the string only: the result is 0 when the
    // reason starts with this text, whatever follows it.
    EXPECT_EQ(huge.reason.rfind((picture ? "a picture of " : "a .x mesh of ") +
                                    std::to_string(kMaxPictureBytes + 1) + " bytes at byte " +
                                    std::to_string(size),
                                0),
              0u)
        << huge.reason;
  }
}

// A description of each model kind with every field of the model and view parts away from its
// default.
std::unique_ptr<DS_3D_Obj_Ctrl> ChangedModel(std::unique_ptr<DS_3D_Obj_Ctrl> model) {
  model->count.SetValue(3);
  model->size.SetValue(77);
  model->picture = DS_ImageFileLink(u"wings.png", 12);
  model->mesh = DS_MeshFile(u"model.dll", 34);
  model->left = 0.25f;
  model->motionRate.SetValue(60);
  model->name = u"model";
  return model;
}

TEST_F(ModelRecords, EachKindCarriesTheModelAndTheViewRecords) {
  std::vector<std::unique_ptr<DS_3D_Obj_Ctrl>> kinds;
  kinds.push_back(ChangedModel(std::make_unique<DS_ButterflyConstructor>()));
  kinds.push_back(ChangedModel(std::make_unique<DS_ClockConstructor>()));
  for (const auto& made : kinds) {
    const DS_3D_Obj_Ctrl* kind = made.get();
    const std::vector<uint8_t> bytes = SavedBytes(*kind);
    // The kind's own record comes first, then the model's, then the view's, and the reader depends
    // on that order.
    const size_t model = Position(bytes, u"DS_3D_Obj_Ctrl");
    EXPECT_LT(model, Position(bytes, u"DS_ViewObjCtrl"));
    EXPECT_GT(model, 0u) << "after the kind's own fields";
    const ReadResult read = ReadDescription(bytes);
    ASSERT_TRUE(ReadWhole(read));
    const auto& back = dynamic_cast<const DS_3D_Obj_Ctrl&>(*read.object);
    // typeid of a reference gives the class of the object itself, so this checks that the reader
    // made a butterfly or a clock from the record and not merely some 3D model.
    EXPECT_EQ(typeid(back), typeid(*kind));
    EXPECT_EQ(back.count.Value(), 3u);
    EXPECT_EQ(back.size.Value(), 77u);
    EXPECT_EQ(back.picture.Key(), kind->picture.Key());
    EXPECT_EQ(back.mesh.Key(), kind->mesh.Key());
    EXPECT_FLOAT_EQ(back.left, 0.25f);
    EXPECT_EQ(back.motionRate.Value(), 60u);
    EXPECT_EQ(back.name, u"model");
  }
}

TEST_F(ModelRecords, ButterflyVersionsTwoAndOne) {
  DS_ButterflyConstructor butterfly;
  butterfly.bodyPicture = DS_ImageFileLink(u"body.png", 3);
  butterfly.bodyMesh = DS_MeshFile(u"body.x", 4);
  butterfly.spare1.SetValue(11);
  butterfly.spare2.SetValue(22);
  butterfly.wingScale = 0.5f;
  const ReadResult two = ReadDescription(SavedBytes(butterfly));
  ASSERT_TRUE(ReadWhole(two));
  const auto& back = dynamic_cast<const DS_ButterflyConstructor&>(*two.object);
  EXPECT_EQ(back.bodyPicture.Key(), butterfly.bodyPicture.Key());
  EXPECT_EQ(back.bodyMesh.Key(), butterfly.bodyMesh.Key());
  EXPECT_EQ(back.spare1.Value(), 11u);
  // Value() is the number stored and Scaled() the one derived from it. A reader that put the
  // number in place without the notification would leave Scaled() at its old value.
  EXPECT_FLOAT_EQ(back.spare1.Scaled(), 11.0f) << "set with notification";
  EXPECT_EQ(back.spare2.Value(), 22u);
  EXPECT_FLOAT_EQ(back.wingScale, 0.5f);
  // The test never sets this link: it is the wing mesh the constructor chose, carried through the
  // record.
  EXPECT_EQ(back.mesh.Key(), DS_MeshFile(u"glimres.dll", 69).Key());

  // Version 1 has no wing scale.
  const std::vector<uint8_t> one = Written([&](DS_IOF_Archive& archive) {
    // The record is written by hand in the order the reader takes it: body picture, body mesh, the
    // two spare numbers, then the model's record. Nothing stands in the place of the wing scale.
    WriteRecordHeader(archive, u"DS_ButterflyConstructor", 1);
    WriteImageLink(archive, butterfly.bodyPicture);
    WriteFileLink(archive, butterfly.bodyMesh);
    archive.io().WriteUInt32(11);
    archive.io().WriteUInt32(22);
    // The qualified call writes the model's part only; the butterfly's own Save would write a
    // whole record of the present version here.
    butterfly.DS_3D_Obj_Ctrl::Save(archive);
  });
  const ReadResult old = ReadDescription(one);
  ASSERT_TRUE(ReadWhole(old));
  const auto& first = dynamic_cast<const DS_ButterflyConstructor&>(*old.object);
  // The butterfly written from has a scale of 0.5, so 1.0 can only be the default that a version 1
  // record leaves in place.
  EXPECT_FLOAT_EQ(first.wingScale, 1.0f);
  EXPECT_EQ(first.spare2.Value(), 22u);
  EXPECT_EQ(first.bodyMesh.Key(), butterfly.bodyMesh.Key());
}

TEST_F(ModelRecords, ClockVersionOne) {
  DS_ClockConstructor clock;
  // The constructor takes the middle from the current document's scene, so the fixture must have
  // opened one before a clock is made. Here it is 64 / 2 = 32 both ways.
  EXPECT_EQ(clock.clockRect.extra1.Value(), int(width_ / 2)) << "the scene's middle";
  EXPECT_EQ(clock.clockRect.extra2.Value(), int(height_ / 2));
  EXPECT_EQ(clock.size.Value(), 400u);
  EXPECT_TRUE(clock.UsesClock());
  // Six different numbers, so that an edge read into another's place shows in the comparison
  // below.
  clock.clockRect.xMin.SetValue(1);
  clock.clockRect.xMax.SetValue(2);
  clock.clockRect.yMin.SetValue(3);
  clock.clockRect.yMax.SetValue(4);
  clock.clockRect.extra1.SetValue(5);
  clock.clockRect.extra2.SetValue(6);
  clock.handsPicture = DS_ImageFileLink(u"hands.png", 8);
  const ReadResult read = ReadDescription(SavedBytes(clock));
  ASSERT_TRUE(ReadWhole(read));
  const auto& back = dynamic_cast<const DS_ClockConstructor&>(*read.object);
  const MediaRectangle& r = back.clockRect;
  // The outer parentheses are needed: without them the preprocessor would split the macro's
  // arguments at the commas inside the braces.
  EXPECT_EQ((std::vector{r.xMin.Value(), r.xMax.Value(), r.yMin.Value(), r.yMax.Value(),
                         r.extra1.Value(), r.extra2.Value()}),
            (std::vector{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(back.handsPicture.Key(), clock.handsPicture.Key());
  // Not set by this test either: the constructor's own choice of the plate mesh comes back from
  // the record.
  EXPECT_EQ(back.mesh.Key(), DS_MeshFile(u"glimres.dll", 70).Key());
}

}  // namespace
}  // namespace model_test
