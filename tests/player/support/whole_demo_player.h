#pragma once

#include <GL/glcorearb.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/startup/thread_slots.h"
#include "core/zkw_string.h"
#include "platform/app/dxut.h"
#include "platform/app/message_pump.h"
#include "platform/app/window.h"
#include "platform/gfx/device.h"
#include "player/document/doc_res_manager.h"
#include "player/project/load_project.h"
#include "player/scene/ds_slide_container.h"
#include "player/scene/ds_slide_show_light.h"
#include "player/shell/device_callbacks.h"
#include "player/shell/player_window.h"
#include "player/shell/scene_player.h"

// The player as users start it, on its own demo (or the project given), in a window of the given
// size; for the tests, the benchmarks and the tools that play the whole demo. The caller chooses
// the video driver (the offscreen one, headless) and registers the classes first. Frames go through
// the player's own frame callbacks with a clock the caller sets, so that every slide can be reached
// at once.
class WholeDemoPlayer {
 public:
  WholeDemoPlayer(int width, int height,
                  const std::optional<std::filesystem::path>& project = std::nullopt) {
    if (!app::InitVideo()) return;
    window_ = app::Window::Create("player", {width, height}, PlayerWndProc);
    if (!window_ || !InitPlayer(window_.get(), project) || !GetScenePlayer().scene) return;
    device_ = app::DXUTGetD3D9Device();
  }
  ~WholeDemoPlayer() {
    GetScenePlayer().Shutdown();
    window_.reset();
    app::Message m;
    while (app::MessageQueue::Main().Peek(m)) {
    }
  }
  // `project` played in a window of `width` x `height`, as the player plays its own demo: a
  // project file the player is given fills the screen, which headless is always 1024 x 768.
  struct InWindow {};
  WholeDemoPlayer(int width, int height, const std::filesystem::path& project, InWindow)
      : WholeDemoPlayer(width, height) {
    if (!Ready()) return;
    ScenePlayer& player = GetScenePlayer();
    player.scene.reset();
    RenderContextTlsSlot::Set(&MainRenderContext());
    player.scene = LoadProject(project);
    player.embeddedId = 0;
    player.StartPlayback(project.string());
    for (const auto& slide : player.scene->slides)
      if (slide) slide->SetFitMode(player.fitMode);
  }
  WholeDemoPlayer(const WholeDemoPlayer&) = delete;
  WholeDemoPlayer& operator=(const WholeDemoPlayer&) = delete;

  // The window exists, the player started and the device is there.
  bool Ready() const { return device_ != nullptr; }
  gfx::Device* Device() const { return device_; }
  DS_SlideShow_Light& Scene() const { return *GetScenePlayer().scene; }

  // The slide's name for messages: its index and stored name.
  std::string SlideName(size_t index) const {
    const auto& slide = Scene().slides.at(index);
    return "slide " + std::to_string(index) + " \"" + (slide ? ToUtf8(slide->name.Value()) : "") +
           "\"";
  }

  // The frame move alone at time t through the player's callback: objects, timelines and the
  // camera step on, nothing is drawn; the pictures the show asked for are decoded then.
  void Move(double t) {
    const float elapsed = lastTime_ < 0.0 ? 0.0f : float(t - lastTime_);
    lastTime_ = t;
    OnFrameMove(t, elapsed, nullptr);
    if (DS_DocResManager* document = CurrentDocument()) document->FinishFiles();
  }

  // One frame at time t through the player's callbacks, presented; answers the first GL error
  // the frame left (GL_NO_ERROR when none).
  uint32_t Frame(double t) {
    const float elapsed = lastTime_ < 0.0 ? 0.0f : float(t - lastTime_);
    Move(t);
    OnD3D9FrameRender(device_, t, elapsed, nullptr);
    device_->Present();
    uint32_t first = GL_NO_ERROR;
    for (GLenum error = device_->Gl().GetError(); error != GL_NO_ERROR;
         error = device_->Gl().GetError())
      if (first == GL_NO_ERROR) first = error;
    return first;
  }

  // The back buffer's pixels for comparing frames: 0xAABBGGRR, the top row first. One read
  // straight into the answer: the surface's own read also swaps the channels, which under the
  // sanitizers takes longer than drawing a frame. A frame drawn in the window holds its bottom
  // row first and one drawn off screen its top row (a frame moves off screen when a draw needs
  // the depth surface): the rows of the first are turned over, so that frames of either place
  // compare.
  std::vector<uint32_t> Pixels() const {
    gfx::ComPtr<gfx::Surface> backBuffer;
    std::vector<uint32_t> pixels;
    if (gfx::Failed(device_->GetBackBuffer(0, 0, gfx::BackBufferType::Mono, backBuffer.Put())) ||
        !device_->BindForRead(backBuffer.Get()))
      return pixels;
    const size_t width = backBuffer->Width(), height = backBuffer->Height();
    pixels.resize(width * height);
    device_->Gl().ReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE,
                             pixels.data());
    if (device_->BackBufferInWindow())
      for (size_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(pixels.begin() + std::ptrdiff_t(top * width),
                         pixels.begin() + std::ptrdiff_t((top + 1) * width),
                         pixels.begin() + std::ptrdiff_t(bottom * width));
    return pixels;
  }

  // The frame at the time of the last one drawn again through the player's render callback,
  // not presented, with nothing moved: what the scene draws at that moment, as it is now.
  void Redraw() { OnD3D9FrameRender(device_, lastTime_, 0.0f, nullptr); }

 private:
  std::unique_ptr<app::Window> window_;
  gfx::Device* device_ = nullptr;
  double lastTime_ = -1.0;
};
