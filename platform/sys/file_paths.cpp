/*
 * Turns stored paths into system paths, and answers questions about files without throwing on file
 * system errors. Reading a file goes through FileRegion in a fixed order: open, check the size,
 * then read, each failure giving its own reason.
 */
#include "platform/sys/file_paths.h"

#include <system_error>

#include "core/archive/file_region.h"
#include "core/text_helpers.h"

namespace sys {

std::filesystem::path ToPath(std::u16string_view stored) {
  return ToFsPath(stored);
}

std::u16string_view FileNamePart(std::u16string_view stored) {
  const size_t slash = stored.find_last_of(u"\\/");
  // Without a separator the whole text is the name; "a\b/c.x" gives "c.x", and "a\" gives an empty
  // view. The result points into the caller's text.
  return slash == std::u16string_view::npos ? stored : stored.substr(slash + 1);
}

bool PathExists(const std::filesystem::path& path) {
  if (path.empty()) return false;
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                  uint64_t maxBytes, std::string* why) {
  std::string opening;
  const FileRegion file = FileRegion::WholeFile(path, &opening);
  if (!opening.empty()) {
    if (why) *why = std::move(opening);
    return std::nullopt;
  }
  // A file of exactly maxBytes still passes.
  if (file.Size() > maxBytes) {
    if (why) *why = SizePastBound(file.Size(), maxBytes);
    return std::nullopt;
  }
  auto bytes = file.ReadAll();
  if (!bytes && why) *why = "the file cannot be read to its end";
  return bytes;
}

std::string SizePastBound(uint64_t size, uint64_t bound) {
  return "it is a file of " + std::to_string(size) + " bytes, past the bound of " +
         std::to_string(bound) + " bytes";
}

std::filesystem::path ProgramDirectory() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // An unreadable link gives an empty path.
  return ec ? std::filesystem::path() : exe.parent_path();
}

}  // namespace sys
