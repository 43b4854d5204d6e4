#pragma once

#include "platform/gfx/device_state.h"
#include "platform/gfx/ff_shader.h"

namespace gfx {

// What a pixel of a fixed-function draw costs the frame's draw budget, in its unit: a blended
// pixel of one texture read bilinearly at wrapping coordinates. The software rasteriser spends on
// a pixel what it reads back to blend, and what each texture it samples costs, which grows with
// the filter and with coordinates that mirror or stop at a border (bench/platform/draw_cost_bench
// measures each).
double FixedFillCost(const DeviceState& state, const FfKey& key);

}  // namespace gfx
