/*
 * Keeps one signed amount, positive to expand and negative to contract, which Tick computes and
 * Draw splits into the two values the effect takes.
 */
#include "fx/distortion/ds_expand_fx.h"

#include <cmath>

#include "core/link/builtin_effects.h"
#include "core/param/param_reads.h"

DS_ExpandFX::DS_ExpandFX() {
  speed.SetScale(0.02f, 0.0f);
  speed.SetValue(50);
  effectLink = BuiltinEffect(kExpandEffect);
  timing.flags |= ZKW_SmartTiming::kKindMarker;
}

bool DS_ExpandFX::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"DS_ExpandFX", kVersion);
  DS_IOF_Virtual& io = archive.io();
  io.WriteUInt32(expansion.Value());
  io.WriteUInt32(contraction.Value());
  io.WriteInt32(swingMode.Value());
  return DS_CentralBased::Save(archive);
}

bool DS_ExpandFX::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  ReadChangedUInt32(archive, expansion);
  ReadChangedUInt32(archive, contraction);
  archive.io().ReadInt32(swingMode.RawValue());
  // Old mode 0 becomes 2, the first mode handed to SwingBetween; 0 and 1 now mean the steady
  // modes.
  if (version == 1) swingMode.RawValue() = static_cast<int32_t>(swingMode.Value() + 2u);
  return DS_CentralBased::ReadBody(archive, ReadBaseHeader(archive));
}

void DS_ExpandFX::Tick(float time) {
  DS_FX_Constructor::Tick(time);
  const float e = expansion.Scaled(), c = contraction.Scaled();
  const int m = swingMode.Value();
  const float v = m == 0 ? e : m == 1 ? -c : SwingBetween(m, e, c);
  // The fade is already included here, so Draw must not apply it again. An expansion of 50 is
  // 0.25, and halfway through the fade amount is 0.125.
  amount = v * TimelineValue();
}

void DS_ExpandFX::Draw(DS_2D_Light& canvas) {
  if (!effect) return;
  BindCenter(canvas);
  // At most one slot is non-zero and neither is negative: 0.125 gives (0.125, 0), -0.2 gives (0,
  // 0.2).
  const float amplitude[2] = {amount > 0.0f ? amount : 0.0f,
                              amount > 0.0f ? 0.0f : std::fabs(amount)};
  effect->SetFloatArray("amplitude", amplitude, 2);
  BindCommon(canvas);
}
