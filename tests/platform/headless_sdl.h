#pragma once

#include <dlfcn.h>
#include <stdlib.h>

// Keeps the GL stack loaded until exit. SDL unloads the GL and EGL dispatch libraries, and with
// them Mesa's driver, whenever its video ends; a program that makes one device after another then
// maps the driver again each time, which the player, with its one device, never does.
// Mesa's drivers also keep one-time allocations they never free: kept loaded, those stay
// reachable, so the leak check neither reports them nor trips over an unloaded driver.
// libGLdispatch (thread-local state) stays too: once unloaded, its stale thread-local block
// crashed the leak check's walk over every thread's blocks.
inline void KeepGlDriversLoaded() {
  for (const char* lib : {"libEGL_mesa.so.0", "libglapi.so.0", "libGLdispatch.so.0",
                          "libLLVM-15.so.1", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                          "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"})
    dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
}

// SDL without a display or a sound card: the offscreen video driver and the dummy audio driver
// (which consumes samples in real time). Call before SDL starts a subsystem.
inline void UseHeadlessSdl() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // llvmpipe renders on the calling thread: test pictures are tiny, parallel test programs share
  // few cores, and the leak check at exit then has no driver threads to stop.
  setenv("LP_NUM_THREADS", "0", 0);
  // Mesa's shader disk cache writes from a thread of its own that ends while the leak check
  // stops the world at exit, which now and then crashes the check's tracer.
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
  KeepGlDriversLoaded();
}
