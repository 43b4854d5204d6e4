#pragma once

#include <cstdint>

class ProjectBuilder;

// The count of the fuzzer's butterflies: a template's count of 3 with its high bytes damaged.
inline constexpr uint32_t kButterflyBombCount = 0xC4FFFFFF;

// Adds `slides` slides (each faded in and out over a second, held a minute) of one butterfly
// object of `count` copies at 70 % of the model's size, on the shared library's meshes and wing
// picture, over one dark picture of 320 x 160 made here and stored once. The player makes at
// most the list limit's copies of a larger count.
void AddButterflySlides(ProjectBuilder& project, unsigned slides, uint32_t count);
inline void AddButterflySlide(ProjectBuilder& project, uint32_t count) {
  AddButterflySlides(project, 1, count);
}
