// .x loading in a program of its own: assimp's .x reader is not safe against damaged data, so it
// runs in the reader program (platform/gfx/mesh/x_reader), which sends the flattened mesh back
// through a pipe; the reader checks the data's counts before assimp reads it and caps its own
// memory. A missing reader, a crash, a hang (cut off after the time limit), a reply past the size
// limit, data the reader refuses or a mesh that does not check out is a failure.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/gfx/mesh/fd_io.h"
#include "platform/gfx/mesh/mesh.h"
#include "platform/gfx/mesh/reader_process.h"
#include "platform/gfx/mesh/x_load.h"
#include "platform/gfx/mesh/x_reply.h"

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

namespace {

// The reader program, or why there is none.
std::filesystem::path Reader(std::string* reason) {
  std::filesystem::path program = xfile::ReaderProgram();
  if (program.empty()) *reason = "the .x reader program is missing";
  return program;
}

// The mesh of a reader's reply.
HResult MeshOfReply(const std::optional<std::vector<uint8_t>>& reply, std::string reason, Mesh* out,
                    std::string* error) {
  if (!reply) return FailLoading(error, std::move(reason));
  if (xfile::DecodeFailure(*reply, &reason)) return FailLoading(error, std::move(reason));
  if (!xfile::DecodeMesh(*reply, out))
    return FailLoading(error, "the .x reader sent a damaged mesh");
  return kOk;
}

}  // namespace

HResult LoadMeshFromXInMemory(std::span<const uint8_t> data, Mesh* out, std::string* error,
                              const std::function<void(pid_t)>& started) {
  const auto runReader = [&started](std::span<const uint8_t> input,
                                    std::string* reason) -> std::optional<std::vector<uint8_t>> {
    const std::filesystem::path program = Reader(reason);
    if (program.empty()) return std::nullopt;
    return xfile::RunReader(program, input, {}, reason, started);
  };
  return xfile::LoadMeshThrough(runReader, data, out, error);
}

HResult LoadMeshFromXDescriptor(int input, uint64_t bytes, Mesh* out, std::string* error,
                                const std::function<void(pid_t)>& started) {
  xfile::UniqueFd held(input);
  if (!out) return kInvalidCall;
  *out = {};
  if (!held) return FailLoading(error, "the .x data cannot be handed to the reader");
  std::string reason;
  const std::filesystem::path program = Reader(&reason);
  if (program.empty()) return FailLoading(error, std::move(reason));
  const auto reply = xfile::RunReaderOn(program, held.Release(), bytes, {}, &reason, started);
  return MeshOfReply(reply, std::move(reason), out, error);
}

HResult LoadMeshFromXFile(const std::filesystem::path& path, Mesh* out, std::string* error) {
  if (!out) return kInvalidCall;
  *out = {};
  xfile::UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat status {};
  if (!file || fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
    return FailLoading(error, "cannot read " + path.string());
  if (uint64_t(status.st_size) > xfile::kReaderAddressSpace)
    return FailLoading(error, xfile::kReaderOutOfMemory);
  char head[4] = {};
  if (pread(file.Get(), head, sizeof head, 0) != ssize_t(sizeof head) ||
      std::memcmp(head, "xof ", 4) != 0)
    return FailLoading(error, "not .x data");
  // The reader's reads block: the descriptor was opened not to block on a named pipe.
  fcntl(file.Get(), F_SETFL, 0);
  return LoadMeshFromXDescriptor(file.Release(), uint64_t(status.st_size), out, error);
}

}  // namespace gfx
