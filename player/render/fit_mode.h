#pragma once

// How a picture is fitted into its view. Passed on, stored and compared as an int; a value that
// is none of the named ones stretches like kFitStretch.
enum FitMode : int {
  kFitStretch = 0,      // stretched over the view
  kFitInside = 1,       // whole, its aspect kept, with bars
  kFitFill = 2,         // filling the view, its aspect kept, cropped
  kFitWholeTarget = 3,  // stretched over the whole target: world matrices as given, no camera
};
