// What a user starts as scene_player: a small static program, which no library has to be loaded
// for, that holds the signals that end the player with its first instructions, then becomes the
// player (scene_player_body, beside it). A signal while the system loads the player stays pending
// until the player's handlers are in place, and then ends it as they say
// (platform/ending/held_at_start.h).
#include <errno.h>
#include <signal.h>
#include <string.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <algorithm>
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

  // The player lies beside this program: in the folder of the file the kernel ran, as /proc tells
  // it, else as the path this program was started by (the kernel's, not argv[0], which the
  // starter chooses). A path without a folder tells none: the current folder is never taken for
  // it, where a file of the player's name would run in its place.
  char body[4096] = "";
  ssize_t length = readlink("/proc/self/exe", body, sizeof body - 1);
  if (length <= 0) {
    const char* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    length = started != nullptr ? ssize_t(strnlen(started, sizeof body)) : 0;
    if (length >= ssize_t(sizeof body)) length = 0;
    std::memcpy(body, started != nullptr ? started : "", size_t(length));
  }
  body[std::max<ssize_t>(length, 0)] = '\0';
  const char* slash =
      length > 0 ? static_cast<const char*>(memrchr(body, '/', size_t(length))) : nullptr;
  const size_t folder = slash != nullptr ? size_t(slash - body) + 1 : 0;
  const char* why = nullptr;
  int error = 0;
  if (slash == nullptr) {
    why =
        "the folder it lies in cannot be told (no /proc, and no folder in the path it was "
        "started by)";
  } else if (folder + sizeof SCENE_PLAYER_BODY > sizeof body) {
    error = ENAMETOOLONG;
  } else {
    std::memcpy(body + folder, SCENE_PLAYER_BODY, sizeof SCENE_PLAYER_BODY);
    execv(body, argv);
    error = errno;
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  std::fprintf(stderr, "%s: the player %s cannot be started: %s\n", sys::kProgramName,
               why != nullptr ? SCENE_PLAYER_BODY : body,
               why != nullptr ? why : std::strerror(error));
  return 1;
}
