#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <typeinfo>

#include "core/registry/class_registries.h"
#include "renderers/brush/ds_fx_constructor.h"

// The brush kinds, one entry each in one list (BrushKinds): the object registry is filled from
// it, and the fuzz inputs and the tests that go over every kind take their kinds from it. A new
// kind is one entry here.

// Whether a kind's effect reads the picture below the brush ("Background"); kinds that only draw
// pictures of their own over it do not.
enum class PictureBelow { Read, NotRead };

struct BrushKind {
  // The class name its records are stored and read under.
  std::u16string_view className;
  const std::type_info* type;
  // A brush of the kind with its defaults.
  std::unique_ptr<DS_FX_Constructor> (*make)();
  const IOF_Virtual_Reader* reader;
  // The built-in effect it draws with, BuiltinEffect(effect): the one its defaults link, or,
  // for a kind whose defaults link none (its records name their effect), ours written for it.
  int64_t effect;
  PictureBelow pictureBelow;
};

// Every brush kind, in the order of the families in fx/.
std::span<const BrushKind> BrushKinds();

// The entry of the brush's own class; null for a class the list does not hold.
const BrushKind* BrushKindOf(const DS_FX_Constructor& brush);

// Links a brush that links no effect to the built-in effect of its kind.
void LinkEffect(DS_FX_Constructor& brush);

// A brush of kind X with its defaults, linked to the effect of its kind.
template <class X>
std::unique_ptr<X> LinkedBrush() {
  auto brush = std::make_unique<X>();
  LinkEffect(*brush);
  return brush;
}

// The class list of the brush library: every entry of BrushKinds in the object registry.
void RegisterFxClasses(ClassRegistries& registries);
