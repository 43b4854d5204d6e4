#include "platform/ending/ending_signals.h"

#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "platform/ending/end_process_now.h"
#include "platform/ending/ending_waits.h"
#include "platform/ending/fatal_faults.h"
#include "platform/ending/held_at_start.h"
#include "platform/ending/own_children.h"
#include "platform/ending/temporary_folder_removal.h"

namespace ending {
namespace {

constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGTERM, SIGQUIT};

// Written once, before any handler is installed: by signal number, the process was started with
// the signal ignored.
bool startedIgnoring[NSIG] = {};

// What SIGHUP, SIGINT and SIGTERM do, packed into one word: atomics that need no lock are safe in a
// signal handler. The exit code is the low half; above it, whether one asks to close.
constexpr uint64_t kAskToCloseBit = uint64_t(1) << 32;
std::atomic<uint64_t> onSignal = 0;
std::atomic<bool> endRequested = false;
static_assert(std::atomic<uint64_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

uint64_t Packed(const SignalOutcome& outcome) {
  const EndAtOnce* end = std::get_if<EndAtOnce>(&outcome);
  return end != nullptr ? uint32_t(end->exitCode) : kAskToCloseBit;
}

SignalOutcome Unpacked(uint64_t word) {
  if ((word & kAskToCloseBit) != 0) return AskToClose{};
  return EndAtOnce{int(uint32_t(word))};
}

// From the first request to close, a timer counts down the time the main thread has to carry it
// out; its signal ends the process. Made with the handlers.
timer_t askedEndingTimer{};
bool hasAskedEndingTimer = false;
std::atomic<bool> askedEndingCounts = false;

// What an ending signal ends the process with now: a closed window's 0 while one asks to close.
int ExitCodeOnSignal() {
  const SignalOutcome outcome = Unpacked(onSignal.load(std::memory_order_acquire));
  const EndAtOnce* end = std::get_if<EndAtOnce>(&outcome);
  return end != nullptr ? end->exitCode : 0;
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
  const itimerspec limit{{0, 0}, TimespecOf(Asked(EndingWait::AskedEnding, kAskedEndingWait))};
  timer_settime(askedEndingTimer, 0, &limit, nullptr);
}

extern "C" void OnEndSignal(int) {
  const SignalOutcome outcome = Unpacked(onSignal.load(std::memory_order_acquire));
  if (const EndAtOnce* end = std::get_if<EndAtOnce>(&outcome)) EndProcessNow(end->exitCode);
  endRequested.store(true, std::memory_order_release);
  CountAskedEnding();
}

// Installed with SA_RESETHAND: the signal raised again is held back while the handler runs, then
// meets the default action.
extern "C" void RemoveTheFolderThenQuit(int) {
  ClaimTheEnding(128 + SIGQUIT);
  EndOwnChildrenNow();
  RemovePlayersFolderNow();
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

// The ending signals (and the asked ending's) that the ending thread takes, and that every other
// thread holds: those the process was not started holding. Written once, before the thread starts.
sigset_t takenByTheEndingThread;
bool hasEndingThread = false;
pthread_t endingThread;

extern "C" void LeaveThePlayersEndings() {
  for (const int signal : kEndingSignals)
    Install(signal, startedIgnoring[signal] ? SIG_IGN : SIG_DFL, 0);
  Install(AskedEndingSignal(), SIG_DFL, 0);
  // The forking thread held them for the ending thread, which the forked process has not.
  if (hasEndingThread) pthread_sigmask(SIG_UNBLOCK, &takenByTheEndingThread, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have ended before the line above took effect.
  if (getppid() != forkingProcess) _exit(1);
}

// The signals the player's start held (held_at_start.h), as its word names them; the word goes, so
// that no process started from this one takes it for its own.
sigset_t HeldByTheStart() {
  sigset_t held;
  sigemptyset(&held);
  const char* value = getenv(kHeldAtStartVariable);
  if (value == nullptr) return held;
  const unsigned long word = strtoul(value, nullptr, 10);
  unsetenv(kHeldAtStartVariable);
  for (const int signal : kHeldAtStart)
    if ((word >> signal & 1) != 0) sigaddset(&held, signal);
  return held;
}

// The ending signals go to a thread that does nothing else, so that no ending waits for what
// another thread is doing: the kernel hands a signal to the main thread first, and one that waits
// in the kernel where signals cannot wake it (its processor moved by the GL driver, a page being
// made, a child it made with vfork) would take it only once that wait is over. Every other thread
// holds them: the main thread from here on, and the threads it makes from it. What the start held
// comes to the ending thread as it begins; where no thread can be made, the main thread takes the
// signals as before.
void StartTheEndingThread(const sigset_t& heldByTheStart) {
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, nullptr, &before);
  sigemptyset(&takenByTheEndingThread);
  for (const int signal : {SIGHUP, SIGINT, SIGTERM, SIGQUIT, AskedEndingSignal()})
    if (!sigismember(&before, signal) || sigismember(&heldByTheStart, signal))
      sigaddset(&takenByTheEndingThread, signal);
  pthread_sigmask(SIG_BLOCK, &takenByTheEndingThread, nullptr);
  const auto takeSignals = [](void*) -> void* {
    pthread_setname_np(pthread_self(), "ending signals");
    pthread_sigmask(SIG_UNBLOCK, &takenByTheEndingThread, nullptr);
    for (;;)
      pause();
  };
  hasEndingThread = pthread_create(&endingThread, nullptr, takeSignals, nullptr) == 0;
  if (!hasEndingThread) {
    pthread_sigmask(SIG_UNBLOCK, &takenByTheEndingThread, nullptr);
    return;
  }
  // A signal sent to the main thread itself while the start held it (by raise) waits on this
  // thread: it goes to the ending thread, and ends the process there.
  sigset_t pending;
  sigpending(&pending);
  for (const int signal : kHeldAtStart) {
    if (!sigismember(&heldByTheStart, signal) || !sigismember(&pending, signal)) continue;
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    const timespec now{0, 0};
    if (sigtimedwait(&one, nullptr, &now) != signal) continue;
    pthread_kill(endingThread, signal);
    for (;;)
      pause();
  }
}

}  // namespace

void InstallEndingSignals() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    for (const int signal : kEndingSignals) {
      struct sigaction now {};
      sigaction(signal, nullptr, &now);
      startedIgnoring[signal] = now.sa_handler == SIG_IGN;
    }
    for (const int signal : {SIGHUP, SIGINT, SIGTERM})
      if (!startedIgnoring[signal]) Install(signal, OnEndSignal, SA_RESTART);
    if (!startedIgnoring[SIGQUIT]) Install(SIGQUIT, RemoveTheFolderThenQuit, SA_RESETHAND);
    // The player reaps its own children (OwnChild): started with SIGCHLD ignored, the kernel would
    // reap them as they end, and an ending could signal an id that is another process's by then.
    struct sigaction child {};
    if (sigaction(SIGCHLD, nullptr, &child) == 0 && child.sa_handler == SIG_IGN)
      Install(SIGCHLD, SIG_DFL, 0);
    RemoveTheFolderOnFaults();
    MakeAskedEndingTimer();
    pthread_atfork(RememberForkingProcess, nullptr, LeaveThePlayersEndings);
    StartTheEndingThread(HeldByTheStart());
  });
}

OnEndingSignal::OnEndingSignal(SignalOutcome outcome)
    : previous_(Unpacked(onSignal.exchange(Packed(outcome), std::memory_order_acq_rel))) {}

OnEndingSignal::~OnEndingSignal() {
  onSignal.store(Packed(previous_), std::memory_order_release);
}

bool TakeEndRequest() {
  return endRequested.exchange(false, std::memory_order_acq_rel);
}

}  // namespace ending
