#include "platform/sys/process_ending.h"

#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <mutex>

#include "platform/sys/temp_directory.h"

namespace sys {
namespace {

extern "C" void PassHangupOnAsTerminate(int) {
  kill(getpid(), SIGTERM);
}

// Installed with SA_RESETHAND: the signal raised again, held back while the handler runs, then
// meets the default action.
extern "C" void RemoveTempFilesThenQuit(int) {
  TempDirectory::RemovePlayerFilesNow();
  raise(SIGQUIT);
}

pid_t forkingProcess = 0;

extern "C" void RememberForkingProcess() {
  forkingProcess = getpid();
}

extern "C" void EndWithForkingThread() {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have ended before the line above took effect.
  if (getppid() != forkingProcess) _exit(1);
}

void Install(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

}  // namespace

void EndOnHangupAndQuit() {
  Install(SIGHUP, PassHangupOnAsTerminate, SA_RESTART);
  Install(SIGQUIT, RemoveTempFilesThenQuit, SA_RESETHAND);
}

void ForkedChildrenEndWithProcess() {
  static std::once_flag registered;
  std::call_once(registered,
                 [] { pthread_atfork(RememberForkingProcess, nullptr, EndWithForkingThread); });
}

}  // namespace sys
