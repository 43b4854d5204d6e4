/*
 * Gives each parent particle a curve particle with a stripe of points, and keeps the number of
 * points within the budgets of the node and the tree. SpawnForParents asks StripeRoom before each
 * curve, has the derived kind build the stripe and adds its points to stripePoints_, which the
 * next call of StripeRoom reads. Update drops the stripes of dead curves and counts the points
 * again. The straight kind at the end shows the least a BuildStripe has to do.
 */
#include "particles/behaviour/physics/curve_physics.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/crt_rand.h"
#include "geometry/graph/vgraph_line.h"
#include "particles/behaviour/particle/colour_transforms.h"
#include "particles/behaviour/particle/oscillation_transforms.h"
#include "particles/behaviour/particle/particle_transforms.h"
#include "particles/behaviour/particle/tree_particle_budget.h"

ZKW_PtclSysPhys_Curves::ZKW_PtclSysPhys_Curves(unsigned lengthAndAlpha)
    : length(lengthAndAlpha, 1.0f), alpha(lengthAndAlpha, 1.0f) {
  // All four points are at 0, so the start envelope is 0 over the whole life.
  start.envelope.SetGraph(
      DS_SafePtr<ZKW_VGraph>(std::make_unique<ZKW_VGraph_Line>(std::vector<ZKW_VGraph_Line::Point>{
          {0.0f, 0.0f}, {0.25f, 0.0f}, {0.75f, 0.0f}, {1.0f, 0.0f}})));
}

bool ZKW_PtclSysPhys_Curves::Save(DS_IOF_Archive& archive) const {
  // ReadBody reads the fields in the order they are written here, so a new field needs a new
  // version and a branch there.
  WriteRecordHeader(archive, u"ZKW_PtclSysPhys_Curves", 2);
  WriteSpinPrm(archive, spin);
  for (const GraphSpreadPrm* p : {&length, &width, &alpha, &start, &end})
    WriteGraphSpreadPrm(archive, *p);
  return ZKW_PtclSysPhys_PntStripes::Save(archive);
}

void ZKW_PtclSysPhys_Curves::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  ReadSpinPrm(archive, spin);
  for (GraphSpreadPrm* p : {&length, &width, &alpha})
    ReadGraphSpreadPrm(archive, *p);
  if (version >= 2) {
    ReadGraphSpreadPrm(archive, start);
    ReadGraphSpreadPrm(archive, end);
  }
  // The base record has a header of its own, and its version, not this record's, goes to the
  // base's ReadBody.
  ZKW_PtclSysPhys_PntStripes::ReadBody(archive, ReadBaseHeader(archive));
}

// One particle of the tree's room is set aside for the curve itself, and a stripe needs at least
// its two ends. With 21,840 points held the node leaves 21,845 - 21,840 = 5; a tree room of 4
// leaves 3, so the answer is 3. A tree room of 2 leaves 1, which becomes 0.
uint32_t ZKW_PtclSysPhys_Curves::StripeRoom(uint64_t pending) const {
  const uint64_t tree = TreeParticleRoom(pending);
  const uint64_t node = stripePoints_ < kNodeStripePoints ? kNodeStripePoints - stripePoints_ : 0;
  const uint64_t room = std::min(node, tree > 0 ? tree - 1 : 0);
  return room >= 2 ? static_cast<uint32_t>(room) : 0;
}

void ZKW_PtclSysPhys_Curves::CountStripePoints() {
  stripePoints_ = 0;
  for (const PointStripe& stripe : stripes)
    if (stripe.points) stripePoints_ += stripe.points->particles.size();
}

ParticleList ZKW_PtclSysPhys_Curves::SpawnForParents(ParticleList* parents) {
  if (parents == nullptr) return {};
  ParticleList made;
  for (const ParticleHandle& parent : *parents) {
    const uint32_t room = StripeRoom(made.size());
    // The remaining parents would find no room either.
    if (room == 0) break;
    ParticleHandle curve = MakeChildParticle(parent);
    AttachCurveTransforms(*curve);
    curve->flags |= ParticleRecord::kRelativeToParent | ParticleRecord::kDiesWithParent;
    DS_SafePtr<ZKW_PtclSysPhys_Points> points = BuildStripe(curve, room);
    // Counted at once, so that the next parent's StripeRoom sees these points.
    stripePoints_ += points ? points->particles.size() : 0;
    // Copies the handle, so it must come before the move into `made`.
    stripes.push_back({curve, std::move(points)});
    made.push_back(std::move(curve));
  }
  return made;
}

void ZKW_PtclSysPhys_Curves::KillAll() {
  ZKW_PtclSysPhys_PntStripes::KillAll();
  // Without this the node's budget would stay used up by points that are gone.
  stripePoints_ = 0;
}

void ZKW_PtclSysPhys_Curves::RebuildStripe(PointStripe& stripe) {
  // The stripe's own points make room for the new ones.
  if (stripe.points)
    stripePoints_ -= std::min<uint64_t>(stripePoints_, stripe.points->particles.size());
  const uint32_t room = StripeRoom();
  // Without room the stripe stays in the list with its owner but no points, so code that walks
  // `stripes` has to allow for null points.
  stripe.points = room > 0 ? BuildStripe(stripe.owner, room) : DS_SafePtr<ZKW_PtclSysPhys_Points>();
  stripePoints_ += stripe.points ? stripe.points->particles.size() : 0;
}

// Makes no particles: curves come only from SpawnForParents, so the answer is empty and the
// parents are not used.
ParticleList ZKW_PtclSysPhys_Curves::Update(ParticleList*, float step) {
  UpdateCurves(step, [](PointStripe&) {});
  return {};
}

void ZKW_PtclSysPhys_Curves::AttachCurveTransforms(ParticleRecord& curve) {
  AttachTransform<PtclTr_InheritAge>(curve);
  AttachTransform<PtclTr_LineGeom>(curve, this);
  AttachTransform<PtclTr_TimePrm>(curve, ParticleRecord::kAlpha, &alpha);
  AttachRandomSpin(curve, &spin);
}

bool PtclTr_LineGeom::Apply(float, ParticleRecord* p) {
  if (physics == nullptr) return true;
  const float t = p->floats[ParticleRecord::kLife];
  // Fixes both the layout of the curve block (0 width, 1 length, 2 start, 3 end) and the order of
  // the random draws.
  const GraphSpreadPrm* order[4] = {&physics->width, &physics->length, &physics->start,
                                    &physics->end};
  for (int i = 0; i < 4; ++i) {
    unsigned cursor = 1;
    p->curve[i] = order[i]->FactorAt(crt_rand_unit(), t, &cursor);
  }
  return true;
}

void SetSpeedDefault(MediaSpeedParam& speed, unsigned stored, float factor) {
  speed.RawValue() = stored;
  speed.SetScale(factor, 0.0f);
}

float WrapPhase(float phase) {
  if (!std::isfinite(phase)) return 0.0f;
  // Expects a phase of 1 or more; 0.5 would come out as -0.5. 1.25 becomes 0.25 here, and 3.5
  // becomes 2.5, which fmod brings to 0.5.
  phase -= 1.0f;
  return phase < 1.0f ? phase : std::fmod(phase, 1.0f);
}

unsigned StripeSegments(unsigned segments) {
  return std::clamp(segments, 1u, kMaxStripePoints - 1);
}

bool ZKW_PtclSysPhys_LineCurv::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_PtclSysPhys_LineCurv", 1);
  archive.io().WriteUInt32(segments.Value());
  return ZKW_PtclSysPhys_Curves::Save(archive);
}

void ZKW_PtclSysPhys_LineCurv::ReadBody(DS_IOF_Archive& archive, uint32_t) {
  archive.io().ReadUInt32(segments.RawValue());
  ZKW_PtclSysPhys_Curves::ReadBody(archive, ReadBaseHeader(archive));
}

DS_SafePtr<ZKW_PtclSysPhys_Points> ZKW_PtclSysPhys_LineCurv::BuildStripe(const ParticleHandle&,
                                                                         uint32_t maxPoints) {
  DS_SafePtr<ZKW_PtclSysPhys_Points> points = MakeStripePoints();
  // One segment fewer than points: 10 stored segments with room for 6 points give n = 5 and steps
  // of 0.2. Raising maxPoints to 2 keeps n at least 1, so i / n never divides by 0.
  const unsigned n = std::min(StripeSegments(segments.Value()), std::max(maxPoints, 2u) - 1);
  points->particles.reserve(n + 1);
  for (unsigned i = 0; i <= n; ++i) {
    const float x = static_cast<float>(i) / static_cast<float>(n);
    points->particles.emplace_back(std::make_unique<ParticleRecord>(D3DXVECTOR3(x, 0, 0)));
  }
  return points;
}
