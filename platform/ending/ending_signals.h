#pragma once

#include <variant>

namespace ending {

// Installs the handlers of the signals that end the player, and of the faults
// (RemoveTheFolderOnFaults); for the program's main thread to call once, before anything else
// starts. A signal the process was started with ignored (SIGHUP under nohup, SIGINT and SIGQUIT in
// a background job) stays ignored for good.
//  - SIGHUP (its terminal closed), SIGINT and SIGTERM end the player as OnEndingSignal says at the
//    time.
//  - SIGQUIT (Ctrl-\) kills the player's own children and removes its temporary folder, then ends
//    the process by the signal as its default does.
// SIGCHLD gets its default action when the process was started with it ignored: the player waits
// for its own children.
// A process forked from this one (SDL shows a message box from a forked process) gets back the
// dispositions of the ending signals the player was started with, so that it is never ended as the
// player is, never removes the player's folder, and is killed when the thread that forked it ends,
// so that no box is left on the display, waiting for a click, after the player has gone.
// The signals above and the asked ending's go to a thread of their own, which does nothing else,
// so that no ending waits for what the main thread waits for in the kernel; the calling thread,
// and every thread it makes from then on, holds them. That thread takes the signals the player's
// start held (held_at_start.h), one that came meanwhile included.
void InstallEndingSignals();

// What SIGHUP, SIGINT and SIGTERM do, one of:
//  - EndAtOnce: end the process at once with the exit code (EndProcessNow);
//  - AskToClose: leave a request that TakeEndRequest answers, for a message loop that closes the
//    window on it. A request that has not ended the process kAskedEndingWait later ends it at once
//    as an ending signal would then, with exit code 0 while one asks to close: the main thread may
//    wait inside a frame for a display that does not answer.
struct EndAtOnce {
  int exitCode = 0;
};
struct AskToClose {};
using SignalOutcome = std::variant<EndAtOnce, AskToClose>;

// What SIGHUP, SIGINT and SIGTERM do while one lives. Before any lives, they end the process at
// once with exit code 0, as a closed window ends it. The previous outcome comes back when it goes;
// main thread only.
class OnEndingSignal {
 public:
  explicit OnEndingSignal(SignalOutcome outcome);
  ~OnEndingSignal();
  OnEndingSignal(const OnEndingSignal&) = delete;
  OnEndingSignal& operator=(const OnEndingSignal&) = delete;

 private:
  SignalOutcome previous_;
};

// True once for each ending signal that came while one asked to close.
bool TakeEndRequest();

}  // namespace ending
