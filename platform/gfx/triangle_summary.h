#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/draw_area.h"

namespace gfx {

// The triangles of a draw whose buffers do not change (a model's), summed once by where they lie
// and which way they face, so that each later draw of them is priced for the frame's budget from
// its transform alone, without visiting every triangle.
//
// The triangles fall into a grid of cells over their bounds, and within a cell into bins of the
// directions they face. A bin keeps the sum of its triangles' area vectors: under a linear map to
// the screen, the signed area of a triangle is the dot product of its area vector with the
// cross product of the map's rows, so a bin's sum gives the area of all its triangles at once,
// and its sign tells which the cull mode drops. A cell is mapped by the transform's derivative
// at its centre. It keeps its triangles' sides too, as the sum of each side's length and of its
// length times its direction's outer product: by Cauchy-Schwarz the root of their product under
// the map bounds the length of the mapped sides, within about a tenth of it.
//
// A cell that lies wholly outside the view fills nothing; one across the view's sides fills the
// share of its projected box that lies inside, as if its triangles were spread evenly over the box
// (which can price a sliver of it at more than it fills, never the cell at more than whole). One
// the near plane cuts, or so deep that its far part shows much smaller than its near part, is
// priced triangle by triangle, as DrawArea prices any draw.
class TriangleSummary {
 public:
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
  // The triangles of one cell that face within one bin of directions.
  struct Facing {
    double area[3] = {};  // their area vectors (half the cross product of two sides), summed
    double length = 0;    // their sides' lengths, summed
    // Each side's length times its direction's outer product, summed: xx, yy, zz, xy, xz, yz.
    double spread[6] = {};
    uint32_t count = 0;
    bool degenerate = false;  // triangles of no area: they fill nothing
  };
  struct Cell {
    double lo[3] = {}, hi[3] = {}, centre[3] = {};
    uint32_t firstFacing = 0, facings = 0;
    uint32_t firstTriangle = 0, triangles = 0;  // into order_
  };

  std::vector<Cell> cells_;
  std::vector<Facing> facings_;
  std::vector<uint32_t> order_;  // the triangles of each cell, by their place in the draw
};

}  // namespace gfx
