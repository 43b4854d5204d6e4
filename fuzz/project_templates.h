#pragma once

#include <cstdint>
#include <vector>

// The small valid projects that the project fuzz target lays inputs over: the opening slides with
// the playlist, then one slide of each theme. Each holds one theme of kinds at small counts and
// sizes, so that a run stays short; the large values that reach the caps and guards are left to
// the search. Needs the program's classes registered.
std::vector<std::vector<uint8_t>> TemplateProjects();
