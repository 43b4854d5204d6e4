/*
 * Modulates single floats of a particle by waves, random factors and a life envelope, and builds
 * its rotation matrix. The float transforms find their value through Target and leave the particle
 * unchanged when it or their parameters are absent. They add to or multiply what is there, so the
 * changes compound if the float is not set anew between calls. Wave phases and the spin angle live
 * in the transform, so one instance must not serve two particles.
 */
#include "particles/behaviour/particle/oscillation_transforms.h"

#include <cmath>
#include "core/crt_rand.h"

#include "core/math/angles.h"
#include "core/math/matrix_helpers.h"
#include "core/noise/value_noise.h"
#include "platform/math/d3dx_math.h"

namespace {

// float[k] moved by the wave value w: added for base 0, else scaled around the base.
void ApplyWave(float* value, float w, float base, float amplitude) {
  if (value == nullptr) return;
  // A base of 0 cannot scale, so the wave is added. With base 1 and amplitude 0.5, w = 1 gives
  // factor 1 and w = -1 gives factor 0.
  if (base == 0.0f)
    *value += w * amplitude;
  else
    *value = ((w - base) * amplitude + base) * *value;
}

}  // namespace

bool PtclTr_Harmonic::Apply(float dt, ParticleRecord* p) {
  if (params == nullptr) return true;
  // The phase is accumulated rather than computed from total time, so a changed frequency alters
  // the pace without making the wave jump.
  phase += params->frequency.Scaled() * dt;
  ApplyWave(Target(p), std::cos(phase), base, params->amplitude.Scaled());
  return true;
}

PtclTr_Perlin::PtclTr_Perlin(int k, const OscillationParams* params, float base)
    : PtclTr_FloatPrm(k), params(params), base(base) {
  const int n = crt_rand() % 32767;
  // n is at most 32766, so the square plus 2 is 1073610758 and fits a 32-bit int.
  seed = n * n + 2;
}

bool PtclTr_Perlin::Apply(float dt, ParticleRecord* p) {
  if (params == nullptr) return true;
  phase += params->frequency.Scaled() * dt;
  double sum = 0.0, f = frequency, a = 1.0;
  // Each octave doubles the frequency and shrinks the weight; a persistence of 0.5 gives weights
  // 1, 0.5, 0.25.
  for (int i = 0; i < octaves; ++i) {
    sum += SmoothValueNoise2D(seed, seed + phase * f) * a;
    f *= 2.0;
    a *= persistence;
  }
  ApplyWave(Target(p), static_cast<float>(scale * sum), base, params->amplitude.Scaled());
  return true;
}

bool PtclTr_Oscilator::Apply(float dt, ParticleRecord* p) {
  if (params == nullptr) return true;
  // Only the chosen wave advances its phase; after a switch of mode the other resumes where it
  // stopped.
  switch (params->mode.Value()) {
    case OscillationParams::kHarmonic:
      return harmonic.Apply(dt, p);
    case OscillationParams::kPerlin:
      return perlin.Apply(dt, p);
    default:
      return true;
  }
}

bool PtclTr_JitterCtrl::Apply(float, ParticleRecord* p) {
  float* value = Target(p);
  if (value != nullptr && param != nullptr && k + 6 < ParticleRecord::kFloatCount)
    *value *= param->Factor(p->floats[k + 6]);
  return true;
}

bool PtclTr_JitterUpdater::Apply(float, ParticleRecord* p) {
  float* value = Target(p);
  if (value == nullptr || param == nullptr || k + 6 >= ParticleRecord::kFloatCount) return true;
  // The random part runs from s to 1, so s = 0.2 with a random number of 0.5 gives 0.6 times v.
  const float v = param->value.Scaled();
  const float s = param->jitter.Scaled();
  *value *= v * (s + p->floats[k + 6] * (1.0f - s));
  return true;
}

float EnvelopeFactor(const ModedScaledParams& envelope, float t) {
  const float a = envelope.values[1].Scaled();
  const float d = envelope.values[2].Scaled();
  const float c = envelope.values[4].Scaled();
  const float e = envelope.values[5].Scaled();
  const float b = envelope.values[6].Scaled();
  // The rise runs from c * b to b and is tested first, so it wins where it overlaps the fall. With
  // a = 0.2 and c = 0, t = 0.1 gives half of b. For t of 0 or more, a is above 0 here, so the
  // division holds.
  if (a > t) return (t / a * (1.0f - c) + c) * b;
  // A fall that starts at 1 never falls (t cannot exceed 1), so 1 - d is not 0 here.
  if (t > d) return ((1.0f - t) / (1.0f - d) * (1.0f - e) + e) * b;
  return b;
}

bool PtclTr_AgeTransform::Apply(float, ParticleRecord* p) {
  if (float* value = Target(p); value != nullptr && envelope != nullptr)
    *value *= EnvelopeFactor(*envelope, p->floats[ParticleRecord::kLife]);
  return true;
}

bool PtclTr_StandardSpin::Apply(float dt, ParticleRecord* p) {
  if (spin == nullptr) return true;
  // The matrix is rebuilt from the settings on each call: base 30, spread 10 and a random number
  // of 0.5 give -35 degrees.
  float angle = DegreesToRadiansFactor(
      -(spin->angle.spread.Scaled() * angleRandom + spin->angle.value.Scaled()));
  const int mode = spin->mode.Value();
  if (mode == 2) {
    const int direction = spin->direction.Value();
    const int d = direction == 0 ? 1 : direction == 1 ? -1 : spinSign;
    spinAngle += static_cast<float>(d) * dt * spin->speed.Factor(speedRandom);
    angle += spinAngle;
  }
  D3DXMATRIX m;
  D3DXMatrixRotationZ(&m, angle);
  if (mode == 1) {
    const D3DXVECTOR3& n = p->vectors[ParticleRecord::kDirection];
    D3DXMATRIX align;
    RotationZBetweenVectors(&align, n.x, n.y, n.z, 1.0f, 0.0f, 0.0f);
    m = m * align;
  }
  // With D3DX's row vectors the left factor acts first, so the particle's own turn comes before
  // its parent's.
  if (const ParticleRecord* parent = p->Parent()) m = m * parent->rotationA;
  p->rotationA = m;
  return true;
}

void AttachRandomSpin(ParticleRecord& p, const SpinPrm* spin) {
  // Each number is drawn in its own statement, because C++ does not fix the order in which
  // function arguments are evaluated. All three are drawn whatever the mode, so a later change of
  // mode finds them ready.
  const float angleRandom = crt_rand_unit() * 2.0f - 1.0f;
  const float speedRandom = crt_rand_unit();
  const int sign = (crt_rand() % 2) != 0 ? 1 : -1;
  AttachTransform<PtclTr_StandardSpin>(p, spin, angleRandom, speedRandom, sign);
}
