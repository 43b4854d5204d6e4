/*
 * Derives the angle's drawing data in a fixed order, since each step uses results of the earlier
 * ones.
 */
#include "core/param/smart_angle.h"

#include "core/math/angles.h"
#include "platform/math/d3dx_math.h"

void ZKW_SmartAngle::Recompute() {
  radians_ = DegreesToRadians180(static_cast<float>(Value()));
  D3DXMatrixRotationZ(&matrix_, -radians_);
  const D3DXVECTOR4 unitX(1, 0, 0, 0);
  D3DXVec4Transform(&direction_, &unitX, &matrix_);
  D3DXMatrixTranspose(&transposed_, &matrix_);
}
