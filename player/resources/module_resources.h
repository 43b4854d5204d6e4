#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/archive/data_records.h"
#include "core/com_ref.h"
#include "platform/gfx/hresult.h"
#include "platform/gfx/texture.h"
#include "platform/res/resource_module.h"

// Resource ids of links and records are the low 16 bits of the ids they hold.
inline uint16_t ResourceIdOf(int64_t id) {
  return static_cast<uint16_t>(id & 0xFFFF);
}

// The player's own "DDS" picture `id` as a managed texture at the picture's size rounded up to
// powers of two, unscaled, with the full mip chain when `fullChain` (else one level), into
// `out`. The creation's result when the picture cannot be decoded; when the resource is missing,
// kOk if `out` already holds a texture, else kFail.
gfx::HResult LoadBuiltinTexture(uint16_t id, ComRef<gfx::Texture>& out, bool fullChain);

// Replaces the record's bytes with its module's resource of the record's id: the "DDS" one,
// else the RT_RCDATA one (a module that cannot be read makes both searches use the player's own
// resources). The module is only ever read as data. False, with the record unchanged, when
// neither resource exists; `why`, when given, then says why the module could not be read, where
// it could not.
[[nodiscard]] bool LoadFromModule(ResourceDataRecord& record, std::string* why = nullptr);

// Where the module's resource that records of the id take lies (its "DDS" resource, else its
// RT_RCDATA one), nothing read; nothing when it holds neither.
std::optional<res::ResourcePlace> LocateRecordResource(const res::Module& module, uint16_t id);

// Why the module resource at `place` is no picture to read (WhyNoPicture), in words for a line
// that names it. Empty when it may be read.
std::string WhyModulePictureRefused(const res::ResourcePlace& place);

// Why a resource of a named module is left out, in words for a line that names the resource and
// its module: the module is not read, and why (`unread`, as res::GetDataModule says it), or,
// with `unread` empty, the module holds no `kind` ("picture") of the resource's id; `module`
// (when given) that was read only up to the bounds of its directory says so.
std::string WhyNotInModule(const std::string& unread, std::string_view kind,
                           const res::Module* module = nullptr);
// Why the picture `id` of a named module is left out when the module locates none, as
// WhyNotInModule says it; but a picture that the module's file lists with its bytes outside the
// file is told by its size when that passes a picture's bound (as WhyModulePictureRefused), else
// by its bytes running past the file's end.
std::string WhyNoModulePicture(const std::string& unread, const res::Module* module, uint16_t id);
// The part of WhyNotInModule's words for a module read only up to the bounds of its directory
// (res::Module::Cut): "" for any other.
std::string WhyModuleCut(const res::Module* module);
