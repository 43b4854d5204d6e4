#pragma once

#include <cstdint>
#include <span>

#include "platform/gfx/descs.h"
#include "platform/gfx/states.h"
#include "platform/math/d3dx_types.h"

namespace gfx {

// Where the primitives of a draw land on its target, for the frame's draw budget: the area of
// each one in pixels, in the draw's order, as the rasteriser fills it: clipped to the viewport and
// to the near plane, 0 for a face the cull mode drops; and the length of its sides there, along
// which the rasteriser covers its blocks in part, a pixel's width and height counted as the
// source says. A line counts its length, a point one pixel.
class DrawArea {
 public:
  struct Source {
    PrimitiveType type = PrimitiveType::TriangleList;
    // The stream's bytes from its offset, the stride, and where the position lies: x, y, z, and
    // rhw (pretransformed: pixels of the target) or w.
    std::span<const uint8_t> vertices;
    uint32_t stride = 0;
    int positionComponents = 3;
    bool pretransformed = false;
    // An indexed draw reads its vertices through `indices` (16- or 32-bit) from index `first`,
    // each plus `baseVertex`; a draw that is not (indexSize 0) from vertex `first` on.
    std::span<const uint8_t> indices;
    uint32_t indexSize = 0;
    uint32_t first = 0;
    int32_t baseVertex = 0;
    // The position times this (row vector) is in clip space, z from 0 to w. Null when a vertex
    // program of its own places the vertices: the draw's first primitive then counts the whole
    // viewport, the others nothing.
    const D3DXMATRIX* toClip = nullptr;
    Viewport viewport;
    uint32_t cull = 1;  // Cull::None, CW or CCW
    // What a pixel's width and height count in a length.
    double lengthScaleX = 1, lengthScaleY = 1;
  };

  struct Filled {
    double area = 0;       // pixels
    double perimeter = 0;  // the length of its sides (scaled); 0 when it fills none
  };

  explicit DrawArea(const Source& source);
  // The next primitive; nothing past the vertices the stream holds.
  Filled Next();
  // Triangle `k` of a triangle list, in any order.
  Filled TriangleAt(uint32_t k) const {
    return Triangle(Vertex(3 * k), Vertex(3 * k + 1), Vertex(3 * k + 2));
  }
  // Where the k-th vertex the draw reads lies before any transform; false past the stream.
  bool Position(uint32_t k, double (&p)[3]) const;

 private:
  struct Point {
    double x = 0, y = 0, z = 0, w = 1;
  };
  // Clip space (or pixels, pretransformed) of the k-th vertex the draw reads.
  Point Vertex(uint32_t k) const;
  // The position of the k-th vertex the draw reads, its four floats; false past the stream.
  bool Read(uint32_t k, float (&p)[4]) const;
  Filled Triangle(const Point& a, const Point& b, const Point& c) const;
  Filled Line(const Point& a, const Point& b) const;

  Source source_;
  uint32_t next_ = 0;
  uint64_t vertexCount_ = 0;
};

}  // namespace gfx
