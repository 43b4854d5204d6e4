#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "core/zkw_string.h"
#include "platform/gfx/image/d3dx_texture.h"
#include "player/resources/texture_ref.h"

// Textures from encoded pictures with the parameters every picture of the document takes: the
// picture's size rounded up to powers of two, one level, its own format, the managed pool, and
// the picture resampled to fill the texture.
//
// A picture that cannot be decoded (or no device) gives no texture and the size 800 x 600
// (aspect 0.75), so that callers that divide by a picture's size stay finite; `error` (may be
// null) then receives why bytes that are there cannot be decoded, and is left alone otherwise.
inline constexpr uint32_t kUndecodedWidth = 800;
inline constexpr uint32_t kUndecodedHeight = 600;

[[nodiscard]] TextureRef CreateTextureFromBytes(std::span<const uint8_t> bytes,
                                                std::string* error = nullptr);
[[nodiscard]] inline TextureRef CreateTextureFromBytes(const uint8_t* bytes, uint32_t size) {
  return CreateTextureFromBytes(std::span<const uint8_t>(bytes, size));
}
// The first half of CreateTextureFromBytes, which any thread may run: the picture decoded into
// the texture's level for the device's largest texture; it ends early, with nothing, once `stop`
// (when given) turns true.
[[nodiscard]] PreparedPicture PreparePictureBytes(std::span<const uint8_t> bytes,
                                                  const std::atomic<bool>* stop = nullptr);
// One line on stderr, once for the same line, for a picture that is left out: `name` names it
// (PictureName), and `error` says why.
void ReportPictureLeftOut(const std::string& name, const std::string& error);
// How a line names a picture: "the picture " and its file's path, or its id and the module it
// comes from (none: the player's own).
std::string PictureName(const zkw_string& path, uint32_t id, const zkw_string& module);
