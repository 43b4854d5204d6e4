#pragma once

// The demo's inputs, as the build writes the demo, and its objects' kinds and counts, for the
// benchmarks that write variants of the demo (WriteDemoProject's edit). The program defines
// SCENE_SOURCE_DIR and SCENE_DEMO_TEXT_ART_DIR (bench/CMakeLists.txt).
#include <filesystem>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/list_limits.h"
#include "objects/sprites/ds_base_sprite_prop.h"
#include "objects/sprites/generators/ds_brown_animation.h"
#include "objects/sprites/generators/ds_firework.h"
#include "objects/sprites/generators/ds_radial_rays.h"
#include "objects/text3d/ds_3d_in_2d_array_constructor.h"
#include "objects/text3d/ds_3d_obj_ctrl.h"
#include "particles/classic/kinds/brown_animation.h"
#include "particles/classic/kinds/burst_ptcl_sys.h"
#include "particles/classic/kinds/ray_of_light.h"
#include "particles/classic/kinds/splash_ptcl_sys.h"
#include "player/support/demo_inputs.h"
#include "tools/project_writer/demo_project.h"
#include "tools/project_writer/ordinary_scenes.h"

inline const DemoInputs& Inputs() {
  return DemoInputs::Get();
}

// The demo written with `edit` (WriteDemoProject).
inline std::vector<uint8_t> WriteDemoVariant(
    const std::function<void(DS_SlideShow_Light& root)>& edit) {
  return WriteDemoProject(Inputs().backgrounds, nullptr, Inputs().pictures, Inputs().meshes, edit);
}

// The class name of an object's description.
inline std::string KindOf(const DS_ABObj_Constructor& object) {
  return DemangledName(typeid(object));
}

// Sets the object's count of copies to the largest the player makes; false for a kind without
// one.
inline bool RaiseToTheLargestCount(DS_ABObj_Constructor& object) {
  constexpr unsigned kLargest = kMaxParticlesPerList;
  if (auto* sprites = dynamic_cast<DS_BaseSpriteProp*>(&object)) {
    sprites->count.RawValue() = kLargest;
  } else if (auto* models = dynamic_cast<DS_3D_Obj_Ctrl*>(&object)) {
    models->count.RawValue() = kLargest;
  } else if (auto* leaves = dynamic_cast<DS_3D_in_2D_array_Constructor*>(&object)) {
    leaves->count.RawValue() = kLargest;
  } else if (auto* rays = dynamic_cast<DS_RadialRays*>(&object)) {
    rays->rayCount.RawValue() = kLargest;
  } else if (auto* fireworks = dynamic_cast<DS_Firework*>(&object)) {
    fireworks->sparkCount.RawValue() = kLargest;
  } else if (auto* wanderers = dynamic_cast<DS_BrownAnimation*>(&object)) {
    wanderers->wandererCount.RawValue() = kLargest;
  } else if (auto* brown = dynamic_cast<ZKW_BrownAnimation*>(&object)) {
    brown->count.RawValue() = kLargest;
  } else if (auto* burst = dynamic_cast<ZKW_BurstPtclSys*>(&object)) {
    burst->count.RawValue() = kLargest;
  } else if (auto* splash = dynamic_cast<ZKW_SplashPtclSys*>(&object)) {
    splash->count.RawValue() = kLargest;
  } else if (auto* light = dynamic_cast<DS_RayOfLight*>(&object)) {
    light->count.RawValue() = kLargest;
  } else {
    return false;
  }
  return true;
}
