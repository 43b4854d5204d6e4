#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/app/window.h"
#include "platform/sys/stderr_lines.h"

// The player's outermost layer: the entry, its one window, the one error message, the message
// loop and the window procedure.

// The message shown, whatever went wrong, when a project cannot be opened.
inline constexpr const char* kOpenErrorCaption = sys::kProgramName;
inline constexpr char kOpenErrorText[] = "Cannot open file: Wrong file format.";
// What the line on stderr says in its place when memory ran out.
inline constexpr char kOutOfMemoryText[] = "Cannot open file: Not enough memory.";

// The entry: the first argument after the program name is the project file. 0 after the loop
// ends normally; 1 when the window or the player cannot be set up or anything escapes, and at
// once, with one line on stderr and the temporary files removed, when the display goes away.
// With the program's ending signals installed (ending::InstallEndingSignals), SIGHUP, SIGINT and
// SIGTERM close the window while the loop runs (and end the player half a second later when it
// has not ended by then, a frame waiting for a display that does not answer) and end the player
// at once before it (with exit code 0, temporary files removed) and while the message box shows
// (exit code 1).
// What closing the window (a key, a close request, an ending signal) does: take the player apart
// and return, or, for the player's own process, end the process at once (exit code 0: its
// children killed, its temporary files removed; ending::EndProcessNow), since its end gives back
// all that the player holds, and waits for no work in progress (a picture or a sound being
// decoded, a mesh being read). For the player's own process a key or a close request does so also
// while the project loads, while the window shows and while a frame takes long
// (ending::BusyWindowWatch, made with the window, looks at its events meanwhile).
enum class WhenClosed { TakeApart, EndTheProcess };
int RunPlayer(int argc, const char* const* argv, WhenClosed whenClosed = WhenClosed::TakeApart);

// The window's size from the texts of string-table entries 7 and 8, 460 x 215 when either is
// missing or not positive, fitted to `area` keeping its aspect.
app::WindowSize PlayerWindowSize(std::u16string_view width, std::u16string_view height,
                                 app::WindowSize area);

// Reads the project file (ReadProjectAhead), makes the window (hidden; titled by string-table
// entry 6) and starts the player on it. A refused project shows the error message as InitPlayer
// does, before any window is made.
[[nodiscard]] bool CreatePlayerWindow(const std::optional<std::filesystem::path>& projectPath);
// Starts the player on the window, which becomes the player window; any exception shows the
// error message and answers false. Stderr gets the message too, with the file and the reason (a
// load that ran out of memory says so instead: kOutOfMemoryText).
// While the message shows, SIGHUP, SIGINT and SIGTERM end the process with exit code 1.
bool InitPlayer(app::Window* window, const std::optional<std::filesystem::path>& projectPath);
// The player's window procedure.
intptr_t PlayerWndProc(app::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// The window that InitPlayer was given; null before.
app::Window* PlayerWindow();

// Shows the error message; tests put a recorder in its place. Null restores the message box.
using ErrorBox = std::function<void(const std::string& caption, const std::string& text)>;
void SetErrorBox(ErrorBox box);

// The leading decimal integer of a text, as the C library's atoi reads it: leading white space,
// an optional sign, digits; 0 when there are none; saturated to the int range.
int ParseLeadingInt(std::u16string_view text);
