/*
 * Tick turns the move mode, the strengths and the timeline value into a signed shift, which Draw
 * passes on as it stands. ReadBody brings older records to the current meaning of the fields.
 */
#include "fx/direction/ds_move_fx.h"

#include "core/link/builtin_effects.h"
#include "core/param/param_reads.h"

DS_MoveFX::DS_MoveFX() {
  speed.SetScale(0.02f, 0.0f);
  speed.SetValue(50);
  baseStrength.SetFactor(0.0002f);
  baseStrength.SetValue(50);
  effectLink = BuiltinEffect(kMoveEffect);
  timing.flags |= ZKW_SmartTiming::kKindMarker;
}

bool DS_MoveFX::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"DS_MoveFX", kVersion);
  archive.io().WriteInt32(moveMode.Value());
  archive.io().WriteUInt32(secondStrength.Value());
  return DS_DirectionBased::Save(archive);
}

// Save writes version 3, so a mode raised here, such as 0 to 3, is not raised again at the next
// load.
bool DS_MoveFX::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  archive.io().ReadInt32(moveMode.RawValue());
  if (version >= 2) ReadChangedUInt32(archive, secondStrength);
  const bool read = DS_DirectionBased::ReadBody(archive, ReadBaseHeader(archive));
  // Has to wait for the base record, which brings in the base strength copied here.
  if (version == 1) {
    secondStrength.SetScale(baseStrength.Factor(), baseStrength.Offset());
    secondStrength.SetValue(baseStrength.Value());
  }
  // Wrapping like the stored word would: a mode near the top of the range is no overflow.
  if (version <= 2)
    moveMode.RawValue() = static_cast<int32_t>(static_cast<uint32_t>(moveMode.Value()) + 3u);
  return read;
}

void DS_MoveFX::Tick(float time) {
  DS_FX_Constructor::Tick(time);
  const int m = moveMode.Value();
  const float base = baseStrength.Scaled();
  float c = base;
  if (m == 1) {
    c = -base;
  } else if (m >= 2) {
    c = SwingBetween(m, base, secondStrength.Scaled());
  }
  // With direction (1, 0), a scaled strength of 0.01 and timeline value 0.5, mode 0 gives a shift
  // of -0.005 in x and mode 1 gives 0.005.
  shift[0] = -direction.x * c * TimelineValue();
  shift[1] = -direction.y * c * TimelineValue();
}

void DS_MoveFX::Draw(DS_2D_Light& canvas) {
  if (!effect) return;
  effect->SetFloatArray("Direction", shift, 2);
  BindCommon(canvas);
}
