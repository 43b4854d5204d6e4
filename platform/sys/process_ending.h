#pragma once

#include <signal.h>

#include <string_view>

namespace sys {

// How the player ends other than through its window. Process-wide.

// Installs the handlers of the signals that end the player; for the program's main thread to call
// once, before anything else starts. A signal the process was started with ignored (SIGHUP under
// nohup, SIGINT and SIGQUIT in a background job) stays ignored for good.
//  - SIGHUP (its terminal closed), SIGINT and SIGTERM end the player as OnEndingSignal says at the
//    time.
//  - SIGQUIT (Ctrl-\) removes the player's temporary files, then ends the process by the signal as
//    its default does.
//  - A fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) removes them too, then takes its course as
//    it would have without: the handler from before (a sanitizer's) or the default ends the
//    process, with the status it gives.
// A process forked from this one (SDL shows a message box from a forked process) gets back the
// dispositions of the ending signals the player was started with, so that it is never ended as the
// player is, never removes the player's files, and is killed when the thread that forked it ends,
// so that no box is left on the display, waiting for a click, after the player has gone.
void InstallEndingSignals();

// What SIGHUP, SIGINT and SIGTERM do while one lives: end the process at once with `exitCode`
// (EndProcessNow), or, with kAskToEnd, leave a request that TakeEndRequest answers, for a message
// loop that closes the window on it. A request that has not ended the process half a second later
// ends it at once as an ending signal would then, with exit code 0 while one asks to end: the main
// thread may wait inside a frame for a display that does not answer. Before any lives, they end the
// process at once with exit code 0, as a closed window ends it. The previous way comes back when it
// goes; main thread only.
class OnEndingSignal {
 public:
  static constexpr int kAskToEnd = -1;
  explicit OnEndingSignal(int exitCodeOrAsk);
  ~OnEndingSignal();
  OnEndingSignal(const OnEndingSignal&) = delete;
  OnEndingSignal& operator=(const OnEndingSignal&) = delete;

 private:
  int previous_;
};

// True once for each ending signal that came while one asked to end.
bool TakeEndRequest();

// Ends the process at once with `exitCode`: the player's temporary files are removed, `line`
// (whole, with its newline) goes to stderr in one write that waits at most half a second for room,
// unless TellEnding told the ending already, and nothing else is torn down. Safe in a signal
// handler and on any thread. The first caller ends the process; a later one waits for that a few
// seconds at most, then ends the process itself with the first one's exit code. Nothing in it waits
// for ever.
[[noreturn]] void EndProcessNow(int exitCode, std::string_view line = {}) noexcept;

// Writes `line` (whole, with its newline) as EndProcessNow does, for an ending that the program
// carries out itself (returning from main): an ending has one line, so the first of the two to
// tell one is the only one that does.
void TellEnding(std::string_view line) noexcept;

// Installs a fault handler (on the alternate stack, where a thread has one) and keeps what took
// the fault before in `before`, for PassOnFault.
void TakeFault(int signal, void (*handler)(int, siginfo_t*, void*), struct sigaction& before);
// For a fault handler that lets a fault take its course: `before` takes it when the faulting
// instruction runs again, or at once for a signal that someone sent, which would not come again.
void PassOnFault(int signal, const siginfo_t* info, const struct sigaction& before) noexcept;

}  // namespace sys
