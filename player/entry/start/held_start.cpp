// What a user starts as scene_player: a small static program, which no library has to be loaded
// for, that holds the signals that end the player with its first instructions, then becomes the
// player (scene_player_body, beside it). A signal while the system loads the player stays pending
// until the player's handlers are in place, and then ends it as they say
// (platform/ending/held_at_start.h).
#include <errno.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ending/held_at_start.h"
#include "platform/sys/stderr_lines.h"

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

  // The player lies beside this program.
  char body[4096];
  const ssize_t length = readlink("/proc/self/exe", body, sizeof body - 1);
  const char* slash =
      length > 0 ? static_cast<const char*>(memrchr(body, '/', size_t(length))) : nullptr;
  const size_t folder = slash != nullptr ? size_t(slash - body) + 1 : 0;
  int error = ENAMETOOLONG;
  if (folder + sizeof SCENE_PLAYER_BODY <= sizeof body) {
    std::memcpy(body + folder, SCENE_PLAYER_BODY, sizeof SCENE_PLAYER_BODY);
    execv(body, argv);
    error = errno;
  } else {
    body[length] = '\0';
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  std::fprintf(stderr, "%s: the player %s cannot be started: %s\n", sys::kProgramName, body,
               std::strerror(error));
  return 1;
}
