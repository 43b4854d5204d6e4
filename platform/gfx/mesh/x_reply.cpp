/*
 * Turns meshes, failures and the serve mode's heads into bytes and back, for two processes that
 * talk through descriptors. Counts, indices and limits go as four bytes, low byte first, and a
 * reply's first four bytes tell a mesh from a failure. Vertices are copied as they lie in memory,
 * so both ends must share one layout of MeshVertex.
 */
#include "platform/gfx/mesh/x_reply.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/sys/small_pages.h"

namespace gfx::xfile {

namespace {

void SetWord(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out[at + i] = uint8_t(v >> (8 * i));
}

void PutWord(std::vector<uint8_t>& out, uint32_t v) {
  out.resize(out.size() + 4);
  SetWord(out, out.size() - 4, v);
}

uint32_t Word(std::span<const uint8_t> b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

// Stops at the largest value instead of wrapping: 5 GiB would otherwise go out as 1 GiB.
uint32_t Clamped(uint64_t v) {
  return v > UINT32_MAX ? UINT32_MAX : uint32_t(v);
}

constexpr uint32_t kMeshTag = 0x4853454D;  // "MESH"
constexpr char kFailTag[4] = {'F', 'A', 'I', 'L'};

}  // namespace

std::vector<uint8_t> EncodeMesh(const Mesh& mesh) {
  std::vector<uint8_t> out;
  // 12 bytes of tag and counts, then 16 for each face beside the vertices: three indices and an
  // attribute of 4 bytes each.
  out.reserve(12 + mesh.vertices.size() * sizeof(MeshVertex) + mesh.attributes.size() * 16);
  PutWord(out, kMeshTag);
  PutWord(out, mesh.VertexCount());
  PutWord(out, mesh.FaceCount());
  const auto* vertices = reinterpret_cast<const uint8_t*>(mesh.vertices.data());
  out.insert(out.end(), vertices, vertices + mesh.vertices.size() * sizeof(MeshVertex));
  for (uint32_t i : mesh.indices)
    PutWord(out, i);
  for (uint32_t a : mesh.attributes)
    PutWord(out, a);
  return out;
}

bool DecodeMesh(std::span<const uint8_t> bytes, Mesh* out) {
  if (bytes.size() < 12 || Word(bytes, 0) != kMeshTag) return false;
  const uint64_t vertices = Word(bytes, 4), faces = Word(bytes, 8);
  // Tested before anything is resized, so false counts reserve no memory. With 4 vertices and 2
  // faces, exactly 32 bytes must follow the vertices.
  if (bytes.size() != 12 + vertices * sizeof(MeshVertex) + faces * 16) return false;
  // Filled apart from `*out`, which a refused reply therefore leaves as it was.
  Mesh mesh;
  sys::ResizeBelowTheFrames(mesh.vertices, vertices);
  std::memcpy(mesh.vertices.data(), bytes.data() + 12, vertices * sizeof(MeshVertex));
  size_t at = 12 + vertices * sizeof(MeshVertex);
  sys::ResizeBelowTheFrames(mesh.indices, faces * 3);
  for (uint32_t& i : mesh.indices) {
    i = Word(bytes, at);
    at += 4;
    if (i >= vertices) return false;
  }
  sys::ResizeBelowTheFrames(mesh.attributes, faces);
  for (uint32_t& a : mesh.attributes) {
    a = Word(bytes, at);
    at += 4;
  }
  *out = std::move(mesh);
  return true;
}

std::chrono::milliseconds ReaderTimeFor(uint64_t dataBytes) {
  // Whole MiB, rounded up; data past the reader's memory is refused before it is read.
  const uint64_t mebibytes = (std::min<uint64_t>(dataBytes, kReaderAddressSpace) + 0xFFFFF) >> 20;
  return kReaderBaseTime + kReaderTimePerMiB * int64_t(mebibytes);
}

std::optional<uint64_t> CountFrom(const char* given) {
  // strtoull would take leading spaces and a sign, and turn `-1` into the largest count.
  if (given == nullptr || *given < '0' || *given > '9') return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const unsigned long long count = std::strtoull(given, &end, 10);
  if (errno != 0 || *end != '\0') return std::nullopt;
  return uint64_t(count);
}

std::vector<uint8_t> EncodeFailure(const std::string& reason) {
  std::vector<uint8_t> out(4 + reason.size());
  std::memcpy(out.data(), kFailTag, 4);
  std::memcpy(out.data() + 4, reason.data(), reason.size());
  return out;
}

bool DecodeFailure(std::span<const uint8_t> bytes, std::string* reason) {
  if (bytes.size() < 4 || std::memcmp(bytes.data(), kFailTag, 4) != 0) return false;
  if (reason) reason->assign(bytes.begin() + 4, bytes.end());
  return true;
}

std::vector<uint8_t> EncodeRequestHead(const Request& request) {
  std::vector<uint8_t> out(kRequestHeadBytes);
  // A negative time becomes 0; cast as it is, it would turn into the largest limit.
  SetWord(out, 0, Clamped(uint64_t(std::max<int64_t>(request.limits.processorTime.count(), 0))));
  SetWord(out, 4, Clamped(request.limits.replyBytes));
  SetWord(out, 8, Clamped(request.dataBytes));
  return out;
}

// Needs all 12 bytes, as Word checks no bounds; `stillWindow` is not sent and keeps its default.
Request DecodeRequestHead(std::span<const uint8_t> head) {
  return {.limits = {.processorTime = std::chrono::milliseconds(Word(head, 0)),
                     .replyBytes = Word(head, 4)},
          .dataBytes = Word(head, 8)};
}

std::vector<uint8_t> EncodeReplyHead(size_t replyBytes) {
  std::vector<uint8_t> out(kReplyHeadBytes);
  SetWord(out, 0, Clamped(replyBytes));
  return out;
}

size_t DecodeReplyHead(std::span<const uint8_t> head) {
  return Word(head, 0);
}

}  // namespace gfx::xfile
