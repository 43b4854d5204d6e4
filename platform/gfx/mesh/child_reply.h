#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ending/own_children.h"
#include "platform/gfx/mesh/fd_io.h"
#include "platform/gfx/mesh/x_reply.h"

// Collecting the reply of a child process that reads one mesh: the one-shot reader program the
// loader starts (reader_process.h), or the child the reader's serve mode forks (x_reader).
namespace gfx::xfile {

// The reason of a reading that was ended through its OwnChild (the reading is no longer wanted, or
// the process ends): no fault of the data, and no line says it.
inline constexpr char kReaderCut[] = "the reading was cut short";
// The reason of a reader that stood still for its window (kReaderStillWindow).
std::string StoodStill(std::chrono::milliseconds window);
// The reason of a reader that ran past its bound of processor time.
std::string PastProcessorTime(std::chrono::milliseconds limit);

// Has the kernel end the process `process` (0: this one) once it has used `limit` of processor
// time (RLIMIT_CPU, in whole seconds rounded up): a reading that spins ends however long a busy
// machine makes it wait for a processor, and also when whoever waits for it is gone. False when the
// bound cannot be set.
bool BoundProcessorTime(pid_t process, std::chrono::milliseconds limit);

// A failed reading: the reason into `error` (when given), and no reply.
inline std::nullopt_t NoReply(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return std::nullopt;
}

// What the child that `child` runs writes into `reply` until it closes it, once the child has
// exited with status 0. Nothing, with the reason in `error`, when it was killed through `child`
// (kReaderCut), runs past its processor time (the kernel ends it at the bound its starter set,
// limits.processorTime), stands still for limits.stillWindow or writes more than
// limits.replyBytes (it is killed then), when the pipe fails, or when it does not exit with status
// 0. The child is always reaped before this returns.
std::optional<std::vector<uint8_t>> CollectReply(ending::OwnChild& child, int reply,
                                                 const ReaderLimits& limits, std::string* error);

}  // namespace gfx::xfile
