#pragma once

#include <cstdint>

#include "platform/gfx/frame_draw_budget.h"

// The draw budget a frame starts with, lowered for a test while this lives; the level found comes
// back after, so that the tests after it run at the level they would alone.
class LoweredBudget {
 public:
  explicit LoweredBudget(uint64_t cost) : found_(gfx::FrameDrawBudget::PerFrame()) {
    gfx::FrameDrawBudget::Lower(cost);
  }
  ~LoweredBudget() { gfx::FrameDrawBudget::SetPerFrame(found_); }
  LoweredBudget(const LoweredBudget&) = delete;
  LoweredBudget& operator=(const LoweredBudget&) = delete;

 private:
  uint64_t found_;
};

// No draw budget while this lives; the level found comes back after.
class UnboundedBudget {
 public:
  UnboundedBudget() : found_(gfx::FrameDrawBudget::PerFrame()) {
    gfx::FrameDrawBudget::SetPerFrame(UINT64_MAX);
  }
  ~UnboundedBudget() { gfx::FrameDrawBudget::SetPerFrame(found_); }
  UnboundedBudget(const UnboundedBudget&) = delete;
  UnboundedBudget& operator=(const UnboundedBudget&) = delete;

 private:
  uint64_t found_;
};
