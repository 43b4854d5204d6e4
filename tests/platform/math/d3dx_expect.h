/*
 * Compares vectors and matrices with an absolute tolerance for gtest; failures are non-fatal, so
 * every differing component is reported, matrix cells with their zero-based row and column.
 */
#pragma once

#include <gtest/gtest.h>

#include "platform/math/d3dx_math.h"

// Component-wise closeness of vectors and matrices.
inline void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float eps = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

inline void ExpectNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected, float eps = 1e-5f) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(actual(r, c), expected(r, c), eps) << r << "," << c;
}
