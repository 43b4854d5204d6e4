/*
 * Displaces a straight row of points by summed octaves of smooth noise, each octave a table of
 * random values that drift over time. The points of a stripe share the octave objects:
 * PtclTr_PerlinCurve, attached to the curve, advances the tables by applying them with a null
 * particle, while each point applies the same octaves to itself to read its offset. Update sets
 * the change and scroll clocks that both uses depend on. The transforms keep a plain pointer to
 * the physics, which must outlive them.
 */
#include "particles/behaviour/physics/perlin_curve.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/crt_rand.h"
#include "core/float_to_int.h"
#include "core/param/param_reads.h"

namespace {

// The table size of octave i (from 1) before the multiplier.
uint64_t OctaveBase(unsigned i) {
  // Gives 2, 3, 5, 9 for octaves 1 to 4: one entry more than the number of intervals, so both ends
  // of the curve have an entry.
  return i == 1 ? 2 : (uint64_t{1} << (i - 1)) + 1;
}

float Smooth(float t) {
  return t * t * (3.0f - 2.0f * t);
}

}  // namespace

ZKW_PtclSysPhys_PerlinCurv::ZKW_PtclSysPhys_PerlinCurv() : ZKW_PtclSysPhys_Curves(1) {
  SetSpeedDefault(changeSpeed, 50, 0.05f);
  SetSpeedDefault(scrollSpeed, 0, 0.01f);
}

bool ZKW_PtclSysPhys_PerlinCurv::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_PtclSysPhys_PerlinCurv", 4);
  DS_IOF_Virtual& io = archive.io();
  io.WriteUInt32(segments.Value());
  WriteGraphSpreadPrm(archive, amplitude);
  io.WriteUInt32(octaves.Value());
  io.WriteUInt32(frequencyMultiplier.Value());
  io.WriteUInt32(changeSpeed.Value());
  io.WriteUInt32(scrollSpeed.Value());
  return ZKW_PtclSysPhys_Curves::Save(archive);
}

// Fields that an older version lacks keep the values they already have, except the amplitude,
// which version 1 sets to 0.
void ZKW_PtclSysPhys_PerlinCurv::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  DS_IOF_Virtual& io = archive.io();
  io.ReadUInt32(segments.RawValue());
  if (version <= 1) {
    amplitude.value.SetValue(0);
  } else if (version == 2) {
    ReadChangedUInt32(archive, amplitude.value);
  } else {
    ReadGraphSpreadPrm(archive, amplitude);
    io.ReadUInt32(octaves.RawValue());
    io.ReadUInt32(frequencyMultiplier.RawValue());
    ReadChangedUInt32(archive, changeSpeed);
    if (version >= 4) ReadChangedUInt32(archive, scrollSpeed);
  }
  ZKW_PtclSysPhys_Curves::ReadBody(archive, ReadBaseHeader(archive));
}

ZKW_PtclSysPhys_PerlinCurv::Shape ZKW_PtclSysPhys_PerlinCurv::StripeShape() const {
  // The multiplier is limited first, so that octave 1 alone fits; only then are the finest octaves
  // dropped until the largest table fits too. A stored multiplier or octave count of 0 counts as
  // 1.
  unsigned multiplier = std::max(frequencyMultiplier.Value(), 1u);
  if (OctaveBase(1) * multiplier > kMaxStripePoints)
    multiplier = static_cast<unsigned>(kMaxStripePoints / OctaveBase(1));
  // A table of 2^(i-1) + 1 entries needs i - 1 < 63 before the multiplier is applied.
  unsigned count = std::clamp(octaves.Value(), 1u, 32u);
  while (count > 1 && OctaveBase(count) * multiplier > kMaxStripePoints)
    --count;
  const uint64_t b = OctaveBase(count) * multiplier;
  // Puts `segments` extra points between neighbouring entries of the finest table: 5 entries with
  // 4 segments give 5 + 4 x 4 = 21 points. The 64-bit sum is capped before it is narrowed.
  const uint64_t points = b + (b - 1) * uint64_t{segments.Value()};
  return {count, multiplier, static_cast<uint32_t>(std::min<uint64_t>(points, kMaxStripePoints))};
}

DS_SafePtr<ZKW_PtclSysPhys_Points> ZKW_PtclSysPhys_PerlinCurv::BuildStripe(
    const ParticleHandle& curve, uint32_t maxPoints) {
  Shape shape = StripeShape();
  // At least two points are kept, since x below divides by the point count less one.
  shape.points = std::min(shape.points, std::max(maxPoints, 2u));
  auto perlin = std::make_unique<PtclTr_PerlinCurve>(this, shape.octaves, shape.multiplier);
  DS_SafePtr<ZKW_PtclSysPhys_Points> stripe = MakeStripePoints();
  ParticleList& points = stripe->particles;
  points.reserve(shape.points);
  for (uint32_t i = 0; i < shape.points; ++i) {
    const float x = static_cast<float>(i) / static_cast<float>(shape.points - 1);
    ParticleHandle point(std::make_unique<ParticleRecord>(D3DXVECTOR3(x, 0, 0)));
    point->transforms = perlin->octaves;
    // A point accounts only for its list of pointers; the shared tables are counted once, on the
    // curve.
    point->ticket.Add(perlin->octaves.size() * sizeof(DS_SafePtr<ZKW_PtclTransform>));
    points.push_back(std::move(point));
  }
  // Without a curve nothing is attached here to advance the tables, so their values stay as first
  // drawn and only the scroll moves the noise.
  if (curve) {
    // The curve holds the octaves its points share, with their tables.
    uint64_t octaves = TransformBytes(sizeof(PtclTr_PerlinCurve));
    for (const DS_SafePtr<ZKW_PtclTransform>& octave : perlin->octaves)
      if (const auto* table = dynamic_cast<const PtclTr_PerlinOctave*>(octave.Get()))
        octaves += TransformBytes(sizeof(PtclTr_PerlinOctave)) +
                   table->table.capacity() * sizeof(PtclTr_PerlinOctave::Entry) + kHeapBlockBytes;
    curve->ticket.Add(octaves);
    curve->transforms.emplace_back(std::unique_ptr<ZKW_PtclTransform>(std::move(perlin)));
  }
  return stripe;
}

ParticleList ZKW_PtclSysPhys_PerlinCurv::Update(ParticleList*, float step) {
  // Set before UpdateCurves, because the octaves read changeStep and scrollTotal while the stripes
  // update; the points themselves are updated by 0.
  changeStep = changeSpeed.Scaled() * step;
  changeTotal += changeStep;
  scrollStep = scrollSpeed.Scaled() * step;
  scrollTotal += scrollStep;
  UpdateCurves(step, [](PointStripe& stripe) {
    if (!stripe.points) return;
    for (const ParticleHandle& point : stripe.points->particles)
      point->Update(0.0f);
  });
  return {};
}

PtclTr_PerlinOctave::PtclTr_PerlinOctave(const ZKW_PtclSysPhys_PerlinCurv* physics,
                                         unsigned frequency, float weight, unsigned entries)
    : PtclTr_FloatPrm(ParticleRecord::kAlong),
      physics(physics),
      frequency(frequency),
      weight(weight) {
  table.reserve(entries);
  for (unsigned i = 0; i < entries; ++i) {
    Entry e{};
    // Random phases make the entries reach their targets at different moments instead of all
    // together.
    e.phase = crt_rand_unit();
    e.from = crt_rand_signed();
    e.value = e.from;
    e.to = crt_rand_signed();
    table.push_back(e);
  }
}

bool PtclTr_PerlinOctave::Apply(float, ParticleRecord* p) {
  if (physics == nullptr || table.empty()) return true;
  // A null particle means "advance the table". This should happen once per frame and not per
  // point, or the noise would change faster on stripes with more points.
  if (p == nullptr) {
    for (Entry& e : table) {
      e.phase += physics->changeStep;
      if (e.phase > 1.0f || !std::isfinite(e.phase)) {
        // Starting from the old target keeps the value continuous when the phase wraps.
        e.from = e.to;
        e.phase = WrapPhase(e.phase);
        e.to = crt_rand_signed();
      }
      e.value = e.from + (e.to - e.from) * Smooth(e.phase);
    }
    return true;
  }
  float* offset = Target(p);
  if (offset == nullptr) return true;
  const float x = p->Position().x;
  unsigned cursor = 1;
  // The amplitude is taken at the point's own x, so it can vary along the curve; the cursor is
  // local and carries nothing from point to point.
  const float a = physics->amplitude.FactorAt(0.0f, x, &cursor);
  // Added in double so that a large scroll total does not swallow the small differences in x.
  const double at = (static_cast<double>(physics->scrollTotal) + x) * frequency;
  const uint64_t h = SaturatingTruncate<uint64_t>(at);
  const float f = static_cast<float>(at - static_cast<double>(h));
  const size_t n = table.size();
  // With 5 entries, frequency 4, scroll 0.5 and x 0.9, `at` is 5.6: entry 5 % 5 = 0 is blended
  // towards entry 1 by Smooth(0.6) = 0.648. The modulo lets the scroll run round the table without
  // end.
  float v = table[h % n].value;
  if (f != 0.0f) v += (table[(h + 1) % n].value - v) * Smooth(f);
  *offset += v * weight * a;
  return true;
}

PtclTr_PerlinCurve::PtclTr_PerlinCurve(const ZKW_PtclSysPhys_PerlinCurv* physics,
                                       unsigned octaveCount, unsigned multiplier)
    : physics(physics) {
  for (unsigned i = 1; i <= octaveCount; ++i) {
    const auto c = static_cast<unsigned>(OctaveBase(i) * multiplier);
    // The frequency is one less than the entry count, so an unscrolled curve runs from the first
    // entry to the last. Weights fall as 1, 1/2, 1/3, giving finer octaves less pull.
    octaves.emplace_back(std::make_unique<PtclTr_PerlinOctave>(physics, c - 1, 1.0f / i, c));
  }
}

bool PtclTr_PerlinCurve::Apply(float dt, ParticleRecord*) {
  for (const DS_SafePtr<ZKW_PtclTransform>& octave : octaves)
    if (octave) octave->Apply(dt, nullptr);
  return true;
}
