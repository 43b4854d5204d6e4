#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace ending {

// The player's window while its main thread does not take the window's events: a frame that takes
// seconds (the main thread waits inside one call of the GL driver for up to 2 s at a time, on its
// rasteriser's fences, its render targets and its swap, so that looking at the events between
// draws would not do), a slide made at a click. A thread of its own looks at them instead, on the
// main thread's own connection to the display and without taking any, and ends the process for
// those that close the window, as the message loop would (EndProcessNow with exit code 0, the
// ending of a signal in the loop):
//  - a key that closes the window (WhatTheKeyDoes);
//  - the window manager's request to close it (its close button, WM_DELETE_WINDOW);
//  - the player's connection gone (someone killed the window's client, as xkill does): Xlib's
//    handler of a broken connection ends the process as lost_display.h says.
// It looks at the events SDL has already taken into its own queue as well (SDL takes them while
// the main thread shows the window, and the loop takes them one at a time, a frame between two),
// and it answers the window manager's pings (_NET_WM_PING) when SDL asked for them on the window,
// so that a long frame does not make a desktop offer to kill a window that does not respond.
// Every other event stays where it is for the message loop, which takes them after the frame as
// before: a key that does not close the window (Alt, F10, a key with Alt held) is never lost. It
// is made with the window, before the window shows, so that it watches the loading too. The thread
// looks once the main thread has taken no events for kBusyWindowWait, from then on every
// kBusyWindowLook and at once when the display sends anything, until the main thread takes them
// again (WindowEventsTaken); while the main thread takes them it sleeps. For the X11 video driver;
// nothing on any other. Main thread only, one at a time.
inline constexpr std::chrono::milliseconds kBusyWindowWait{50};
inline constexpr std::chrono::milliseconds kBusyWindowLook{10};
// The watching thread's name.
inline constexpr char kBusyWindowThreadName[] = "busy window";

class BusyWindowWatch {
 public:
  explicit BusyWindowWatch(SDL_Window* window);
  // Stops the thread, before the window or its display goes.
  ~BusyWindowWatch();
  BusyWindowWatch(const BusyWindowWatch&) = delete;
  BusyWindowWatch& operator=(const BusyWindowWatch&) = delete;

  // Whether a thread watches (the window is on an X display and the thread could be made).
  bool Watching() const { return thread_.joinable(); }

 private:
  std::thread thread_;
  int stop_ = -1;
};

// The main thread has just taken every event its window had (the message queue found none left):
// the watch sleeps until the main thread is busy again for kBusyWindowWait. Nothing while no watch
// lives. Main thread only.
void WindowEventsTaken() noexcept;

// The keyboard as the display maps it, for deciding on a key press away from Xlib: the first
// keysym of each keycode from `firstKeycode` on, and the modifier bits of an event's state that
// mean Alt held (those of the keys Alt_L, Alt_R, Meta_L and Meta_R) and AltGr held
// (ISO_Level3_Shift, ISO_Level5_Shift, Mode_switch).
struct KeyboardMap {
  unsigned firstKeycode = 8;
  std::vector<uint32_t> keysyms;
  unsigned altMask = 0;
  unsigned altGrMask = 0;
};

// What the message loop does with a key press (SDL's key down in the player's window):
// any key closes the window but Alt and F10 and a key pressed with Alt held (system keys), of
// which Alt+F4 closes it (app::DefWindowProc). The watch ends the process only for a press it is
// sure closes the window: a key whose keysym is known and is no Alt, AltGr or F10 (nor on the
// keycodes of Alt, AltGr and F10 of an evdev keyboard, which SDL takes by their place), pressed
// with neither Alt nor AltGr held; or F4 with Alt held and AltGr not. Any other (a vendor's special
// key SDL may not know, AltGr held, which SDL may count as Alt) is left to the message loop, which
// takes it after the frame as it always did.
enum class KeyOutcome { ClosesTheWindow, LeftToTheLoop };
KeyOutcome WhatTheKeyDoes(const KeyboardMap& map, unsigned keycode, unsigned state);

}  // namespace ending
