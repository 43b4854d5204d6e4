#include "platform/sys/stderr_lines.h"

#include <SDL_log.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace sys {

std::string StderrLines(std::string_view text) {
  // A text that ends with a newline has no empty line after it.
  if (text.ends_with('\n')) text.remove_suffix(1);
  std::string lines;
  for (;;) {
    const size_t end = text.find('\n');
    lines.append(kProgramName).append(": ").append(text.substr(0, end)).push_back('\n');
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

void WriteStderrLines(std::string_view text) {
  const std::string lines = StderrLines(text);
  // stderr is unbuffered: one call writes it all, and the stream's lock keeps the lines of two
  // threads apart.
  std::fwrite(lines.data(), 1, lines.size(), stderr);
  std::fflush(stderr);
}

namespace {

// What ALSA says of its errors ("cannot find card '0'", 8 lines on a machine without a sound
// card), as a line of the player's: "ALSA: " and the message, and the error's words when it
// gives one.
extern "C" __attribute__((format(printf, 5, 6))) void AlsaLine(const char*, int, const char*,
                                                               int error, const char* format, ...) {
  char message[1024] = "";
  if (format != nullptr) {
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
  }
  std::string line = std::string("ALSA: ") + message;
  if (error != 0) line.append(": ").append(std::strerror(error < 0 ? -error : error));
  WriteStderrLines(line);
}

// SDL opens the same library when it opens the sound device; it stays loaded, with its handler,
// from here on.
void TakeAlsaLines() {
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (alsa == nullptr) return;
  using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
  if (const auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
    set(AlsaLine);
}

}  // namespace

void TakeLibraryLines() {
  SDL_LogSetOutputFunction(
      [](void*, int, SDL_LogPriority, const char* message) {
        WriteStderrLines(message != nullptr ? message : "");
      },
      nullptr);
  // SDL opens the same library when it looks for a Wayland display; it stays loaded, with its
  // handler, from here on.
  void* wayland = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_LOCAL);
  if (wayland == nullptr) return;
  using Handler = void (*)(const char* format, va_list arguments);
  using SetHandler = void (*)(Handler);
  if (const auto set = reinterpret_cast<SetHandler>(dlsym(wayland, "wl_log_set_handler_client")))
    set([](const char*, va_list) {});
  TakeAlsaLines();
}

}  // namespace sys
