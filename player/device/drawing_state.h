#pragma once

#include <cstdint>

namespace gfx {
class Device;
}

// The device state the player sets once, right after its device is made, and keeps for the
// whole run: red, green and blue are written, alpha never, on the back buffer and on every
// offscreen target alike. Whatever needs alpha in a target it draws to asks for it in its own
// pass. Tests that draw call this too, so that they draw as the player draws.
void SetPlayerDrawingState(gfx::Device& device);

// Alpha written as well as the colour the mask already lets through, for as long as it lives:
// for an object's own drawing into an offscreen surface whose alpha a later pass reads (a blur
// surface, a line's multiply surface, a ribbon mask). The mask it found comes back when it ends.
// Nothing without a device.
class AlphaWritten {
 public:
  explicit AlphaWritten(gfx::Device* device);
  ~AlphaWritten();
  AlphaWritten(const AlphaWritten&) = delete;
  AlphaWritten& operator=(const AlphaWritten&) = delete;

 private:
  gfx::Device* device_;
  uint32_t saved_ = 0;
};
