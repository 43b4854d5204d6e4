#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/mesh/mesh.h"

// What the .x reader program (platform/gfx/mesh/x_reader) answers the loader through its
// standard output: the flattened mesh, or a failure with its reason.
namespace gfx::xfile {

// How long the loader waits for the reader, and the largest reply it takes.
inline constexpr std::chrono::milliseconds kReaderTimeLimit = std::chrono::seconds(8);
inline constexpr size_t kMaxReply = size_t(1) << 30;
// The address space the reader program allows itself, in either mode: whatever .x data makes
// assimp reserve, the reader takes no more, and data that would need more fails at once.
inline constexpr size_t kReaderAddressSpace = size_t(1) << 30;
// The reason the reader gives when its address space does not suffice.
inline constexpr char kReaderOutOfMemory[] =
    "the mesh needs more than 1 GiB, the bound of the .x reader's memory";

// The environment variable through which the loader gives the one-shot reader its time limit
// in milliseconds, which the reader's own bound of processor time follows (x_serve.h).
inline constexpr char kReaderTimeVariable[] = "SCENE_X_READER_TIME_MS";
// The time limit that variable's value gives: its count of milliseconds, up to a day; the
// player's kReaderTimeLimit when it is missing or holds anything else.
std::chrono::milliseconds ReaderTimeFrom(const char* given);

// The environment variable through which the loader tells the reader how many bytes of its
// standard input are the data (a file the reader reads from the data's first byte), and the
// count its value gives: nothing when it is missing or holds no count (the data then runs to the
// input's end).
inline constexpr char kReaderBytesVariable[] = "SCENE_X_READER_BYTES";
std::optional<uint64_t> ReaderBytesFrom(const char* given);

// The environment variable through which the loader gives the reader its own process id: the
// reader ends with it (EndWithParent, x_serve.h).
inline constexpr char kReaderParentVariable[] = "SCENE_X_READER_PARENT";

struct ReaderLimits {
  std::chrono::milliseconds time = kReaderTimeLimit;
  size_t replyBytes = kMaxReply;
};

// The mesh as the reader sends it, and back. Decode checks every count against the bytes and
// every index against the vertices.
std::vector<uint8_t> EncodeMesh(const Mesh& mesh);
[[nodiscard]] bool DecodeMesh(std::span<const uint8_t> bytes, Mesh* out);

// A reply that is not a mesh: a tag, then the reason.
std::vector<uint8_t> EncodeFailure(const std::string& reason);
// Whether the reply is a failure; its reason goes to `reason`.
[[nodiscard]] bool DecodeFailure(std::span<const uint8_t> bytes, std::string* reason);

// The heads of the serve mode's messages (x_reader/x_serve.h). A request is its head (the time
// limit in milliseconds, the reply limit in bytes and the length of the .x data; limits past
// four bytes are cut to the largest value) and then the data; a reply is its head (its length)
// and then the reply as above.
inline constexpr size_t kRequestHeadBytes = 12, kReplyHeadBytes = 4;
struct Request {
  ReaderLimits limits;
  size_t dataBytes = 0;
};
std::vector<uint8_t> EncodeRequestHead(const Request& request);
Request DecodeRequestHead(std::span<const uint8_t> head);
std::vector<uint8_t> EncodeReplyHead(size_t replyBytes);
size_t DecodeReplyHead(std::span<const uint8_t> head);

}  // namespace gfx::xfile
