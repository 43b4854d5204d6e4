#pragma once

// The value a stored draw of the C library generator stands for.
inline float Unit(int draw) {
  return static_cast<float>(draw) / 32767.0f;
}
