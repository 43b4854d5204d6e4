#include "player/device/drawing_state.h"

#include "platform/gfx/device.h"

void SetPlayerDrawingState(gfx::Device& device) {
  device.SetRenderState(gfx::RenderState::ColorWriteEnable, 7);
}

AlphaWritten::AlphaWritten(gfx::Device* device) : device_(device) {
  if (device_ != nullptr &&
      gfx::Failed(device_->GetRenderState(gfx::RenderState::ColorWriteEnable, &saved_)))
    device_ = nullptr;
  if (device_ != nullptr)
    device_->SetRenderState(gfx::RenderState::ColorWriteEnable, saved_ | gfx::ColorWrite::Alpha);
}

AlphaWritten::~AlphaWritten() {
  if (device_ != nullptr) device_->SetRenderState(gfx::RenderState::ColorWriteEnable, saved_);
}
