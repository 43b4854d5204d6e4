#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace scene_test {

// The requests a client sends on an X connection, read from the bytes as they pass: the names
// of the extensions it asks the server for (QueryExtension). The setup comes first; each request
// then gives its length in 4-byte units, or 0 and the length in the next 4 bytes (big requests).
class XRequestReader {
 public:
  // The names asked for in what the bytes complete.
  std::vector<std::string> Feed(const char* data, size_t size) {
    pending_.append(data, size);
    std::vector<std::string> asked;
    size_t at = 0;
    for (;;) {
      const size_t left = pending_.size() - at;
      if (!setupDone_) {
        if (left < 12) break;
        msbFirst_ = pending_[at] == 'B';
        const size_t total = 12 + Padded(Word16(at + 6)) + Padded(Word16(at + 8));
        if (left < total) break;
        at += total;
        setupDone_ = true;
        continue;
      }
      if (left < 4) break;
      size_t length = size_t(Word16(at + 2)) * 4;
      if (length == 0) {
        if (left < 8) break;
        length = size_t(Word32(at + 4)) * 4;
      }
      if (length < 4 || left < length) break;
      constexpr uint8_t kQueryExtension = 98;
      if (uint8_t(pending_[at]) == kQueryExtension && length >= 8) {
        const size_t nameSize = std::min<size_t>(Word16(at + 4), length - 8);
        asked.emplace_back(pending_, at + 8, nameSize);
      }
      at += length;
    }
    pending_.erase(0, at);
    return asked;
  }

 private:
  static size_t Padded(size_t n) { return (n + 3) / 4 * 4; }
  uint32_t Byte(size_t at) const { return uint8_t(pending_[at]); }
  uint32_t Word16(size_t at) const {
    return msbFirst_ ? Byte(at) << 8 | Byte(at + 1) : Byte(at) | Byte(at + 1) << 8;
  }
  uint32_t Word32(size_t at) const {
    return msbFirst_ ? Word16(at) << 16 | Word16(at + 2) : Word16(at) | Word16(at + 2) << 16;
  }

  std::string pending_;
  bool setupDone_ = false;
  bool msbFirst_ = false;
};

// A display that stands between its clients and a real X server (":N" on this machine) and passes
// everything on, until a client asks the server for the extension `cutAt`, or its connection
// `cutAtConnection` (counted from 1) comes. Then it ends as a server that goes away: that
// connection is closed at once, before the question or the connection reaches the server, and
// every other one `later`, when nothing more is accepted either. The point of a client's start-up
// at which its display goes is so the same on every run.
class DisplayRelay {
 public:
  DisplayRelay(std::string_view serverDisplay, std::string cutAt, std::chrono::milliseconds later)
      : DisplayRelay(serverDisplay, std::move(cutAt), 0, later) {}
  DisplayRelay(std::string_view serverDisplay, int cutAtConnection, std::chrono::milliseconds later)
      : DisplayRelay(serverDisplay, "", cutAtConnection, later) {}
  ~DisplayRelay() {
    if (thread_.joinable()) {
      const char stop = 0;
      if (write(wake_[1], &stop, 1) < 0) {
      }
      thread_.join();
    }
    CloseAll();
    for (const int fd : wake_)
      if (fd >= 0) close(fd);
  }
  DisplayRelay(const DisplayRelay&) = delete;
  DisplayRelay& operator=(const DisplayRelay&) = delete;

  // ":M"; empty when no display number was free.
  const std::string& Name() const { return name_; }
  bool HasCut() const { return cut_.load(); }

 private:
  DisplayRelay(std::string_view serverDisplay, std::string cutAt, int cutAtConnection,
               std::chrono::milliseconds later)
      : server_(SocketName(serverDisplay.substr(1))),
        cutAt_(std::move(cutAt)),
        cutAtConnection_(cutAtConnection),
        later_(later) {
    // Xlib looks for display :M's socket under this name in the abstract namespace first.
    for (int number = 1000 + getpid() % 1000; number < 3000 && listener_ < 0; ++number) {
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const std::string name = SocketName(std::to_string(number));
      if (Bind(fd, name) && listen(fd, 16) == 0) {
        listener_ = fd;
        name_ = ':' + std::to_string(number);
      } else {
        close(fd);
      }
    }
    if (listener_ < 0 || pipe2(wake_, O_CLOEXEC) != 0) return;
    thread_ = std::thread([this] { Run(); });
  }

  struct Link {
    int client = -1;
    int server = -1;
    XRequestReader requests;
  };

  // The abstract socket name of display `number`, with its leading zero byte.
  static std::string SocketName(std::string_view number) {
    return std::string(1, '\0') + "/tmp/.X11-unix/X" + std::string(number);
  }
  static sockaddr_un Address(const std::string& name, socklen_t& size) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.data(), name.size());
    size = socklen_t(offsetof(sockaddr_un, sun_path) + name.size());
    return address;
  }
  static bool Bind(int fd, const std::string& name) {
    socklen_t size = 0;
    const sockaddr_un address = Address(name, size);
    return bind(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0;
  }
  static bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
      const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
      if (n <= 0) return false;
      data += n;
      size -= size_t(n);
    }
    return true;
  }

  void Accept() {
    Link link;
    link.client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (link.client >= 0 && ++accepted_ == cutAtConnection_) {
      close(link.client);
      cut_.store(true);
      return;
    }
    link.server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t size = 0;
    const sockaddr_un address = Address(server_, size);
    if (link.client >= 0 &&
        connect(link.server, reinterpret_cast<const sockaddr*>(&address), size) == 0) {
      links_.push_back(std::move(link));
      return;
    }
    if (link.client >= 0) close(link.client);
    close(link.server);
  }

  // Passes what came on; false when the link ended or asked for the cut.
  bool Pass(Link& link, bool fromClient) {
    char buffer[65536];
    const ssize_t n = recv(fromClient ? link.client : link.server, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    if (fromClient) {
      for (const std::string& name : link.requests.Feed(buffer, size_t(n))) {
        if (name == cutAt_) {
          cut_.store(true);
          return false;
        }
      }
    }
    return WriteAll(fromClient ? link.server : link.client, buffer, size_t(n));
  }

  void CloseLink(Link& link) {
    close(link.client);
    close(link.server);
    link.client = link.server = -1;
  }

  void CloseAll() {
    for (Link& link : links_)
      if (link.client >= 0) CloseLink(link);
    links_.clear();
    if (listener_ >= 0) close(listener_);
    listener_ = -1;
  }

  void Run() {
    while (!cut_.load()) {
      std::vector<pollfd> watch{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
      for (const Link& link : links_) {
        watch.push_back({link.client, POLLIN, 0});
        watch.push_back({link.server, POLLIN, 0});
      }
      if (poll(watch.data(), watch.size(), -1) < 0) continue;
      if (watch[0].revents != 0) return;
      for (size_t i = 0; i < links_.size(); ++i) {
        for (const bool fromClient : {true, false}) {
          if (links_[i].client < 0 || watch[2 + 2 * i + (fromClient ? 0 : 1)].revents == 0)
            continue;
          if (!Pass(links_[i], fromClient)) CloseLink(links_[i]);
        }
      }
      std::erase_if(links_, [](const Link& link) { return link.client < 0; });
      if (watch[1].revents & POLLIN) Accept();
    }
    std::this_thread::sleep_for(later_);
    CloseAll();
  }

  std::string server_;
  std::string cutAt_;
  int cutAtConnection_ = 0;
  int accepted_ = 0;
  std::chrono::milliseconds later_;
  std::string name_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::vector<Link> links_;
  std::atomic<bool> cut_ = false;
  std::thread thread_;
};

}  // namespace scene_test
