#pragma once

#include <signal.h>

namespace ending {

// A fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) of the player's process kills its own
// children (EndOwnChildrenNow) and removes the player's temporary folder, then takes its course as
// it would have without: the handler from before (a sanitizer's) or the default ends the process,
// with the status it gives. A process forked from the player leaves both alone. For
// InstallEndingSignals, once.
void RemoveTheFolderOnFaults();

// Installs a fault handler (on the alternate stack, where a thread has one) and keeps what took
// the fault before in `before`, for PassOnFault.
void TakeFault(int signal, void (*handler)(int, siginfo_t*, void*), struct sigaction& before);
// For a fault handler that lets a fault take its course: `before` takes it when the faulting
// instruction runs again, or at once for a signal that someone sent, which would not come again.
void PassOnFault(int signal, const siginfo_t* info, const struct sigaction& before) noexcept;

}  // namespace ending
