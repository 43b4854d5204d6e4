#include "platform/sys/background_work.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace sys {

void RunThisThreadInTheBackground(const char* name) {
  pthread_setname_np(pthread_self(), name);
  // Linux gives each thread a niceness of its own.
  RunInTheBackground(gettid());
}

void RunInTheBackground(pid_t process) {
  // A niceness that cannot be set leaves the work as urgent as the frames, nothing worse.
  (void)setpriority(PRIO_PROCESS, id_t(process), kBackgroundNiceness);
}

}  // namespace sys
