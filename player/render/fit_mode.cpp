/*
 * Sizes a frame for its view by comparing their aspects.
 */
#include "player/render/fit_mode.h"

FittedSize FitFrame(float viewW, float viewH, float frameW, float frameH, int mode) {
  if (!(frameW > 0.0f) || !(frameH > 0.0f) || !(viewW > 0.0f) || !(viewH > 0.0f) ||
      (mode != kFitInside && mode != kFitFill))
    return {viewW, viewH};
  const float a = frameH / frameW;
  // 1600x900 in 800x600 compares 0.5625 with 0.75: inside gives 800x450, fill about 1067x600.
  const bool barsLeftRight = mode == kFitInside ? a > viewH / viewW : a <= viewH / viewW;
  return barsLeftRight ? FittedSize{viewH / a, viewH} : FittedSize{viewW, a * viewW};
}
