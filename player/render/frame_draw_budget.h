#pragma once

#include <cstdint>

// What the copies a slide's frame draws may cost, all its objects together: the quads of sprites,
// particles and glyphs, the triangles of ribbon meshes, the placed copies of 3D models. Counts
// of copies are capped by the list limit, which bounds memory; this bounds what a frame costs.
// The software renderer's time grows with the triangles it sets up and with the draw calls it is
// given, so the budget is counted in triangles, and a draw call costs kTrianglesPerDraw on top
// of its triangles (what llvmpipe spends on a call of its own, against a triangle of a call).
//
// The draws take from the budget in the frame's order: an object drawn later gets what the ones
// before it left, and an object at the budget draws its first copies (its first quads, the first
// triangles of its mesh, the copies it made first), then none. A draw the budget refuses is not
// made. Only the draws made while a frame of this thread lives (FrameDrawBudget::Frame) take from
// it; others are not bounded.
class FrameDrawBudget {
 public:
  // 370 times what the demo's busiest frame spends: no scene that plays at a frame rate meets it.
  static constexpr uint64_t kTrianglesPerFrame = uint64_t{1} << 21;
  static constexpr uint64_t kTrianglesPerDraw = 8;

  // The budget each frame starts with: kTrianglesPerFrame, unless a host lowered it (a test that
  // draws a frame at the budget). Never above kTrianglesPerFrame.
  static uint64_t PerFrame();
  static void Lower(uint64_t triangles);

  // While it lives, this thread's draws take from a whole budget; the frame that was in force
  // before it (none: unbounded draws) comes back when it ends.
  class Frame {
   public:
    Frame();
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

   private:
    bool outerActive_;
    uint64_t outerStart_;
    uint64_t outerLeft_;
    bool outerCut_;
  };

  // Of `pieces` pieces of `trianglesEach` triangles each drawn by one draw call (a batch's quads,
  // a mesh's triangles), how many the frame still draws: the first ones, taken from the budget.
  static uint64_t TakeInOneDraw(uint64_t pieces, uint64_t trianglesEach);
  // Of `copies` copies that cost `costEach` each (the DrawCost of each of their draws, summed),
  // how many the frame still draws: the first ones, taken from the budget.
  static uint64_t TakeCopies(uint64_t copies, uint64_t costEach);
  // What a draw call of `triangles` triangles costs.
  static constexpr uint64_t DrawCost(uint64_t triangles) { return triangles + kTrianglesPerDraw; }

  // What the last frame of this thread that ended spent, and whether it refused a draw.
  struct Spending {
    uint64_t triangles = 0;
    bool cut = false;
  };
  static Spending LastFrame();
};
