#pragma once

namespace app {

class Window;

// When the connection to the X display breaks (the server ends, or someone kills the window from
// outside), the process ends at once with exit code 1 after `beforeExit` ran: nothing else is torn
// down, because tearing a window down waits for replies from a server that no longer answers (a
// full-screen window waits for ever). Without it, Xlib's default handler calls exit(), whose
// handlers destroy the window. `beforeExit` may run on any thread, once. Process-wide; a later
// call replaces `beforeExit`. Does nothing when the video driver is not X11.
void EndOnLostDisplay(void (*beforeExit)());

// Xlib sees a broken connection only at the next request the program makes, which can be long
// in coming while the program computes (loading, compiling shaders). This watches the window's
// connection from a thread of its own and ends the process as above the moment the server hangs
// up. Once per process; does nothing when the window is not on an X11 display.
void WatchDisplayOf(const Window& window);

}  // namespace app
