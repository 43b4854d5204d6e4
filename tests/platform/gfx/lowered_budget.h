#pragma once

#include <cstdint>

#include "platform/gfx/frame_draw_budget.h"

// The draw budget a frame starts with, lowered for a test while this lives and raised back after.
class LoweredBudget {
 public:
  explicit LoweredBudget(uint64_t cost) { gfx::FrameDrawBudget::Lower(cost); }
  ~LoweredBudget() { gfx::FrameDrawBudget::Lower(gfx::FrameDrawBudget::kPerFrame); }
  LoweredBudget(const LoweredBudget&) = delete;
  LoweredBudget& operator=(const LoweredBudget&) = delete;
};
