#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/mesh/x_reply.h"

// Running the .x reader program.
namespace gfx::xfile {

// The reader program: the one next to the running program, else the one the build made; empty
// when neither is there.
std::filesystem::path ReaderProgram();

// Starts `program` with `arguments`, `input` as its standard input and `output` as its standard
// output (both above the standard descriptors, or the same one), its error output going nowhere, no
// other open descriptor of this process, an empty signal mask, every signal's default action and
// this process's environment with `variables` ("NAME=value") added, and this process's id under
// kReaderParentVariable, so that the reader ends with it. 0, or the error number.
int StartReader(const std::filesystem::path& program, std::span<const std::string> arguments,
                int input, int output, pid_t* child, std::span<const std::string> variables = {});

// Starts `program` with `input` as its standard input, its error output going nowhere and no
// other open descriptor of this process, and collects what it writes to its standard output
// until it closes it. Nothing, with the reason in `error`, when it cannot be started, runs past
// the time limit or writes more than the reply limit (it is killed then), or does not exit with
// status 0. The program is always reaped before this returns.
// `started`, when given, is told the program's process id once it runs (so that another thread
// can end a reading that is no longer wanted).
std::optional<std::vector<uint8_t>> RunReader(const std::filesystem::path& program,
                                              std::span<const uint8_t> input,
                                              const ReaderLimits& limits, std::string* error,
                                              const std::function<void(pid_t)>& started = {});
// As RunReader, with the data not copied: the program reads `bytes` bytes itself from `input`, a
// descriptor at the data's first byte (of a file the loader has open), which this takes and
// closes; the program is told the count under kReaderBytesVariable.
std::optional<std::vector<uint8_t>> RunReaderOn(const std::filesystem::path& program, int input,
                                                uint64_t bytes, const ReaderLimits& limits,
                                                std::string* error,
                                                const std::function<void(pid_t)>& started = {});

}  // namespace gfx::xfile
