#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/mesh/mesh.h"

namespace gfx::xfile {

// Reads .x data with assimp and flattens it into one mesh (see LoadMeshFromXInMemory). Runs
// only in the reader program; damaged data may crash it.
bool ImportFlattened(std::span<const uint8_t> data, Mesh* out, std::string* error);

// The reader's reply to .x data (x_reply.h): the flattened mesh, or the failure with its reason.
// The data is checked first (x_counts.h); assimp reads only data that passes.
std::vector<uint8_t> ReplyTo(std::span<const uint8_t> data);

}  // namespace gfx::xfile
