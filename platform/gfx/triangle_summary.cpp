#include "platform/gfx/triangle_summary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/sys/background_work.h"
#include "platform/sys/small_pages.h"

namespace gfx {

namespace {

// Bins of the directions a triangle faces: the six faces of a cube, each cut into 4 x 4. A bin
// spans at most about 40 degrees.
constexpr int kBinsAcross = 4;
constexpr int kDirectionBins = 6 * kBinsAcross * kBinsAcross;
constexpr int kDegenerateBin = kDirectionBins;
constexpr int kBins = kDirectionBins + 1;
// A cell holds some 256 triangles, and a summary at most 8 x 8 x 8 cells.
constexpr double kTrianglesPerCell = 256;
constexpr int kMostCellsAcross = 8;
// A facing's triangles are priced as if their corners lay at one depth: the depth at which
// triangles spread evenly over the facing's depths would fill what they fill, but no deeper than
// this times its nearest depth. What a triangle fills shrinks with the product of its corners'
// depths, and (1 / 1.035)^3 is just above 0.9.
constexpr double kPricedDepth = 1.035;
// How far the facings priced from bounds (those across the view's sides, those deeper than the
// priced depth allows) may price the draw above what they would fill with their triangles spread
// evenly over their boxes, as a share of the draw's triangles kept, pixels and sides' length,
// before those that could most are priced one by one.
constexpr double kMostOver = 0.05;
// Below this w a point lies at the eye (as DrawArea counts it).
constexpr double kNearestW = 1e-6;
// What 1 is in a plane's whole numbers, and how far its normal (half a step each way in each of
// three) and its offset (half a step) may lie from what they stand for.
constexpr double kWhole = 127;
constexpr double kNormalError = 0.87 / kWhole;
constexpr double kOffsetError = 0.5 / kWhole;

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

template <class A, class B>
double Dot(const A (&a)[3], const B (&b)[3]) {
  return double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2];
}

// v^T S v for the symmetric S kept as xx, yy, zz, xy, xz, yz.
template <class S>
double Quadratic(const S (&s)[6], const double (&v)[3]) {
  return s[0] * v[0] * v[0] + s[1] * v[1] * v[1] + s[2] * v[2] * v[2] +
         2 * (s[3] * v[0] * v[1] + s[4] * v[0] * v[2] + s[5] * v[1] * v[2]);
}

// Adds weight times v v^T to the symmetric S kept as xx, yy, zz, xy, xz, yz.
void AddOuter(double (&s)[6], const double (&v)[3], double weight) {
  s[0] += weight * v[0] * v[0], s[1] += weight * v[1] * v[1], s[2] += weight * v[2] * v[2];
  s[3] += weight * v[0] * v[1], s[4] += weight * v[0] * v[2], s[5] += weight * v[1] * v[2];
}

int8_t Whole(double x) {
  return int8_t(std::lround(std::clamp(x, -1.0, 1.0) * kWhole));
}

// An affine function of the model's points: coefficients . p + constant.
struct Affine {
  double coefficients[3] = {};
  double constant = 0;
  double At(const double (&p)[3]) const { return Dot(coefficients, p) + constant; }
  // The least and the most it takes over the box lo..hi.
  template <class T>
  std::pair<double, double> Over(const T (&lo)[3], const T (&hi)[3]) const {
    double centre = constant, spread = 0;
    for (int i = 0; i < 3; ++i) {
      centre += coefficients[i] * 0.5 * (double(lo[i]) + hi[i]);
      spread += std::abs(coefficients[i]) * 0.5 * (double(hi[i]) - lo[i]);
    }
    return {centre - spread, centre + spread};
  }
};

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
  // Twice its area vector.
  const auto twiceArea = [](const std::array<double, 9>& c, double(&twice)[3]) {
    const double side1[3] = {c[3] - c[0], c[4] - c[1], c[5] - c[2]};
    const double side2[3] = {c[6] - c[0], c[7] - c[1], c[8] - c[2]};
    Cross(side1, side2, twice);
    const double size = std::sqrt(Dot(twice, twice));
    return size > 0 && std::isfinite(size) ? size : 0.0;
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
  const size_t cellCount = size_t(across) * across * across;
  std::vector<Cell> cells(cellCount);
  for (size_t i = 0; i < cellCount; ++i) {
    Cell& cell = cells[i];
    const size_t at[3] = {i / (size_t(across) * across), i / size_t(across) % size_t(across),
                          i % size_t(across)};
    for (int k = 0; k < 3; ++k) {
      cell.lo[k] = HUGE_VAL, cell.hi[k] = -HUGE_VAL;
      cell.reference[k] = lo[k] + (double(at[k]) + 0.5) * (hi[k] - lo[k]) / across;
    }
  }

  // Each triangle's cell, by its centre, and its facing there.
  std::vector<uint32_t> facingOf;
  sys::ResizeBelowTheFrames(facingOf, triangles);
  for (uint32_t t = 0; t < triangles; ++t) {
    sys::YieldToFramesAtStep(t);
    (void)corners(t, c);
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
      const double centre = (c[i] + c[3 + i] + c[6 + i]) / 3;
      const double span = hi[i] - lo[i];
      const int place =
          span > 0 ? std::clamp(int((centre - lo[i]) / span * across), 0, across - 1) : 0;
      at = at * size_t(across) + size_t(place);
    }
    Cell& cell = cells[at];
    ++cell.triangles;
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 3; ++i)
        cell.lo[i] = std::min(cell.lo[i], c[3 * k + i]),
        cell.hi[i] = std::max(cell.hi[i], c[3 * k + i]);
    double twice[3];
    const int bin = twiceArea(c, twice) > 0 ? DirectionBin(twice) : kDegenerateBin;
    facingOf[t] = uint32_t(at * kBins + size_t(bin));
  }
  for (Cell& cell : cells) {
    if (cell.triangles == 0) continue;
    for (int corner = 0; corner < 8; ++corner) {
      const double d[3] = {(corner & 1 ? cell.hi[0] : cell.lo[0]) - cell.reference[0],
                           (corner & 2 ? cell.hi[1] : cell.lo[1]) - cell.reference[1],
                           (corner & 4 ? cell.hi[2] : cell.lo[2]) - cell.reference[2]};
      cell.reach = std::max(cell.reach, std::sqrt(Dot(d, d)));
    }
  }
  // The triangles by cell and facing, each in the draw's order.
  auto summary = std::make_shared<TriangleSummary>();
  std::vector<uint32_t> start(cellCount * kBins + 1, 0);
  for (uint32_t t = 0; t < triangles; ++t)
    ++start[facingOf[t] + 1];
  for (size_t i = 0; i + 1 < start.size(); ++i)
    start[i + 1] += start[i];
  sys::ResizeBelowTheFrames(summary->order_, triangles);
  sys::ResizeBelowTheFrames(summary->planes_, triangles);
  {
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    for (uint32_t t = 0; t < triangles; ++t)
      summary->order_[next[facingOf[t]]++] = t;
  }

  // Each facing's sums, over its triangles in that order.
  for (uint32_t first = 0; first < triangles;) {
    const uint32_t key = facingOf[summary->order_[first]];
    const uint32_t end = start[key + 1];
    const Cell& cell = cells[key / kBins];
    if (summary->cells_.empty() ||
        summary->cells_.back().firstTriangle + summary->cells_.back().triangles <= first) {
      Cell kept = cell;
      kept.firstTriangle = first;
      kept.firstFacing = uint32_t(summary->facings_.size());
      for (int k = 0; k < 3; ++k)
        kept.centre[k] = 0.5 * (cell.lo[k] + cell.hi[k]);
      summary->cells_.push_back(kept);
    }
    // Summed in double precision, kept in single where a little error changes little.
    struct {
      double normals[6] = {}, offsetNormal[3] = {}, offsetSquared = 0, weight = 0;
      double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
      double offsetLow = HUGE_VAL, offsetHigh = -HUGE_VAL;
      double length = 0, spread[6] = {};
    } sums;
    Facing facing;
    facing.firstTriangle = first;
    facing.count = end - first;
    facing.degenerate = key % kBins == kDegenerateBin;
    for (uint32_t i = first; i < end; ++i) {
      sys::YieldToFramesAtStep(i);
      (void)corners(summary->order_[i], c);
      for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
          sums.lo[j] = std::min(sums.lo[j], c[3 * k + j]),
          sums.hi[j] = std::max(sums.hi[j], c[3 * k + j]);
      if (facing.degenerate) continue;
      double twice[3];
      const double size = twiceArea(c, twice);
      const double area = 0.5 * size;
      const double normal[3] = {twice[0] / size, twice[1] / size, twice[2] / size};
      const double fromReference[3] = {c[0] - cell.reference[0], c[1] - cell.reference[1],
                                       c[2] - cell.reference[2]};
      const double offset = Dot(normal, fromReference);
      sums.offsetLow = std::min(sums.offsetLow, offset);
      sums.offsetHigh = std::max(sums.offsetHigh, offset);
      for (int k = 0; k < 3; ++k) {
        facing.area[k] += area * normal[k];
        sums.offsetNormal[k] += area * offset * normal[k];
      }
      AddOuter(sums.normals, normal, area);
      facing.offset += area * offset;
      sums.offsetSquared += area * offset * offset;
      sums.weight += area;
      summary->planes_[i] = {{Whole(normal[0]), Whole(normal[1]), Whole(normal[2])},
                             Whole(cell.reach > 0 ? offset / cell.reach : 0)};
      for (int k = 0; k < 3; ++k) {
        const int from = 3 * k, to = 3 * ((k + 1) % 3);
        const double e[3] = {c[to] - c[from], c[to + 1] - c[from + 1], c[to + 2] - c[from + 2]};
        const double length = std::sqrt(Dot(e, e));
        if (!(length > 0)) continue;
        sums.length += length;
        AddOuter(sums.spread, e, 1 / length);
      }
    }
    // The box holds the corners (floats); the rest rounded is still within what it bounds.
    const auto single = [](const auto& from, auto& to) {
      std::transform(std::begin(from), std::end(from), std::begin(to),
                     [](double x) { return float(x); });
    };
    single(sums.lo, facing.lo), single(sums.hi, facing.hi);
    single(sums.normals, facing.normals), single(sums.offsetNormal, facing.offsetNormal);
    single(sums.spread, facing.spread);
    facing.offsetSquared = float(sums.offsetSquared), facing.weight = float(sums.weight);
    facing.length = float(sums.length);
    if (!facing.degenerate) {
      facing.offsetLow = std::nextafter(float(sums.offsetLow), -HUGE_VALF);
      facing.offsetHigh = std::nextafter(float(sums.offsetHigh), HUGE_VALF);
      // The mean normal, and how far each one strays from it (with what its whole numbers lose).
      const double size = std::sqrt(Dot(facing.area, facing.area));
      double axis[3] = {};
      if (size > 0)
        for (int k = 0; k < 3; ++k)
          axis[k] = facing.area[k] / size;
      double stray = 0;
      for (uint32_t i = first; i < end; ++i) {
        const Plane& plane = summary->planes_[i];
        const double d[3] = {plane.normal[0] / kWhole - axis[0], plane.normal[1] / kWhole - axis[1],
                             plane.normal[2] / kWhole - axis[2]};
        stray = std::max(stray, std::sqrt(Dot(d, d)));
      }
      single(axis, facing.axis);
      facing.stray = float(stray + kNormalError + 1e-6);
    }
    summary->facings_.push_back(facing);
    ++summary->cells_.back().facings;
    first = end;
  }
  ++madeOnThisThread;
  return summary;
}

TriangleSummary::Priced TriangleSummary::Price(const DrawArea::Source& source) const {
  Priced priced;
  if (source.toClip == nullptr) return priced;
  const D3DXMATRIX& m = *source.toClip;
  // x, y, z and w of clip space, as affine functions of the model's points.
  const Affine clip[4] = {{{m._11, m._21, m._31}, m._41},
                          {{m._12, m._22, m._32}, m._42},
                          {{m._13, m._23, m._33}, m._43},
                          {{m._14, m._24, m._34}, m._44}};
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
  // What lies inside the view, each at least 0 there: within its four sides, beyond the near
  // plane, and before the eye.
  const auto combine = [](double a, const Affine& f, double b, const Affine& g) {
    Affine out;
    for (int i = 0; i < 3; ++i)
      out.coefficients[i] = a * f.coefficients[i] + b * g.coefficients[i];
    out.constant = a * f.constant + b * g.constant;
    return out;
  };
  Affine beforeTheEye = clip[3];
  beforeTheEye.constant -= kNearestW;
  const Affine sides[6] = {combine(1, clip[0], -xLow, clip[3]),
                           combine(-1, clip[0], xHigh, clip[3]),
                           combine(1, clip[1], -yLow, clip[3]),
                           combine(-1, clip[1], yHigh, clip[3]),
                           clip[2],
                           beforeTheEye};
  const double sx2 = source.lengthScaleX * source.lengthScaleX;
  const double sy2 = source.lengthScaleY * source.lengthScaleY;
  // The eye's point (eye, eyeW), in homogeneous model space, where x, y and w are all 0.
  const auto minor = [&](int i, int j, int k) {
    const auto at = [&](int row, int column) {
      const Affine& f = clip[row == 2 ? 3 : row];
      return column < 3 ? f.coefficients[column] : f.constant;
    };
    return at(0, i) * (at(1, j) * at(2, k) - at(1, k) * at(2, j)) -
           at(0, j) * (at(1, i) * at(2, k) - at(1, k) * at(2, i)) +
           at(0, k) * (at(1, i) * at(2, j) - at(1, j) * at(2, i));
  };
  const double eye[3] = {minor(1, 2, 3), -minor(0, 2, 3), minor(0, 1, 3)};
  const double eyeW = minor(0, 1, 2);
  std::optional<DrawArea> exact;
  // The term N . eye + (N . a) eyeW of triangle t, from its corners.
  const auto termOf = [&](uint32_t t) {
    if (!exact) exact.emplace(source);
    double p[3][3];
    for (uint32_t k = 0; k < 3; ++k)
      if (!exact->Position(3 * t + k, p[k])) return 0.0;
    const double side1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const double side2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    double twice[3];
    Cross(side1, side2, twice);
    return Dot(twice, eye) + Dot(twice, p[0]) * eyeW;
  };

  // A facing's triangles priced one by one.
  const auto oneByOne = [&](const Facing& facing) {
    if (!exact) exact.emplace(source);
    Priced each;
    for (uint32_t i = 0; i < facing.count; ++i) {
      const DrawArea::Filled filled = exact->TriangleAt(order_[facing.firstTriangle + i]);
      if (filled.area > 0) {
        ++each.kept;
        each.area += filled.area;
        each.perimeter += filled.perimeter;
      } else {
        ++each.dropped;
      }
    }
    each.exact = facing.count;
    return each;
  };
  const auto add = [&](const Priced& part, int sign) {
    priced.kept = uint32_t(int64_t(priced.kept) + sign * int64_t(part.kept));
    priced.dropped = uint32_t(int64_t(priced.dropped) + sign * int64_t(part.dropped));
    priced.exact = uint32_t(int64_t(priced.exact) + sign * int64_t(part.exact));
    priced.area += sign * part.area;
    priced.perimeter += sign * part.perimeter;
  };
  // The facings priced from bounds that may lie far above what they fill: their price, and how
  // far it lies above what they would fill with their triangles spread evenly over their boxes.
  struct Bounded {
    const Facing* facing;
    Priced bound;
    double over[3];  // triangles kept, pixels, sides' length
  };
  std::vector<Bounded> bounded;
  double over[3] = {};

  for (const Cell& cell : cells_) {
    // Where the cell lies: wholly outside a side of the view, or wholly inside all of them.
    bool inside = true, outside = false;
    for (const Affine& f : sides) {
      const auto [least, most] = f.Over(cell.lo, cell.hi);
      inside = inside && least >= 0;
      outside = outside || most < 0;
    }
    if (outside) {
      priced.dropped += cell.triangles;
      continue;
    }
    const double toEye[3] = {eye[0] + eyeW * cell.reference[0], eye[1] + eyeW * cell.reference[1],
                             eye[2] + eyeW * cell.reference[2]};
    const double toEyeLength = std::sqrt(Dot(toEye, toEye));
    // How far a plane's whole numbers may make its term n . toEye + h eyeW lie from what it is.
    const double planeError = kNormalError * toEyeLength +
                              kOffsetError * std::abs(eyeW) * cell.reach + 1e-9 * toEyeLength;
    // The screen's pixels a step of the model moves at the cell's centre: a for x, b for y.
    double c[4];
    for (int j = 0; j < 4; ++j)
      c[j] = clip[j].At(cell.centre);
    const double w2 = c[3] * c[3];
    double a[3], b[3];
    for (int i = 0; i < 3; ++i) {
      a[i] = halfWidth * (clip[0].coefficients[i] * c[3] - c[0] * clip[3].coefficients[i]) / w2;
      b[i] = -halfHeight * (clip[1].coefficients[i] * c[3] - c[1] * clip[3].coefficients[i]) / w2;
    }

    for (uint32_t f = 0; f < cell.facings; ++f) {
      const Facing& facing = facings_[cell.firstFacing + f];
      if (facing.degenerate) {
        priced.dropped += facing.count;
        continue;
      }
      bool across = false, near = false, away = false;
      if (!inside) {
        for (int s = 0; s < 6; ++s) {
          const auto [least, most] = sides[s].Over(facing.lo, facing.hi);
          away = away || most < 0;
          (s < 4 ? across : near) |= least < 0;
        }
      }
      if (away) {
        priced.dropped += facing.count;
        continue;
      }
      // Triangles the near plane cuts are priced one by one.
      if (near) {
        add(oneByOne(facing), 1);
        continue;
      }
      // The depth its triangles are priced at, and the one at which they would fill what they
      // fill spread evenly over the facing's depths: 1 / w^3 averaged from nearest to farthest.
      const auto [nearest, farthest] = clip[3].Over(facing.lo, facing.hi);
      const double evenly = farthest > nearest
                                ? std::cbrt(2 * (farthest - nearest) /
                                            (1 / (nearest * nearest) - 1 / (farthest * farthest)))
                                : nearest;
      const double depth = std::min(kPricedDepth * nearest, evenly);
      // The sum of A (n . toEye + h eyeW) over the facing's triangles, and the range its terms
      // lie in: where that leaves out 0, the eye sees them all from one side.
      const double sum = Dot(facing.area, toEye) + eyeW * facing.offset;
      const double toward = Dot(facing.axis, toEye), stray = facing.stray * toEyeLength;
      const double lowOffset = eyeW * facing.offsetLow, highOffset = eyeW * facing.offsetHigh;
      const double least = toward - stray + std::min(lowOffset, highOffset);
      const double most = toward + stray + std::max(lowOffset, highOffset);
      // DrawArea's winding: twice the area is positive clockwise on the screen, y downwards,
      // where a term is negative. The cull mode CW drops those, CCW the others.
      Priced part;
      double filled = 0;
      if (least > 0 || most < 0) {
        const bool clockwise = most < 0;
        if ((source.cull == Cull::CW && clockwise) || (source.cull == Cull::CCW && !clockwise)) {
          priced.dropped += facing.count;
          continue;
        }
        part.kept = facing.count;
        filled = std::abs(sum);
      } else {
        // Seen from both sides: their terms' absolute values summed are at most the root of
        // (the sum of A) (the sum of A times a term squared), and at most the sum of A times
        // the largest a term can be; those the cull mode keeps fill half of that plus or minus
        // the sum. Each triangle's plane says whether it is kept.
        const double squares = Quadratic(facing.normals, toEye) +
                               2 * eyeW * Dot(facing.offsetNormal, toEye) +
                               eyeW * eyeW * facing.offsetSquared;
        const double largest = toEyeLength + std::max(std::abs(lowOffset), std::abs(highOffset));
        const double absolute = std::max(
            std::abs(sum),
            std::min(std::sqrt(std::max(0.0, facing.weight * squares)), facing.weight * largest));
        filled = source.cull == Cull::CW    ? 0.5 * (absolute + sum)
                 : source.cull == Cull::CCW ? 0.5 * (absolute - sum)
                                            : absolute;
        part.kept = facing.count;
        if (source.cull == Cull::CW || source.cull == Cull::CCW) {
          // Each triangle's plane says which side the eye sees of it, but for those nearly
          // edge-on, whose corners say it.
          const double keep = source.cull == Cull::CW ? 1 : -1;
          const double reach = eyeW * cell.reach;
          part.kept = 0;
          for (uint32_t i = 0; i < facing.count; ++i) {
            const Plane& plane = planes_[facing.firstTriangle + i];
            const double term = keep *
                                (plane.normal[0] * toEye[0] + plane.normal[1] * toEye[1] +
                                 plane.normal[2] * toEye[2] + plane.offset * reach) /
                                kWhole;
            if (term > planeError) {
              ++part.kept;
            } else if (term >= -planeError) {
              part.kept += keep * termOf(order_[facing.firstTriangle + i]) > 0;
            }
          }
        }
      }
      part.dropped = facing.count - part.kept;
      // The sides' length at depth 1, those kept taking their share of it.
      const double spread = sx2 * Quadratic(facing.spread, a) + sy2 * Quadratic(facing.spread, b);
      const double length =
          c[3] * std::sqrt(std::max(0.0, facing.length * spread)) * part.kept / facing.count;
      part.area = halfWidth * halfHeight * filled / (depth * depth * depth);
      part.perimeter = length / depth;
      // What they would fill spread evenly: over their depths, and over their projected box.
      double even[3] = {double(part.kept),
                        halfWidth * halfHeight * filled / (evenly * evenly * evenly),
                        length / evenly};
      if (across) {
        // Across the view's sides: each triangle kept fills at most the part of the view the
        // facing's projected box covers, and has sides no longer than that part's.
        double boxLow[2] = {HUGE_VAL, HUGE_VAL}, boxHigh[2] = {-HUGE_VAL, -HUGE_VAL};
        for (int corner = 0; corner < 8; ++corner) {
          const double p[3] = {corner & 1 ? facing.hi[0] : facing.lo[0],
                               corner & 2 ? facing.hi[1] : facing.lo[1],
                               corner & 4 ? facing.hi[2] : facing.lo[2]};
          const double w = clip[3].At(p), x = clip[0].At(p) / w, y = clip[1].At(p) / w;
          boxLow[0] = std::min(boxLow[0], x), boxHigh[0] = std::max(boxHigh[0], x);
          boxLow[1] = std::min(boxLow[1], y), boxHigh[1] = std::max(boxHigh[1], y);
        }
        const double width = std::max(0.0, std::min(boxHigh[0], xHigh) - std::max(boxLow[0], xLow));
        const double height =
            std::max(0.0, std::min(boxHigh[1], yHigh) - std::max(boxLow[1], yLow));
        const double boxArea = (boxHigh[0] - boxLow[0]) * (boxHigh[1] - boxLow[1]);
        const double share = boxArea > 0 ? std::clamp(width * height / boxArea, 0.0, 1.0) : 1.0;
        part.area = std::min(part.area, part.kept * width * height * halfWidth * halfHeight);
        part.perimeter = std::min(part.perimeter, part.kept * 2 *
                                                      (width * halfWidth * source.lengthScaleX +
                                                       height * halfHeight * source.lengthScaleY));
        for (double& e : even)
          e *= share;
      }
      add(part, 1);
      const Bounded facingBounded{
          &facing,
          part,
          {std::max(0.0, part.kept - even[0]), std::max(0.0, part.area - even[1]),
           std::max(0.0, part.perimeter - even[2])}};
      if (facingBounded.over[0] + facingBounded.over[1] + facingBounded.over[2] > 0) {
        bounded.push_back(facingBounded);
        for (int i = 0; i < 3; ++i)
          over[i] += facingBounded.over[i];
      }
    }
  }

  // Where the bounds could price the draw too far above what it fills, the facings whose bounds
  // could most are priced one by one until the rest could not.
  const auto tooMuch = [&] {
    return over[0] > kMostOver * priced.kept + 0.5 || over[1] > kMostOver * priced.area ||
           over[2] > kMostOver * priced.perimeter;
  };
  if (!tooMuch()) return priced;
  const double of[3] = {1 / std::max(1.0, double(priced.kept)), 1 / std::max(1.0, priced.area),
                        1 / std::max(1.0, priced.perimeter)};
  const auto overOf = [&](const Bounded& facing) {
    return (facing.over[0] * of[0] + facing.over[1] * of[1] + facing.over[2] * of[2]) /
           facing.facing->count;
  };
  const auto less = [&](const Bounded& x, const Bounded& y) { return overOf(x) < overOf(y); };
  std::make_heap(bounded.begin(), bounded.end(), less);
  while (!bounded.empty() && tooMuch()) {
    std::pop_heap(bounded.begin(), bounded.end(), less);
    const Bounded& facing = bounded.back();
    add(facing.bound, -1);
    add(oneByOne(*facing.facing), 1);
    for (int i = 0; i < 3; ++i)
      over[i] -= facing.over[i];
    bounded.pop_back();
  }
  return priced;
}

size_t TriangleSummary::Bytes() const {
  return sizeof(*this) + cells_.capacity() * sizeof(Cell) + facings_.capacity() * sizeof(Facing) +
         order_.capacity() * sizeof(uint32_t) + planes_.capacity() * sizeof(Plane);
}

}  // namespace gfx
