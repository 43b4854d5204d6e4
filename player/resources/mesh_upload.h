#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/mesh/mesh.h"
#include "platform/gfx/triangle_summary.h"
#include "platform/math/d3dx_types.h"
#include "player/resources/mesh_buffers.h"

// The most bytes one vertex takes in a model's buffers.
inline constexpr uint32_t kMaxStride = 256;

// The bytes of a read mesh's buffers, made on any thread: its 16-bit indices and its vertices of
// `stride` bytes each (position, normal and texture coordinates, the rest of a vertex zero), with
// the counts, the bounding sphere and the summary of its triangles that prices their draws for the
// frame's budget (made here so that the drawing thread does not sum them at their first draw). No
// indices for a mesh that has none to draw, or whose vertices 16-bit indices cannot reach; no
// vertices past a stride of kMaxStride.
struct MeshBytes {
  std::vector<uint8_t> indices, vertices;
  uint32_t stride = 0;
  uint32_t vertexCount = 0, faceCount = 0;
  float radius = 0.0f;
  D3DXVECTOR3 center;
  std::shared_ptr<const gfx::TriangleSummary> summary;
};
MeshBytes MeshBytesOf(const gfx::Mesh& mesh, uint32_t stride);

// A mesh's buffers made from its bytes on the device's thread a piece at a time: the buffers are
// made at the first write, the bytes copied into them, then uploaded ahead of the first draw
// (PreLoad), so that a large mesh takes a few frames rather than one long one.
class MeshUpload {
 public:
  explicit MeshUpload(MeshBytes bytes) : bytes_(std::move(bytes)) {}

  // Writes up to `bytes` more (each byte counted when it is copied and when it is uploaded);
  // answers the bytes written. Device's thread only.
  size_t WriteSome(size_t bytes);
  // Whether nothing is left to write: the buffers are whole, or there are none to make.
  bool Done() const { return done_; }
  // The buffers once Done: empty without a device, for a mesh without buffers, or when a buffer
  // cannot be made.
  const MeshBuffers& Buffers() const { return buffers_; }

 private:
  MeshBytes bytes_;
  MeshBuffers buffers_;
  size_t indicesCopied_ = 0, verticesCopied_ = 0;
  bool made_ = false, done_ = false;
};
