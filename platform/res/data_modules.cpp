/*
 * Finds a module by file name in a table, opening and parsing the file on first use, and copies
 * resource bytes out of such modules. One mutex guards the table.
 */
#include "platform/res/data_modules.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/archive/file_region.h"
#include "platform/sys/file_paths.h"

namespace res {
const Module* GetDataModule(std::u16string_view path, std::string* why) {
  static std::mutex mutex;
  static std::map<std::u16string, std::unique_ptr<Module>> modules;
  // Held through opening and parsing too, so two threads asking for one name cannot both load it;
  // calls for other names wait meanwhile.
  const std::lock_guard lock(mutex);
  const std::u16string key(sys::FileNamePart(path));
  if (auto it = modules.find(key); it != modules.end()) return it->second.get();
  if (key.empty()) return nullptr;

  std::filesystem::path file = sys::ToPath(path);
  if (file.is_relative() && !sys::PathExists(file)) file = sys::ProgramDirectory() / file;
  std::shared_ptr<const ReadOnlyFile> opened = ReadOnlyFile::Open(file, why);
  if (!opened) return nullptr;
  if (opened->Size() > kMaxDataModuleBytes) {
    if (why) *why = sys::SizePastBound(opened->Size(), kMaxDataModuleBytes);
    return nullptr;
  }
  auto module = Module::FromPeFile(std::move(opened));
  if (!module) {
    if (why) *why = "it is no module of resources";
    return nullptr;
  }
  // The table owns modules through pointers, so the address handed out stays valid as more are
  // added.
  return modules.emplace(key, std::move(module)).first->second.get();
}

std::optional<std::vector<uint8_t>> LoadModuleResourceBytes(std::u16string_view module, uint16_t id,
                                                            std::string* why) {
  // An ordinary load of the module would read the same file the same way, so the data-file
  // searches are the whole lookup.
  const Module* data = GetDataModule(module, why);
  // `data` may be null here: FindResource then turns to OwnModule. The second search runs only
  // when the first finds nothing.
  auto found = FindResource(data, u"DDS", id);
  if (!found) found = FindResource(data, kRtRcData, id);
  if (!found) return std::nullopt;
  return std::vector<uint8_t>(found->begin(), found->end());
}

}  // namespace res
