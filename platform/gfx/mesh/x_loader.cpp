// .x loading in a program of its own: assimp's .x reader is not safe against damaged data, so it
// runs in the reader program (platform/gfx/mesh/x_reader), which sends the flattened mesh back
// through a pipe; the reader checks the data's counts before assimp reads it and caps its own
// memory, and its processor time is bounded by the size of the data. A missing reader, a crash, a
// reader past its processor time or standing still, a reply past the size limit, data the reader
// refuses or a mesh that does not check out is a failure.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/gfx/mesh/fd_io.h"
#include "platform/gfx/mesh/mesh.h"
#include "platform/gfx/mesh/reader_process.h"
#include "platform/gfx/mesh/x_inflate.h"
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

// The limits of a reading of `bytes` bytes of .x data that start with `head`: compressed data
// takes the time of what it may inflate to.
xfile::ReaderLimits LimitsFor(std::span<const uint8_t> head, uint64_t bytes) {
  const bool compressed = xfile::IsCompressedX(head);
  const uint64_t read = compressed ? xfile::InflateBound(size_t(bytes)) : bytes;
  return {.processorTime = xfile::ReaderTimeFor(read)};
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
                              ending::OwnChild* reader) {
  const auto runReader = [reader](std::span<const uint8_t> input,
                                  std::string* reason) -> std::optional<std::vector<uint8_t>> {
    const std::filesystem::path program = Reader(reason);
    if (program.empty()) return std::nullopt;
    return xfile::RunReader(program, input, LimitsFor(input, input.size()), reason, reader);
  };
  return xfile::LoadMeshThrough(runReader, data, out, error);
}

HResult LoadMeshFromXDescriptor(int input, uint64_t bytes, Mesh* out, std::string* error,
                                ending::OwnChild* reader) {
  xfile::UniqueFd held(input);
  if (!out) return kInvalidCall;
  *out = {};
  if (!held) return FailLoading(error, "the .x data cannot be handed to the reader");
  std::string reason;
  const std::filesystem::path program = Reader(&reason);
  if (program.empty()) return FailLoading(error, std::move(reason));
  // Its head, read where the descriptor stands without moving it.
  uint8_t head[16] = {};
  const off_t at = lseek(held.Get(), 0, SEEK_CUR);
  const ssize_t headBytes = at < 0 ? 0 : pread(held.Get(), head, sizeof head, at);
  const xfile::ReaderLimits limits =
      LimitsFor({head, size_t(std::max<ssize_t>(headBytes, 0))}, bytes);
  const auto reply = xfile::RunReaderOn(program, held.Release(), bytes, limits, &reason, reader);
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
