#pragma once

// Events sent to the player's window as a user at it makes them (XSendEvent), for the tools and
// tests that press keys in it or close it, and the window found on a display of its own.
// Last among a file's includes: Xlib's macros (None, Bool, Status) would rename what others
// declare.
#include <X11/Xlib.h>

// A key's press or release, as the keyboard makes it; `state` is the modifiers held.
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

// A press or release of mouse button `button` (1 the left) at the window's point (x, y).
inline void SendButtonEvent(::Display* display, ::Window window, unsigned button, bool press, int x,
                            int y) {
  XEvent event{};
  event.xbutton.type = press ? ButtonPress : ButtonRelease;
  event.xbutton.display = display;
  event.xbutton.window = window;
  event.xbutton.root = DefaultRootWindow(display);
  event.xbutton.same_screen = True;
  event.xbutton.button = button;
  event.xbutton.x = x;
  event.xbutton.y = y;
  event.xbutton.state = press ? 0 : Button1Mask << (button - 1);
  XSendEvent(display, window, True, press ? ButtonPressMask : ButtonReleaseMask, &event);
}

// A WM_PROTOCOLS message of the window manager's for `window`: `protocol` stamped `time`.
inline XEvent ProtocolMessage(::Display* display, ::Window window, const char* protocol,
                              Time time) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(display, protocol, False));
  event.xclient.data.l[1] = long(time);
  return event;
}

// The window manager's request to close the window (its close button): a WM_DELETE_WINDOW
// message, which goes to the client that made the window.
inline void SendCloseRequest(::Display* display, ::Window window) {
  XEvent event = ProtocolMessage(display, window, "WM_DELETE_WINDOW", CurrentTime);
  XSendEvent(display, window, False, NoEventMask, &event);
}

// The window manager's ping (_NET_WM_PING) stamped `time`: a client that asked for pings on the
// window answers with the same message sent to the root window, which the window manager selects.
inline void SendPing(::Display* display, ::Window window, Time time) {
  XEvent event = ProtocolMessage(display, window, "_NET_WM_PING", time);
  event.xclient.data.l[2] = long(window);
  XSendEvent(display, window, False, NoEventMask, &event);
}

// Whether `event` answers the ping that SendPing stamped `time`.
inline bool AnswersPing(::Display* display, const XEvent& event, Time time) {
  return event.type == ClientMessage && event.xclient.format == 32 &&
         event.xclient.message_type == XInternAtom(display, "WM_PROTOCOLS", True) &&
         Atom(event.xclient.data.l[0]) == XInternAtom(display, "_NET_WM_PING", True) &&
         Time(event.xclient.data.l[1]) == time;
}

// The first viewable top-level window on the display; 0 when there is none. On a display of the
// player's own (no window manager), the player's window once it shows.
inline ::Window ShownWindow(::Display* display) {
  ::Window root = 0, parent = 0, found = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
    return 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable)
      found = children[i];
  }
  XFree(children);
  return found;
}

// An X error handler that lets every error pass: the player's window may go at any moment.
inline int IgnoreXErrors(::Display*, XErrorEvent*) {
  return 0;
}
