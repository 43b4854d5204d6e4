#include "platform/ending/fatal_faults.h"

#include <unistd.h>

#include "platform/ending/own_children.h"
#include "platform/ending/temporary_folder_removal.h"

namespace ending {
namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Written once, before the handlers are installed: by fault, what took it before (a sanitizer's
// handler, or the default); and the player's own process, for a forked one to leave the player's
// folder alone.
struct sigaction faultBefore[NSIG];
pid_t playerProcess = 0;

extern "C" void RemoveTheFolderThenFault(int signal, siginfo_t* info, void*) {
  if (getpid() == playerProcess) {
    EndOwnChildrenNow();
    RemovePlayersFolderNow();
  }
  PassOnFault(signal, info, faultBefore[signal]);
}

}  // namespace

void RemoveTheFolderOnFaults() {
  playerProcess = getpid();
  for (const int signal : kFaultSignals)
    TakeFault(signal, RemoveTheFolderThenFault, faultBefore[signal]);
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

}  // namespace ending
