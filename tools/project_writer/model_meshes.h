#pragma once

#include <cstdint>
#include <vector>

// Text .x data of the models the benchmarks and the scenes an author makes draw, textured and on
// at most 65,535 vertices (the most the player draws of one mesh).

// A bent sheet of `faces` triangles (faces past what its grid holds are its faces again, wound
// the other way), 1 wide and 2 high about the origin.
std::vector<uint8_t> ModelMesh(uint32_t faces);

// A closed torus of `faces` triangles about the z axis, `radius` from its centre to the middle of
// its tube (the tube a third of that): a ring of quads as fine as `faces` asks and 65,535
// vertices allow, the last quads of its last ring left out where `faces` is not even over the
// grid. A model of more faces than 65,535 vertices close (131,070) holds its faces again from
// the first, wound the same way, as any mesh of so many faces on so few vertices covers itself.
std::vector<uint8_t> TorusMesh(uint32_t faces, float radius);
