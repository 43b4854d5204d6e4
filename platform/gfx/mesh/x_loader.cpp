// .x loading in a program of its own: assimp's .x reader is not safe against damaged data, so it
// runs in the reader program (platform/gfx/mesh/x_reader), which sends the flattened mesh back
// through a pipe; the reader checks the data's counts before assimp reads it and caps its own
// memory. A missing reader, a crash, a hang (cut off after the time limit), a reply past the size
// limit, data the reader refuses or a mesh that does not check out is a failure.
#include <cstring>

#include "platform/gfx/mesh/mesh.h"
#include "platform/gfx/mesh/reader_process.h"
#include "platform/gfx/mesh/x_load.h"
#include "platform/gfx/mesh/x_reply.h"
#include "platform/sys/file_paths.h"

namespace gfx {

namespace {

HResult FailLoading(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return kFail;
}

}  // namespace

HResult xfile::LoadMeshThrough(const AskReader& ask, std::span<const uint8_t> data, Mesh* out,
                               std::string* error) {
  if (!out) return kInvalidCall;
  *out = {};
  if (data.size() < 16 || std::memcmp(data.data(), "xof ", 4) != 0)
    return FailLoading(error, "not .x data");
  std::string reason;
  const auto reply = ask(data, &reason);
  if (!reply) return FailLoading(error, std::move(reason));
  if (DecodeFailure(*reply, &reason)) return FailLoading(error, std::move(reason));
  if (!DecodeMesh(*reply, out)) return FailLoading(error, "the .x reader sent a damaged mesh");
  return kOk;
}

HResult LoadMeshFromXInMemory(std::span<const uint8_t> data, Mesh* out, std::string* error) {
  const auto runReader = [](std::span<const uint8_t> input,
                            std::string* reason) -> std::optional<std::vector<uint8_t>> {
    const std::filesystem::path program = xfile::ReaderProgram();
    if (program.empty()) {
      *reason = "the .x reader program is missing";
      return std::nullopt;
    }
    return xfile::RunReader(program, input, {}, reason);
  };
  return xfile::LoadMeshThrough(runReader, data, out, error);
}

HResult LoadMeshFromXFile(const std::filesystem::path& path, Mesh* out, std::string* error) {
  if (!out) return kInvalidCall;
  *out = {};
  std::string refusal;
  const auto bytes = sys::ReadWholeFile(path, xfile::kReaderAddressSpace, &refusal);
  if (!bytes) return FailLoading(error, refusal.empty() ? "cannot read " + path.string() : refusal);
  return LoadMeshFromXInMemory(*bytes, out, error);
}

}  // namespace gfx
