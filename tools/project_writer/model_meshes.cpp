#include "tools/project_writer/model_meshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr uint32_t kMostVertices = 65'535;

struct Corner {
  float x, y, z, u, v;
};

using Face = std::array<uint32_t, 3>;

// Text .x of one mesh named `name`: its corners' positions, then `faceCount` faces (face(i) for
// the i-th), then the corners' texture coordinates.
template <class FaceOf>
std::vector<uint8_t> XText(const char* name, const std::vector<Corner>& corners, uint32_t faceCount,
                           FaceOf face) {
  std::string x = std::string("xof 0303txt 0032\nMesh ") + name + " {\n" +
                  std::to_string(corners.size()) + ";\n";
  char line[96];
  for (size_t i = 0; i < corners.size(); ++i) {
    const Corner& c = corners[i];
    std::snprintf(line, sizeof line, "%.5f;%.5f;%.5f;%s\n", c.x, c.y, c.z,
                  i + 1 == corners.size() ? ";" : ",");
    x += line;
  }
  x += std::to_string(faceCount) + ";\n";
  for (uint32_t f = 0; f < faceCount; ++f) {
    const Face indices = face(f);
    std::snprintf(line, sizeof line, "3;%u,%u,%u;%s\n", indices[0], indices[1], indices[2],
                  f + 1 == faceCount ? ";" : ",");
    x += line;
  }
  x += "MeshTextureCoords {\n" + std::to_string(corners.size()) + ";\n";
  for (size_t i = 0; i < corners.size(); ++i) {
    std::snprintf(line, sizeof line, "%.5f;%.5f;%s\n", corners[i].u, corners[i].v,
                  i + 1 == corners.size() ? ";" : ",");
    x += line;
  }
  x += "}\n}\n";
  return {x.begin(), x.end()};
}

}  // namespace

std::vector<uint8_t> ModelMesh(uint32_t faces) {
  // A grid of side x side vertices, 2 (side - 1)^2 faces, within 16-bit indices.
  uint32_t side = 2;
  while (side < 255 && 2 * (side - 1) * (side - 1) < faces)
    ++side;
  std::vector<Corner> corners;
  for (uint32_t row = 0; row < side; ++row) {
    for (uint32_t column = 0; column < side; ++column) {
      const float u = float(column) / float(side - 1), v = float(row) / float(side - 1);
      const float z = 0.15f * std::sin(6.0f * u) * std::cos(4.0f * v);
      corners.push_back({u - 0.5f, 2.0f * v - 1.0f, z, u, v});
    }
  }
  const uint32_t cells = (side - 1) * (side - 1);
  return XText("Sheet", corners, faces, [&](uint32_t f) {
    const uint32_t cell = (f / 2) % cells, row = cell / (side - 1), column = cell % (side - 1);
    const uint32_t a = row * side + column, b = a + 1, c = a + side, d = c + 1;
    // Past the grid's own faces, the grid again wound the other way.
    const bool again = f >= 2 * cells;
    const bool first = f % 2 == 0;
    uint32_t i0 = a, i1 = first ? c : b, i2 = first ? b : c;
    if (!first) i0 = d;
    if (again) std::swap(i1, i2);
    return Face{i0, i1, i2};
  });
}

std::vector<uint8_t> TorusMesh(uint32_t faces, float radius) {
  faces = std::max(faces, 1u);
  // Quads around the tube (segments) and rings of them around the axis, three rings a segment,
  // each ring and segment closed by a seam of its own vertices: (rings + 1) (segments + 1).
  const uint32_t closed = std::min(faces, 2 * kMostVertices);
  const uint32_t segments = std::max(3u, uint32_t(std::lround(std::sqrt(double(closed) / 6.0))));
  const uint32_t mostRings = std::max(1u, kMostVertices / (segments + 1) - 1);
  const uint32_t rings = std::min(mostRings, (faces + 2 * segments - 1) / (2 * segments));
  const float tube = radius / 3.0f;
  constexpr float kTurn = 6.28318531f;
  std::vector<Corner> corners;
  for (uint32_t ring = 0; ring <= rings; ++ring) {
    const float around = kTurn * float(ring) / float(rings);
    for (uint32_t segment = 0; segment <= segments; ++segment) {
      const float across = kTurn * float(segment) / float(segments);
      const float reach = radius + tube * std::cos(across);
      corners.push_back({reach * std::cos(around), reach * std::sin(around),
                         tube * std::sin(across), float(ring) / float(rings),
                         float(segment) / float(segments)});
    }
  }
  const uint32_t own = 2 * rings * segments;
  return XText("Torus", corners, faces, [&](uint32_t f) {
    const uint32_t quad = (f % own) / 2, ring = quad / segments, segment = quad % segments;
    const uint32_t a = ring * (segments + 1) + segment, b = a + 1, c = a + segments + 1, d = c + 1;
    // The first two edges' cross product points out of the tube.
    return f % 2 == 0 ? Face{a, c, b} : Face{c, d, b};
  });
}
