#pragma once

#include <string_view>

namespace ending {

// Ends the process at once with `exitCode`: the player's temporary folder is removed, `line`
// (whole, with its newline) goes to stderr in one write that waits kLineRoomWait at most for room,
// unless TellEnding told the ending already, and nothing else is torn down. Safe in a signal
// handler and on any thread. The first caller ends the process; a later one waits for that
// kSecondCallerWait at most, then ends the process itself with the first one's exit code. The
// whole ending takes kEndingLimit at most.
[[noreturn]] void EndProcessNow(int exitCode, std::string_view line = {}) noexcept;

// Writes `line` (whole, with its newline) as EndProcessNow does, for an ending that the program
// carries out itself (returning from main): an ending has one line, so the first of the two to
// tell one is the only one that does.
void TellEnding(std::string_view line) noexcept;

// For an ending that ends the process its own way (by a signal's default action): makes it the
// process's one ending, as if with `exitCode`. When another ending is under way, it waits for that
// one as a second caller of EndProcessNow does, and does not return.
void ClaimTheEnding(int exitCode) noexcept;

}  // namespace ending
