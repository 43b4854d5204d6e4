/*
 * Turns one SDL event into at most one window message. MapEvent sorts the fixed event types in a
 * switch and tests the two run-time types after it, since those are no constants for a case label.
 * The result names its window by SDL id, by pointer or as all windows, and the caller looks it up.
 */
#include "platform/app/event_mapping.h"

#include <cmath>

#include "platform/audio/music_graph.h"

namespace app {
namespace {

// Floors instead of truncating, so negative positions keep moving outward: -1 at scale 1.5 gives
// -2, and 3 gives 4.
int Scale(int v, float scale) {
  return int(std::floor(float(v) * scale));
}

bool AltHeld(const SDL_KeyboardEvent& key) {
  return (key.keysym.mod & KMOD_ALT) != 0;
}

bool IsSystemKey(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  return AltHeld(key) || sym == SDLK_LALT || sym == SDLK_RALT || sym == SDLK_F10;
}

}  // namespace

uint32_t CommandEventType() {
  // SDL_RegisterEvents hands out a new number on each call; the static keeps one for both posting
  // and mapping.
  static const uint32_t type = SDL_RegisterEvents(1);
  return type;
}

std::optional<MappedEvent> MapEvent(const SDL_Event& event, float scaleX, float scaleY) {
  MappedEvent m;
  switch (event.type) {
    case SDL_KEYDOWN:
      m.sdlWindowId = event.key.windowID;
      m.message = IsSystemKey(event.key) ? msg::SysKeyDown : msg::KeyDown;
      m.wParam = uintptr_t(uint32_t(event.key.keysym.sym));
      // Bit 30 marks a repeat, bit 29 held Alt: a repeating Alt+F4 gives 0x60000000.
      m.lParam = (event.key.repeat ? intptr_t(1) << 30 : 0) | (AltHeld(event.key) ? kAltHeld : 0);
      return m;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button != SDL_BUTTON_LEFT) return std::nullopt;
      m.sdlWindowId = event.button.windowID;
      m.message = msg::LButtonDown;
      m.lParam = PackPoint(Scale(event.button.x, scaleX), Scale(event.button.y, scaleY));
      return m;
    case SDL_MOUSEMOTION:
      m.sdlWindowId = event.motion.windowID;
      m.message = msg::SetCursor;
      // Low word 1, high word 0x0200: 0x02000001.
      m.lParam = kHitClient | intptr_t(msg::MouseMove) << 16;
      return m;
    case SDL_WINDOWEVENT:
      m.sdlWindowId = event.window.windowID;
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
        m.message = msg::Paint;
      } else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        m.message = msg::Close;
      } else {
        return std::nullopt;
      }
      return m;
    case SDL_QUIT:
      m.allWindows = true;
      m.message = msg::Close;
      return m;
    default:
      break;
  }
  if (event.type == audio::MusicEventType()) {
    m.target = event.user.data2;
    m.message = msg::Music;
    return m;
  }
  if (event.type == CommandEventType()) {
    m.target = event.user.data1;
    m.message = msg::Command;
    m.wParam = uintptr_t(uint32_t(event.user.code));
    return m;
  }
  return std::nullopt;
}

}  // namespace app
