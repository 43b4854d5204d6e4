#include "platform/app/lost_display.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <string_view>

namespace app {
namespace {

void (*lostDisplayCallback)() = nullptr;

extern "C" int EndProcessOnIoError(Display*) {
  if (lostDisplayCallback != nullptr) lostDisplayCallback();
  _exit(1);
}

}  // namespace

void EndOnLostDisplay(void (*beforeExit)()) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::string_view(driver) != "x11") return;
  lostDisplayCallback = beforeExit;
  XSetIOErrorHandler(EndProcessOnIoError);
}

}  // namespace app
