#include "platform/ending/busy_window.h"

#include <gtest/gtest.h>

// Last: Xlib's macros would rename what the headers above declare.
#include <X11/X.h>
#include <X11/XF86keysym.h>
#include <X11/keysym.h>

namespace {

using ending::KeyOutcome;
using ending::WhatTheKeyDoes;

// A keyboard as an X server with the evdev driver and a US layout maps it (keycode = the kernel's
// code + 8), Alt on Mod1 and AltGr on Mod5.
ending::KeyboardMap UsKeyboard() {
  ending::KeyboardMap map;
  map.firstKeycode = 8;
  map.keysyms.assign(248, NoSymbol);
  const auto set = [&](unsigned keycode, uint32_t keysym) { map.keysyms[keycode - 8] = keysym; };
  set(9, XK_Escape);
  set(24, XK_q);
  set(36, XK_Return);
  set(37, XK_Control_L);
  set(50, XK_Shift_L);
  set(53, XK_x);
  set(64, XK_Alt_L);
  set(65, XK_space);
  set(66, XK_Caps_Lock);
  set(67, XK_F1);
  set(70, XK_F4);
  set(76, XK_F10);
  set(108, XK_ISO_Level3_Shift);
  set(133, XK_Super_L);
  set(156, XF86XK_Launch1);
  set(204, XK_Alt_L);  // the second Alt of the modifier map
  set(205, XK_Meta_L);
  set(92, XK_ISO_Level3_Shift);
  set(203, XK_Mode_switch);
  map.altMask = Mod1Mask;
  map.altGrMask = Mod5Mask;
  return map;
}

// Any key closes the window, Shift, Control, Caps Lock and the Windows key included, whatever
// else is held (Shift, Control, Num Lock on Mod2): the message loop's KeyDown.
TEST(BusyWindow, AnyKeyWithoutAltClosesTheWindow) {
  const ending::KeyboardMap map = UsKeyboard();
  for (const unsigned keycode : {9u, 24u, 36u, 37u, 50u, 53u, 65u, 66u, 67u, 70u, 133u}) {
    SCOPED_TRACE(keycode);
    for (const unsigned state : {0u, unsigned(ShiftMask), unsigned(ControlMask), unsigned(Mod2Mask),
                                 unsigned(ShiftMask | ControlMask | Mod2Mask | Mod4Mask)})
      EXPECT_EQ(WhatTheKeyDoes(map, keycode, state), KeyOutcome::ClosesTheWindow) << state;
  }
}

// Alt, AltGr and F10 are system keys, and so is a key pressed with Alt held, of which only Alt+F4
// closes the window: the watch leaves them to the message loop, which takes them after the frame.
TEST(BusyWindow, SystemKeysAreLeftToTheLoopButAltF4) {
  const ending::KeyboardMap map = UsKeyboard();
  for (const unsigned keycode : {64u, 108u, 76u, 92u, 203u, 204u, 205u})
    EXPECT_EQ(WhatTheKeyDoes(map, keycode, 0), KeyOutcome::LeftToTheLoop) << keycode;
  for (const unsigned keycode : {9u, 24u, 53u, 65u, 67u})
    EXPECT_EQ(WhatTheKeyDoes(map, keycode, Mod1Mask), KeyOutcome::LeftToTheLoop) << keycode;
  EXPECT_EQ(WhatTheKeyDoes(map, 70, Mod1Mask), KeyOutcome::ClosesTheWindow);
  EXPECT_EQ(WhatTheKeyDoes(map, 70, Mod1Mask | ShiftMask | ControlMask),
            KeyOutcome::ClosesTheWindow);
  EXPECT_EQ(WhatTheKeyDoes(map, 76, Mod1Mask), KeyOutcome::LeftToTheLoop);
}

// What the watch cannot be sure of is left to the message loop: a key pressed with AltGr held
// (SDL may count AltGr as Alt), a vendor's special key (SDL may know no key for it), a keycode
// without a keysym or outside the map, Alt and F10 on their evdev places whatever their keysyms,
// and every key of a map that does not say which modifier is Alt.
TEST(BusyWindow, WhatTheWatchIsNotSureOfIsLeftToTheLoop) {
  ending::KeyboardMap map = UsKeyboard();
  EXPECT_EQ(WhatTheKeyDoes(map, 24, Mod5Mask), KeyOutcome::LeftToTheLoop);
  EXPECT_EQ(WhatTheKeyDoes(map, 70, Mod1Mask | Mod5Mask), KeyOutcome::LeftToTheLoop);
  EXPECT_EQ(WhatTheKeyDoes(map, 156, 0), KeyOutcome::LeftToTheLoop);
  EXPECT_EQ(WhatTheKeyDoes(map, 10, 0), KeyOutcome::LeftToTheLoop);
  EXPECT_EQ(WhatTheKeyDoes(map, 7, 0), KeyOutcome::LeftToTheLoop);
  EXPECT_EQ(WhatTheKeyDoes(map, 8 + unsigned(map.keysyms.size()), 0), KeyOutcome::LeftToTheLoop);
  map.keysyms[64 - 8] = XK_a;
  map.keysyms[76 - 8] = XK_b;
  EXPECT_EQ(WhatTheKeyDoes(map, 64, 0), KeyOutcome::LeftToTheLoop);
  EXPECT_EQ(WhatTheKeyDoes(map, 76, 0), KeyOutcome::LeftToTheLoop);
  map.altMask = 0;
  EXPECT_EQ(WhatTheKeyDoes(map, 9, 0), KeyOutcome::LeftToTheLoop);
  EXPECT_EQ(WhatTheKeyDoes(ending::KeyboardMap{}, 9, 0), KeyOutcome::LeftToTheLoop);
}

}  // namespace
