#include "platform/gfx/triangle_summary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "platform/sys/background_work.h"

namespace gfx {

namespace {

// Bins of the directions a triangle faces: the six faces of a cube, each cut into 4 x 4. A bin
// spans at most about 40 degrees; triangles of one bin seen nearly edge-on may face either way,
// but they fill little then.
constexpr int kBinsAcross = 4;
constexpr int kDirectionBins = 6 * kBinsAcross * kBinsAcross;
constexpr int kDegenerateBin = kDirectionBins;
constexpr int kBins = kDirectionBins + 1;
// A cell holds some 256 triangles, and a summary at most 8 x 8 x 8 cells.
constexpr double kTrianglesPerCell = 256;
constexpr int kMostCellsAcross = 8;
// A cell whose far corners lie deeper than this times its near ones is priced triangle by
// triangle: its triangles' sizes on the screen differ too much to take its centre's for them.
constexpr double kMostDepthRatio = 1.3;
// A draw of more triangles is priced one by one: its summary would hold 8 bytes a triangle while
// it is made.
constexpr uint32_t kMostTriangles = uint32_t{1} << 22;
// Below this w a point lies at the eye (as DrawArea counts it).
constexpr double kNearestW = 1e-6;

int DirectionBin(const double (&n)[3]) {
  const double ax = std::abs(n[0]), ay = std::abs(n[1]), az = std::abs(n[2]);
  int axis = 0;
  double major = ax, u = n[1], v = n[2];
  if (ay >= ax && ay >= az) axis = 1, major = ay, u = n[0], v = n[2];
  if (az > ax && az > ay) axis = 2, major = az, u = n[0], v = n[1];
  const int face = 2 * axis + (n[axis] < 0 ? 1 : 0);
  const auto cut = [&](double t) {
    return std::clamp(int((t / major + 1.0) * 0.5 * kBinsAcross), 0, kBinsAcross - 1);
  };
  return (face * kBinsAcross + cut(u)) * kBinsAcross + cut(v);
}

void Cross(const double (&a)[3], const double (&b)[3], double (&out)[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// v^T S v for the symmetric S kept as xx, yy, zz, xy, xz, yz.
double Quadratic(const double (&s)[6], const double (&v)[3]) {
  return s[0] * v[0] * v[0] + s[1] * v[1] * v[1] + s[2] * v[2] * v[2] +
         2 * (s[3] * v[0] * v[1] + s[4] * v[0] * v[2] + s[5] * v[1] * v[2]);
}

thread_local uint64_t madeOnThisThread = 0;

}  // namespace

uint64_t TriangleSummary::MadeOnThisThread() {
  return madeOnThisThread;
}

std::shared_ptr<const TriangleSummary> TriangleSummary::Of(const DrawArea::Source& source,
                                                           uint32_t triangles) {
  if (source.type != PrimitiveType::TriangleList || source.pretransformed ||
      source.positionComponents != 3 || triangles == 0 || triangles > kMostTriangles)
    return nullptr;
  const DrawArea reader(source);
  // The triangle's corners, x y z of each, read again for each pass rather than held.
  const auto corners = [&](uint32_t t, std::array<double, 9>& c) {
    for (uint32_t k = 0; k < 3; ++k) {
      double p[3];
      if (!reader.Position(3 * t + k, p)) return false;
      for (int i = 0; i < 3; ++i)
        c[3 * k + i] = p[i];
    }
    return std::all_of(c.begin(), c.end(), [](double x) { return std::isfinite(x); });
  };
  std::array<double, 9> c;
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (uint32_t t = 0; t < triangles; ++t) {
    sys::YieldToFramesAtStep(t);
    if (!corners(t, c)) return nullptr;
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 3; ++i)
        lo[i] = std::min(lo[i], c[3 * k + i]), hi[i] = std::max(hi[i], c[3 * k + i]);
  }
  const int across =
      std::clamp(int(std::lround(std::cbrt(triangles / kTrianglesPerCell))), 1, kMostCellsAcross);
  const auto cellOf = [&](const std::array<double, 9>& c) {
    int index = 0;
    for (int i = 0; i < 3; ++i) {
      const double centre = (c[i] + c[3 + i] + c[6 + i]) / 3;
      const double span = hi[i] - lo[i];
      const int at =
          span > 0 ? std::clamp(int((centre - lo[i]) / span * across), 0, across - 1) : 0;
      index = index * across + at;
    }
    return index;
  };

  auto summary = std::make_shared<TriangleSummary>();
  const size_t cellCount = size_t(across) * across * across;
  std::vector<Facing> bins(cellCount * kBins);
  std::vector<Cell> cells(cellCount);
  std::vector<uint32_t> cellOfTriangle(triangles);
  for (Cell& cell : cells)
    for (int i = 0; i < 3; ++i)
      cell.lo[i] = HUGE_VAL, cell.hi[i] = -HUGE_VAL;
  for (uint32_t t = 0; t < triangles; ++t) {
    sys::YieldToFramesAtStep(t);
    (void)corners(t, c);
    const int at = cellOf(c);
    cellOfTriangle[t] = uint32_t(at);
    Cell& cell = cells[size_t(at)];
    ++cell.triangles;
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 3; ++i)
        cell.lo[i] = std::min(cell.lo[i], c[3 * k + i]),
        cell.hi[i] = std::max(cell.hi[i], c[3 * k + i]);
    const double side1[3] = {c[3] - c[0], c[4] - c[1], c[5] - c[2]};
    const double side2[3] = {c[6] - c[0], c[7] - c[1], c[8] - c[2]};
    double twice[3];
    Cross(side1, side2, twice);
    const double size = std::sqrt(twice[0] * twice[0] + twice[1] * twice[1] + twice[2] * twice[2]);
    const bool degenerate = !(size > 0) || !std::isfinite(size);
    const int bin = degenerate ? kDegenerateBin : DirectionBin(twice);
    Facing& facing = bins[size_t(at) * kBins + size_t(bin)];
    facing.degenerate = degenerate;
    ++facing.count;
    if (degenerate) continue;
    for (int i = 0; i < 3; ++i)
      facing.area[i] += 0.5 * twice[i];
    for (int k = 0; k < 3; ++k) {
      const int from = 3 * k, to = 3 * ((k + 1) % 3);
      const double e[3] = {c[to] - c[from], c[to + 1] - c[from + 1], c[to + 2] - c[from + 2]};
      const double length = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
      if (!(length > 0)) continue;
      facing.length += length;
      const double over = 1 / length;
      facing.spread[0] += e[0] * e[0] * over, facing.spread[1] += e[1] * e[1] * over;
      facing.spread[2] += e[2] * e[2] * over, facing.spread[3] += e[0] * e[1] * over;
      facing.spread[4] += e[0] * e[2] * over, facing.spread[5] += e[1] * e[2] * over;
    }
  }
  // The cells that hold triangles, with their facings and their triangles in the draw's order.
  std::vector<uint32_t> start(cellCount + 1, 0);
  for (uint32_t t = 0; t < triangles; ++t)
    ++start[cellOfTriangle[t] + 1];
  for (size_t i = 0; i < cellCount; ++i)
    start[i + 1] += start[i];
  summary->order_.resize(triangles);
  std::vector<uint32_t> next(start.begin(), start.end() - 1);
  for (uint32_t t = 0; t < triangles; ++t)
    summary->order_[next[cellOfTriangle[t]]++] = t;
  for (size_t i = 0; i < cellCount; ++i) {
    Cell cell = cells[i];
    if (cell.triangles == 0) continue;
    cell.firstTriangle = start[i];
    for (int k = 0; k < 3; ++k)
      cell.centre[k] = 0.5 * (cell.lo[k] + cell.hi[k]);
    cell.firstFacing = uint32_t(summary->facings_.size());
    for (int bin = 0; bin < kBins; ++bin) {
      const Facing& facing = bins[i * kBins + size_t(bin)];
      if (facing.count != 0) summary->facings_.push_back(facing);
    }
    cell.facings = uint32_t(summary->facings_.size()) - cell.firstFacing;
    summary->cells_.push_back(cell);
  }
  ++madeOnThisThread;
  return summary;
}

TriangleSummary::Priced TriangleSummary::Price(const DrawArea::Source& source) const {
  Priced priced;
  if (source.toClip == nullptr) return priced;
  const D3DXMATRIX& m = *source.toClip;
  const double column[4][3] = {
      {m._11, m._21, m._31}, {m._12, m._22, m._32}, {m._13, m._23, m._33}, {m._14, m._24, m._34}};
  const double row4[4] = {m._41, m._42, m._43, m._44};
  const auto clip = [&](const double(&p)[3], double(&out)[4]) {
    for (int j = 0; j < 4; ++j)
      out[j] = p[0] * column[j][0] + p[1] * column[j][1] + p[2] * column[j][2] + row4[j];
  };
  const Viewport& v = source.viewport;
  const double halfWidth = 0.5 * v.width, halfHeight = 0.5 * v.height;
  if (!(halfWidth > 0) || !(halfHeight > 0)) {
    priced.dropped = uint32_t(order_.size());
    return priced;
  }
  // The part of the target that counts, in clip space over w: x from xLow to xHigh, y from yLow
  // to yHigh (y runs upwards there).
  const DrawArea::Source::Counted bounds = source.Bounds();
  const double xLow = (bounds.left - v.x) / halfWidth - 1;
  const double xHigh = (bounds.right - v.x) / halfWidth - 1;
  const double yHigh = 1 - (bounds.top - v.y) / halfHeight;
  const double yLow = 1 - (bounds.bottom - v.y) / halfHeight;
  const double sx2 = source.lengthScaleX * source.lengthScaleX;
  const double sy2 = source.lengthScaleY * source.lengthScaleY;
  std::optional<DrawArea> exact;

  for (const Cell& cell : cells_) {
    // Where the cell's corners land: how many lie outside each side of the view, and the box
    // their projections span.
    int outside[6] = {};
    double nearest = HUGE_VAL, farthest = 0;
    double boxLow[2] = {HUGE_VAL, HUGE_VAL}, boxHigh[2] = {-HUGE_VAL, -HUGE_VAL};
    for (int corner = 0; corner < 8; ++corner) {
      const double p[3] = {corner & 1 ? cell.hi[0] : cell.lo[0],
                           corner & 2 ? cell.hi[1] : cell.lo[1],
                           corner & 4 ? cell.hi[2] : cell.lo[2]};
      double c[4];
      clip(p, c);
      const bool left = c[0] < xLow * c[3];
      const bool right = c[0] > xHigh * c[3];
      const bool below = c[1] < yLow * c[3];
      const bool above = c[1] > yHigh * c[3];
      const bool before = c[2] < 0, behind = c[3] < kNearestW;
      outside[0] += left, outside[1] += right, outside[2] += below, outside[3] += above;
      outside[4] += before, outside[5] += behind;
      nearest = std::min(nearest, c[3]), farthest = std::max(farthest, c[3]);
      if (!behind) {
        const double x = c[0] / c[3], y = c[1] / c[3];
        boxLow[0] = std::min(boxLow[0], x), boxHigh[0] = std::max(boxHigh[0], x);
        boxLow[1] = std::min(boxLow[1], y), boxHigh[1] = std::max(boxHigh[1], y);
      }
    }
    if (std::any_of(std::begin(outside), std::end(outside), [](int n) { return n == 8; })) {
      priced.dropped += cell.triangles;
      continue;
    }
    // A cell the near plane cuts, or one so deep that its triangles' sizes on the screen differ
    // too much, is priced triangle by triangle.
    if (outside[4] != 0 || outside[5] != 0 || !(farthest <= kMostDepthRatio * nearest)) {
      if (!exact) exact.emplace(source);
      for (uint32_t i = 0; i < cell.triangles; ++i) {
        const DrawArea::Filled filled = exact->TriangleAt(order_[cell.firstTriangle + i]);
        if (filled.area > 0) {
          ++priced.kept;
          priced.area += filled.area;
          priced.perimeter += filled.perimeter;
        } else {
          ++priced.dropped;
        }
      }
      priced.exact += cell.triangles;
      continue;
    }
    // A cell across the view's sides fills the share of its triangles that the part of its box
    // within the view holds, as if they were spread evenly over the box.
    double share = 1;
    const double boxArea = (boxHigh[0] - boxLow[0]) * (boxHigh[1] - boxLow[1]);
    if (outside[0] + outside[1] + outside[2] + outside[3] != 0 && boxArea > 0) {
      const double width = std::min(boxHigh[0], xHigh) - std::max(boxLow[0], xLow);
      const double height = std::min(boxHigh[1], yHigh) - std::max(boxLow[1], yLow);
      share = std::clamp(std::max(0.0, width) * std::max(0.0, height) / boxArea, 0.0, 1.0);
    }
    // The screen's pixels a step of the model moves at the cell's centre: a for x, b for y.
    double c[4];
    clip(cell.centre, c);
    const double w2 = c[3] * c[3];
    double a[3], b[3];
    for (int i = 0; i < 3; ++i) {
      a[i] = halfWidth * (column[0][i] * c[3] - c[0] * column[3][i]) / w2;
      b[i] = -halfHeight * (column[1][i] * c[3] - c[1] * column[3][i]) / w2;
    }
    double normal[3];
    Cross(a, b, normal);
    for (uint32_t f = 0; f < cell.facings; ++f) {
      const Facing& facing = facings_[cell.firstFacing + f];
      const double half = facing.degenerate
                              ? 0
                              : normal[0] * facing.area[0] + normal[1] * facing.area[1] +
                                    normal[2] * facing.area[2];
      // DrawArea's winding: twice the area is positive clockwise on the screen, y downwards.
      const bool dropped = facing.degenerate || (source.cull == Cull::CW && half > 0) ||
                           (source.cull == Cull::CCW && half < 0);
      if (dropped) {
        priced.dropped += facing.count;
        continue;
      }
      const auto kept = uint32_t(std::lround(share * facing.count));
      priced.kept += kept;
      priced.dropped += facing.count - kept;
      priced.area += share * std::abs(half);
      const double spread = sx2 * Quadratic(facing.spread, a) + sy2 * Quadratic(facing.spread, b);
      priced.perimeter += share * std::sqrt(std::max(0.0, facing.length * spread));
    }
  }
  return priced;
}

size_t TriangleSummary::Bytes() const {
  return sizeof(*this) + cells_.capacity() * sizeof(Cell) + facings_.capacity() * sizeof(Facing) +
         order_.capacity() * sizeof(uint32_t);
}

}  // namespace gfx
