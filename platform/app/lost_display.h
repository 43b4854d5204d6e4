#pragma once

namespace app {

// When the connection to the X display breaks (the server ends, or someone kills the window from
// outside), the process ends at once with exit code 1 after `beforeExit` ran: nothing else is torn
// down, because tearing a window down waits for replies from a server that no longer answers (a
// full-screen window waits for ever). Without it, Xlib's default handler calls exit(), whose
// handlers destroy the window. Process-wide; a later call replaces `beforeExit`. Does nothing
// when the video driver is not X11.
void EndOnLostDisplay(void (*beforeExit)());

}  // namespace app
