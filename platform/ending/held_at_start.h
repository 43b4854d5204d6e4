#pragma once

#include <signal.h>

namespace ending {

// The player's start (player/entry/start) holds the signals that end the player with its first
// instructions, before the system loads the player and its seventy libraries, which takes a good
// part of a second on a busy machine; it names in an environment variable those it held (a number
// with bit n for signal n: those that were not held before). InstallEndingSignals lets them go once
// its handlers are in place, so that a signal that came meanwhile ends the player as they say
// instead of killing it.
inline constexpr int kHeldAtStart[] = {SIGHUP, SIGINT, SIGTERM};
inline constexpr char kHeldAtStartVariable[] = "VORNVIEW_HELD_AT_START";

}  // namespace ending
