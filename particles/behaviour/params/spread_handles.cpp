/*
 * Reads value pairs through shared handles, with one template serving both parameter types.
 */
#include "particles/behaviour/params/spread_handles.h"

#include <memory>

namespace {

template <class T>
void ReadSpreadIntoHandle(DS_IOF_Archive& archive, DS_SafePtr<T>& param) {
  // The concrete T matters: AngleSpreadPrm's constructor sets radian scales that a plain
  // ValueSpreadPrm would lack.
  if (!param) param = DS_SafePtr<T>(std::make_unique<T>());
  ReadValueSpread(archive, *param);
}

}  // namespace

void ReadValueSpreadPrm(DS_IOF_Archive& archive, DS_SafePtr<ValueSpreadPrm>& param) {
  ReadSpreadIntoHandle(archive, param);
}

void ReadAngleSpreadPrm(DS_IOF_Archive& archive, DS_SafePtr<AngleSpreadPrm>& param) {
  ReadSpreadIntoHandle(archive, param);
}
