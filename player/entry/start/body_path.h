#pragma once

// Where the start program (held_start.cpp) finds the player it becomes. Header only: the start
// program is static and links no library of the project.

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace start {

// What FindBody answers when the file the kernel ran cannot be told: no link to it (no /proc), and
// no folder in the path the program was started by.
inline constexpr int kNoFolder = -1;

// Writes into `out` the path of the file `body` beside the real file that the kernel ran: as
// `runLink` (/proc/self/exe) tells it, else as `startedBy` (AT_EXECFN, the path the program was
// started by: the kernel's, not argv[0], which the starter chooses) names it once its symbolic
// links are followed, so that a program reached through a link finds the body beside the file
// the link leads to, as with /proc. A path without a folder tells none: the current folder is
// never taken for it, where a file of the body's name would run in its place. Answers 0, an errno
// value (the path cannot be followed, or is too long), or kNoFolder.
inline int FindBody(const char* runLink, const char* startedBy, const char* body,
                    char (&out)[PATH_MAX]) {
  ssize_t length = readlink(runLink, out, sizeof out - 1);
  if (length <= 0) {
    if (startedBy == nullptr || strchr(startedBy, '/') == nullptr) return kNoFolder;
    if (realpath(startedBy, out) == nullptr) return errno;
    length = ssize_t(strlen(out));
  }
  out[length] = '\0';
  const char* slash = strrchr(out, '/');
  if (slash == nullptr) return kNoFolder;
  const size_t folder = size_t(slash - out) + 1;
  const size_t name = strlen(body) + 1;
  if (folder + name > sizeof out) return ENAMETOOLONG;
  memcpy(out + folder, body, name);
  return 0;
}

}  // namespace start
