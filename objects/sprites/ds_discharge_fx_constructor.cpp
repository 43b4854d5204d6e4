/*
 * Draws a jagged bolt between two points by keeping two random shapes and blending each sprite
 * from the older to the newer. Spawning sizes both shapes and only notes how to build them; the
 * first reader builds them. In each frame PreUpdate must run before the sprites' updates: it
 * resets the segment index and, when due, re-forms the bolt. Each UpdateParticle call then takes
 * the next segment, so the order of the calls decides which sprite shows which piece.
 */
#include "objects/sprites/ds_discharge_fx_constructor.h"

#include <algorithm>

#include "core/crt_rand.h"
#include "core/link/builtin_effects.h"
#include "core/link/builtin_pictures.h"
#include "core/list_limits.h"
#include "core/param/param_reads.h"
#include "platform/math/d3dx_math.h"

namespace {

// Walks from `start` to `end` in `segments` steps that share out the remaining distance, each
// but the last turned sideways by two draws of `draw` in [-jitter, jitter]; fills every element
// of `bolt` (elements past the segments go on walking in steps of what remains).
template <class Draw>
void BuildBolt(std::vector<BoltSegment>& bolt, const D3DXVECTOR3& start, const D3DXVECTOR3& end,
               float jitter, uint32_t segments, Draw draw) {
  // The direction turned by a right angle in the view plane: from (100, 100) to (400, 100) it is
  // (0, -1).
  D3DXVECTOR3 normal(end.y - start.y, -(end.x - start.x), 0.0f);
  D3DXVec3Normalize(&normal, &normal);
  D3DXVECTOR3 c = start;
  for (size_t i = 0; i < bolt.size(); ++i) {
    const D3DXVECTOR3 d = end - c;
    const float remaining = D3DXVec3Length(&d);
    // Dividing what remains by the steps left corrects for earlier detours: 300 pixels in 3
    // segments start with a step of 100. The floor of 1 keeps the divisor positive for elements
    // past the last segment.
    const int64_t stepsLeft = int64_t{segments} - static_cast<int64_t>(i);
    const float step = remaining / static_cast<float>(std::max<int64_t>(stepsLeft, 1));
    D3DXVECTOR3 v = d;
    // The last segment takes no jitter and covers all that remains, so the bolt ends exactly on
    // the end point.
    if (i + 1 != segments) {
      const float r1 = -jitter + draw() * 2.0f * jitter;
      const float r2 = -jitter + draw() * 2.0f * jitter;
      v = D3DXVECTOR3(d.x + r1 * d.y, d.y + r2 * d.x, 2.0f * d.z);
    }
    BoltSegment& segment = bolt[i];
    D3DXVec3Normalize(&segment.direction, &v);
    segment.normal = normal;
    const D3DXVECTOR3 next = c + segment.direction * step;
    segment.midpoint = (c + next) * 0.5f;
    segment.length = step;
    c = next;
  }
}

// Must match the draws BuildBolt makes, two for each element but the last segment: 5 elements and
// 5 segments take 8. Otherwise a deferred build would leave the thread's sequence at a different
// place than a direct one.
uint64_t BoltDraws(size_t elements, uint32_t segments) {
  const bool hasLast = segments >= 1 && segments <= elements;
  return 2 * (uint64_t{elements} - (hasLast ? 1 : 0));
}

float Lerp(float p, float q, float a) {
  return p + (q - p) * a;
}

D3DXVECTOR3 Lerp(const D3DXVECTOR3& p, const D3DXVECTOR3& q, float a) {
  return p + (q - p) * a;
}

}  // namespace

DS_DischargeFXConstructor::DS_DischargeFXConstructor() {
  size.SetValue(50);
  blendMode.SetValue(1);
  colour.SetValue(0xFFFFCC);
  glowColour.SetValue(0xFF9900);
  effectLink = BuiltinEffect(kGlowSpritesEffect);
  startPoint.SetValueSilently(D3DXVECTOR3(100.0f, 100.0f, 0.0f));
  endPoint.SetValueSilently(D3DXVECTOR3(RightPixels() - 100.0f, BottomPixels() - 100.0f, 0.0f));
}

DS_DischargeFXConstructor::~DS_DischargeFXConstructor() = default;

bool DS_DischargeFXConstructor::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"DS_DischargeFXConstructor", kVersion);
  DS_IOF_Virtual& io = archive.io();
  // ReadBody takes the fields in this same order, so a change here needs the same change there.
  for (const D3DXVECTOR3& p : {startPoint.Value(), endPoint.Value()}) {
    io.WriteFloat(p.x);
    io.WriteFloat(p.y);
    io.WriteFloat(p.z);
  }
  io.WriteUInt32(jitter.Value());
  io.WriteInt32(pictureChoice.Value());
  io.WriteUInt32(flickerPeriod.Value());
  io.WriteUInt32(morphRate.Value());
  return DS_GlowEffectCtrl::Save(archive);
}

bool DS_DischargeFXConstructor::ReadBody(DS_IOF_Archive& archive, uint32_t /*version*/) {
  DS_IOF_Virtual& io = archive.io();
  for (D3DXVECTOR3* p : {&startPoint.RawValue(), &endPoint.RawValue()}) {
    io.ReadFloat(p->x);
    io.ReadFloat(p->y);
    io.ReadFloat(p->z);
  }
  ReadChangedUInt32(archive, jitter);
  io.ReadInt32(pictureChoice.RawValue());
  ReadChangedUInt32(archive, flickerPeriod);
  ReadChangedUInt32(archive, morphRate);
  return DS_GlowEffectCtrl::ReadBody(archive, ReadBaseHeader(archive));
}

std::unique_ptr<DS_ParticleSystemCtrl> DS_DischargeFXConstructor::Clone() const {
  return std::make_unique<DS_DischargeFXConstructor>(*this);
}

void DS_DischargeFXConstructor::Restart() {
  // With a late time left over from the previous run, the restarted clock would have to catch up
  // before the bolt re-formed.
  reformTime = 0.0f;
  DS_GlowEffectCtrl::Restart();
}

void DS_DischargeFXConstructor::PrepareEffect() {
  picture = BuiltinPicture(pictureChoice.Value() != 0 ? kBlueBoltPicture : kOrangeBoltPicture);
  DS_GlowEffectCtrl::PrepareEffect();
  if (reformed) return;
  startPoint.SetValueSilently(D3DXVECTOR3(100.0f, 100.0f, 0.0f));
  endPoint.SetValueSilently(D3DXVECTOR3(RightPixels() - 100.0f, BottomPixels() - 100.0f, 0.0f));
  reformed = true;
}

uint32_t DS_DischargeFXConstructor::Segments() const {
  return std::min(count.Value(), kMaxParticlesPerList);
}

DS_DischargeFXConstructor::PendingBuild DS_DischargeFXConstructor::DeferBuild() {
  const PendingBuild build{crt_rand_state(), startPoint.Value(), endPoint.Value(), jitter.Scaled(),
                           Segments()};
  // The state is captured above before the draws are skipped, so the later build replays exactly
  // these numbers while following draws come out as if it had been built now.
  crt_rand_discard(BoltDraws(build.segments, build.segments));
  return build;
}

void DS_DischargeFXConstructor::SpawnParticle(SpriteRecord& /*sprite*/) {
  const uint32_t n = Segments();
  // Both bolts get one element per segment, which is the element count DeferBuild assumes when it
  // skips draws.
  previousBolt_.resize(n);
  newBolt_.resize(n);
  pendingPrevious_ = DeferBuild();
  pendingNew_ = DeferBuild();
}

void DS_DischargeFXConstructor::ResolvePendingBolts() {
  for (auto [bolt, pending] :
       {std::pair{&previousBolt_, &pendingPrevious_}, std::pair{&newBolt_, &pendingNew_}}) {
    if (!*pending) continue;
    const PendingBuild& build = **pending;
    // A private sequence replays the captured state, so reading a bolt does not disturb the
    // thread's own sequence.
    CrtRandSequence sequence(build.randState);
    BuildBolt(*bolt, build.start, build.end, build.jitter, build.segments,
              [&] { return sequence.NextUnit(); });
    // A build left pending would overwrite a bolt re-formed later with the older shape.
    pending->reset();
  }
}

const std::vector<BoltSegment>& DS_DischargeFXConstructor::PreviousBolt() {
  ResolvePendingBolts();
  return previousBolt_;
}

const std::vector<BoltSegment>& DS_DischargeFXConstructor::NewBolt() {
  ResolvePendingBolts();
  return newBolt_;
}

void DS_DischargeFXConstructor::PreUpdate() {
  // The spawned shapes must exist before the new one is copied to the previous one below.
  ResolvePendingBolts();
  segmentIndex = 0;
  if (motionElapsed - reformTime > 0.1f) {
    reformTime = motionElapsed;
    reformed = true;
    // The last target becomes the shape from which the next morph starts.
    previousBolt_ = newBolt_;
    BuildBolt(newBolt_, startPoint.Value(), endPoint.Value(), jitter.Scaled(), Segments(),
              crt_rand_unit);
  } else {
    reformed = false;
  }
}

void DS_DischargeFXConstructor::UpdateParticle(SpriteRecord& sprite) {
  ResolvePendingBolts();
  const size_t k = static_cast<size_t>(std::max(segmentIndex, 0));
  // A sprite beyond either bolt keeps its centre, axes and half width.
  if (k < previousBolt_.size() && k < newBolt_.size()) {
    const BoltSegment& p = previousBolt_[k];
    const BoltSegment& q = newBolt_[k];
    // A rate of 50 scales to 5 per second, so the blend is about 0.5 when the bolt re-forms after
    // 0.1 s; 100 reaches about 1. The factor is not capped.
    const float a = (motionElapsed - reformTime) * morphRate.Scaled();
    sprite.centre = Lerp(p.midpoint, q.midpoint, a);
    sprite.axis1 = Lerp(p.direction, q.direction, a);
    sprite.axis2 = Lerp(p.normal, q.normal, a);
    sprite.halfWidth = Lerp(p.length, q.length, a) * 0.5f;
  }
  sprite.halfHeight = static_cast<float>(size.Value()) * 0.5f;
  sprite.directionSigns = D3DXVECTOR3();
  sprite.velocity = D3DXVECTOR3();
  // Each sprite keeps its own event time; a flicker value of 40 gives a period of 0.06 s.
  if (motionLastTime - sprite.eventTime > flickerPeriod.Scaled()) {
    sprite.eventTime = motionLastTime;
    const bool upper = crt_rand() % 2 == 1;
    sprite.topV = upper ? 0.0f : 0.5f;
    sprite.bottomV = upper ? 0.5f : 1.0f;
    // The second draw turns the chosen row upside down, which gives four looks in all.
    if (crt_rand() % 2 == 1) std::swap(sprite.topV, sprite.bottomV);
  }
  // The picture's end caps show only at the bolt's two ends.
  sprite.leftU = k == 0 ? 0.0f : 0.195f;
  // A bolt of one segment is both first and last and shows the full width from 0 to 1; inner
  // pieces show 0.195 to 0.805.
  sprite.rightU = k + 1 == Segments() ? 1.0f : 0.805f;
  segmentIndex += 1;
  sprite.colour = SpriteColour(sprite.alphaFactor);
}
