/*
 * Turns whole-degree angles into vectors about Z: a cached direction and perpendicular, and random
 * directions within a spread.
 */
#include "core/param/media_direction.h"

#include "core/crt_rand.h"
#include "core/math/angles.h"
#include "platform/math/d3dx_math.h"

void MediaDirection::Recompute() {
  D3DXMatrixRotationZ(&matrix_, DegreesToRadians180(static_cast<float>(Value())));
  // With w 0 the vectors take only the rotation.
  const D3DXVECTOR4 unitX(1, 0, 0, 0);
  const D3DXVECTOR4 unitY(0, 1, 0, 0);
  D3DXVec4Transform(&direction_, &unitX, &matrix_);
  D3DXVec4Transform(&perpendicular_, &unitY, &matrix_);
}

D3DXVECTOR3 MediaSector::RandomDirection() const {
  const float s = static_cast<float>(spread.Value());
  const float r = crt_rand_unit();
  // Maps r from 0..1 onto -s..s: s = 30 and r = 0.25 give -15.
  const float offset = r * (s - -s) + -s;
  // Subtracting from 360 reverses the turn: direction 90 with offset -15 gives 285, the same as
  // -75.
  const float degrees = 360.0f - (static_cast<float>(Value()) + offset);
  D3DXMATRIX rotation;
  D3DXMatrixRotationZ(&rotation, DegreesToRadians180(degrees));
  const D3DXVECTOR3 unitX(1, 0, 0);
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &unitX, &rotation);
  return out;
}
