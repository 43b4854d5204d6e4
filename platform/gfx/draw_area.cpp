#include "platform/gfx/draw_area.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace gfx {

namespace {

// Points a clipped triangle can have: three, one more for each of the six planes.
constexpr size_t kMostPoints = 9;

// Only the first n points are set: a triangle's area is worked out for every draw.
struct Polygon {
  std::array<double, kMostPoints> x, y, z, w;
  size_t n = 0;
  void Add(double px, double py, double pz, double pw) {
    x[n] = px, y[n] = py, z[n] = pz, w[n] = pw;
    ++n;
  }
};

// Keeps the part of `in` where distance(i) >= 0 (Sutherland-Hodgman).
template <class Distance>
Polygon ClipBy(const Polygon& in, Distance distance) {
  Polygon out;
  for (size_t i = 0; i < in.n; ++i) {
    const size_t j = (i + 1) % in.n;
    const double di = distance(in, i), dj = distance(in, j);
    if (di >= 0) out.Add(in.x[i], in.y[i], in.z[i], in.w[i]);
    if ((di >= 0) != (dj >= 0)) {
      const double t = di / (di - dj);
      out.Add(in.x[i] + t * (in.x[j] - in.x[i]), in.y[i] + t * (in.y[j] - in.y[i]),
              in.z[i] + t * (in.z[j] - in.z[i]), in.w[i] + t * (in.w[j] - in.w[i]));
    }
    if (out.n + 2 > kMostPoints) break;
  }
  return out;
}

// Twice the signed area of the polygon's x and y: positive when it runs clockwise with y growing
// downwards.
double TwiceSignedArea(const Polygon& p) {
  double sum = 0;
  for (size_t i = 0; i < p.n; ++i) {
    const size_t j = (i + 1) % p.n;
    sum += p.x[i] * p.y[j] - p.x[j] * p.y[i];
  }
  return sum;
}

// The length of the polygon's sides, a pixel's width counting `sx` and its height `sy`.
double Perimeter(const Polygon& p, double sx, double sy) {
  double sum = 0;
  for (size_t i = 0; i < p.n; ++i) {
    const size_t j = (i + 1) % p.n;
    const double dx = (p.x[j] - p.x[i]) * sx, dy = (p.y[j] - p.y[i]) * sy;
    sum += std::sqrt(dx * dx + dy * dy);
  }
  return sum;
}

// Below this w a point lies at the eye: what lies behind it is clipped away.
constexpr double kNearestW = 1e-6;

}  // namespace

DrawArea::DrawArea(const Source& source) : source_(source) {
  if (source_.stride != 0) {
    const uint64_t size = source_.vertices.size();
    const uint64_t need = uint64_t(std::max(source_.positionComponents, 3)) * sizeof(float);
    vertexCount_ = size >= need ? (size - need) / source_.stride + 1 : 0;
  }
}

bool DrawArea::Read(uint32_t k, float (&p)[4]) const {
  int64_t index = int64_t(source_.first) + k;
  if (source_.indexSize != 0) {
    const uint64_t at = uint64_t(index) * source_.indexSize;
    if (at + source_.indexSize > source_.indices.size()) return false;
    uint32_t value = 0;
    if (source_.indexSize == 2) {
      uint16_t v16 = 0;
      std::memcpy(&v16, source_.indices.data() + at, 2);
      value = v16;
    } else {
      std::memcpy(&value, source_.indices.data() + at, 4);
    }
    index = int64_t(value) + source_.baseVertex;
  }
  if (index < 0 || uint64_t(index) >= vertexCount_) return false;
  p[0] = p[1] = p[2] = 0, p[3] = 1;
  // Copies of a fixed size, which the compiler makes plain loads.
  const uint8_t* position = source_.vertices.data() + uint64_t(index) * source_.stride;
  if (source_.positionComponents >= 4)
    std::memcpy(p, position, 4 * sizeof(float));
  else
    std::memcpy(p, position, 3 * sizeof(float));
  return true;
}

bool DrawArea::Position(uint32_t k, double (&p)[3]) const {
  float read[4];
  if (!Read(k, read)) return false;
  p[0] = read[0], p[1] = read[1], p[2] = read[2];
  return true;
}

DrawArea::Point DrawArea::Vertex(uint32_t k) const {
  float p[4];
  if (!Read(k, p)) return {};
  if (source_.pretransformed) return {p[0], p[1], p[2], 1.0};
  const D3DXMATRIX& m = *source_.toClip;
  const double x = p[0], y = p[1], z = p[2], w = p[3];
  return {
      x * m._11 + y * m._21 + z * m._31 + w * m._41, x * m._12 + y * m._22 + z * m._32 + w * m._42,
      x * m._13 + y * m._23 + z * m._33 + w * m._43, x * m._14 + y * m._24 + z * m._34 + w * m._44};
}

DrawArea::Filled DrawArea::Triangle(const Point& a, const Point& b, const Point& c) const {
  const Viewport& v = source_.viewport;
  Polygon p;
  for (const Point* q : {&a, &b, &c})
    p.Add(q->x, q->y, q->z, q->w);
  if (!source_.pretransformed) {
    // Clip space: what lies before the near plane (z < 0) or at or behind the eye is not drawn.
    const bool inFront =
        std::all_of(p.w.begin(), p.w.begin() + 3, [](double w) { return w >= kNearestW; }) &&
        std::all_of(p.z.begin(), p.z.begin() + 3, [](double z) { return z >= 0; });
    if (!inFront) {
      p = ClipBy(p, [](const Polygon& q, size_t i) { return q.z[i]; });
      p = ClipBy(p, [](const Polygon& q, size_t i) { return q.w[i] - kNearestW; });
    }
    // Pixels of the target, y downwards.
    for (size_t i = 0; i < p.n; ++i) {
      p.x[i] = v.x + (p.x[i] / p.w[i] + 1.0) * 0.5 * v.width;
      p.y[i] = v.y + (1.0 - p.y[i] / p.w[i]) * 0.5 * v.height;
    }
  }
  if (p.n < 3) return {};
  const double left = v.x, top = v.y, right = double(v.x) + v.width,
               bottom = double(v.y) + v.height;
  const auto [minX, maxX] = std::minmax_element(p.x.begin(), p.x.begin() + p.n);
  const auto [minY, maxY] = std::minmax_element(p.y.begin(), p.y.begin() + p.n);
  if (*minX < left || *maxX > right || *minY < top || *maxY > bottom) {
    p = ClipBy(p, [left](const Polygon& q, size_t i) { return q.x[i] - left; });
    p = ClipBy(p, [right](const Polygon& q, size_t i) { return right - q.x[i]; });
    p = ClipBy(p, [top](const Polygon& q, size_t i) { return q.y[i] - top; });
    p = ClipBy(p, [bottom](const Polygon& q, size_t i) { return bottom - q.y[i]; });
    if (p.n < 3) return {};
  }
  const double twice = TwiceSignedArea(p);
  if (!std::isfinite(twice)) return {};
  if (source_.cull == Cull::CW && twice > 0) return {};
  if (source_.cull == Cull::CCW && twice < 0) return {};
  return {std::abs(twice) * 0.5, Perimeter(p, source_.lengthScaleX, source_.lengthScaleY)};
}

DrawArea::Filled DrawArea::Line(const Point& a, const Point& b) const {
  const Viewport& v = source_.viewport;
  const double longest = std::max(v.width, v.height);
  double ax = a.x, ay = a.y, bx = b.x, by = b.y;
  if (!source_.pretransformed) {
    if (a.w < kNearestW || b.w < kNearestW)
      return {longest, longest * std::max(source_.lengthScaleX, source_.lengthScaleY)};
    ax = a.x / a.w * 0.5 * v.width, ay = a.y / a.w * 0.5 * v.height;
    bx = b.x / b.w * 0.5 * v.width, by = b.y / b.w * 0.5 * v.height;
  }
  const double length = std::max(std::abs(bx - ax), std::abs(by - ay));
  if (!std::isfinite(length)) return {};
  const double dx = (bx - ax) * source_.lengthScaleX, dy = (by - ay) * source_.lengthScaleY;
  return {std::min(length, longest), std::min(std::sqrt(dx * dx + dy * dy), longest)};
}

DrawArea::Filled DrawArea::Next() {
  const uint32_t i = next_++;
  if (source_.toClip == nullptr && !source_.pretransformed) {
    const double width = source_.viewport.width, height = source_.viewport.height;
    return i == 0 ? Filled{width * height,
                           2 * (width * source_.lengthScaleX + height * source_.lengthScaleY)}
                  : Filled{};
  }
  switch (source_.type) {
    case PrimitiveType::PointList:
      return {1, 2 * (source_.lengthScaleX + source_.lengthScaleY)};
    case PrimitiveType::LineList:
      return Line(Vertex(2 * i), Vertex(2 * i + 1));
    case PrimitiveType::LineStrip:
      return Line(Vertex(i), Vertex(i + 1));
    case PrimitiveType::TriangleList:
      return Triangle(Vertex(3 * i), Vertex(3 * i + 1), Vertex(3 * i + 2));
    case PrimitiveType::TriangleStrip:
      // Every other triangle of a strip runs the other way round; its faces keep one winding.
      return i % 2 == 0 ? Triangle(Vertex(i), Vertex(i + 1), Vertex(i + 2))
                        : Triangle(Vertex(i + 1), Vertex(i), Vertex(i + 2));
    case PrimitiveType::TriangleFan:
      return Triangle(Vertex(0), Vertex(i + 1), Vertex(i + 2));
  }
  return {};
}

}  // namespace gfx
