#pragma once

// How a picture is fitted into its view. Passed on, stored and compared as an int; a value that
// is none of the named ones stretches like kFitStretch.
enum FitMode : int {
  kFitStretch = 0,      // stretched over the view
  kFitInside = 1,       // whole, its aspect kept, with bars
  kFitFill = 2,         // filling the view, its aspect kept, cropped
  kFitWholeTarget = 3,  // stretched over the whole target: world matrices as given, no camera
};

// The size a frame of `frameW` x `frameH` takes in a view of `viewW` x `viewH` in fit mode `mode`:
// the view's own size where the frame is stretched over it, or where either has no area.
struct FittedSize {
  float width = 0.0f, height = 0.0f;
};
FittedSize FitFrame(float viewW, float viewH, float frameW, float frameH, int mode);
