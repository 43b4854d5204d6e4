/*
 * Looks up pictures and record data in module resources, and words the reason when one is left
 * out. The reasons build on one another: WhyNoModulePicture first deals with bytes that lie
 * outside the module's file, then hands over to WhyNotInModule, which ends its sentence with
 * WhyModuleCut.
 */
#include "player/resources/module_resources.h"

#include "core/archive/data_records.h"
#include "platform/gfx/image/d3dx_texture.h"
#include "platform/res/data_modules.h"
#include "platform/res/pe_resource_reader.h"
#include "player/device/device_values.h"
#include "player/resources/picture_bytes.h"

gfx::HResult LoadBuiltinTexture(uint16_t id, ComRef<gfx::Texture>& out, bool fullChain) {
  const auto bytes = res::FindResource(nullptr, u"DDS", id);
  gfx::Device* device = CurrentDevice();
  // `out` is left alone here, so a texture loaded earlier stays in use and counts as success.
  if (!bytes || device == nullptr) return out ? gfx::kOk : gfx::kFail;
  gfx::Texture* texture = nullptr;
  // The level count and the mip filter go together: one level needs no filter, while a full chain
  // needs one to fill its smaller levels.
  const gfx::HResult result = D3DXCreateTextureFromFileInMemoryEx(
      device, bytes->data(), static_cast<uint32_t>(bytes->size()), D3DX_DEFAULT, D3DX_DEFAULT,
      fullChain ? D3DX_DEFAULT : 1, 0, gfx::Format::Unknown, gfx::Pool::Managed, D3DX_FILTER_NONE,
      fullChain ? D3DX_DEFAULT : D3DX_FILTER_NONE, 0, nullptr, &texture);
  // Returns before `out` is touched, so a failed load keeps the texture it held.
  if (gfx::Failed(result)) {
    if (texture != nullptr) texture->Release();
    return result;
  }
  out.Reset(texture);
  return result;
}

bool LoadFromModule(ResourceDataRecord& record, std::string* why) {
  auto bytes = res::LoadModuleResourceBytes(record.module, ResourceIdOf(record.resourceId), why);
  if (!bytes) return false;
  record.bytes = std::move(*bytes);
  return true;
}

std::optional<res::ResourcePlace> LocateRecordResource(const res::Module& module, uint16_t id) {
  if (auto found = module.Locate(u"DDS", id)) return found;
  return module.Locate(res::kRtRcData, id);
}

std::string WhyModulePictureRefused(const res::ResourcePlace& place) {
  return WhyNoPicture(PictureBytes(place.held, place.region), "resource");
}

std::string WhyNotInModule(const std::string& unread, std::string_view kind,
                           const res::Module* module) {
  // The reason for an unread module comes first, and `module` is then not looked at.
  if (!unread.empty()) return "its module is not read: " + unread;
  return "its module holds no " + std::string(kind) + " of that id" + WhyModuleCut(module);
}

std::string WhyNoModulePicture(const std::string& unread, const res::Module* module, uint16_t id) {
  // With the module unread or null nothing is asked of it, and the answer falls through to
  // WhyNotInModule.
  if (const auto size = unread.empty() && module != nullptr ? module->SizeOutsideItsFile(u"DDS", id)
                                                            : std::nullopt) {
    if (*size > kMaxPictureBytes) return PicturePastItsBound(*size, "resource");
    return "its bytes run past the end of its module's file";
  }
  return WhyNotInModule(unread, "picture", module);
}

std::string WhyModuleCut(const res::Module* module) {
  // The words below begin with a space because they carry on WhyNotInModule's sentence.
  if (module == nullptr || !module->Cut()) return {};
  return " among the resources the player reads of it (its directory lists more than the player "
         "reads: at most " +
         std::to_string(res::kMaxPeResources) + " resources)";
}
