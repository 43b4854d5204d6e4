#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/mesh/fd_io.h"
#include "platform/gfx/mesh/x_reply.h"

// The reader program in its serve mode (x_reader/x_serve.h), for running many meshes one after
// another at a fraction of a program start each, each still read in a process of its own. The
// .x fuzz target reads its inputs through it; the player starts the reader for each mesh.
namespace gfx::xfile {

class ReaderServer {
 public:
  // The server caps its address space, and so its children's, as the one-shot reader does.
  explicit ReaderServer(std::filesystem::path program) : program_(std::move(program)) {}
  // Ends the server.
  ~ReaderServer();
  ReaderServer(const ReaderServer&) = delete;
  ReaderServer& operator=(const ReaderServer&) = delete;

  // As RunReader (reader_process.h): the same replies and errors for the same data and limits.
  // The server starts with the first request, and again with the next one after it has ended;
  // one that does not answer within the reading's bound of processor time and its guard of a
  // reader that stands still (and a margin for itself) is ended.
  std::optional<std::vector<uint8_t>> Ask(std::span<const uint8_t> input,
                                          const ReaderLimits& limits, std::string* error);

  // The running server's process id; -1 when none runs.
  pid_t ServerId() const { return server_; }

 private:
  bool Start(std::string* error);
  void Stop();
  bool Send(std::span<const uint8_t> input, const ReaderLimits& limits);

  std::filesystem::path program_;
  UniqueFd socket_;
  pid_t server_ = -1;
};

}  // namespace gfx::xfile
