/*
 * Builds the sources that meshes are read from, and the keys by which two requests are seen to
 * want the same bytes. A source's closures run later, on the reading thread, so they hold copies
 * of the path, record or bytes they need. The budget alone is held by pointer, so it must outlive
 * every source made with it. A key opens with a word for its kind, so a path and a module's
 * resource cannot give equal keys.
 */
#include "player/resources/mesh_sources.h"

#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/zkw_string.h"
#include "platform/sys/file_paths.h"

namespace {

using namespace std::string_literals;

// Keys join their parts with a character no path holds.
const std::string kApart = "\0"s;

}  // namespace

MeshSource RecordMeshSource(const ResourceDataRecord& record, InflatedMeshBudget& budget) {
  InflatedMeshBudget* counted = &budget;
  if (!record.Carries()) {
    const std::filesystem::path file = sys::ToPath(record.path);
    return {FileMeshName(record.path),
            [file] {
              // The overload that takes an error_code does not throw, so a file that cannot be
              // sized counts as 0 bytes.
              std::error_code error;
              const uintmax_t size = std::filesystem::file_size(file, error);
              return error ? uint64_t(0) : uint64_t(size);
            },
            [path = record.path, counted](ending::OwnChild& reader) {
              return ReadMeshFromFile(path, *counted, &reader);
            }};
  }
  const uint64_t size = record.Size();
  return {RecordMeshName(record), [size] { return size; },
          [record, counted](ending::OwnChild& reader) {
            return ReadMeshFromRecord(record, *counted, &reader);
          }};
}

std::string RecordMeshKey(const ResourceDataRecord& record) {
  // A key holds NUL characters between its parts, so it must be kept and compared as a whole
  // std::string; as a C string it would end after "file".
  if (!record.Carries()) return "file" + kApart + sys::ToPath(record.path).string();
  const FileRegion& region = record.region;
  if (!region.Empty()) {
    return "stretch" + kApart + std::to_string(reinterpret_cast<uintptr_t>(region.File())) +
           kApart + std::to_string(region.Offset()) + kApart + std::to_string(region.Size());
  }
  const std::string_view bytes(reinterpret_cast<const char*>(record.bytes.data()),
                               record.bytes.size());
  // std::hash promises equal results only within one run of the program, so this key is not one to
  // store.
  return "bytes" + kApart + std::to_string(bytes.size()) + kApart +
         std::to_string(std::hash<std::string_view>()(bytes));
}

MeshSource MemoryMeshSource(std::string name, std::vector<uint8_t> bytes,
                            InflatedMeshBudget& budget) {
  InflatedMeshBudget* counted = &budget;
  // Taken before the move below empties the vector.
  const uint64_t size = bytes.size();
  return {std::move(name), [size] { return size; },
          [bytes = std::move(bytes), counted](ending::OwnChild& reader) {
            return ReadMeshFromMemory(bytes, *counted, &reader);
          }};
}

std::string ModuleMeshKey(const zkw_string& module, uint32_t id) {
  return "module" + kApart + ToUtf8(module) + kApart + std::to_string(id);
}

std::string OwnMeshKey(uint16_t id) {
  return "own" + kApart + std::to_string(id);
}

// The name and size of `then` are dropped, so a reading that falls back to it still goes by those
// of `first`.
MeshSource FirstOf(MeshSource first, MeshSource then) {
  return {std::move(first.name), std::move(first.size),
          [first = std::move(first.read),
           then = std::move(then.read)](ending::OwnChild& reader) -> std::optional<gfx::Mesh> {
            if (std::optional<gfx::Mesh> mesh = first(reader)) return mesh;
            // A killed reader gives no mesh either; without this test, ending the reading would
            // start the second one.
            if (reader.Killed()) return std::nullopt;
            return then(reader);
          }};
}

std::string FirstOfKey(const std::string& first, const std::string& then) {
  return first + kApart + "else" + kApart + then;
}
