#pragma once

#include <cstdint>

class ProjectBuilder;

// The count of the fuzzer's butterflies: a template's count of 3 with its high bytes damaged.
inline constexpr uint32_t kButterflyBombCount = 0xC4FFFFFF;

// Adds a slide (faded in and out over a second, held a minute) of one butterfly object of
// `count` copies at 70 % of the model's size, on the shared library's meshes and wing picture,
// over a dark picture of 320 x 160 made here. The player makes at most the list limit's copies
// of a larger count.
void AddButterflySlide(ProjectBuilder& project, uint32_t count);
