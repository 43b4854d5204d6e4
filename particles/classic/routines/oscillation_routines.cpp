/*
 * Turns an oscillation block into a routine on one multiplier of a particle. Both forms share one
 * helper and differ only in the base value they pass. The settings are read once here, so later
 * changes to the block do not reach routines already attached.
 */
#include "particles/classic/routines/oscillation_routines.h"

#include "core/crt_rand.h"
#include "core/math/angles.h"
#include "particles/classic/routines/value_routines.h"

namespace {

void Attach(const OscillationParams& params, int index, RoutineParticle& particle, float base) {
  const float frequency = params.frequency.Scaled();
  const float amplitude = params.amplitude.Scaled();
  DS_SafePtr<InnerParticleRoutine> routine;
  switch (params.mode.Value()) {
    case OscillationParams::kHarmonic: {
      const float phase = crt_rand_unit() * kTwoPi;
      routine = MakeRoutine<IPR_Harmonic>(index, phase, base, frequency, amplitude);
      // The routine takes effect before the next Update. AddRoutine is then told not to apply it,
      // as a second pass would multiply the factor in twice.
      routine->Apply(0.0f, particle);
      break;
    }
    case OscillationParams::kPerlin:
      // The constructor halves the amplitude again, so the noise ends up with twice the block's
      // value.
      routine = MakeRoutine<IPR_Perlin>(frequency, particle, index, amplitude * 4.0f, base);
      break;
    default:
      return;
  }
  particle.AddRoutine(std::move(routine), false);
}

}  // namespace

void AttachScaleRoutine(const OscillationParams& params, int index, RoutineParticle& particle) {
  // Amplitude 0.2 gives base 0.8, so the harmonic form swings between 0.6 and 1 and never
  // enlarges.
  Attach(params, index, particle, 1.0f - params.amplitude.Scaled());
}

void AttachOffsetRoutine(const OscillationParams& params, int index, RoutineParticle& particle) {
  Attach(params, index, particle, 0.0f);
}
