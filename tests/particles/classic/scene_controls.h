#pragma once

#include "core/ds_safe_ptr.h"
#include "particles/classic/control/particle_system_mech.h"

namespace scene_test {

// The control of a classic object on a slide, null for any other object.
inline const ZKW_ParticleSystemCtrl* ControlOf(const DS_SafePtr<ZKW_RenderObj>& object) {
  const auto* mech = dynamic_cast<const ZKW_ParticleSystemMech*>(object.Get());
  return mech != nullptr ? mech->ctrl : nullptr;
}

}  // namespace scene_test
