#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/draw_area.h"

namespace gfx {

// The triangles of a draw whose buffers do not change (a model's), summed once by where they lie
// and which way they face, so that each later draw of them is priced for the frame's budget from
// its transform alone, without visiting every triangle: the pixels they fill and the triangles the
// cull mode keeps never below nine tenths of what DrawArea finds pricing each triangle.
//
// The triangles fall into a grid of cells over their bounds, and within a cell into facings: bins
// of the directions they face. Under the draw's projection, the x, y and w of a triangle's corners
// have the determinant 2 (N . eye + (N . a) eyeW), for its area vector N, a corner a, and the
// eye's point (eye, eyeW) where x, y and w are all 0; over the product of the corners' w it is the
// twice signed area the triangle fills, unclipped. A facing keeps the sums of its triangles' N and
// N . a, so that it gives the signed sum of their areas at once, the corners' w taken at the depth
// where triangles spread evenly over the facing's depths would fill what they fill, but no deeper
// than 1.035 times its nearest: never below nine tenths of what they fill. Where the eye sees all
// of a facing's triangles from one side (the facing keeps how far their normals stray from their
// mean, and the range of their planes' offsets, which bound that) the sum is what they fill, and
// its sign says which the cull mode drops. Where it sees some from the front and some from behind,
// the sum cancels: the facing's second moments bound what they fill (Cauchy-Schwarz), and each
// triangle's plane, kept in four bytes, says whether the cull mode keeps it (its corners, where it
// is nearly edge-on). A facing keeps its triangles' sides too, as the sum of each side's length
// and of its length times its direction's outer product: by Cauchy-Schwarz the root of their
// product under the map at the cell's centre bounds the length of the mapped sides, within about a
// tenth of it.
//
// A facing that lies wholly outside the view fills nothing. One across the view's sides fills at
// most what its triangles fill unclipped, and each of them at most the part of the view its
// projected box covers: it is priced from that bound. Where such bounds, and those of facings
// deeper than 1.035 times their nearest allows, could price the draw more than a twentieth above
// what their triangles would fill spread evenly over their boxes and depths, the facings that could
// most are priced triangle by triangle, as DrawArea prices any draw. So are facings the near plane
// cuts.
class TriangleSummary {
 public:
  // A draw of more triangles is not summed (Of gives null): its summary holds some 8 bytes a
  // triangle, and 12 while it is made.
  static constexpr uint32_t kMostTriangles = uint32_t{1} << 22;

  // The summary of triangles 0 to `triangles` - 1 of the triangle list `source` reads (its matrix
  // is not used); null for a source whose positions are not three floats, or pretransformed.
  static std::shared_ptr<const TriangleSummary> Of(const DrawArea::Source& source,
                                                   uint32_t triangles);
  // How many summaries Of has made on the calling thread: a model's are made where it is read,
  // not on the drawing thread (Device::KeepTriangleSummary).
  static uint64_t MadeOnThisThread();

  struct Priced {
    uint32_t kept = 0;     // triangles that fill pixels
    uint32_t dropped = 0;  // the cull mode drops them, they lie outside, or they are degenerate
    double area = 0;       // pixels of the target
    double perimeter = 0;  // the length of the kept triangles' sides, counted as the source says
    uint32_t exact = 0;    // of them, the triangles priced one by one
  };
  // The summed triangles drawn through `source`: its matrix, viewport, cull mode and length scales.
  // `source` reads the same triangles as the one the summary was made of.
  Priced Price(const DrawArea::Source& source) const;

  size_t Bytes() const;

 private:
  // The triangles of one cell that face within one bin of directions. Of each: A its area, n its
  // unit normal, h the offset of its plane from the cell's reference point along n.
  struct Facing {
    double area[3] = {};  // their area vectors (A n), summed
    double offset = 0;    // A h, summed
    // The second moments of (n, h), weighed by A: n n^T (xx, yy, zz, xy, xz, yz), h n, h h; and A.
    float normals[6] = {};
    float offsetNormal[3] = {};
    float offsetSquared = 0;
    float weight = 0;
    // Their mean normal, how far theirs stray from it, and the range of h: the eye sees them all
    // from one side where these keep n . (eye - point) from changing sign.
    float axis[3] = {};
    float stray = 0;
    float offsetLow = 0, offsetHigh = 0;
    float lo[3] = {}, hi[3] = {};  // the box their corners span
    float length = 0;              // their sides' lengths, summed
    // Each side's length times its direction's outer product, summed: xx, yy, zz, xy, xz, yz.
    float spread[6] = {};
    uint32_t firstTriangle = 0, count = 0;  // into order_ and planes_
    bool degenerate = false;                // triangles of no area: they fill nothing
  };
  struct Cell {
    double lo[3] = {}, hi[3] = {}, centre[3] = {};
    // The centre of its place in the grid, which h is measured from, and the farthest its
    // triangles' corners lie from it.
    double reference[3] = {};
    double reach = 0;
    uint32_t firstFacing = 0, facings = 0;
    uint32_t firstTriangle = 0, triangles = 0;  // into order_
  };
  // A triangle's n and h as whole numbers: n times 127, h over the cell's reach times 127.
  struct Plane {
    int8_t normal[3] = {};
    int8_t offset = 0;
  };

  std::vector<Cell> cells_;
  std::vector<Facing> facings_;
  // The triangles by cell and facing, by their place in the draw, and their planes in that order.
  std::vector<uint32_t> order_;
  std::vector<Plane> planes_;
};

}  // namespace gfx
