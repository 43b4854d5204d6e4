#include "platform/gfx/mesh/reader_server.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cstring>

#include "platform/gfx/mesh/child_reply.h"
#include "platform/gfx/mesh/reader_process.h"

namespace gfx::xfile {

namespace {

// The time the server may take beyond its child's bound of processor time and its guard of a
// child that stands still, for its own work around the child: enough for a busy machine, where
// the server may wait seconds for a processor; only a server that hangs takes longer. The server
// reads for the fuzz target, never for the player.
constexpr auto kServerMargin = std::chrono::seconds(20);

}  // namespace

ReaderServer::~ReaderServer() {
  Stop();
}

bool ReaderServer::Start(std::string* error) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    NoReply(error, "cannot make a socket");
    return false;
  }
  UniqueFd mine = AboveStandard(fds[0]);
  const UniqueFd theirs = AboveStandard(fds[1]);
  if (!mine || !theirs) {
    NoReply(error, "cannot make a socket");
    return false;
  }
  const std::string serve[] = {"--serve"};
  const int started = StartReader(program_, serve, theirs.Get(), theirs.Get(), &server_);
  if (started != 0) {
    server_ = -1;
    NoReply(error,
            "cannot start the .x reader " + program_.string() + ": " + std::strerror(started));
    return false;
  }
  socket_ = std::move(mine);
  return true;
}

void ReaderServer::Stop() {
  // Closing the socket ends a server that waits for a request; killing it ends any other.
  socket_.Reset();
  if (server_ < 0) return;
  kill(server_, SIGKILL);
  while (waitpid(server_, nullptr, 0) < 0 && errno == EINTR) {
  }
  server_ = -1;
}

bool ReaderServer::Send(std::span<const uint8_t> input, const ReaderLimits& limits) {
  return SendAll(socket_.Get(), EncodeRequestHead({.limits = limits, .dataBytes = input.size()})) &&
         SendAll(socket_.Get(), input);
}

std::optional<std::vector<uint8_t>> ReaderServer::Ask(std::span<const uint8_t> input,
                                                      const ReaderLimits& limits,
                                                      std::string* error) {
  if (input.size() > UINT32_MAX) return NoReply(error, "too much data for the .x reader");
  // A server that has ended since the last request refuses this one; a new one takes it.
  if (socket_ && !Send(input, limits)) Stop();
  if (!socket_) {
    if (!Start(error)) return std::nullopt;
    if (!Send(input, limits)) {
      Stop();
      return NoReply(error, "cannot hand the data to the .x reader");
    }
  }

  const auto deadline = Clock::now() + limits.processorTime + limits.stillWindow + kServerMargin;
  std::vector<uint8_t> head, reply;
  ReadEnd end = ReadUntil(socket_.Get(), deadline, kReplyHeadBytes, &head);
  if (end == ReadEnd::kDone && head.size() == kReplyHeadBytes) {
    const size_t size = DecodeReplyHead(head);
    end = ReadUntil(socket_.Get(), deadline, size, &reply);
    if (end == ReadEnd::kDone && reply.size() == size) return reply;
  }
  Stop();
  if (end == ReadEnd::kTooLong) return NoReply(error, "the .x reader's server does not answer");
  if (end == ReadEnd::kBroken) return NoReply(error, "cannot read the .x reader's reply");
  return NoReply(error, "the .x reader failed on damaged data");
}

}  // namespace gfx::xfile
