#pragma once

#include <string_view>

namespace ending {

// Ends the process at once with `exitCode`: the player's own children are killed
// (EndOwnChildrenNow) and its temporary folder is removed, the ending's line goes to stderr in one
// write that waits kLineRoomWait at most for room, and nothing else is torn down. The ending's line
// is `line` (whole, with its newline) unless TellEnding told one first. Safe in a signal handler
// and on any thread. The first caller ends the process; a later one waits for that
// kSecondCallerWait at most, then ends the process itself with the first one's exit code and line.
// The whole ending takes kEndingLimit at most, and its line is written however it ends: by
// whichever caller ends the process, when the one that claimed it has not yet.
[[noreturn]] void EndProcessNow(int exitCode, std::string_view line = {}) noexcept;

// Writes `line` (whole, with its newline) as EndProcessNow does, for an ending that the program
// carries out itself (returning from main): an ending has one line, so the first of the two to
// tell one is the only one told. It returns once the ending's line was written, by this call or
// another, so that returning from main does not cut it off.
void TellEnding(std::string_view line) noexcept;

// For an ending that ends the process its own way (by a signal's default action): makes it the
// process's one ending, as if with `exitCode`, and writes a line TellEnding claimed before. When
// another ending is under way, it waits for that one as a second caller of EndProcessNow does, and
// does not return.
void ClaimTheEnding(int exitCode) noexcept;

}  // namespace ending
