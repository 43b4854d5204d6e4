/*
 * Turns encoded picture bytes into textures in two steps: PreparePictureBytes decodes without a
 * device, and CreateTextureFromBytes has the current device make a texture of the result. MakeRef
 * folds success and failure into one TextureRef, so callers get a usable size either way. The rest
 * words the lines that report pictures left out.
 */
#include "player/resources/picture_textures.h"

#include "platform/gfx/image/d3dx_texture.h"
#include "player/device/device_values.h"
#include "player/shell/error_report.h"

namespace {

// The reference for a decode's result; a failed decode keeps no texture, and its reason `why`
// (empty when there were no bytes to decode) goes to `error`.
TextureRef MakeRef(gfx::HResult result, gfx::Texture* texture, const D3DXIMAGE_INFO& info,
                   const std::string& why, std::string* error) {
  TextureRef ref;
  ref.texture = ComRef<gfx::Texture>(texture);
  // info is read only after a success, since nothing may have filled it otherwise; a width of 0
  // counts as a failure, which keeps the division below finite.
  const bool decoded = gfx::Succeeded(result) && texture != nullptr && info.Width > 0;
  if (!decoded) ref.texture.Reset();
  if (!decoded && error && !why.empty()) *error = why;
  ref.width = decoded ? info.Width : kUndecodedWidth;
  ref.height = decoded ? info.Height : kUndecodedHeight;
  ref.aspect = static_cast<float>(ref.height) / static_cast<float>(ref.width);
  return ref;
}

}  // namespace

PreparedPicture PreparePictureBytes(std::span<const uint8_t> bytes, const std::atomic<bool>* stop) {
  return D3DXPreparePictureInMemory(bytes, D3DX_DEFAULT, D3DX_DEFAULT, 1, gfx::Format::Unknown,
                                    D3DX_FILTER_TRIANGLE, D3DX_FILTER_NONE, 0, gfx::kMaxTextureSize,
                                    gfx::kMaxTextureSize, stop);
}

TextureRef CreateTextureFromBytes(std::span<const uint8_t> bytes, std::string* error) {
  gfx::Device* device = CurrentDevice();
  D3DXIMAGE_INFO info;
  gfx::Texture* texture = nullptr;
  // Stands when there is no device or no bytes: why is then empty too, and error stays untouched.
  gfx::HResult result = gfx::kFail;
  std::string why;
  if (device != nullptr && !bytes.empty()) {
    PreparedPicture prepared = PreparePictureBytes(bytes);
    // Copied first, as prepared is moved away by the next call.
    why = prepared.error;
    result = D3DXCreateTextureFromPrepared(device, std::move(prepared), 0, gfx::Pool::Managed,
                                           &info, &texture);
  }
  return MakeRef(result, texture, info, why, error);
}

void ReportPictureLeftOut(const std::string& name, const std::string& error) {
  ReportErrorOnce(name + " is left out: " + error);
}

std::string PictureName(const zkw_string& path, uint32_t id, const zkw_string& module) {
  if (!path.empty()) return "the picture " + ToUtf8(path);
  // Without a path, id 7 and an empty module give "the picture 7 of the player".
  return "the picture " + std::to_string(id) + " of " +
         (module.empty() ? std::string("the player") : ToUtf8(module));
}
