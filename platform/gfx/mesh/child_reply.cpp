#include "platform/gfx/mesh/child_reply.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <thread>

namespace gfx::xfile {

namespace {

// The child's exit status once it has ended, or nothing when it is still running at the
// deadline; it is killed then. Either way it is reaped.
std::optional<int> Reap(pid_t child, Clock::time_point deadline) {
  int status = 0;
  auto pause = std::chrono::microseconds(100);
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) return status;
    if (done < 0 && errno != EINTR) return std::nullopt;
    if (Clock::now() >= deadline) break;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(10000));
  }
  kill(child, SIGKILL);
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<uint8_t>> CollectReply(pid_t child, int reply, Clock::time_point deadline,
                                                 size_t replyBytes, std::string* error) {
  std::vector<uint8_t> bytes;
  // One byte past the limit tells a reply that is too long.
  const ReadEnd end =
      ReadUntil(reply, deadline, replyBytes < SIZE_MAX ? replyBytes + 1 : replyBytes, &bytes);
  const bool complete = end == ReadEnd::kDone && bytes.size() <= replyBytes;
  // A reply cut short ends the child now; a complete one leaves it the time that is left.
  const auto status = Reap(child, complete ? deadline : Clock::now());
  if (end == ReadEnd::kTooLong) return NoReply(error, kReaderPastTimeBound);
  if (end == ReadEnd::kBroken) return NoReply(error, "cannot read the .x reader's reply");
  if (!complete)
    return NoReply(error, "the .x reader's reply passes its bound of " +
                              std::to_string(replyBytes) + " bytes");
  if (!status) return NoReply(error, kReaderPastTimeBound);
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
    return NoReply(error, "the .x reader failed on damaged data");
  return bytes;
}

}  // namespace gfx::xfile
