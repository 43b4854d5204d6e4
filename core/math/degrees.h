#pragma once

// Degrees to radians, as the stored angles of projects are turned (the float the editor used).
inline constexpr float kRadiansPerDegree = 0.017453292f;
