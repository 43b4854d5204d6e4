// A slide shows what its files hold from its first frame: after a jump, the first frame of the
// demo's garden, drawn as the player draws it (its files read off the drawing thread, written a
// frame's writes at a time), draws every model of the garden.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "objects/text3d/ds_3d_in_2d_array.h"
#include "objects/text3d/ds_3d_obj_array.h"
#include "objects/text3d/ds_butterfly_constructor.h"
#include "player/resources/file_writes.h"
#include "player/support/demo_inputs.h"
#include "player/support/scene_fixture.h"
#include "tools/project_writer/demo_project.h"

namespace scene_test {
namespace {

using namespace std::chrono_literals;

using SlideFiles = SceneTest;

NamedFile DemoFile(const char* name) {
  return DemoInputs::FileNamed(std::filesystem::path(SCENE_SOURCE_DIR) / "assets/demo" / name);
}

// The index of the slide that the demo's butterflies are on; the slide count when none is.
size_t GardenOf(const DS_SlideShow_Light& scene) {
  for (size_t i = 0; i < scene.slides.size(); ++i)
    for (const auto& saved : scene.slides[i]->savedObjects)
      if (dynamic_cast<const DS_ButterflyConstructor*>(saved.get()) != nullptr) return i;
  return scene.slides.size();
}

TEST_F(SlideFiles, AJumpDrawsItsSlidesModelsFromItsFirstFrame) {
  DS_SlideShow_Light& scene = Play(WriteDemoProject({DemoFile("dawn.png")}, nullptr,
                                                    {DemoFile("leaf.png")}, {DemoFile("leaf.x")}));
  // The show's start asks the slides further on for their files, the garden's among them; the
  // jump comes before they are read.
  scene.Update(0.5);
  const size_t garden = GardenOf(scene);
  ASSERT_LT(garden, scene.slides.size());
  scene.JumpTo(unsigned(garden));
  EXPECT_TRUE(scene.Holding()) << "its meshes are being read";
  // The player's frames, the show's clock standing still: until its files are ready the slide's
  // first frame waits, however long that takes here (only a hang passes the bound).
  const auto hang = std::chrono::steady_clock::now() + 60s;
  for (;;) {
    FileWrites::NextFrame();
    scene.Update(1.0);
    // The meshes come between the update, where the objects take them, and the frame's writes,
    // which make their buffers whole: the frame after still waits for the objects to take them.
    ASSERT_TRUE(CurrentDocument()->Cache().WaitForMeshes());
    CurrentDocument()->WriteAhead();
    if (!scene.Holding()) break;
    ASSERT_LT(std::chrono::steady_clock::now(), hang) << "the garden's files are never ready";
    std::this_thread::sleep_for(1ms);
  }
  Drawn(scene);
  int models = 0;
  for (const auto& object : scene.currentSlide->objects) {
    if (const auto* leaves = dynamic_cast<const DS_3D_in_2D_array*>(object.Get())) {
      EXPECT_TRUE(leaves->Mesh().vertices.buffer) << "the leaves";
      ++models;
    }
    if (auto* array = dynamic_cast<DS_3DObjArray*>(object.Get())) {
      for (const MeshPart& part : array->Parts())
        EXPECT_TRUE(part.vertices.buffer && part.picture) << "a butterfly's or the clock's part";
      ++models;
    }
  }
  EXPECT_EQ(models, 3) << "leaves, butterflies and a clock";
}

}  // namespace
}  // namespace scene_test
