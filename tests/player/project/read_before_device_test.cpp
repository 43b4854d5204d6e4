#include <gtest/gtest.h>

#include "core/crt_rand.h"
#include "platform/sys/local_time.h"
#include "player/support/scene_fixture.h"

namespace scene_test {
namespace {

class ReadBeforeDevice : public SceneTest {
 protected:
  ReadBeforeDevice() : SceneTest(96, 72) {}

  // The demo the player carries, read with or without a device, then started and played on a new
  // device, as a player process starts: one frame of every slide, a second after a jump to it
  // (by which the meshes the jump has read are read).
  std::vector<std::vector<uint32_t>> PlayDemo(bool deviceWhileRead) {
    scene_.reset();
    DocumentTlsSlot::Reset();
    crt_srand(1);
    // The demo's clock shows the time of day: both plays show the same one.
    sys::SetLocalTimeSource([] { return sys::LocalTimeOfDay{10, 8, 30}; });
    ChronoClock clock;
    ChronoTlsSlot::Set(&clock);
    gfx::ComPtr<gfx::Device> device;
    EXPECT_EQ(gfx::Device::CreateHeadless(width_, height_, device.Put()), gfx::kOk);
    SetPlayerDrawingState(*device);
    std::swap(device_, device);
    GetDeviceValues().device = deviceWhileRead ? device_.Get() : nullptr;
    scene_ = LoadProject(std::filesystem::path(SCENE_DEMO_TEXT_ART_DIR).parent_path() /
                         "demo_project.bin");
    GetDeviceValues().device = device_.Get();
    scene_->MakeFirstSlides();
    std::vector<std::vector<uint32_t>> frames;
    double t = 0.5;
    Frame(t);
    for (unsigned i = 0; i < scene_->slides.size(); ++i) {
      if (!scene_->CanJumpTo(i)) continue;
      // The jump makes the slide, whose meshes are read off this thread; its first frames follow
      // at once, as the player draws them.
      scene_->JumpTo(i);
      DocumentTlsSlot::Get()->Cache().WaitForMeshes();
      Frame(t);
      Frame(t + 0.05);
      Frame(t += 1.0);
      frames.push_back(BackBufferPixels());
    }
    scene_.reset();
    DocumentTlsSlot::Reset();
    sys::SetLocalTimeSource(nullptr);
    ChronoTlsSlot::Set(&clock_);
    std::swap(device_, device);
    GetDeviceValues().device = device_.Get();
    return frames;
  }
};

// The player reads a project file before it makes the device, so that the first slide's pictures
// decode meanwhile: every kind the demo shows draws as it does when read with the device there.
// (A pixel or two of a slide of particles differ between any two plays; the clock's time of day is
// fixed.)
TEST_F(ReadBeforeDevice, EveryDemoSlideDrawsAsWhenReadWithTheDevice) {
  const std::vector<std::vector<uint32_t>> withDevice = PlayDemo(true);
  const std::vector<std::vector<uint32_t>> before = PlayDemo(false);
  ASSERT_EQ(before.size(), withDevice.size());
  ASSERT_GT(withDevice.size(), 20u);
  for (size_t i = 0; i < before.size(); ++i) {
    size_t differing = 0;
    for (size_t p = 0; p < before[i].size(); ++p)
      differing += before[i][p] != withDevice[i][p];
    EXPECT_LE(differing, 4u) << "slide " << i;
  }
}

}  // namespace
}  // namespace scene_test
