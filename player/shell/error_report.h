#pragma once

#include <exception>
#include <string>
#include <string_view>

// Errors that end or refuse the player reach the user on stderr as well as in the message box: one
// line each, after the program's name, also when no message box can be shown (no desktop).
void ReportError(std::string_view line);
// ReportError once for each line: a picture or mesh that many objects link is tried for each.
void ReportErrorOnce(const std::string& line);
// The line of a failure that ends the player, whose cause may be its display going away: when the
// display went, that ends the player with its own line (ending::EndIfDisplayWent); else this is the
// ending's one line (ending::TellEnding), and a display that goes later adds none.
void ReportEnding(std::string_view line);
// The line ReportError writes for a text, with its newline: for an ending that cannot format it.
std::string ErrorLine(std::string_view text);

// What an exception says, for ReportError: a DS_Error's source, message and reason, where the
// message is left out when it is `said` already (the text of the box the line goes with);
// another exception's what().
std::string DescribeException(std::exception_ptr error, std::string_view said = {});
// Whether the exception reports memory that ran out: std::bad_alloc, or a DS_Error OutOfMemory.
bool RanOutOfMemory(std::exception_ptr error);
