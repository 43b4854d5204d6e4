#pragma once

#include <sys/types.h>

namespace sys {

// The niceness of the work done beside the frames (pictures and sounds decoded, meshes read):
// on a processor it shares with the drawing thread, it takes the time the frames leave, so that
// no frame waits for it.
inline constexpr int kBackgroundNiceness = 10;

// Gives the calling thread kBackgroundNiceness, and `name` (15 characters at most) as its name,
// by which /proc and a debugger tell the work apart.
void RunThisThreadInTheBackground(const char* name);
// Gives the process `process` (a child) kBackgroundNiceness.
void RunInTheBackground(pid_t process);

}  // namespace sys
