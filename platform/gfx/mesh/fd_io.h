#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/sys/small_pages.h"

// File descriptors of the .x loader and its reader program.
namespace gfx::xfile {

// Owns a file descriptor and closes it.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& o) noexcept : fd_(o.Release()) {}
  UniqueFd& operator=(UniqueFd&& o) noexcept {
    if (this != &o) Reset(o.Release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// The descriptor moved above the standard ones, so that placing a child's standard descriptors
// cannot overwrite it even when this process runs with some of them closed.
inline UniqueFd AboveStandard(int fd) {
  UniqueFd original(fd);
  if (!original || fd > STDERR_FILENO) return original;
  return UniqueFd(fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
}

// Hands every byte to `put` (a write of the descriptor), going on after interruptions.
template <class Put>
bool PutAll(std::span<const uint8_t> bytes, Put put) {
  while (!bytes.empty()) {
    const ssize_t n = put(bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(size_t(n));
  }
  return true;
}

// Writes every byte; false when the descriptor refuses.
inline bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  return PutAll(bytes, [fd](const uint8_t* p, size_t n) { return write(fd, p, n); });
}

// Sends every byte through a socket; false when it refuses, also when its other end is gone
// (which raises no SIGPIPE).
inline bool SendAll(int fd, std::span<const uint8_t> bytes) {
  return PutAll(bytes, [fd](const uint8_t* p, size_t n) { return send(fd, p, n, MSG_NOSIGNAL); });
}

using Clock = std::chrono::steady_clock;

enum class ReadEnd { kDone, kTooLong, kBroken };

// Reads into `out` until it holds `want` bytes or the writer closes (kDone either way: the
// caller sees which by the size), going on after interruptions. kTooLong when the deadline
// comes first, kBroken when the descriptor fails.
inline ReadEnd ReadUntil(int fd, Clock::time_point deadline, size_t want,
                         std::vector<uint8_t>* out) {
  uint8_t buffer[65536];
  while (out->size() < want) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return ReadEnd::kTooLong;
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, left > INT32_MAX ? -1 : int(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return ReadEnd::kBroken;
    if (ready == 0) return ReadEnd::kTooLong;
    const ssize_t n = read(fd, buffer, std::min(sizeof buffer, want - out->size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ReadEnd::kBroken;
    if (n == 0) break;
    // Grown as a vector grows, in small pages below the frames.
    if (out->capacity() - out->size() < size_t(n))
      sys::ReserveBelowTheFrames(*out, std::max(out->size() + size_t(n), 2 * out->capacity()));
    out->insert(out->end(), buffer, buffer + n);
  }
  return ReadEnd::kDone;
}

// Reads without a time limit until `out` holds `want` bytes or the writer closes; false when
// the descriptor fails.
inline bool ReadAll(int fd, std::vector<uint8_t>* out, size_t want = SIZE_MAX) {
  return ReadUntil(fd, Clock::time_point::max(), want, out) == ReadEnd::kDone;
}

}  // namespace gfx::xfile
