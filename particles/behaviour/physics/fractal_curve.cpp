/*
 * Builds each stripe by repeatedly halving the segment from (0, 0, 0) to (1, 0, 0), then keeps it
 * moving by drifting every midpoint's sideways offset. Each midpoint carries a PtclTr_FractalPnt
 * that reads the positions of its two end points, so coarse points must be updated before finer
 * ones. Update sets the shared clock step first, and the transforms read it through their plain
 * pointer to the physics, which must outlive them.
 */
#include "particles/behaviour/physics/fractal_curve.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/crt_rand.h"
#include "core/param/param_reads.h"

namespace {

// A stripe of 2^15 + 1 points is the largest that stays within kMaxStripePoints.
constexpr unsigned kMaxLevels = 15;

// Smoothstep of the fifth order: 0 and 1 with flat ends.
float Smoother(float t) {
  // At t = 0.5 this is 0.125 x 4 = 0.5; the flat ends let the drift change targets without a jolt.
  return t * t * t * (10.0f - 15.0f * t + 6.0f * t * t);
}

// Updates, by 0, the midpoints strictly between lo and hi, each before the ones that depend on it.
void UpdateRange(const ParticleList& points, size_t lo, size_t hi) {
  // For lo 0 and hi 8 the order is 4, 2, 1, 3, 6, 5, 7. The loop walks right while the recursion
  // takes the left halves, and a range with no inner point ends at once because i equals lo.
  size_t i = lo + (hi - lo) / 2;
  while (i > lo) {
    points[i]->Update(0.0f);
    UpdateRange(points, lo, i);
    lo = i;
    i = i + (hi - i) / 2;
  }
}

}  // namespace

ZKW_PtclSysPhys_FractalCurv::ZKW_PtclSysPhys_FractalCurv() : ZKW_PtclSysPhys_Curves(1) {
  SetSpeedDefault(speed, 50, 0.1f);
}

bool ZKW_PtclSysPhys_FractalCurv::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_PtclSysPhys_FractalCurv", 2);
  DS_IOF_Virtual& io = archive.io();
  io.WriteUInt32(levels.Value());
  io.WriteUInt32(roughness.Value());
  io.WriteUInt32(speed.Value());
  return ZKW_PtclSysPhys_Curves::Save(archive);
}

void ZKW_PtclSysPhys_FractalCurv::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  archive.io().ReadUInt32(levels.RawValue());
  ReadChangedUInt32(archive, roughness);
  if (version >= 2) ReadChangedUInt32(archive, speed);
  ZKW_PtclSysPhys_Curves::ReadBody(archive, ReadBaseHeader(archive));
}

ParticleList ZKW_PtclSysPhys_FractalCurv::Update(ParticleList*, float step) {
  // Must be set before the points update: they are updated by 0 and take their motion from
  // clockStep alone.
  clockStep = speed.Scaled() * step;
  clockTotal += clockStep;
  frameDt = step;
  UpdateCurves(step, [](PointStripe& stripe) {
    if (!stripe.points) return;
    const ParticleList& points = stripe.points->particles;
    if (points.empty()) return;
    const size_t n = points.size() - 1, mid = n / 2;
    if (mid == 0) return;
    points[mid]->Update(0.0f);
    UpdateRange(points, 0, mid);
    UpdateRange(points, mid, n);
  });
  return {};
}

unsigned ZKW_PtclSysPhys_FractalCurv::StripeLevels(uint32_t maxPoints) const {
  unsigned count = std::min(levels.Value(), kMaxLevels);
  // With 5 levels and room for 20 points, 33 is too many and 17 fits, so the answer is 4. At 0
  // levels the two end points remain, even if maxPoints is smaller.
  while (count > 0 && (uint32_t{1} << count) + 1 > maxPoints)
    --count;
  return count;
}

DS_SafePtr<ZKW_PtclSysPhys_Points> ZKW_PtclSysPhys_FractalCurv::BuildStripe(const ParticleHandle&,
                                                                            uint32_t maxPoints) {
  DS_SafePtr<ZKW_PtclSysPhys_Points> stripe = MakeStripePoints();
  ParticleList& points = stripe->particles;
  const unsigned count = StripeLevels(maxPoints);
  points.emplace_back(std::make_unique<ParticleRecord>(D3DXVECTOR3(0, 0, 0)));
  points.emplace_back(std::make_unique<ParticleRecord>(D3DXVECTOR3(1, 0, 0)));
  for (unsigned level = 0; level < count; ++level) {
    ParticleList refined;
    refined.reserve(points.size() * 2 - 1);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      refined.push_back(points[i]);
      ParticleHandle m(std::make_unique<ParticleRecord>());
      const float phase = crt_rand_unit();
      const float r1 = crt_rand_signed();
      const float r2 = crt_rand_signed();
      AttachTransform<PtclTr_FractalPnt>(*m, this, points[i], points[i + 1], phase, r1, r2);
      // Places the midpoint now, because the next level computes its own midpoints from this
      // position.
      m->Update(0.0f);
      refined.push_back(std::move(m));
    }
    refined.push_back(points.back());
    points = std::move(refined);
  }
  return stripe;
}

bool PtclTr_FractalPnt::Apply(float, ParticleRecord* p) {
  if (physics == nullptr || !a || !b) return true;
  phase += physics->clockStep;
  // The old target becomes the new start, so the offset stays continuous across the wrap. The
  // finite test also catches a NaN phase, which the comparison alone would let through.
  if (phase > 1.0f || !std::isfinite(phase)) {
    r1 = r2;
    phase = WrapPhase(phase);
    r2 = crt_rand_signed();
  }
  const float c = r1 + (r2 - r1) * Smoother(phase);
  const D3DXVECTOR3& pa = a->Position();
  const D3DXVECTOR3& pb = b->Position();
  const float k = physics->roughness.Scaled();
  // The push is the segment turned by a right angle in the xy plane, so shorter segments move
  // less. From (0, 0) to (1, 0) with c = 0.5 and k = 0.2 the point lands at (0.5, 0.1); z is only
  // averaged.
  p->Position() = D3DXVECTOR3((pa.x + pb.x) / 2 - (pb.y - pa.y) * c * k,
                              (pa.y + pb.y) / 2 + (pb.x - pa.x) * c * k, (pa.z + pb.z) / 2);
  return true;
}
