#pragma once

#include <cstdint>

#include "core/link/builtin_links.h"

// The player's built-in effects by resource id, each named after its file in assets/effects
// (whose README lists them with what uses them). Projects store these ids: never renumber one.
// Link one with BuiltinEffect(id).

// Ids the objects' links name.
inline constexpr int64_t kHeatDistortionEffect = 63;
inline constexpr int64_t kBackgroundCopyEffect = 75;
inline constexpr int64_t kLightEffect = 76;
inline constexpr int64_t kWavesEffect = 77;
inline constexpr int64_t kPatternEffect = 78;
inline constexpr int64_t kUnderwaterEffect = 88;
inline constexpr int64_t kWaterEffect = 90;
inline constexpr int64_t kMoveEffect = 91;
inline constexpr int64_t kFireEffect = 92;
inline constexpr int64_t kGlowSpritesEffect = 97;
inline constexpr int64_t kExpandEffect = 102;
inline constexpr int64_t kRadialWaveEffect = 103;
inline constexpr int64_t kBlendNormalEffect = 116;
inline constexpr int64_t kRadialGlowEffect = 185;
inline constexpr int64_t kLightBlendEffect = 190;
inline constexpr int64_t kQuadTextEffect = 198;
inline constexpr int64_t kBlurGlowEffect = 202;
inline constexpr int64_t kNodeTreePicturesEffect = 306;

// Our ids, for links without a known id: 1801-1899 generators.
inline constexpr int64_t kGeneratorMaskEffect = 1801;
inline constexpr int64_t kGeneratorTwoMasksEffect = 1802;
inline constexpr int64_t kExplosionEffect = 1803;
inline constexpr int64_t kPlantEffect = 1804;
inline constexpr int64_t kGeneratorLayerEffect = 1805;

// 1901-1999 text.
inline constexpr int64_t kSpriteTextEffect = 1901;
inline constexpr int64_t kFlatTextEffect = 1902;

// 2101-2199 brushes.
inline constexpr int64_t kRotationEffect = 2101;
inline constexpr int64_t kBendEffect = 2102;
inline constexpr int64_t kQuorbelRadialEffect = 2103;
inline constexpr int64_t kQuorbelVorticalEffect = 2104;
inline constexpr int64_t kPerspectiveEffect = 2105;
inline constexpr int64_t kStretchEffect = 2106;
inline constexpr int64_t kColorShiftEffect = 2111;
inline constexpr int64_t kSaturationWaveEffect = 2112;
inline constexpr int64_t kDayToNightEffect = 2113;
inline constexpr int64_t kEraseLayerEffect = 2114;
inline constexpr int64_t kBlurLayerEffect = 2115;
inline constexpr int64_t kBumpEffect = 2116;
inline constexpr int64_t kQuorbelLinearEffect = 2150;
inline constexpr int64_t kWaterfallEffect = 2151;
inline constexpr int64_t kCloudsEffect = 2152;
