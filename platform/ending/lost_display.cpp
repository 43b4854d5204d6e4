#include "platform/ending/lost_display.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <strings.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/ending/end_process_now.h"
#include "platform/ending/ending_waits.h"
#include "platform/ending/fatal_faults.h"

namespace ending {
namespace {

// Written once before any handler that reads them is installed.
char endingLine[256];
size_t endingLineSize = 0;
pid_t programProcess = 0;
struct sigaction previousAction[NSIG];

// The watching connection's descriptor; -1 while there is none.
std::atomic<int> watchedConnection = -1;
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kFaults[] = {SIGSEGV, SIGBUS};

[[noreturn]] void EndForLostDisplay() {
  if (getpid() != programProcess) _exit(1);
  EndProcessNow(1, std::string_view(endingLine, endingLineSize));
}

extern "C" int EndOnIoError(Display*) {
  EndForLostDisplay();
}

extern "C" void EndOnFaultOfLostDisplay(int signal, siginfo_t* info, void*) {
  EndIfDisplayWent();
  // A fault of its own: the handler from before takes it.
  PassOnFault(signal, info, previousAction[signal]);
}

extern "C" void FailBrokenPipes(int) {}

extern "C" void LeaveTheProgramsHandlers() {
  for (const int signal : {SIGSEGV, SIGBUS, SIGPIPE})
    sigaction(signal, &previousAction[signal], nullptr);
}

void InstallHandlers() {
  for (const int signal : kFaults)
    TakeFault(signal, EndOnFaultOfLostDisplay, previousAction[signal]);
  sigaction(SIGPIPE, nullptr, &previousAction[SIGPIPE]);
  // A pipe ignored since the start stays so.
  if (previousAction[SIGPIPE].sa_handler != SIG_IGN) {
    struct sigaction action {};
    action.sa_handler = FailBrokenPipes;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
  }
  pthread_atfork(nullptr, nullptr, LeaveTheProgramsHandlers);
  XSetIOErrorHandler(EndOnIoError);
}

// A connection of its own, kept to the end and never used: the server's hang-up wakes the thread,
// and no reply or event does.
void WatchTheServer() {
  static Display* watching = XOpenDisplay(nullptr);
  if (watching == nullptr) return;
  const int connection = ConnectionNumber(watching);
  watchedConnection.store(connection, std::memory_order_release);
  // The thread takes no signals: the program's handlers keep running on its other threads. It
  // inherits the mask in force when it is made.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  try {
    std::thread([connection] {
      pollfd watch{connection, POLLRDHUP, 0};
      while (poll(&watch, 1, -1) < 0 && errno == EINTR) {
      }
      if (watch.revents & (POLLRDHUP | POLLHUP | POLLERR)) EndForLostDisplay();
    }).detach();
  } catch (const std::system_error&) {
    // No thread: Xlib's handler still ends the program at its next request.
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

bool ServerHungUp(int connection) noexcept {
  pollfd watch{connection, POLLRDHUP, 0};
  return poll(&watch, 1, PollTimeout(Asked(EndingWait::HangUp, kHangUpWait))) == 1 &&
         (watch.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

void EndIfDisplayWent() {
  if (getpid() != programProcess) return;
  const int connection = watchedConnection.load(std::memory_order_acquire);
  if (connection >= 0 && ServerHungUp(connection)) EndForLostDisplay();
}

void EndOnLostDisplay(std::string_view line) {
  static std::once_flag installed;
  std::call_once(installed, [line] {
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver != nullptr && *driver != '\0' && strcasecmp(driver, "x11") != 0) return;
    endingLineSize = line.copy(endingLine, sizeof endingLine);
    programProcess = getpid();
    InstallHandlers();
    WatchTheServer();
  });
}

}  // namespace ending
