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

// The processor time a reader process may use beyond its reading's bound, for what comes before
// the reading (the program's start, reading its input).
inline constexpr std::chrono::milliseconds kReaderStartTime = std::chrono::seconds(1);

// Has the kernel end the process `process` (0: this one) once it has used `limit` and
// kReaderStartTime of processor time (RLIMIT_CPU, in whole seconds rounded up): a reader that
// spins ends however long a busy machine makes it wait for a processor, and also when whoever
// waits for it is gone, whatever program it runs. False when the bound cannot be set.
bool BoundProcessorTime(pid_t process, std::chrono::milliseconds limit);

// Has the kernel kill this process once it has used `limit` more processor time, to the tick (a
// timer on its processor clock): the bound of one reading. The one-shot reader sets it once its
// data is read, and each child of the serve mode as it starts with its data in memory, so that the
// same data meets the same bound in both. False when it cannot be set.
bool BoundThisReading(std::chrono::milliseconds limit);

// A failed reading: the reason into `error` (when given), and no reply.
inline std::nullopt_t NoReply(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return std::nullopt;
}

// What the child that `child` runs writes into `reply` until it closes it, once the child has
// exited with status 0. Nothing, with the reason in `error`, when it was killed through `child`
// (kReaderCut), runs past its processor time (the kernel ends it at limits.processorTime, the bound
// of its reading, or at the bound of its process), stands still for limits.stillWindow or writes
// more than limits.replyBytes (it is killed then), when the pipe fails, or when it does not exit
// with status 0. The child is always reaped before this returns.
std::optional<std::vector<uint8_t>> CollectReply(ending::OwnChild& child, int reply,
                                                 const ReaderLimits& limits, std::string* error);

}  // namespace gfx::xfile
