#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/archive/data_records.h"

// What an effect link compiles. `library` is the RT_RCDATA resource of the link's id in the
// link's module when that module could be read; `builtin` the player's own resource of the id.
// A library effect in our effect format replaces the stored bytes (the record keeps it for a
// later save); stored bytes in our format are used as they are (those left in the project file
// are read when they are at most kMaxEffectBytes); anything else gives way to the built-in
// effect, so that a library on the machine never removes an effect. Empty when there is nothing
// to compile.
std::vector<uint8_t> SelectEffectBytes(ResourceDataRecord& stored,
                                       std::optional<std::span<const uint8_t>> library,
                                       std::optional<std::span<const uint8_t>> builtin);

// The most bytes of effect text a project may carry, or a module hold, for one effect: 1 MiB, a
// hundred times the longest of ours. A larger effect gives way unread.
inline constexpr uint64_t kMaxEffectBytes = uint64_t{1} << 20;
