#pragma once

class ProjectBuilder;

// The shape of a node tree that asks for far more particles than a scene shows: a fan of
// `fan` blank particles on the root, `spread` blank children on each, and on every one of those
// a fractal line of `level` levels and a random line of 2^level segments; with `explode`, also
// an exploding picture of 10 pieces whose wholes and pieces carry a fractal line each. A slide
// holds `trees` such systems.
struct TreeBombShape {
  unsigned fan = 512;
  unsigned spread = 256;
  unsigned level = 3;
  bool explode = false;
  unsigned trees = 1;
};

// Adds a slide (faded in and out over a second, held a minute) that shows `trees` such systems on
// a dark picture of 320 x 160, their lines a white band added to it. The pictures are made here.
void AddTreeBombSlide(ProjectBuilder& project, const TreeBombShape& shape);
