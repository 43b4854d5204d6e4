#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/res/resource_module.h"

namespace res {

// The largest module file taken. A module is read by its resource directory, and a resource's
// bytes when it is used; a resource library of pictures and effects takes a fraction of this.
inline constexpr uint64_t kMaxDataModuleBytes = uint64_t(512) << 20;

// The module of a file read as data (a PE file whose resources are read and whose code never
// runs), kept open in a process-wide table under its file name: two paths with the same file
// name share the module first opened. A relative path that does not exist is also looked for
// beside the program. Null when there is no file, it is no regular file or cannot be read, is
// larger than kMaxDataModuleBytes (told by its size, before anything of it is read) or is no PE
// file; a failure is not remembered, so the next call tries again. Modules are never unloaded.
// Any thread may call. `why`, when given, says why there is none, in words for a line.
const Module* GetDataModule(std::u16string_view path, std::string* why = nullptr);

// The bytes of a module resource as resource-data records take them: the "DDS" resource with
// the id, else the RT_RCDATA one; a module that cannot be read makes both searches use the
// player's own resources. Nothing when neither exists; `why`, when given, then says why the
// module could not be read, where it could not.
std::optional<std::vector<uint8_t>> LoadModuleResourceBytes(std::u16string_view module, uint16_t id,
                                                            std::string* why = nullptr);

}  // namespace res
