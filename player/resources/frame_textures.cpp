/*
 * Decodes a picture's frames into textures, slot i of the set's delays and textures belonging to
 * frame i. The loop also records the decoded source size, from which the code after it derives the
 * aspect and the part of the texture the picture covers.
 */
#include "player/resources/frame_textures.h"

#include "platform/gfx/image/d3dx_texture.h"
#include "platform/gfx/texture.h"
#include "player/device/device_values.h"
#include "player/resources/picture_textures.h"

void CreateFrameTextures(LinkTextureSet& set, const std::vector<PictureFrame>& frames,
                         bool compress, uint32_t filter, const std::string& name) {
  const size_t count = frames.size();
  set.delays.resize(count);
  set.textures.resize(count);
  const gfx::Format format = compress ? gfx::Format::Dxt1 : gfx::Format::Unknown;
  gfx::Device* device = CurrentDevice();
  for (size_t i = 0; i < count; ++i) {
    const PictureFrame& frame = frames[i];
    set.delays[i] = frame.delay;
    gfx::Texture* texture = nullptr;
    D3DXIMAGE_INFO info;
    std::string error;
    if (device != nullptr && frame.bytes.Count() > 0 &&
        gfx::Succeeded(D3DXCreateTextureFromFileInMemoryEx(
            device, frame.bytes.Data(), frame.bytes.Count(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
            format, gfx::Pool::Managed, filter, D3DX_FILTER_NONE, 0, &info, &texture, &error)) &&
        texture != nullptr) {
      set.sourceWidth = info.Width;
      set.sourceHeight = info.Height;
    } else {
      // Also reached when the call succeeded without a texture, or was never made for want of a
      // device or bytes. In the latter case `error` is still empty, so the slot becomes null
      // without a line.
      if (texture != nullptr) texture->Release();
      texture = nullptr;
      if (!error.empty())
        ReportPictureLeftOut(count > 1 ? "frame " + std::to_string(i + 1) + " of " + name : name,
                             error);
    }
    set.textures[i].Reset(texture);
  }
  // Without a first texture the sizes and aspect keep the values the set came with; the checks
  // also keep the aspect from dividing by zero.
  gfx::Texture* first = count > 0 ? set.textures[0].Get() : nullptr;
  if (first != nullptr && set.sourceWidth > 0 && set.sourceHeight > 0) {
    set.textureWidth = first->Width();
    set.textureHeight = first->Height();
    // A 100 x 50 picture in a 128 x 64 texture uses 0.78125 of it each way, and its aspect is 0.5.
    set.usedU = static_cast<float>(set.sourceWidth) / static_cast<float>(set.textureWidth);
    set.usedV = static_cast<float>(set.sourceHeight) / static_cast<float>(set.textureHeight);
    set.aspect = static_cast<float>(set.sourceHeight) / static_cast<float>(set.sourceWidth);
  }
  // The filter's low byte selects it; the bits above are flags.
  if ((filter & 0xFF) != D3DX_FILTER_NONE) {
    set.usedU = 1.0f;
    set.usedV = 1.0f;
  }
}
