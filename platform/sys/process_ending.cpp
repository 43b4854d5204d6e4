#include "platform/sys/process_ending.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/ending/temporary_folder_removal.h"

namespace sys {
namespace {

constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGTERM, SIGQUIT};
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Written once, before any handler is installed: by signal number, the process was started with
// the signal ignored; by fault, what took it before (a sanitizer's handler, or the default); and
// the player's own process, for a forked one to leave the player's files alone.
bool startedIgnoring[NSIG] = {};
struct sigaction faultBefore[NSIG];
pid_t playerProcess = 0;

// What SIGHUP, SIGINT and SIGTERM do: OnEndingSignal::kAskToEnd, or end with this exit code.
// Atomics that need no lock are safe in a signal handler.
std::atomic<int> onSignal = 0;
std::atomic<bool> endRequested = false;
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// From the first request to end, a timer counts down the time the main thread has to carry it out;
// its signal ends the process. Made with the handlers.
constexpr long kAskedEndingLimitNs = 500'000'000;
timer_t askedEndingTimer{};
bool hasAskedEndingTimer = false;
std::atomic<bool> askedEndingCounts = false;

// An ending's one line is told: by EndProcessNow or TellEnding, whichever comes first.
std::atomic<bool> lineTold = false;

// The ending under way: 0 before; then the id of the thread that ends the process and the exit
// code, as (thread << 8) | code.
std::atomic<uint64_t> ending = 0;
static_assert(std::atomic<uint64_t>::is_always_lock_free);

// How long the line waits for room in stderr (a pipe nobody reads); the whole ending, after which
// the process ends whatever the ending still does; and how long a second caller waits for the
// first before it ends the process itself.
constexpr int kLineWaitMs = 500;
constexpr unsigned kEndingLimitSeconds = 2;
constexpr int kSecondCallerWaitMs = 3000;

int CodeOf(uint64_t value) {
  return int(value & 0xFF);
}

// Answers false, with the first caller's value, when another call ends the process already.
bool TakeEnding(int exitCode, uint64_t& first) {
  first = 0;
  const uint64_t mine = uint64_t(uint32_t(gettid())) << 8 | uint8_t(exitCode);
  return ending.compare_exchange_strong(first, mine, std::memory_order_acq_rel);
}

[[noreturn]] void AwaitTheFirstEnding(uint64_t first) {
  // On the first caller's own thread (a signal handler that interrupted it) the wait would be for
  // itself.
  if (pid_t(first >> 8) != gettid()) {
    const timespec step{0, 10'000'000};
    for (int waited = 0; waited < kSecondCallerWaitMs; waited += 10)
      nanosleep(&step, nullptr);
  }
  // The first may have been stopped before it removed them.
  ending::RemovePlayersFolderNow();
  _exit(CodeOf(first));
}

extern "C" void EndOnAlarm(int) {
  _exit(CodeOf(ending.load(std::memory_order_acquire)));
}

// The ending thread takes no signal but the alarm and its own faults, also when it blocked them
// all before (the display's watching thread does): a handler run on it could only wait for it. The
// alarm ends the process if anything of the ending hangs.
void BoundTheEnding() {
  sigset_t others;
  sigfillset(&others);
  for (const int kept : {SIGALRM, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
    sigdelset(&others, kept);
  pthread_sigmask(SIG_SETMASK, &others, nullptr);
  struct sigaction action {};
  action.sa_handler = EndOnAlarm;
  sigemptyset(&action.sa_mask);
  sigaction(SIGALRM, &action, nullptr);
  alarm(kEndingLimitSeconds);
}

// One write, once there is room: a pipe that nobody reads must not keep the process.
void WriteLine(std::string_view line) {
  if (line.empty() || lineTold.exchange(true, std::memory_order_acq_rel)) return;
  pollfd out{STDERR_FILENO, POLLOUT, 0};
  if (poll(&out, 1, kLineWaitMs) == 1 && (out.revents & POLLOUT) != 0) {
    if (write(STDERR_FILENO, line.data(), line.size()) < 0) return;
  }
}

// What an ending signal ends the process with now: a closed window's 0 while one asks to end.
int ExitCodeOnSignal() {
  const int mode = onSignal.load(std::memory_order_acquire);
  return mode == OnEndingSignal::kAskToEnd ? 0 : mode;
}

extern "C" void EndAsAsked(int) {
  EndProcessNow(ExitCodeOnSignal());
}

// The timer's: a real-time signal that nothing else in the player uses.
int AskedEndingSignal() {
  return SIGRTMIN;
}

// Without a timer to count the time, the request is carried out at once.
void CountAskedEnding() {
  if (askedEndingCounts.exchange(true, std::memory_order_acq_rel)) return;
  if (!hasAskedEndingTimer) EndProcessNow(ExitCodeOnSignal());
  const itimerspec limit{{0, 0}, {0, kAskedEndingLimitNs}};
  timer_settime(askedEndingTimer, 0, &limit, nullptr);
}

extern "C" void OnEndSignal(int) {
  const int mode = onSignal.load(std::memory_order_acquire);
  if (mode == OnEndingSignal::kAskToEnd) {
    endRequested.store(true, std::memory_order_release);
    CountAskedEnding();
    return;
  }
  EndProcessNow(mode);
}

extern "C" void RemoveFilesThenFault(int signal, siginfo_t* info, void*) {
  if (getpid() == playerProcess) ending::RemovePlayersFolderNow();
  PassOnFault(signal, info, faultBefore[signal]);
}

// Installed with SA_RESETHAND: the signal raised again is held back while the handler runs, then
// meets the default action.
extern "C" void RemoveFilesThenQuit(int) {
  uint64_t first = 0;
  if (!TakeEnding(128 + SIGQUIT, first)) AwaitTheFirstEnding(first);
  ending::RemovePlayersFolderNow();
  raise(SIGQUIT);
}

void Install(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

void MakeAskedEndingTimer() {
  Install(AskedEndingSignal(), EndAsAsked, 0);
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = AskedEndingSignal();
  hasAskedEndingTimer = timer_create(CLOCK_MONOTONIC, &event, &askedEndingTimer) == 0;
}

pid_t forkingProcess = 0;

extern "C" void RememberForkingProcess() {
  forkingProcess = getpid();
}

extern "C" void LeaveThePlayersEndings() {
  for (const int signal : kEndingSignals)
    Install(signal, startedIgnoring[signal] ? SIG_IGN : SIG_DFL, 0);
  Install(AskedEndingSignal(), SIG_DFL, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have ended before the line above took effect.
  if (getppid() != forkingProcess) _exit(1);
}

}  // namespace

void InstallEndingSignals() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    playerProcess = getpid();
    for (const int signal : kEndingSignals) {
      struct sigaction now {};
      sigaction(signal, nullptr, &now);
      startedIgnoring[signal] = now.sa_handler == SIG_IGN;
    }
    for (const int signal : {SIGHUP, SIGINT, SIGTERM})
      if (!startedIgnoring[signal]) Install(signal, OnEndSignal, SA_RESTART);
    if (!startedIgnoring[SIGQUIT]) Install(SIGQUIT, RemoveFilesThenQuit, SA_RESETHAND);
    for (const int signal : kFaultSignals)
      TakeFault(signal, RemoveFilesThenFault, faultBefore[signal]);
    MakeAskedEndingTimer();
    pthread_atfork(RememberForkingProcess, nullptr, LeaveThePlayersEndings);
  });
}

OnEndingSignal::OnEndingSignal(int exitCodeOrAsk)
    : previous_(onSignal.exchange(exitCodeOrAsk, std::memory_order_acq_rel)) {}

OnEndingSignal::~OnEndingSignal() {
  onSignal.store(previous_, std::memory_order_release);
}

bool TakeEndRequest() {
  return endRequested.exchange(false, std::memory_order_acq_rel);
}

void TellEnding(std::string_view line) noexcept {
  WriteLine(line);
}

void TakeFault(int signal, void (*handler)(int, siginfo_t*, void*), struct sigaction& before) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, &before);
}

void PassOnFault(int signal, const siginfo_t* info, const struct sigaction& before) noexcept {
  sigaction(signal, &before, nullptr);
  if (info == nullptr || info->si_code <= 0) raise(signal);
}

void EndProcessNow(int exitCode, std::string_view line) noexcept {
  uint64_t first = 0;
  if (!TakeEnding(exitCode, first)) AwaitTheFirstEnding(first);
  BoundTheEnding();
  ending::RemovePlayersFolderNow();
  WriteLine(line);
  _exit(exitCode);
}

}  // namespace sys
