/*
 * Sets the channels that drawing writes, and adds alpha to them for the lifetime of an
 * AlphaWritten, whose destructor puts back the states its constructor saved.
 */
#include "player/device/drawing_state.h"

#include <iterator>
#include <tuple>

#include "platform/gfx/device.h"

void SetPlayerDrawingState(gfx::Device& device) {
  device.SetRenderState(gfx::RenderState::ColorWriteEnable, 7);
}

namespace {

using gfx::RenderState;

// The states an AlphaWritten sets, in the order it saves them.
constexpr RenderState kAlphaStates[] = {RenderState::ColorWriteEnable,
                                        RenderState::SeparateAlphaBlendEnable,
                                        RenderState::CoverageAlpha};

}  // namespace

AlphaWritten::AlphaWritten(gfx::Device* device, AlphaBlend blend) : device_(device) {
  static_assert(std::size(kAlphaStates) == std::tuple_size_v<decltype(saved_)>);
  // Every state is read before one is changed: a failed read clears device_, which ends the loop
  // and leaves the destructor nothing to restore.
  for (size_t i = 0; device_ != nullptr && i < saved_.size(); ++i)
    if (gfx::Failed(device_->GetRenderState(kAlphaStates[i], &saved_[i]))) device_ = nullptr;
  if (device_ == nullptr) return;
  // Alpha joins the saved mask, so a color channel that was off stays off.
  device_->SetRenderState(RenderState::ColorWriteEnable, saved_[0] | gfx::ColorWrite::Alpha);
  device_->SetRenderState(RenderState::SeparateAlphaBlendEnable, 0);
  device_->SetRenderState(RenderState::CoverageAlpha, blend == AlphaBlend::kCoverage ? 1 : 0);
}

AlphaWritten::~AlphaWritten() {
  for (size_t i = 0; device_ != nullptr && i < saved_.size(); ++i)
    device_->SetRenderState(kAlphaStates[i], saved_[i]);
}
