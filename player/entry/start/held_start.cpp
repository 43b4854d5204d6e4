// What a user starts as scene_player: a small static program, which no library has to be loaded
// for, that holds the signals that end the player with its first instructions, then becomes the
// player (scene_player_body, beside it: body_path.h), with malloc's large blocks on large pages
// where they pay (large_pages.h). A signal while the system loads the player stays pending until
// the player's handlers are in place, and then ends it as they say
// (platform/ending/held_at_start.h).
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ending/held_at_start.h"
#include "platform/sys/stderr_lines.h"
#include "player/entry/start/body_path.h"
#include "player/entry/start/large_pages.h"

int main(int, char** argv) {
  sigset_t ending, before;
  sigemptyset(&ending);
  for (const int signal : ending::kHeldAtStart)
    sigaddset(&ending, signal);
  sigprocmask(SIG_BLOCK, &ending, &before);
  unsigned long held = 0;
  for (const int signal : ending::kHeldAtStart)
    if (!sigismember(&before, signal)) held |= 1ul << signal;
  char value[32];
  std::snprintf(value, sizeof value, "%lu", held);
  setenv(ending::kHeldAtStartVariable, value, 1);
  const char* tunables = getenv(start::kTunablesVariable);
  if (!start::NamesLargePages(tunables)) {
    const std::optional<start::PageCosts> costs = start::MeasurePageCosts();
    if (costs && start::LargePagesPay(*costs))
      setenv(start::kTunablesVariable, start::WithLargePages(tunables).c_str(), 1);
  }

  char body[PATH_MAX];
  const int found =
      start::FindBody("/proc/self/exe", reinterpret_cast<const char*>(getauxval(AT_EXECFN)),
                      SCENE_PLAYER_BODY, body);
  int error = found;
  if (found == 0) {
    execv(body, argv);
    error = errno;
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  std::fprintf(stderr, "%s: the player %s cannot be started: %s\n", sys::kProgramName,
               found == 0 ? body : SCENE_PLAYER_BODY,
               error == start::kNoFolder
                   ? "the folder it lies in cannot be told (no /proc, and no folder in the path it "
                     "was started by)"
                   : std::strerror(error));
  return 1;
}
