#include "platform/ending/busy_window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

#include "platform/app/event_mapping.h"
#include "platform/app/messages.h"
#include "platform/ending/end_process_now.h"
#include "platform/ending/ending_waits.h"

namespace ending {
namespace {

// The keycodes of an evdev keyboard (the kernel's code + 8) that SDL takes for Alt, AltGr and F10
// by their place whatever their keysyms.
constexpr unsigned kEvdevLeftAlt = 64, kEvdevRightAlt = 108, kEvdevF10 = 76;

// The events of SDL's queue a look reads, from its front: keys, window events and quits, those that
// can close the window, are few among them.
constexpr int kQueuedLook = 256;

bool IsAlt(uint32_t keysym) {
  return keysym == XK_Alt_L || keysym == XK_Alt_R || keysym == XK_Meta_L || keysym == XK_Meta_R;
}

bool IsAltGr(uint32_t keysym) {
  return keysym == XK_ISO_Level3_Shift || keysym == XK_ISO_Level5_Shift || keysym == XK_Mode_switch;
}

// Keysyms of vendors' special keys (XF86...), some of which SDL knows no key for.
bool IsVendorKey(uint32_t keysym) {
  return (keysym & 0xFFFF0000u) == 0x10080000u;
}

// What the watch works with, written by the main thread before the thread starts.
struct Watched {
  Display* display = nullptr;
  ::Window window = 0;
  ::Window root = 0;
  Uint32 sdlWindow = 0;
  int connection = -1;
  Atom protocols = 0;
  Atom deleteWindow = 0;
  // The window manager's ping, when SDL asked for it on the window (0 when not).
  Atom ping = 0;
  KeyboardMap keyboard;
};
Watched watched;

// The timer the main thread sets again each time it has taken its window's events, and the count
// of those times; -1 while no watch lives.
std::atomic<int> takenTimer = -1;
std::atomic<uint64_t> takenCount = 0;

// What a look at the queue found, written by Look's predicate.
struct Found {
  bool closes = false;
  bool keyboardChanged = false;
};

bool IsPing(const XEvent& event) {
  return event.xclient.window == watched.window && watched.ping != 0 &&
         event.xclient.message_type == watched.protocols && event.xclient.format == 32 &&
         Atom(event.xclient.data.l[0]) == watched.ping;
}

// Xlib's predicate, called for each event in the queue with the display locked: it calls nothing
// of Xlib, and takes only the window manager's pings, which the watch answers (the message loop
// would do nothing else with them).
extern "C" Bool LookAt(Display*, XEvent* event, XPointer argument) {
  Found& found = *reinterpret_cast<Found*>(argument);
  switch (event->type) {
    case KeyPress:
      if (event->xkey.window == watched.window && !found.keyboardChanged &&
          WhatTheKeyDoes(watched.keyboard, event->xkey.keycode, event->xkey.state) ==
              KeyOutcome::ClosesTheWindow)
        found.closes = true;
      break;
    case ClientMessage:
      if (event->xclient.window == watched.window && watched.protocols != 0 &&
          event->xclient.message_type == watched.protocols && event->xclient.format == 32 &&
          Atom(event->xclient.data.l[0]) == watched.deleteWindow)
        found.closes = true;
      return IsPing(*event) ? True : False;
    case MappingNotify:
      // The keys mean something else from here on: the message loop decides on them.
      if (event->xmapping.request != MappingPointer) found.keyboardChanged = true;
      break;
    default:
      break;
  }
  return False;
}

// Whether an event that SDL has already taken from the display into its own queue closes the
// window when the message loop gets it: the message loop's own mapping (app::MapEvent) and its
// window procedures' answers (a KeyDown closes the player's window, Alt+F4 closes any).
bool ClosesTheWindow(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN && event.type != SDL_WINDOWEVENT && event.type != SDL_QUIT)
    return false;
  const std::optional<app::MappedEvent> mapped = app::MapEvent(event);
  if (!mapped) return false;
  // A key without a window is the player's one window's (the message loop's rule).
  if (!mapped->allWindows && mapped->sdlWindowId != watched.sdlWindow &&
      !(mapped->sdlWindowId == 0 && event.type == SDL_KEYDOWN))
    return false;
  switch (mapped->message) {
    case app::msg::KeyDown:
    case app::msg::Close:
      return true;
    case app::msg::SysKeyDown:
      return mapped->wParam == uintptr_t(uint32_t(SDLK_F4)) &&
             (mapped->lParam & app::kAltHeld) != 0;
    default:
      return false;
  }
}

// Whether SDL's queue holds an event that closes the window: SDL takes the display's events into
// it whenever the main thread pumps them (while it shows the window, for one), and the message
// loop takes them one at a time, between frames.
bool ClosingEventQueued() {
  SDL_Event events[kQueuedLook];
  const int count = SDL_PeepEvents(events, kQueuedLook, SDL_PEEKEVENT, SDL_QUIT, SDL_KEYDOWN);
  for (int i = 0; i < count; ++i)
    if (ClosesTheWindow(events[i])) return true;
  return false;
}

// Answers a ping as the protocol asks: the same message, sent to the root window.
void Answer(XEvent ping) {
  ping.xclient.window = watched.root;
  XSendEvent(watched.display, watched.root, False,
             SubstructureRedirectMask | SubstructureNotifyMask, &ping);
}

// Looks at every event the display has sent, reading what has come without waiting, and at those
// SDL has taken already; a broken connection ends the process there (Xlib's handler,
// lost_display.h). Pings are answered.
void Look() {
  Found found;
  XEvent ping;
  bool answered = false;
  while (XCheckIfEvent(watched.display, &ping, LookAt, reinterpret_cast<XPointer>(&found))) {
    if (!found.closes) Answer(ping);
    answered = true;
  }
  if (found.keyboardChanged) watched.keyboard.keysyms.clear();
  if (found.closes || ClosingEventQueued()) EndProcessNow(0);
  if (answered) XFlush(watched.display);
}

// From a look to the next: kBusyWindowLook, or less when the display sends something or the watch
// stops. False when it stops.
bool AwaitNextLook(int stop) {
  pollfd wait[2] = {{watched.connection, POLLIN, 0}, {stop, POLLIN, 0}};
  if (poll(wait, 2, PollTimeout(kBusyWindowLook)) < 0) return errno == EINTR;
  return (wait[1].revents & POLLIN) == 0;
}

void WatchWhileBusy(int timer, int stop) {
  pthread_setname_np(pthread_self(), kBusyWindowThreadName);
  for (;;) {
    pollfd idle[2] = {{timer, POLLIN, 0}, {stop, POLLIN, 0}};
    if (poll(idle, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if ((idle[1].revents & POLLIN) != 0) return;
    if ((idle[0].revents & POLLIN) == 0) continue;
    uint64_t expired = 0;
    if (read(timer, &expired, sizeof expired) < 0 && errno != EAGAIN) return;
    // Busy: until the main thread takes its events again.
    const uint64_t since = takenCount.load(std::memory_order_acquire);
    do {
      Look();
      if (!AwaitNextLook(stop)) return;
    } while (takenCount.load(std::memory_order_acquire) == since);
  }
}

void SetTimer(int timer) {
  const itimerspec once{{0, 0}, TimespecOf(kBusyWindowWait)};
  timerfd_settime(timer, 0, &once, nullptr);
}

// The keyboard's map as the display gives it now.
KeyboardMap MapOfKeyboard(Display* display) {
  KeyboardMap map;
  int first = 0, last = 0;
  XDisplayKeycodes(display, &first, &last);
  int perKeycode = 0;
  if (last >= first) {
    if (KeySym* keysyms =
            XGetKeyboardMapping(display, KeyCode(first), last - first + 1, &perKeycode)) {
      map.firstKeycode = unsigned(first);
      for (int k = 0; perKeycode > 0 && k <= last - first; ++k)
        map.keysyms.push_back(uint32_t(keysyms[k * perKeycode]));
      XFree(keysyms);
    }
  }
  if (XModifierKeymap* modifiers = XGetModifierMapping(display)) {
    for (int bit = 0; bit < 8; ++bit) {
      for (int k = 0; k < modifiers->max_keypermod; ++k) {
        const unsigned keycode = modifiers->modifiermap[bit * modifiers->max_keypermod + k];
        if (keycode < map.firstKeycode || keycode - map.firstKeycode >= map.keysyms.size())
          continue;
        const uint32_t keysym = map.keysyms[keycode - map.firstKeycode];
        if (IsAlt(keysym)) map.altMask |= 1u << bit;
        if (IsAltGr(keysym)) map.altGrMask |= 1u << bit;
      }
    }
    XFreeModifiermap(modifiers);
  }
  return map;
}

}  // namespace

KeyOutcome WhatTheKeyDoes(const KeyboardMap& map, unsigned keycode, unsigned state) {
  if (keycode < map.firstKeycode || keycode - map.firstKeycode >= map.keysyms.size())
    return KeyOutcome::LeftToTheLoop;
  const uint32_t keysym = map.keysyms[keycode - map.firstKeycode];
  if (keysym == NoSymbol || IsVendorKey(keysym) || IsAlt(keysym) || IsAltGr(keysym) ||
      keysym == XK_F10 || keycode == kEvdevLeftAlt || keycode == kEvdevRightAlt ||
      keycode == kEvdevF10)
    return KeyOutcome::LeftToTheLoop;
  // Alt or AltGr held, or a map that does not say which bits they are.
  if ((state & map.altGrMask) != 0 || map.altMask == 0) return KeyOutcome::LeftToTheLoop;
  if ((state & map.altMask) == 0) return KeyOutcome::ClosesTheWindow;
  return keysym == XK_F4 ? KeyOutcome::ClosesTheWindow : KeyOutcome::LeftToTheLoop;
}

BusyWindowWatch::BusyWindowWatch(SDL_Window* window) {
  if (window == nullptr || takenTimer.load(std::memory_order_acquire) >= 0) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
      info.info.x11.display == nullptr)
    return;
  watched.display = info.info.x11.display;
  watched.window = info.info.x11.window;
  watched.connection = ConnectionNumber(watched.display);
  watched.protocols = XInternAtom(watched.display, "WM_PROTOCOLS", True);
  watched.deleteWindow = XInternAtom(watched.display, "WM_DELETE_WINDOW", True);
  watched.root = DefaultRootWindow(watched.display);
  watched.sdlWindow = SDL_GetWindowID(window);
  watched.ping = 0;
  if (const Atom ping = XInternAtom(watched.display, "_NET_WM_PING", True); ping != 0) {
    Atom* asked = nullptr;
    int count = 0;
    if (XGetWMProtocols(watched.display, watched.window, &asked, &count) != 0) {
      for (int i = 0; i < count; ++i)
        if (asked[i] == ping) watched.ping = ping;
      XFree(asked);
    }
  }
  watched.keyboard = MapOfKeyboard(watched.display);
  const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  stop_ = eventfd(0, EFD_CLOEXEC);
  if (timer < 0 || stop_ < 0) {
    if (timer >= 0) close(timer);
    if (stop_ >= 0) close(stop_);
    stop_ = -1;
    return;
  }
  // The thread takes no signals: the program's handlers keep running on its other threads. It
  // inherits the mask in force when it is made.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  try {
    thread_ = std::thread(WatchWhileBusy, timer, stop_);
  } catch (const std::system_error&) {
    // No thread: the message loop answers after each frame, as before.
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (!thread_.joinable()) {
    close(timer);
    close(stop_);
    stop_ = -1;
    return;
  }
  SetTimer(timer);
  takenTimer.store(timer, std::memory_order_release);
}

BusyWindowWatch::~BusyWindowWatch() {
  if (!thread_.joinable()) return;
  const int timer = takenTimer.exchange(-1, std::memory_order_acq_rel);
  const uint64_t one = 1;
  if (write(stop_, &one, sizeof one) < 0) {
    // An eventfd's counter takes a 1 unless it is full, which nothing else writes.
  }
  thread_.join();
  close(stop_);
  if (timer >= 0) close(timer);
}

void WindowEventsTaken() noexcept {
  const int timer = takenTimer.load(std::memory_order_acquire);
  if (timer < 0) return;
  takenCount.fetch_add(1, std::memory_order_acq_rel);
  SetTimer(timer);
}

}  // namespace ending
