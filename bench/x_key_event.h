#pragma once

// A key's press or release sent to a window as the keyboard would make it (XSendEvent), for the
// tools and tests that press keys in the player's window. `state` is the modifiers held.
// Last among a file's includes: Xlib's macros (None, Bool, Status) would rename what others
// declare.
#include <X11/Xlib.h>

inline void SendKeyEvent(::Display* display, ::Window window, KeySym key, bool press,
                         unsigned state = 0) {
  XEvent event{};
  event.xkey.type = press ? KeyPress : KeyRelease;
  event.xkey.display = display;
  event.xkey.window = window;
  event.xkey.root = DefaultRootWindow(display);
  event.xkey.same_screen = True;
  event.xkey.keycode = XKeysymToKeycode(display, key);
  event.xkey.state = state;
  XSendEvent(display, window, True, press ? KeyPressMask : KeyReleaseMask, &event);
}
