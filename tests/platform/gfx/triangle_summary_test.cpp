// A model's triangles summed once and priced from each draw's transform, against pricing each
// triangle as DrawArea does.
#include "platform/gfx/triangle_summary.h"
#include "platform/gfx/triangle_summaries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/gfx/frame_draw_budget.h"
#include "platform/math/d3dx_math.h"

namespace gfx_test {
namespace {

using gfx::DrawArea;
using gfx::TriangleSummary;

constexpr float kPi = 3.14159265f;

// A triangle list of positions (three floats) and 32-bit indices.
struct Mesh {
  std::vector<float> positions;
  std::vector<uint32_t> indices;
  uint32_t Triangles() const { return uint32_t(indices.size() / 3); }
};

// A ring of `around` x `across` quads, its faces wound one way.
Mesh Torus(int around, int across) {
  Mesh mesh;
  for (int i = 0; i < around; ++i) {
    for (int j = 0; j < across; ++j) {
      const float u = 2 * kPi * float(i) / float(around), v = 2 * kPi * float(j) / float(across);
      const float r = 1.0f + 0.35f * std::cos(v);
      mesh.positions.insert(mesh.positions.end(),
                            {r * std::cos(u), r * std::sin(u), 0.35f * std::sin(v)});
    }
  }
  const auto at = [&](int i, int j) { return uint32_t((i % around) * across + (j % across)); };
  for (int i = 0; i < around; ++i) {
    for (int j = 0; j < across; ++j) {
      mesh.indices.insert(mesh.indices.end(), {at(i, j), at(i + 1, j), at(i, j + 1)});
      mesh.indices.insert(mesh.indices.end(), {at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  }
  return mesh;
}

// A bent sheet of `side` x `side` vertices (the shape of the models the benchmarks draw).
Mesh Sheet(int side) {
  Mesh mesh;
  for (int row = 0; row < side; ++row) {
    for (int column = 0; column < side; ++column) {
      const float u = float(column) / float(side - 1), v = float(row) / float(side - 1);
      mesh.positions.insert(
          mesh.positions.end(),
          {u - 0.5f, 2.0f * v - 1.0f, 0.15f * std::sin(6.0f * u) * std::cos(4.0f * v)});
    }
  }
  for (int row = 0; row + 1 < side; ++row) {
    for (int column = 0; column + 1 < side; ++column) {
      const uint32_t a = uint32_t(row * side + column), b = a + 1, c = a + uint32_t(side),
                     d = c + 1;
      mesh.indices.insert(mesh.indices.end(), {a, c, b, d, b, c});
    }
  }
  return mesh;
}

// Small triangles of any size and facing, anywhere in a unit ball.
Mesh Scattered(int triangles) {
  Mesh mesh;
  std::mt19937 engine(7);
  const auto unit = [&] { return float(engine() % 20001) / 10000.0f - 1.0f; };
  for (int t = 0; t < triangles; ++t) {
    const float x = 0.8f * unit(), y = 0.8f * unit(), z = 0.8f * unit();
    for (int k = 0; k < 3; ++k) {
      mesh.positions.insert(mesh.positions.end(),
                            {x + 0.1f * unit(), y + 0.1f * unit(), z + 0.1f * unit()});
      mesh.indices.push_back(uint32_t(3 * t + k));
    }
  }
  return mesh;
}

DrawArea::Source SourceOf(const Mesh& mesh, const D3DXMATRIX* toClip, uint32_t cull) {
  DrawArea::Source source;
  source.vertices = {reinterpret_cast<const uint8_t*>(mesh.positions.data()),
                     mesh.positions.size() * sizeof(float)};
  source.stride = 3 * sizeof(float);
  source.indices = {reinterpret_cast<const uint8_t*>(mesh.indices.data()),
                    mesh.indices.size() * sizeof(uint32_t)};
  source.indexSize = 4;
  source.toClip = toClip;
  source.viewport = {0, 0, 640, 480, 0, 1};
  source.cull = cull;
  return source;
}

// Each triangle priced as the device prices any draw.
TriangleSummary::Priced OneByOne(const DrawArea::Source& source, uint32_t triangles) {
  TriangleSummary::Priced priced;
  DrawArea area(source);
  for (uint32_t t = 0; t < triangles; ++t) {
    const DrawArea::Filled filled = area.Next();
    filled.area > 0 ? ++priced.kept : ++priced.dropped;
    priced.area += filled.area;
    priced.perimeter += filled.perimeter;
  }
  return priced;
}

// The model at `distance` before the eye, turned, and moved `aside` to the right.
D3DXMATRIX Placed(float distance, float turn, float aside) {
  D3DXMATRIX world, spin, view, projection, out;
  D3DXMatrixRotationY(&spin, turn);
  D3DXMatrixRotationX(&world, 0.6f * turn + 0.3f);
  D3DXMatrixMultiply(&world, &world, &spin);
  D3DXMATRIX moved;
  D3DXMatrixTranslation(&moved, aside, 0.2f, distance);
  D3DXMatrixMultiply(&world, &world, &moved);
  D3DXMatrixIdentity(&view);
  D3DXMatrixPerspectiveFovLH(&projection, kPi / 4, 4.0f / 3.0f, 0.5f, 3000.0f);
  D3DXMatrixMultiply(&out, &world, &view);
  D3DXMatrixMultiply(&out, &out, &projection);
  return out;
}

struct Placement {
  const char* name;
  float distance, turn, aside;
};

// Priced from the summary, a draw fills the area pricing each triangle finds, and as many
// triangles, within a tenth; its sides' length is bounded from above within a quarter. Facings
// across the sides of the view (or of the part of it that counts) are priced from bounds, which
// may price the draw at most a twentieth above what it fills on the whole target more.
TEST(TriangleSummary, PricesADrawWithinATenthOfEachTrianglePriced) {
  const std::vector<std::pair<std::string, Mesh>> meshes = {
      {"torus", Torus(240, 100)}, {"sheet", Sheet(181)}, {"scattered", Scattered(20000)}};
  const Placement placements[] = {
      {"far", 14.0f, 0.4f, 0.0f},     {"near", 3.0f, 1.1f, 0.0f},
      {"close", 1.6f, 2.0f, 0.0f},    {"across the edge", 6.0f, 0.8f, 2.3f},
      {"outside", 6.0f, 0.3f, 40.0f}, {"behind the eye", -6.0f, 0.3f, 0.0f},
  };
  for (const auto& [meshName, mesh] : meshes) {
    const DrawArea::Source plain = SourceOf(mesh, nullptr, gfx::Cull::None);
    const auto summary = TriangleSummary::Of(plain, mesh.Triangles());
    ASSERT_NE(summary, nullptr) << meshName;
    for (const Placement& placement : placements) {
      const D3DXMATRIX toClip = Placed(placement.distance, placement.turn, placement.aside);
      for (const uint32_t cull : {gfx::Cull::None, gfx::Cull::CW, gfx::Cull::CCW}) {
        SCOPED_TRACE(meshName + " " + placement.name + ", cull " + std::to_string(cull));
        DrawArea::Source source = SourceOf(mesh, &toClip, cull);
        const TriangleSummary::Priced whole = OneByOne(source, mesh.Triangles());
        // Only the middle of the target counts, for a cull mode of the three.
        if (cull == gfx::Cull::CW) source.counted = DrawArea::Source::Counted{200, 0, 440, 480};
        const TriangleSummary::Priced exact = OneByOne(source, mesh.Triangles());
        const TriangleSummary::Priced priced = summary->Price(source);
        EXPECT_EQ(priced.kept + priced.dropped, mesh.Triangles());
        EXPECT_GE(priced.area, 0.9 * exact.area - 1);
        EXPECT_LE(priced.area, 1.1 * exact.area + 0.05 * whole.area + 1);
        EXPECT_GE(double(priced.kept), 0.9 * exact.kept - 1);
        EXPECT_LE(double(priced.kept), 1.1 * exact.kept + 0.05 * whole.kept + 1);
        EXPECT_GE(priced.perimeter, 0.97 * exact.perimeter);
        EXPECT_LE(priced.perimeter, 1.25 * exact.perimeter + 0.05 * whole.perimeter + 1);
        // Wholly inside the view, outside it or behind the eye, no triangle is priced one by
        // one, and the triangles kept are those pricing each keeps; across its edge, a twentieth
        // of them at most are priced one by one.
        if (std::abs(placement.distance) >= 6.0f) {
          const bool across = placement.aside != 0 && placement.aside < 40;
          EXPECT_LE(priced.exact, across ? mesh.Triangles() / 20 : 0u);
          if (!across) {
            EXPECT_EQ(priced.kept, exact.kept);
          }
        }
      }
    }
  }
}

// What a draw costs the frame's budget at the plainest fill.
double Units(const TriangleSummary::Priced& priced) {
  using Budget = gfx::FrameDrawBudget;
  return double(Budget::kPerTriangle) * priced.kept +
         double(Budget::kPerDroppedTriangle) * priced.dropped +
         Budget::kPerEdge * priced.perimeter + priced.area;
}

// The view of Placed, its eye at the origin looking along z: a point (x, y, z) of the mesh is
// where it is seen from there.
D3DXMATRIX SeenFromTheOrigin() {
  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovLH(&projection, kPi / 4, 4.0f / 3.0f, 0.5f, 3000.0f);
  return projection;
}

void AddTriangle(Mesh& mesh, std::initializer_list<float> corners) {
  const auto first = uint32_t(mesh.positions.size() / 3);
  mesh.positions.insert(mesh.positions.end(), corners);
  mesh.indices.insert(mesh.indices.end(), {first, first + 1, first + 2});
}

// 100,000 triangles stacked 10 to 10.1 before the eye, each covering the view; with `slivers`,
// one in every 1,000 a sliver 2,000 wide along the middle instead, which stretches the box of its
// cell far past the view.
Mesh ViewCoveringStack(bool slivers) {
  Mesh mesh;
  for (int k = 0; k < 100'000; ++k) {
    const float z = 10.0f + 0.1f * float(k) / 100'000.0f;
    if (slivers && k % 1000 == 0) {
      AddTriangle(mesh, {-1000, 0, z, 0, 0.01f, z, 1000, 0, z});
    } else {
      AddTriangle(mesh, {-12, -6, z, 0, 14, z, 12, -6, z});
    }
  }
  return mesh;
}

// Pairs of triangles facing up, one below the eye and one above it, from `near` to `far` before
// it: from between them the eye sees one from the front and the other from behind.
Mesh FacingPairsAroundTheEye(float near, float far, float halfWidth, float below, float above) {
  Mesh mesh;
  for (int k = 0; k < 20; ++k) {
    const float z = near + 0.01f * float(k);
    for (const float y : {below, above})
      AddTriangle(mesh, {-halfWidth, y, z, 0, y, far + 0.01f * float(k), halfWidth, y, z});
  }
  return mesh;
}

// A sheet of 16 x 16 squares facing the eye, tilted so that it lies 0.49 to 0.52 before it: the
// near plane (0.5) cuts a third of it away.
Mesh SheetThroughTheNearPlane() {
  Mesh mesh;
  for (int row = 0; row < 16; ++row) {
    for (int column = 0; column < 16; ++column) {
      const float x0 = -0.2f + 0.025f * float(column), x1 = x0 + 0.025f;
      const float y0 = -0.15f + 0.01875f * float(row), y1 = y0 + 0.01875f;
      const auto z = [](float y) { return 0.505f + 0.1f * y; };
      AddTriangle(mesh, {x0, y0, z(y0), x0, y1, z(y1), x1, y0, z(y0)});
      AddTriangle(mesh, {x1, y0, z(y0), x0, y1, z(y1), x1, y1, z(y1)});
    }
  }
  return mesh;
}

// 800 small triangles 3 before the eye, and one speck facing the same way 3.85 before it, in one
// cell: most of what the cell fills lies at its near side.
Mesh NearSheetAndFarSpeck() {
  Mesh mesh;
  for (int a = 0; a < 20; ++a) {
    for (int b = 0; b < 20; ++b) {
      const float x = -1 + 0.1f * float(a), y = -1 + 0.1f * float(b);
      AddTriangle(mesh, {x, y, 3, x, y + 0.1f, 3, x + 0.1f, y, 3});
      AddTriangle(mesh, {x + 0.1f, y, 3, x, y + 0.1f, 3, x + 0.1f, y + 0.1f, 3});
    }
  }
  AddTriangle(mesh, {0, 0, 3.85f, 0, 0.01f, 3.85f, 0.01f, 0, 3.85f});
  return mesh;
}

// Models whose summed triangles tell little of what they fill: a draw of each is priced from its
// summary within a tenth of each triangle priced, from both sides, in the budget's units. Averages
// over a cell would price the stacks by the share of their cells' boxes inside the view (0.003 and
// 0.49 of each triangle priced), let the pairs' areas cancel (0.1 to 0.2), count the near plane's
// part of the sheet, and take the depth of the middle of a cell for its near side (0.77).
TEST(TriangleSummary, ModelsThatDefeatAveragesArePricedWithinATenth) {
  const struct {
    const char* name;
    Mesh mesh;
  } models[] = {
      {"a stack covering the view, slivers stretching its cells", ViewCoveringStack(true)},
      {"a stack covering the view", ViewCoveringStack(false)},
      {"large pairs reaching from 10 to 12.5 before the eye",
       FacingPairsAroundTheEye(10, 12.5f, 3, -1.3f, 1)},
      {"pairs from 30 to 33 before the eye", FacingPairsAroundTheEye(30, 33, 12, -2, 3)},
      {"a sheet through the near plane", SheetThroughTheNearPlane()},
      {"a sheet near and a speck far in one cell", NearSheetAndFarSpeck()},
  };
  const D3DXMATRIX toClip = SeenFromTheOrigin();
  for (const auto& [name, mesh] : models) {
    const auto summary =
        TriangleSummary::Of(SourceOf(mesh, nullptr, gfx::Cull::None), mesh.Triangles());
    ASSERT_NE(summary, nullptr) << name;
    for (const uint32_t cull : {gfx::Cull::None, gfx::Cull::CW, gfx::Cull::CCW}) {
      SCOPED_TRACE(std::string(name) + ", cull " + std::to_string(cull));
      const DrawArea::Source source = SourceOf(mesh, &toClip, cull);
      const double exact = Units(OneByOne(source, mesh.Triangles()));
      const TriangleSummary::Priced priced = summary->Price(source);
      EXPECT_EQ(priced.kept + priced.dropped, mesh.Triangles());
      EXPECT_GE(Units(priced), 0.9 * exact) << Units(priced) / exact;
      EXPECT_LE(Units(priced), 1.1 * exact) << Units(priced) / exact;
    }
  }
}

// Draws of 32 triangles or more are summed (settled buffers, the first time); fewer are priced one
// by one, each time.
TEST(TriangleSummaries, DrawsOf32TrianglesOrMoreAreSummed) {
  const Mesh mesh = Scattered(64);
  const D3DXMATRIX toClip = Placed(4.0f, 0.5f, 0.0f);
  const DrawArea::Source source = SourceOf(mesh, &toClip, gfx::Cull::None);
  for (const uint32_t triangles : {31u, 32u, 64u}) {
    SCOPED_TRACE(triangles);
    gfx::TriangleSummaries summaries;
    const gfx::TriangleSummaries::Key key{.vertices = 1, .triangles = triangles};
    EXPECT_EQ(summaries.Find(key, source, true) != nullptr, triangles >= 32);
    EXPECT_EQ(summaries.Bytes() > 0, triangles >= 32) << "nothing kept for a small draw";
  }
}

// Draws that are never summed (pretransformed ones) keep an entry each to say so: whether or not
// their buffers are settled, new contents drawn frame after frame stay within the bound.
TEST(TriangleSummaries, EntriesOfDrawsNotSummedStayWithinTheBound) {
  DrawArea::Source source;
  source.pretransformed = true;
  source.positionComponents = 4;
  for (const bool settled : {false, true}) {
    SCOPED_TRACE(settled);
    gfx::TriangleSummaries summaries;
    // More entries than the bound holds.
    size_t summed = 0;
    for (uint64_t stamp = 1; stamp <= 720'000; ++stamp) {
      const gfx::TriangleSummaries::Key key{.vertices = stamp, .triangles = 64};
      summed += summaries.Find(key, source, settled) != nullptr;
    }
    EXPECT_EQ(summed, 0u);
    EXPECT_LE(summaries.Bytes(), gfx::TriangleSummaries::kMostBytes);
  }
}

// The summaries kept hold TriangleSummaries::kMostBytes at most, whatever their entries: within
// it none goes; past it the least recently drawn go until the rest is within it, the one drawn
// last staying, also where many small entries drawn before the summaries are the older half.
TEST(TriangleSummaries, SummariesKeptStayWithinTheirBytes) {
  using gfx::TriangleSummaries;
  const Mesh mesh = Sheet(181);
  const DrawArea::Source source = SourceOf(mesh, nullptr, gfx::Cull::None);
  const std::shared_ptr<const TriangleSummary> summary =
      TriangleSummary::Of(source, mesh.Triangles());
  ASSERT_NE(summary, nullptr);
  const auto key = [&](uint64_t stamp) {
    return TriangleSummaries::Key{.vertices = stamp, .triangles = mesh.Triangles()};
  };
  TriangleSummaries summaries;
  uint64_t stamp = 0;
  for (int i = 0; i < 1000; ++i)
    (void)summaries.Find({.vertices = ++stamp, .triangles = 64}, source, false);
  const uint64_t first = stamp + 1;
  const size_t fit =
      (TriangleSummaries::kMostBytes - summaries.Bytes()) / (summary->Bytes() + 1024);
  for (size_t i = 0; i < fit; ++i)
    summaries.Keep(key(++stamp), summary);
  for (uint64_t kept = first; kept <= stamp; ++kept)
    ASSERT_NE(summaries.Find(key(kept), source, false), nullptr) << "within the bound";
  for (size_t i = 0; i < 2 * fit; ++i) {
    summaries.Keep(key(++stamp), summary);
    ASSERT_LE(summaries.Bytes(), TriangleSummaries::kMostBytes);
  }
  EXPECT_NE(summaries.Find(key(stamp), source, false), nullptr) << "the one drawn last";
  EXPECT_EQ(summaries.Find(key(first), source, false), nullptr) << "the least recently drawn";
}

// A draw of more than TriangleSummary::kMostTriangles triangles is not summed, the first time nor
// later: it is priced one by one. One of that many is summed. In a process of its own (a death
// test's): the hundred megabytes it takes and frees would raise glibc's threshold for the blocks it
// maps, and tests that count the resident pages a block writes depend on it.
TEST(TriangleSummaries, DrawsOfMoreThanTheMostTrianglesArePricedOneByOne) {
  const auto summed = [] {
    constexpr uint32_t kMost = TriangleSummary::kMostTriangles;
    // That many and one more, each on the first corner alone (16-bit indices, all 0).
    const std::vector<float> corner = {0.25f, 0.5f, 2.0f};
    const std::vector<uint16_t> indices(3 * (size_t(kMost) + 1), 0);
    DrawArea::Source source;
    source.vertices = {reinterpret_cast<const uint8_t*>(corner.data()),
                       corner.size() * sizeof(float)};
    source.stride = 3 * sizeof(float);
    source.indices = {reinterpret_cast<const uint8_t*>(indices.data()), indices.size() * 2};
    source.indexSize = 2;
    std::string said;
    for (const uint32_t triangles : {kMost, kMost + 1}) {
      gfx::TriangleSummaries summaries;
      const gfx::TriangleSummaries::Key key{.vertices = 1, .triangles = triangles};
      for (const char* draw : {"first", "second"}) {
        said += std::to_string(triangles) + " triangles, " + draw + " draw: " +
                (summaries.Find(key, source, true) != nullptr ? "summed" : "one by one") + "\n";
      }
    }
    std::fputs(said.c_str(), stderr);
    std::exit(0);
  };
  const std::string most = std::to_string(TriangleSummary::kMostTriangles);
  const std::string past = std::to_string(uint64_t(TriangleSummary::kMostTriangles) + 1);
  // The process started anew for it, not forked beside the test's watchdog thread.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(summed(), testing::ExitedWithCode(0),
              "^" + most + " triangles, first draw: summed\n" + most +
                  " triangles, second draw: summed\n" + past +
                  " triangles, first draw: one by one\n" + past +
                  " triangles, second draw: one by one\n$");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
}  // namespace gfx_test
