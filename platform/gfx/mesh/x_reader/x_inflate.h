#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace gfx::xfile {

// Inflates the MSZIP blocks of compressed .x data (what follows its 16-byte header and the 6
// bytes after it) block by block, each with the one before as its dictionary, as assimp does:
// a block is a 2-byte length, the magic "CK" and that many bytes of deflated data (the next
// block's first 2 bytes among them). Only what the blocks really inflate to is held, never a
// block's worth for each block the data claims. Nothing, with the reason, for a block that is
// too long, lacks its magic, runs past the end or does not inflate.
std::optional<std::vector<uint8_t>> InflateBlocks(std::span<const uint8_t> blocks,
                                                  std::string* reason);

}  // namespace gfx::xfile
