#pragma once

#include <array>
#include <cstdint>

namespace gfx {
class Device;
}

// The device state the player sets once, right after its device is made, and keeps for the
// whole run: red, green and blue are written, alpha never, on the back buffer and on every
// offscreen target alike. Whatever needs alpha in a target it draws to asks for it in its own
// pass. Tests that draw call this too, so that they draw as the player draws.
void SetPlayerDrawingState(gfx::Device& device);

// How alpha blends while an AlphaWritten lives.
enum class AlphaBlend {
  // By the colour's own factors: for an object's own surface, whose alpha a later pass of the
  // object reads as it drew it.
  kAsColour,
  // As the coverage of what is drawn (gfx::RenderState::CoverageAlpha): a target cleared to
  // transparent then holds in alpha what covers it, blended colour premultiplied by it, and added
  // light covers nothing.
  kCoverage,
};

// Alpha written as well as the colour the mask already lets through, for as long as it lives:
// for an object's own drawing into an offscreen surface whose alpha a later pass reads (a blur
// surface, a line's multiply surface, a ribbon mask), or for a layer of the slide that a reader
// lays over the picture below it by what covers it. The states it found come back when it ends.
// Nothing without a device.
class AlphaWritten {
 public:
  explicit AlphaWritten(gfx::Device* device, AlphaBlend blend = AlphaBlend::kAsColour);
  ~AlphaWritten();
  AlphaWritten(const AlphaWritten&) = delete;
  AlphaWritten& operator=(const AlphaWritten&) = delete;

 private:
  gfx::Device* device_;
  // The colour write mask and the alpha blending it found.
  std::array<uint32_t, 3> saved_{};
};
