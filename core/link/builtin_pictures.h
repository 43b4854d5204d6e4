#pragma once

#include <cstdint>

#include "core/link/builtin_links.h"

// Built-in pictures that several places link, by resource id (drawn by
// tools/make_builtin_pictures.py). Projects store these ids: never renumber one. Link one with
// BuiltinPicture(id).
inline constexpr int64_t kSoftDotPicture = 2;            // a white soft dot
inline constexpr int64_t kDefaultBackgroundPicture = 5;  // a renderer's picture until it has one
inline constexpr int64_t kFlameBandPicture = 7;          // the flame renderer's fire band
inline constexpr int64_t kFireNoisePicture = 8;          // the fire's tileable noise
inline constexpr int64_t kHeatBumpPicture = 62;          // the heat distortion's bump tile
inline constexpr int64_t kRadialGradientPicture = 66;
inline constexpr int64_t kClockDialPicture = 71;
inline constexpr int64_t kNoisePicture = 74;        // tileable noise
inline constexpr int64_t kGlowPicture = 75;         // a white glow
inline constexpr int64_t kLightBeamPicture = 76;    // a beam of light
inline constexpr int64_t kFlarePicture = 78;        // a lens flare
inline constexpr int64_t kSparklePicture = 79;      // a white four-ray sparkle
inline constexpr int64_t kStarPicture = 80;         // a white six-pointed star
inline constexpr int64_t kWarmDotPicture = 84;      // a soft warm-white dot
inline constexpr int64_t kFineNoisePicture = 86;    // tileable noise of a finer grain
inline constexpr int64_t kCloudPicture = 87;        // tileable pale-blue cloud noise
inline constexpr int64_t kReliefBumpPicture = 89;   // the bump tile of a gentle relief
inline constexpr int64_t kFirePatternPicture = 93;  // the fire brush's pattern
inline constexpr int64_t kBlueBoltPicture = 95;     // a white bolt with a blue halo
inline constexpr int64_t kOrangeBoltPicture = 98;   // a warm bolt with an orange halo
