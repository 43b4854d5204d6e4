#pragma once

#include <numbers>

// Pi as a float, and the two turns the code takes from it (exactly 2 pi and pi / 2 of it).
inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kTwoPi = 2.0f * kPi;
inline constexpr float kHalfPi = kPi / 2.0f;

// Degrees to radians, as the stored angles of projects are turned (the float the editor used).
inline constexpr float kRadiansPerDegree = 0.017453292f;

// Degrees to radians in the three forms the stored angles are turned with. Their results can
// differ in the last bit of a float, and pictures and stored values show it: each caller keeps
// the form its angle is turned with, the same operations in the same order.
// degrees x 2 x pi / 360
inline float DegreesToRadians360(float degrees) {
  return degrees * 2.0f * kPi / 360.0f;
}
// degrees x pi / 180
inline float DegreesToRadians180(float degrees) {
  return degrees * kPi / 180.0f;
}
// degrees x 0.017453292
inline float DegreesToRadiansFactor(float degrees) {
  return degrees * kRadiansPerDegree;
}
