// Every libmpg123 handle of the process is made quiet. Unless a handle is, the library writes its
// warnings and errors about the data to stderr (a track could add a dozen lines there), and
// SDL_mixer, which streams the music's MP3 tracks with handles of its own, does not make its
// handles quiet. This definition of mpg123_new stands in front of the library's for every caller
// in the process, the mixer and the player's own MP3 decoder alike: it makes the handle with the
// library's function and sets it quiet. What could not be played reaches the user as the
// player's own line about the track or the sound.
#include <dlfcn.h>
#include <mpg123.h>

extern "C" mpg123_handle* mpg123_new(const char* decoder, int* error) {
  using New = mpg123_handle* (*)(const char*, int*);
  static const New library = reinterpret_cast<New>(dlsym(RTLD_NEXT, "mpg123_new"));
  if (library == nullptr) {
    if (error) *error = MPG123_ERR;
    return nullptr;
  }
  mpg123_handle* handle = library(decoder, error);
  if (handle) mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  return handle;
}
