#pragma once

namespace gfx {
class Device;
}

// The device state the player sets once, right after its device is made, and keeps for the
// whole run: red, green and blue are written, alpha never, on the back buffer and on every
// offscreen target alike. Whatever needs alpha in a target it draws to asks for it in its own
// pass. Tests that draw call this too, so that they draw as the player draws.
void SetPlayerDrawingState(gfx::Device& device);
