/*
 * Tests the order in which the application framework calls its callbacks when a device is created
 * or refused, on frames, on device loss and when the window changes size. The callbacks are free
 * functions that write to a log reached through a global pointer; a test takes the calls made
 * since its last look and compares them with the expected sequence. The fixture registers the
 * callbacks, initialises the framework and hands it a window, and the test then creates the device
 * itself.
 */
#include "platform/app/dxut.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/process_time.h"
#include "platform/app/window.h"
#include "platform/headless_sdl.h"

namespace {

// Records the callbacks in the order the framework calls them.
struct Log {
  // Filled by several callbacks, while `times` and `elapsed` gain one entry a move: their indices
  // match each other but not those of `calls`.
  std::vector<std::string> calls;
  std::vector<double> times;
  std::vector<float> elapsed;
  uint32_t resetWidth = 0, resetHeight = 0;
  // The answer Acceptable gives; a test clears it to have the device refused.
  bool accept = true;
  bool formatsChecked = false;
};
// The callbacks are plain functions, so they find the running test's log through this pointer.
// They dereference it directly, so it must be set before one can run.
Log* logp = nullptr;

bool Acceptable(const gfx::Caps&, gfx::Format, gfx::Format, bool, void*) {
  logp->calls.push_back("acceptable");
  logp->formatsChecked = app::DXUTCheckDeviceFormat(
      gfx::Usage::RenderTarget, gfx::ResourceType::Surface, gfx::Format::A8R8G8B8);
  return logp->accept;
}
bool Modify(app::DXUTDeviceSettings* s, void*) {
  logp->calls.push_back("modify");
  s->behaviorFlags |= app::kCreateMultithreaded;
  s->swapEffect = app::kSwapEffectDiscard;
  // CreationAndFramesCallInOrder reads this 0 back from the device's present parameters, which
  // shows that changes made here reach the device.
  s->pp.presentationInterval = 0;
  return true;
}
gfx::HResult Created(gfx::Device*, const gfx::SurfaceDesc*, void*) {
  logp->calls.push_back("created");
  return gfx::kOk;
}
gfx::HResult Reset(gfx::Device*, const gfx::SurfaceDesc* bb, void*) {
  logp->calls.push_back("reset");
  logp->resetWidth = bb->width;
  logp->resetHeight = bb->height;
  return gfx::kOk;
}
void Lost(void*) {
  logp->calls.push_back("lost");
}
void Move(double time, float elapsed, void*) {
  logp->calls.push_back("move");
  logp->times.push_back(time);
  logp->elapsed.push_back(elapsed);
}
void Render(gfx::Device*, double, float, void*) {
  logp->calls.push_back("render");
}

// A frame that clears depth on the back buffer when `*withDepth` is set, and draws nothing else.
void ClearDepth(gfx::Device* device, double, float, void* withDepth) {
  // The flag is read anew in each frame, so a test can switch the clear on and off after
  // registering the callback.
  if (*static_cast<const bool*>(withDepth))
    device->Clear(0, nullptr, gfx::ClearFlags::ZBuffer, 0, 1.0f, 0);
}

class FrameworkTest : public ::testing::Test {
 protected:
  // Where there is no video or OpenGL window the test is skipped, not failed.
  void SetUp() override {
    UseHeadlessSdl();
    if (!app::InitVideo()) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
    window_ = app::Window::Create("t", {160, 90}, nullptr);
    if (!window_) GTEST_SKIP() << "no OpenGL window: " << SDL_GetError();
    logp = &log_;
    app::DXUTSetCallbackD3D9DeviceAcceptable(Acceptable);
    app::DXUTSetCallbackDeviceChanging(Modify);
    app::DXUTSetCallbackD3D9DeviceCreated(Created);
    app::DXUTSetCallbackD3D9DeviceReset(Reset);
    app::DXUTSetCallbackD3D9DeviceLost(Lost);
    app::DXUTSetCallbackFrameMove(Move);
    app::DXUTSetCallbackD3D9FrameRender(Render);
    ASSERT_EQ(app::DXUTInit(false, false, nullptr, false), gfx::kOk);
    ASSERT_EQ(app::DXUTSetWindow(window_.get(), window_.get(), window_.get(), false), gfx::kOk);
  }
  void TearDown() override {
    // The framework shuts down while the window it was given and the log its callbacks use still
    // exist. GoogleTest also runs TearDown after a skipped SetUp, and one test shuts down by
    // itself, so this call must work without a device and a second time.
    app::DXUTShutdown();
    window_.reset();
    logp = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // The calls since the last look.
  std::vector<std::string> Take() { return std::exchange(log_.calls, {}); }

  Log log_;
  std::unique_ptr<app::Window> window_;
};

using Calls = std::vector<std::string>;

TEST_F(FrameworkTest, CreationAndFramesCallInOrder) {
  ASSERT_EQ(app::DXUTCreateDevice(true), gfx::kOk);
  EXPECT_EQ(Take(), (Calls{"acceptable", "modify", "created", "reset"}));
  EXPECT_TRUE(log_.formatsChecked) << "the device being judged answers format questions";
  EXPECT_EQ(log_.resetWidth, 160u) << "the back buffer has the client size";
  EXPECT_EQ(log_.resetHeight, 90u);
  ASSERT_NE(app::DXUTGetD3D9Device(), nullptr);
  EXPECT_EQ(app::DXUTGetD3D9Device()->GetPresentParameters().presentationInterval, 0u)
      << "modified settings apply";
  EXPECT_EQ(app::DXUTGetHWND(), window_.get());

  app::DXUTRender3DEnvironment();
  // Lets the clock move on, so that the second frame's time is clearly later than the first's.
  SDL_Delay(20);
  app::DXUTRender3DEnvironment();
  EXPECT_EQ(Take(), (Calls{"move", "render", "move", "render"}));
  ASSERT_EQ(log_.times.size(), 2u);
  EXPECT_GT(log_.times[1], log_.times[0]);
  EXPECT_FLOAT_EQ(log_.elapsed[1], float(log_.times[1] - log_.times[0]));
}

// While rendering is paused, a frame moves and neither draws nor presents: the window keeps the
// frame it shows.
TEST_F(FrameworkTest, AFrameWhileRenderingIsPausedMovesAlone) {
  ASSERT_EQ(app::DXUTCreateDevice(true), gfx::kOk);
  Take();
  const gfx::Device* device = app::DXUTGetD3D9Device();
  app::DXUTRender3DEnvironment();
  // Read after one full frame: the paused frame must leave this count as it is, and the resumed
  // one must raise it by exactly one.
  const uint64_t presented = device->Presented();
  app::DXUTPauseRendering(true);
  app::DXUTRender3DEnvironment();
  EXPECT_EQ(Take(), (Calls{"move", "render", "move"}));
  EXPECT_EQ(device->Presented(), presented);
  app::DXUTPauseRendering(false);
  app::DXUTRender3DEnvironment();
  EXPECT_EQ(Take(), (Calls{"move", "render"}));
  EXPECT_EQ(device->Presented(), presented + 1);
}

TEST_F(FrameworkTest, LossAndResetAroundFrames) {
  ASSERT_EQ(app::DXUTCreateDevice(true), gfx::kOk);
  Take();
  gfx::Device* device = app::DXUTGetD3D9Device();
  device->SimulateLoss();
  app::DXUTRender3DEnvironment();
  // The frame before has reported the loss; this one finds the device still lost and adds no call.
  app::DXUTRender3DEnvironment();
  EXPECT_EQ(Take(), (Calls{"lost"})) << "lost once, no frames while lost";
  device->EndSimulatedLoss();
  // A single frame restores the device and carries on with its move and render. There is no second
  // "created", since the same device is reset.
  app::DXUTRender3DEnvironment();
  EXPECT_EQ(Take(), (Calls{"reset", "move", "render"}));
  EXPECT_EQ(device->TestCooperativeLevel(), gfx::kOk);
}

TEST_F(FrameworkTest, NewBackBufferSizeFollowsTheWindow) {
  ASSERT_EQ(app::DXUTCreateDevice(true), gfx::kOk);
  Take();
  SDL_SetWindowSize(window_->Sdl(), 200, 120);
  app::DXUTRender3DEnvironment();
  EXPECT_EQ(Take(), (Calls{"lost", "reset", "move", "render"}));
  EXPECT_EQ(log_.resetWidth, 200u);
  EXPECT_EQ(log_.resetHeight, 120u);
  // A second frame without a reset shows that the new size was taken over, and is not seen as a
  // change again.
  app::DXUTRender3DEnvironment();
  EXPECT_EQ(Take(), (Calls{"move", "render"}));
}

TEST_F(FrameworkTest, FullScreenOnTheDesktop) {
  ASSERT_EQ(app::DXUTCreateDevice(false), gfx::kOk);
  EXPECT_EQ(Take(), (Calls{"acceptable", "modify", "created", "reset"}));
  EXPECT_TRUE(window_->Fullscreen());
  app::DXUTRender3DEnvironment();  // a size that arrives late still makes a reset, never a stall
  // The desktop's size depends on the machine, so the last reset is compared with the window's own
  // client size and not with fixed numbers.
  const app::WindowSize client = window_->ClientSize();
  EXPECT_EQ(log_.resetWidth, uint32_t(client.width));
  EXPECT_EQ(log_.resetHeight, uint32_t(client.height));
  EXPECT_FALSE(app::DXUTGetD3D9Device()->GetPresentParameters().windowed);
}

// The first frame with depth on the back buffer moves it out of the window, and its Present copies
// it back: the GL driver's shaders for those copies are made with the device, before the first
// frame, so that frame costs the drawing thread no more than a later one like it (without them,
// some tens of milliseconds more).
TEST_F(FrameworkTest, TheFirstFrameWithDepthOnTheBackBufferCostsNoMoreThanALaterOne) {
  bool withDepth = false;
  // Takes the place of Render for this test and passes the address of the flag that the lambda
  // below switches.
  app::DXUTSetCallbackD3D9FrameRender(ClearDepth, &withDepth);
  ASSERT_EQ(app::DXUTCreateDevice(true), gfx::kOk);
  const gfx::Device* device = app::DXUTGetD3D9Device();
  // A plain frame goes first, so that the costs of a first frame as such are not measured along
  // with those of the depth.
  app::DXUTRender3DEnvironment();
  const auto frameWithDepth = [&] {
    withDepth = true;
    const double start = ThreadSeconds();
    app::DXUTRender3DEnvironment();
    // Cleared again so that the frames after this one are plain, which brings the back buffer into
    // the window again.
    withDepth = false;
    return ThreadSeconds() - start;
  };
  ASSERT_TRUE(device->BackBufferInWindow());
  const double first = frameWithDepth();
  EXPECT_FALSE(device->BackBufferInWindow());
  app::DXUTRender3DEnvironment();  // still offscreen
  app::DXUTRender3DEnvironment();  // in the window again
  ASSERT_TRUE(device->BackBufferInWindow());
  // Starts from the same state as the first measurement, with the back buffer in the window, so
  // the two differ only in coming first or later.
  const double later = frameWithDepth();
  // Allows 10 ms of noise: if the later frame takes 0.004 s, a first one of 0.012 s passes and one
  // of 0.030 s fails.
  EXPECT_LT(first, later + 0.010) << "the first took " << first << " s, a later one " << later;
}

TEST_F(FrameworkTest, RefusedOrUnpreparedCreationFails) {
  // The refusal ends creation at once: the other callbacks are not reached and no device is left
  // behind.
  log_.accept = false;
  EXPECT_TRUE(gfx::Failed(app::DXUTCreateDevice(true)));
  EXPECT_EQ(Take(), (Calls{"acceptable"}));
  EXPECT_EQ(app::DXUTGetD3D9Device(), nullptr);
  app::DXUTRender3DEnvironment();
  EXPECT_TRUE(Take().empty()) << "no device, no frame";

  app::DXUTShutdown();
  EXPECT_TRUE(gfx::Failed(app::DXUTCreateDevice(true))) << "before DXUTInit and DXUTSetWindow";
  EXPECT_TRUE(gfx::Failed(app::DXUTSetWindow(nullptr, nullptr, nullptr, false)));
}

}  // namespace
