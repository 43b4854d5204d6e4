#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/zkw_string.h"

namespace sys {

// A stored path (UTF-16, often written on Windows) as a path of this system: UTF-8, with
// backslashes as folder separators.
std::filesystem::path ToPath(std::u16string_view stored);

// The part of a stored path after its last folder separator ('\\' or '/').
std::u16string_view FileNamePart(std::u16string_view stored);

// Whether a file or folder exists at the path; never throws.
bool PathExists(const std::filesystem::path& path);

// The whole regular file at `path`; nothing when it cannot be opened or read, and `why` (when
// given) says why in words for a line: no such file, not a regular file, cannot be opened, or
// past the bound. A file of more than `maxBytes` is refused by its size, before anything of it
// is read or reserved: the player's callers give the bound of the kind of file they read. It is
// read in pieces (FileRegion::Read), so that a signal that ends the player is obeyed during the
// read of a large file.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                  uint64_t maxBytes = UINT32_MAX,
                                                  std::string* why = nullptr);

// Why a file of `size` bytes is not read, past `bound`, in words for a line.
std::string SizePastBound(uint64_t size, uint64_t bound);

// The folder of the running program.
std::filesystem::path ProgramDirectory();

}  // namespace sys
