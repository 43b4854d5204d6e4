#pragma once

// How the player ends other than through its window; process-wide. The player includes this
// header only. Its parts:
//  - ending_signals: SIGHUP, SIGINT, SIGTERM and SIGQUIT, and what they do while the player
//    starts, plays, shows its message box and tears down (OnEndingSignal).
//  - fatal_faults: a fault removes the temporary folder, then ends the process as it would have.
//  - lost_display: the display going away ends the player at once with one line (Xlib's part).
//  - busy_window: while a frame is long, a thread looks at the window's events and ends the
//    player for a key or a request that closes the window.
//  - end_process_now: the end itself, from any thread or signal handler, with its one line.
//  - temporary_folder_removal: every ending removes the player's temporary folder.
//  - own_children: every ending kills the player's child processes (the .x readers).
//  - ending_waits: every wait of an ending, with its bound.

#include "platform/ending/busy_window.h"
#include "platform/ending/end_process_now.h"
#include "platform/ending/ending_signals.h"
#include "platform/ending/lost_display.h"
