/*
 * Draws random vectors by rotating one that lies along +x, taking its randomness from the shared
 * crt_rand sequence.
 */
#include "core/math/random_direction.h"

#include "core/crt_rand.h"
#include "core/math/angles.h"
#include "platform/math/d3dx_math.h"

D3DXVECTOR3* RandomDirection2D(D3DXVECTOR3* out, float length, float a, float b) {
  const float angle = a + crt_rand_unit() * (b - a);
  D3DXMATRIX rotation;
  // An angle of 90 turns (length, 0, 0) to (0, -length, 0).
  D3DXMatrixRotationZ(&rotation, DegreesToRadians180(-angle));
  const D3DXVECTOR3 v(length, 0, 0);
  return D3DXVec3TransformCoord(out, &v, &rotation);
}

D3DXVECTOR3* RandomDirection3D(D3DXVECTOR3* out, float length, float a, float b) {
  const float s = b - a;
  RandomDirection2D(out, length, a, b);
  // Centred on zero: a = 10 and b = 70 tilt by -30 to 30 degrees.
  const float tilt = crt_rand_unit() * s - s / 2.0f;
  D3DXMATRIX rotation;
  D3DXMatrixRotationY(&rotation, DegreesToRadians180(tilt));
  return D3DXVec3TransformCoord(out, out, &rotation);
}
