#pragma once

#include <string_view>

namespace ending {

// For the start of the program, before the video system: from the first connection to the X
// display to the end, the display going away ends the process at once with exit code 1, `line` on
// stderr and the temporary folder removed (EndProcessNow). Nothing else is torn down, because
// tearing a window down waits for replies from a server that no longer answers (a full-screen
// window waits for ever), and Xlib's own handler would print its text and run the exit handlers.
//  - Xlib's handler of a broken connection: the program's connection broke (the server ended, or
//    someone killed the program's window from outside); Xlib sees it at the next request.
//  - A thread holds a second connection to the display, never used, and ends the process the
//    moment the server hangs up, whatever the main thread is busy with (loading, compiling).
//  - A fault while the server has hung up ends the process the same way: a GL library that does
//    not check its replies crashes on a broken connection. Any other fault stays what it was.
//    A write into a broken connection fails instead of ending the process by SIGPIPE.
// A process forked from this one (the message box) ends silently with exit code 1 on a broken
// connection of its own, and takes no other part: the program itself tells. Once per process;
// nothing when SDL is told to use a video driver other than x11.
void EndOnLostDisplay(std::string_view line);

// Whether the server at the other end of `connection` hung up, or hangs up within kHangUpWait: a
// connection that broke under a failure may close a moment before the others (a server closes
// them one by one). Safe in a signal handler.
bool ServerHungUp(int connection) noexcept;

// For a failure that the display's going away may have caused (a fault, a start that fails): when
// the server hung up, or hangs up within kHangUpWait, this ends the process as above; else it
// returns. At once when no display is watched, and in a forked process. Safe in a signal handler.
void EndIfDisplayWent();

}  // namespace ending
