#include "platform/app/lost_display.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/app/window.h"

namespace app {
namespace {

std::atomic<void (*)()> lostDisplayCallback = nullptr;

// Both the watching thread and Xlib's handler on the main thread may find the display gone; the
// first ends the process and the other waits for that.
[[noreturn]] void EndForLostDisplay() {
  static std::atomic<bool> ending = false;
  if (ending.exchange(true)) {
    for (;;)
      pause();
  }
  if (void (*callback)() = lostDisplayCallback.load()) callback();
  _exit(1);
}

extern "C" int EndProcessOnIoError(Display*) {
  EndForLostDisplay();
}

}  // namespace

void EndOnLostDisplay(void (*beforeExit)()) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::string_view(driver) != "x11") return;
  lostDisplayCallback = beforeExit;
  XSetIOErrorHandler(EndProcessOnIoError);
}

void WatchDisplayOf(const Window& window) {
  static std::atomic<bool> watching = false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window.Sdl(), &info) || info.subsystem != SDL_SYSWM_X11) return;
  if (watching.exchange(true)) return;
  // A descriptor of its own for the connection: the thread never reads from it, so Xlib's
  // reading is undisturbed, and whatever Xlib does with its own descriptor cannot leave the
  // thread watching a closed or reused number.
  const int connection = fcntl(ConnectionNumber(info.info.x11.display), F_DUPFD_CLOEXEC, 0);
  if (connection < 0) return;
  // The thread takes no signals: the player's handlers keep running on the main thread, as the
  // thread inherits the mask in force when it is made.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  try {
    std::thread([connection] {
      // Only a hang-up is asked for: the replies and events Xlib reads do not wake the thread.
      pollfd watch{connection, POLLRDHUP, 0};
      while (poll(&watch, 1, -1) < 0 && errno == EINTR) {
      }
      if (watch.revents & (POLLRDHUP | POLLHUP | POLLERR)) EndForLostDisplay();
    }).detach();
  } catch (const std::system_error&) {
    // No thread: Xlib's handler still ends the player at its next request.
    close(connection);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace app
