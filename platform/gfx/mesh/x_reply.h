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

// The processor time a reading may take: kReaderBaseTime and kReaderTimePerMiB for each MiB of
// the .x data it reads (of what compressed data may inflate to). The kernel ends the reader there,
// so that a reader spinning on hostile data ends after a time that grows with what it was given,
// while a valid mesh is read however busy the machine is: the reader of a valid 64 MiB mesh of
// 3,000,000 faces takes 6 to 8 s of its bound of 42 s, and data that fills the reader's 1 GiB of
// memory before it is refused takes 5 s at most. No bound in wall-clock time decides what is read
// (see kReaderStillWindow for the one guard of that kind).
inline constexpr std::chrono::milliseconds kReaderBaseTime = std::chrono::seconds(10);
inline constexpr std::chrono::milliseconds kReaderTimePerMiB = std::chrono::milliseconds(500);
std::chrono::milliseconds ReaderTimeFor(uint64_t dataBytes);
// A reader whose processor time and reply have not grown for this long of wall-clock time, and
// that does not wait for a processor, is ended: it is blocked without working (on a file that no
// longer answers, or stopped by a signal), and its bound of processor time would never come. A
// reader that works, however slowly a busy machine lets it, adds processor time at every slice it
// is given and waits runnable between them, so this never ends it.
inline constexpr std::chrono::milliseconds kReaderStillWindow = std::chrono::seconds(30);
// The largest reply the loader takes.
inline constexpr size_t kMaxReply = size_t(1) << 30;
// The address space the reader program allows itself, in either mode: whatever .x data makes
// assimp reserve, the reader takes no more, and data that would need more fails at once.
inline constexpr size_t kReaderAddressSpace = size_t(1) << 30;
// The reason the reader gives when its address space does not suffice.
inline constexpr char kReaderOutOfMemory[] =
    "the mesh needs more than 1 GiB, the bound of the .x reader's memory";

// The environment variable through which the loader tells the reader how many bytes of its
// standard input are the data (a file the reader reads from the data's first byte); without it
// the data runs to the input's end.
inline constexpr char kReaderBytesVariable[] = "SCENE_X_READER_BYTES";
// The environment variable through which the loader tells the reader the bound of processor time
// of its reading (ReaderLimits::processorTime), in milliseconds: the reader holds itself to it
// from the moment its data is read, as each child of the serve mode does.
inline constexpr char kReaderTimeVariable[] = "SCENE_X_READER_TIME";
// The count the value of such a variable gives: nothing when it is missing or holds no count.
std::optional<uint64_t> CountFrom(const char* given);

// The environment variable through which the loader gives the reader its own process id: the
// reader ends with it (EndWithParent, x_serve.h).
inline constexpr char kReaderParentVariable[] = "SCENE_X_READER_PARENT";

struct ReaderLimits {
  std::chrono::milliseconds processorTime = kReaderBaseTime;
  size_t replyBytes = kMaxReply;
  std::chrono::milliseconds stillWindow = kReaderStillWindow;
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
// four bytes are cut to the largest value; the server's own guard of a reader that stands still
// is kReaderStillWindow) and then the data; a reply is its head (its length)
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
