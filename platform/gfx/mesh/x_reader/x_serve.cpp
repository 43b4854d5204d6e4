/*
 * Answers requests one after another, each in a forked child, so that data that crashes the parser
 * ends that child and not the server. Serve reads a head and then its data; ReplyFromChild forks,
 * and the child writes its reply into a pipe that the server collects under the request's limits.
 * Only the server writes to `replies`, so a broken child cannot leave half a message there.
 */
#include "platform/gfx/mesh/x_reader/x_serve.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gfx/mesh/child_reply.h"
#include "platform/gfx/mesh/fd_io.h"
#include "platform/gfx/mesh/x_reader/x_flatten.h"
#include "platform/gfx/mesh/x_reply.h"

namespace gfx::xfile {

namespace {

// The reply to one request, from a child forked to read its data and nothing else.
std::vector<uint8_t> ReplyFromChild(std::span<const uint8_t> data, const ReaderLimits& limits,
                                    int requests, int replies) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return EncodeFailure("cannot make a pipe");
  UniqueFd replyRead(fds[0]), replyWrite(fds[1]);
  // Taken before the fork: in the child, getppid() could already name another process if the
  // server had ended.
  const pid_t server = getpid();
  ending::OwnChild reader;
  const pid_t child = fork();
  if (child < 0)
    return EncodeFailure(std::string("cannot start the .x reader: ") + strerror(errno));
  if (child == 0) {
    if (!EndWithParent(server)) _exit(1);
    close(requests);
    close(replies);
    close(replyRead.Get());
    if (!BoundProcessorTime(0, limits.processorTime) || !BoundThisReading(limits.processorTime))
      _exit(1);
    _exit(WriteAll(replyWrite.Get(), ReplyTo(data)) ? 0 : 1);
  }
  reader.Started(child);
  // While the server held a write end itself, the pipe would not reach its end when the child
  // exits.
  replyWrite.Reset();
  std::string error;
  auto reply = CollectReply(reader, replyRead.Get(), limits, &error);
  return reply ? std::move(*reply) : EncodeFailure(error);
}

}  // namespace

bool EndWithParent(pid_t parent) {
  // The signal is set before the parent is checked: a parent that ends after prctl triggers it,
  // and one that ended earlier shows in getppid().
  if (parent <= 0 || prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return false;
  // The parent may have ended before the request: this process then belongs to another.
  return getppid() == parent;
}

pid_t ParentFrom(const char* given) {
  if (given == nullptr) return -1;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(given, &end, 10);
  if (errno != 0 || end == given || *end != '\0' || value <= 0 || value > INT32_MAX) return -1;
  return pid_t(value);
}

int Serve(int requests, int replies) {
  for (;;) {
    std::vector<uint8_t> head, data;
    if (!ReadAll(requests, &head, kRequestHeadBytes)) return 1;
    // No bytes at all is the regular end; 1 to 11 bytes are a request cut short.
    if (head.empty()) return 0;
    if (head.size() < kRequestHeadBytes) return 1;
    const Request request = DecodeRequestHead(head);
    if (!ReadAll(requests, &data, request.dataBytes) || data.size() < request.dataBytes) return 1;
    const std::vector<uint8_t> reply = ReplyFromChild(data, request.limits, requests, replies);
    if (!WriteAll(replies, EncodeReplyHead(reply.size())) || !WriteAll(replies, reply)) return 1;
  }
}

}  // namespace gfx::xfile
