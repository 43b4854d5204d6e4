#pragma once

// A mesh as the mesh reading thread has it from its reader: a grid of across x across vertices
// at uneven heights, two faces to a cell.
#include <cstdint>

#include "platform/gfx/mesh/mesh.h"

namespace test_support {

inline gfx::Mesh GridMesh(uint32_t across) {
  gfx::Mesh mesh;
  for (uint32_t y = 0; y < across; ++y)
    for (uint32_t x = 0; x < across; ++x)
      mesh.vertices.push_back({{float(x), float(y), float((x * y) % 7)}, {}, {}});
  for (uint32_t y = 0; y + 1 < across; ++y)
    for (uint32_t x = 0; x + 1 < across; ++x) {
      const uint32_t v = y * across + x;
      mesh.indices.insert(mesh.indices.end(),
                          {v, v + 1, v + across, v + 1, v + across + 1, v + across});
      mesh.attributes.insert(mesh.attributes.end(), {0, 0});
    }
  return mesh;
}

}  // namespace test_support
