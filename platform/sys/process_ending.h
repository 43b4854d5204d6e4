#pragma once

namespace sys {

// How the player ends when it is not asked through its window. Process-wide, for the program's
// main thread to call once at its start.
//
// SIGHUP (its terminal closed) ends it as SIGTERM does: the handler passes the signal on as
// SIGTERM to whatever handles that at the time. SIGQUIT (Ctrl-\) removes the files the player
// copied into its temporary directory, and the directory, then ends the process by the signal as
// its default does.
void EndOnHangupAndQuit();

// A process forked from this one (SDL shows a message box from a forked process) is killed when
// the thread that forked it ends, so that no box is left on the display, waiting for a click,
// after the player has gone.
void ForkedChildrenEndWithProcess();

}  // namespace sys
