#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/mesh/mesh.h"

// The .x loader's steps around its reader program (x_loader.cpp).
namespace gfx::xfile {

// Has a reader program read .x data: its reply, or nothing with the reason in `error`.
using AskReader = std::function<std::optional<std::vector<uint8_t>>(std::span<const uint8_t> data,
                                                                    std::string* error)>;

// LoadMeshFromXInMemory with `ask` in place of a reader program started for this mesh alone:
// the same checks of the data and of the reply, the same results and errors.
[[nodiscard]] HResult LoadMeshThrough(const AskReader& ask, std::span<const uint8_t> data,
                                      Mesh* out, std::string* error = nullptr);

}  // namespace gfx::xfile
