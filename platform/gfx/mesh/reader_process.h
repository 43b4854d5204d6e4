#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/ending/own_children.h"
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
// other open descriptor of this process, bounds its processor time (BoundProcessorTime) and tells
// it the bound of its reading (kReaderTimeVariable), and collects what it writes to its standard
// output until it closes it (CollectReply, child_reply.h, says when that gives nothing and why).
// The program runs as `reader`'s child, so that another thread or an ending can kill it (a reader
// killed before it starts is not started: kReaderCut); without one, as a child of its own. It is
// always reaped before this returns.
std::optional<std::vector<uint8_t>> RunReader(const std::filesystem::path& program,
                                              std::span<const uint8_t> input,
                                              const ReaderLimits& limits, std::string* error,
                                              ending::OwnChild* reader = nullptr);
// As RunReader, with the data not copied: the program reads `bytes` bytes itself from `input`, a
// descriptor at the data's first byte (of a file the loader has open), which this takes and
// closes; the program is told the count under kReaderBytesVariable.
std::optional<std::vector<uint8_t>> RunReaderOn(const std::filesystem::path& program, int input,
                                                uint64_t bytes, const ReaderLimits& limits,
                                                std::string* error,
                                                ending::OwnChild* reader = nullptr);

}  // namespace gfx::xfile
