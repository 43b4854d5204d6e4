#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/mesh/fd_io.h"

// Collecting the reply of a child process that reads one mesh: the one-shot reader program the
// loader starts (reader_process.h), or the child the reader's serve mode forks (x_reader).
namespace gfx::xfile {

// The reason of a reading that runs past its time limit.
inline constexpr char kReaderPastTimeBound[] = "the .x reader ran past its time bound";

// A failed reading: the reason into `error` (when given), and no reply.
inline std::nullopt_t NoReply(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return std::nullopt;
}

// What `child` writes into `reply` until it closes it, once the child has exited with status 0.
// Nothing, with the reason in `error`, when it runs past the deadline or writes more than
// `replyBytes` (it is killed then), when the pipe fails, or when it does not exit with status 0.
// The child is always reaped before this returns.
std::optional<std::vector<uint8_t>> CollectReply(pid_t child, int reply, Clock::time_point deadline,
                                                 size_t replyBytes, std::string* error);

}  // namespace gfx::xfile
