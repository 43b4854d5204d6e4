#pragma once

#include <string>
#include <string_view>

namespace sys {

// The program's name: it leads every line the player writes on stderr and captions its message
// box.
inline constexpr char kProgramName[] = "Vornview";

// `text` as the player writes it on stderr: each of its lines led by the program's name and ": ",
// each ended by a newline.
std::string StderrLines(std::string_view text);

// Writes StderrLines(text) to stderr at once, in one piece. Every line the player writes on stderr
// goes through here, so that each starts with the program's name. Safe on any thread.
void WriteStderrLines(std::string_view text);

// Takes the lines of the libraries below SDL, for the player's start: what SDL logs goes through
// WriteStderrLines instead of in its own form ("INFO: …"), and so do ALSA's errors, which SDL's
// sound device meets ("ALSA: cannot find card '0'"); what libwayland-client says, which SDL loads
// to look for a Wayland display and which writes why it finds none ("error: XDG_RUNTIME_DIR …"),
// stays off stderr, as the decoders' own messages do: the player says in a line of its own what
// it could not do.
void TakeLibraryLines();

}  // namespace sys
