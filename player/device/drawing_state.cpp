#include "player/device/drawing_state.h"

#include "platform/gfx/device.h"

void SetPlayerDrawingState(gfx::Device& device) {
  device.SetRenderState(gfx::RenderState::ColorWriteEnable, 7);
}
