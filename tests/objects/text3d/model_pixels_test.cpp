// What the 3D models draw: the library's meshes standing in for the absent library, the clock's
// hands at the time, the butterfly's wings from both sides and the drifting leaves.
#include <string>

#include "core/crt_rand.h"
#include "model_fixture.h"
#include "objects/text3d/ds_3d_in_2d_array.h"
#include "objects/text3d/ds_butterfly_constructor.h"
#include "objects/text3d/ds_clock_constructor.h"
#include "platform/gfx/frame_draw_budget.h"
#include "platform/gfx/lowered_budget.h"
#include "platform/stderr_capture.h"
#include "player/support/document_fixture.h"

namespace model_test {
namespace {

class ModelPixels : public ModelTest {
 protected:
  ModelPixels() : ModelTest(256, 256) {}
  void SetUp() override {
    ModelTest::SetUp();
    StartSlideOn(renderer_, width_, height_, 0xFF000000);
  }

  // Pixels of the rectangle [x0, x1) x [y0, y1) brighter than mid grey.
  int Lit(const std::vector<uint32_t>& pixels, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        n += sprite_test::Channel(At(pixels, x, y), 8) > 0x80;
    return n;
  }
};

TEST_F(ModelPixels, TheLibraryMeshesLoadWithoutTheLibrary) {
  for (const auto& [id, faces] : {std::pair{68, 240u}, {69, 2u}, {70, 2u}}) {
    MeshGeometry mesh;
    ASSERT_TRUE(mesh.LoadMesh(DS_MeshFile(u"glimres.dll", id)));
    ReadMeshes();
    mesh.TakeReadMesh();
    EXPECT_TRUE(mesh.vertices.buffer) << id;
    EXPECT_EQ(mesh.primitiveCount, faces) << id;
  }
  MeshGeometry plate;
  ASSERT_TRUE(plate.LoadMesh(DS_MeshFile(u"glimres.dll", 70)));
  ReadMeshes();
  plate.TakeReadMesh();
  EXPECT_NEAR(plate.boundingRadius, 70.71f, 0.01f) << "a 100 x 100 square";
}

// A clock of 200 pixels in the middle, on a clear dial with white hands: at 3:00 the hour hand
// points right and the minute hand up; at 9:00 the hour hand points left.
TEST_F(ModelPixels, TheHandsShowTheTime) {
  const DS_ImageFileLink clear(u"pictures.dll", 21), white(u"pictures.dll", 22);
  ProvidePicture(clear, 2, 2, 0x00000000);
  ProvidePicture(white, 2, 2, 0xFFFFFFFF);
  for (const auto& [hour, rightLit] : {std::pair{3, true}, {9, false}}) {
    SetTime(hour, 0, 0);
    DS_ClockConstructor clock;
    clock.picture = clear;
    clock.handsPicture = white;
    clock.size.SetValue(200);
    clock.clockRect.extra1.SetValue(128);
    clock.clockRect.extra2.SetValue(128);
    auto model = MakeModel(clock);
    model->Update(0.0f);
    const std::vector<uint32_t> px = DrawOnly(std::move(model));
    EXPECT_GT(Lit(px, 124, 70, 132, 110), 20) << hour << ": the minute hand above the centre";
    EXPECT_EQ(Lit(px, 124, 150, 132, 190), 0) << hour << ": nothing below";
    EXPECT_EQ(Lit(px, 148, 124, 170, 132) > 20, rightLit) << hour << ": right of the centre";
    EXPECT_EQ(Lit(px, 86, 124, 108, 132) > 20, !rightLit) << hour << ": left of the centre";
  }
}

// The wings are two-sided: every wing is drawn once culling each winding.
TEST_F(ModelPixels, ButterflyWingsShowFromBothSides) {
  const DS_ImageFileLink white(u"pictures.dll", 22);
  ProvidePicture(white, 2, 2, 0xFFFFFFFF);
  DS_ButterflyConstructor butterfly;
  butterfly.picture = white;
  butterfly.size.SetValue(300);
  auto model = MakeModel(butterfly);
  for (float t = 0.05f; t < 0.3f; t += 0.05f)
    model->Update(t);
  const std::vector<uint32_t> px = DrawOnly(std::move(model));
  std::vector<uint32_t> wingCulls;
  for (const gfx::FrameLogEntry& entry : Log())
    if (entry.indexed && entry.primitiveCount == 2)
      wingCulls.push_back(entry.state.Get(gfx::RenderState::CullMode));
  ASSERT_EQ(wingCulls.size(), 4u) << "two wings, two passes";
  EXPECT_NE(wingCulls[0], wingCulls[2]) << "the first wing's passes";
  EXPECT_NE(wingCulls[1], wingCulls[3]) << "the second wing's passes";
  EXPECT_GT(Lit(px, 0, 0, width_, height_), 50) << "white wings show";
}

// A frame whose draw budget holds five butterflies and half of a sixth draws, of twelve, what the
// first five made alone draw: whole copies, the first made, at their places.
TEST_F(ModelPixels, AFrameAtTheBudgetDrawsTheFirstCopies) {
  const DS_ImageFileLink white(u"pictures.dll", 22);
  ProvidePicture(white, 2, 2, 0xFFFFFFFF);
  const auto draw = [&](unsigned count) {
    crt_srand(3);
    DS_ButterflyConstructor butterflies;
    butterflies.picture = white;
    butterflies.size.SetValue(60);
    butterflies.count.SetValue(count);
    auto model = MakeModel(butterflies);
    model->Update(0.1f);
    return DrawOnly(std::move(model));
  };
  const std::vector<uint32_t> five = draw(5);
  const uint64_t fiveCost = gfx::FrameDrawBudget::LastFrame().cost;
  (void)draw(6);
  const uint64_t sixCost = gfx::FrameDrawBudget::LastFrame().cost;
  const std::vector<uint32_t> twelve = draw(12);
  std::vector<uint32_t> atTheBudget;
  {
    const LoweredBudget lowered(fiveCost + (sixCost - fiveCost) / 2);
    atTheBudget = draw(12);
  }
  EXPECT_TRUE(gfx::FrameDrawBudget::LastFrame().cut);
  EXPECT_GT(Lit(five, 0, 0, width_, height_), 50) << "the five show";
  EXPECT_NE(twelve, five) << "the other seven show too";
  EXPECT_TRUE(atTheBudget == five) << "the first five, whole";
}

// Twenty white squares of 30 pixels drifting: a mesh and a picture stored in their record.
DS_3D_in_2D_array_Constructor DriftingSquares() {
  const std::string square =
      "xof 0303txt 0032\nMesh Square {\n 4;\n -1.0;-1.0;0.0;,\n -1.0;1.0;0.0;,\n 1.0;1.0;0.0;,\n"
      " 1.0;-1.0;0.0;;\n 2;\n 3;0,1,2;,\n 3;0,2,3;;\n MeshTextureCoords {\n  4;\n"
      "  0.0;1.0;, 0.0;0.0;, 1.0;0.0;, 1.0;1.0;;\n }\n}\n";
  DS_3D_in_2D_array_Constructor leaves;
  leaves.mesh.path = u"square.x";
  leaves.mesh.bytes.assign(square.begin(), square.end());
  leaves.picture.path = u"white.png";
  leaves.picture.bytes = document_test::Png(4, 4, 0xFFFFFFFF);
  leaves.count.SetValue(20);
  leaves.drift.size.SetValue(30);
  return leaves;
}

// Drifting leaves of a mesh and a picture stored in their record.
TEST_F(ModelPixels, DriftingCopiesShow) {
  const DS_3D_in_2D_array_Constructor leaves = DriftingSquares();
  // The run-time object is made from the records of the description played, which keeps them
  // for the slide's next start: no second copy stays in the object.
  DS_3D_in_2D_array_Constructor played = leaves;
  const std::unique_ptr<ZKW_RenderObj> made = played.CreateRuntimeObject();
  ReadMeshes();
  made->Update(0.0f);
  const auto& array = dynamic_cast<const DS_3D_in_2D_array&>(*made);
  const MeshGeometry& mesh = array.Mesh();
  ASSERT_TRUE(mesh.vertices.buffer);
  ASSERT_TRUE(mesh.picture);
  EXPECT_EQ(played.mesh, leaves.mesh);
  EXPECT_EQ(played.picture, leaves.picture);
  EXPECT_TRUE(array.Description().mesh.bytes.empty() && array.Description().picture.bytes.empty());
  auto object =
      std::make_unique<DS_3D_in_2D_array>(std::make_unique<DS_3D_in_2D_array_Constructor>(leaves));
  ReadMeshes();
  object->Update(0.1f);
  const std::vector<uint32_t> px = DrawOnly(std::move(object));
  size_t draws = 0;
  for (const gfx::FrameLogEntry& entry : Log())
    draws += entry.indexed && entry.primitiveCount == 2;
  EXPECT_EQ(draws, 40u) << "every copy twice";
  EXPECT_GT(Lit(px, 0, 0, width_, height_), 200) << "white leaves show";
}

// Drifting leaves drawn twice each (front and back faces), at a budget that holds the first
// three and the first draw of the fourth: the first three, whole.
TEST_F(ModelPixels, DriftingCopiesAtTheBudgetAreTheFirstWhole) {
  const auto draw = [&] {
    crt_srand(5);
    auto object = std::make_unique<DS_3D_in_2D_array>(
        std::make_unique<DS_3D_in_2D_array_Constructor>(DriftingSquares()));
    ReadMeshes();
    object->Update(0.1f);
    (void)DrawOnly(std::move(object));
    std::vector<gfx::FrameLogEntry> copies;
    for (const gfx::FrameLogEntry& entry : Log())
      if (entry.indexed && entry.primitiveCount == 2) copies.push_back(entry);
    return copies;
  };
  const std::vector<gfx::FrameLogEntry> all = draw();
  ASSERT_EQ(all.size(), 40u);
  // The frame's ground, the first three copies and the first draw of the fourth.
  uint64_t budget = gfx::FrameDrawBudget::LastFrame().cost;
  for (size_t i = 7; i < all.size(); ++i)
    budget -= all[i].cost;
  ASSERT_GT(all[6].cost, 0u);
  const LoweredBudget lowered(budget);
  const std::vector<gfx::FrameLogEntry> atTheBudget = draw();
  ASSERT_EQ(atTheBudget.size(), 6u) << "three copies, each twice";
  for (size_t i = 0; i < atTheBudget.size(); ++i)
    EXPECT_EQ(atTheBudget[i].state.world, all[i].state.world) << i;
}

// Drifting leaves whose copies the frame's budget cuts say so once for the slide, not every
// frame, and how many of them are drawn: none, or the first. The copies are priced in the first
// frame only: what is left out costs nothing after.
TEST_F(ModelPixels, LeavesTheBudgetDrawsNoCopyOfAreToldOnce) {
  // Two frames of the leaves at `budget`, a slide of their own: what they wrote on stderr, and
  // the draws of the copies.
  int slide = 0;
  const auto twoFrames = [&](uint64_t budget) {
    renderer_.BudgetSlide().Restart("slide " + std::to_string(++slide));
    // The same copies each time, so that one's cost is the one measured first.
    crt_srand(5);
    DS_3D_in_2D_array_Constructor leaves = DriftingSquares();
    leaves.name = u"Leaves";
    RuntimeObjectList objects;
    objects.emplace_back(std::make_unique<DS_3D_in_2D_array>(
        std::make_unique<DS_3D_in_2D_array_Constructor>(leaves)));
    ReadMeshes();
    objects.front()->Update(0.1f);
    const LoweredBudget lowered(budget);
    StderrCapture capture;
    ClearLog();
    Frame(renderer_, objects);
    Frame(renderer_, objects);
    // What it cut is decided in the first frame: the second prices nothing.
    EXPECT_EQ(gfx::FrameDrawBudget::LastFrame().priced, 0u);
    std::vector<gfx::FrameLogEntry> copies;
    for (const gfx::FrameLogEntry& entry : Log())
      if (entry.indexed && entry.primitiveCount == 2) copies.push_back(entry);
    return std::pair{capture.Take(), copies};
  };
  const auto [whole, all] = twoFrames(gfx::FrameDrawBudget::kPerFrame);
  ASSERT_EQ(all.size(), 80u) << "twenty copies twice, two frames";
  EXPECT_EQ(whole, "");
  uint64_t ground = gfx::FrameDrawBudget::LastFrame().cost;
  for (size_t i = 40; i < all.size(); ++i)
    ground -= all[i].cost;
  const auto [none, noCopies] = twoFrames(ground);
  EXPECT_TRUE(noCopies.empty());
  EXPECT_EQ(none,
            "Vornview: slide 2: the object \"Leaves\" draws none of its 20 copies: the "
            "frame's budget of " +
                std::to_string(ground) + " units has no room for more\n");
  const auto [one, oneCopy] = twoFrames(ground + all[0].cost + all[1].cost);
  EXPECT_EQ(oneCopy.size(), 4u) << "the first copy, each frame";
  EXPECT_NE(one.find("\"Leaves\" draws 1 of its 20 copies"), std::string::npos) << one;
}

}  // namespace
}  // namespace model_test
