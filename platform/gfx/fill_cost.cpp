#include "platform/gfx/fill_cost.h"

#include <algorithm>

namespace gfx {

namespace {

// A pixel's own work, written over the target or blended with what it holds.
constexpr double kWritten = 0.3, kBlended = 0.5;
// The first texture a pixel samples, and each one after it.
constexpr double kFirstTexture = 0.5, kFurtherTexture = 0.25;
// A texture read of the nearest texel instead of four.
constexpr double kNearest = 0.55;

// What reading at coordinates that leave the texture costs against wrapping them.
double AddressCost(uint32_t address) {
  switch (address) {
    case TextureAddress::Clamp:
      return 1.15;
    case TextureAddress::Mirror:
    case TextureAddress::Border:
      return 1.55;
    default:
      return 1.0;
  }
}

}  // namespace

double FixedFillCost(const DeviceState& state, const FfKey& key) {
  double cost = state.Get(RenderState::AlphaBlendEnable) != 0 ? kBlended : kWritten;
  double texture = kFirstTexture;
  for (int i = 0; i < key.stageCount; ++i) {
    if (key.stages[i].textured == 0) continue;
    const bool nearest = state.Get(i, SamplerState::MinFilter) <= TextureFilter::Point &&
                         state.Get(i, SamplerState::MagFilter) <= TextureFilter::Point;
    const double address = std::max(AddressCost(state.Get(i, SamplerState::AddressU)),
                                    AddressCost(state.Get(i, SamplerState::AddressV)));
    cost += texture * (nearest ? kNearest : 1.0) * address;
    texture = kFurtherTexture;
  }
  return cost;
}

}  // namespace gfx
