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
constexpr RenderState kAlphaStates[] = {
    RenderState::ColorWriteEnable, RenderState::SeparateAlphaBlendEnable,
    RenderState::SrcBlendAlpha, RenderState::DestBlendAlpha, RenderState::BlendOpAlpha};

}  // namespace

AlphaWritten::AlphaWritten(gfx::Device* device, AlphaBlend blend) : device_(device) {
  static_assert(std::size(kAlphaStates) == std::tuple_size_v<decltype(saved_)>);
  for (size_t i = 0; device_ != nullptr && i < saved_.size(); ++i)
    if (gfx::Failed(device_->GetRenderState(kAlphaStates[i], &saved_[i]))) device_ = nullptr;
  if (device_ == nullptr) return;
  device_->SetRenderState(RenderState::ColorWriteEnable, saved_[0] | gfx::ColorWrite::Alpha);
  const bool coverage = blend == AlphaBlend::kCoverage;
  device_->SetRenderState(RenderState::SeparateAlphaBlendEnable, coverage ? 1 : 0);
  if (!coverage) return;
  device_->SetRenderState(RenderState::SrcBlendAlpha, gfx::Blend::One);
  device_->SetRenderState(RenderState::DestBlendAlpha, gfx::Blend::InvSrcAlpha);
  device_->SetRenderState(RenderState::BlendOpAlpha, gfx::BlendOp::Add);
}

AlphaWritten::~AlphaWritten() {
  for (size_t i = 0; device_ != nullptr && i < saved_.size(); ++i)
    device_->SetRenderState(kAlphaStates[i], saved_[i]);
}
