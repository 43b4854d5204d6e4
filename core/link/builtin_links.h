#pragma once

#include <cstdint>

#include "core/link/ds_file_link.h"

// Links to the player's own effects and pictures: the shared resource library's file name and a
// resource id. The player carries its own resources under that library's ids
// (assets/resources.manifest); core/link/builtin_effects.h and core/link/builtin_pictures.h name
// the ids.
inline constexpr char16_t kBuiltinLibrary[] = u"glimres.dll";

inline DS_HLSLEffectFile BuiltinEffect(int64_t id) {
  return DS_HLSLEffectFile(kBuiltinLibrary, id);
}
inline DS_ImageFileLink BuiltinPicture(int64_t id) {
  return DS_ImageFileLink(kBuiltinLibrary, id);
}
