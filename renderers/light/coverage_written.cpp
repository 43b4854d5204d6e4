// Alpha written as coverage in the view of a layer or of an object drawn alone, and as the
// device's own in the views objects push inside it for surfaces of their own.
#include <utility>

#include "platform/gfx/device.h"
#include "player/device/device_values.h"
#include "renderers/light/ds_2d_light.h"

DS_2D_Light::CoverageWritten::CoverageWritten(DS_2D_Light& renderer)
    : renderer_(renderer),
      alpha_(CurrentDevice(), AlphaBlend::kCoverage),
      outerDepth_(std::exchange(renderer.coverageDepth_, renderer.savedViews.size())) {}

DS_2D_Light::CoverageWritten::~CoverageWritten() {
  renderer_.coverageDepth_ = outerDepth_;
}

void DS_2D_Light::ApplyCoverageAlpha() {
  gfx::Device* device = CurrentDevice();
  if (!coverageDepth_ || device == nullptr) return;
  device->SetRenderState(gfx::RenderState::CoverageAlpha,
                         savedViews.size() == *coverageDepth_ ? 1 : 0);
}
