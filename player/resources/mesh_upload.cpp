/*
 * Lays a read mesh out as raw buffer bytes, then carries them into the device's buffers over as
 * many calls as the caller's allowance needs. MeshBytesOf touches no device, so it can run on the
 * reading thread, and its result is handed to a MeshUpload on the device's thread. There WriteSome
 * makes both buffers, copies the indices, then the vertices, and uploads them once both copies are
 * complete. The two copied counts tell the next call where to go on.
 */
#include "player/resources/mesh_upload.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/gfx/device.h"
#include "platform/sys/background_work.h"
#include "platform/sys/small_pages.h"
#include "player/device/device_values.h"
#include "player/resources/mesh_buffers.h"

MeshBytes MeshBytesOf(const gfx::Mesh& mesh, uint32_t stride) {
  MeshBytes out;
  out.vertexCount = mesh.VertexCount();
  out.faceCount = mesh.FaceCount();
  const std::vector<uint16_t> indices = mesh.Indices16();
  sys::ResizeBelowTheFrames(out.indices, indices.size() * sizeof(uint16_t));
  if (!indices.empty()) std::memcpy(out.indices.data(), indices.data(), out.indices.size());
  // A stride of 0 or past kMaxStride leaves the vertices empty; the summary is then not made, and
  // WriteSome makes no buffers at all.
  if (!mesh.vertices.empty() && stride != 0 && stride <= kMaxStride) {
    sys::ResizeBelowTheFrames(out.vertices, size_t{out.vertexCount} * stride);
    // A stride shorter than MeshVertex keeps only the front of each vertex, and a longer one
    // leaves a gap after it. With a stride of 40, vertex 2 is written from byte 80 on.
    const size_t each = std::min<size_t>(stride, sizeof(gfx::MeshVertex));
    for (uint32_t i = 0; i < out.vertexCount; ++i) {
      sys::YieldToFramesAtStep(i);
      std::memcpy(out.vertices.data() + size_t{i} * stride, &mesh.vertices[i], each);
    }
  }
  D3DXComputeBoundingSphere(mesh.vertices.empty() ? nullptr : &mesh.vertices[0].position,
                            out.vertexCount, sizeof(gfx::MeshVertex), &out.center, &out.radius);
  if (!out.indices.empty() && !out.vertices.empty()) {
    out.stride = stride;
    gfx::DrawArea::Source drawn;
    drawn.vertices = out.vertices;
    drawn.stride = stride;
    drawn.indices = out.indices;
    drawn.indexSize = sizeof(uint16_t);
    out.summary = gfx::TriangleSummary::Of(drawn, out.faceCount);
  }
  return out;
}

namespace {

// Copies up to `bytes` more of `from` into the buffer from `copied` on; answers the bytes copied.
template <class Buffer>
size_t CopySome(Buffer& buffer, const std::vector<uint8_t>& from, size_t& copied, size_t bytes) {
  // `copied` grows only by what was copied, so the subtraction cannot wrap. With 10 bytes in all,
  // 6 copied and 8 allowed, count is 4.
  const uint32_t count = uint32_t(std::min(bytes, from.size() - copied));
  void* data = nullptr;
  // A failed lock leaves `copied` as it was, so the next call tries the same stretch again.
  if (count == 0 || gfx::Failed(buffer.Lock(uint32_t(copied), count, &data, 0))) return 0;
  std::memcpy(data, from.data() + copied, count);
  buffer.Unlock();
  copied += count;
  return count;
}

}  // namespace

size_t MeshUpload::WriteSome(size_t bytes) {
  if (done_) return 0;
  gfx::Device* device = CurrentDevice();
  if (!made_) {
    // Set before the attempt, so the buffers are tried for once only. A failure sets done_ with
    // buffers_ still empty, and whoever waits for Done is not held up.
    made_ = true;
    gfx::IndexBuffer* indices = nullptr;
    gfx::VertexBuffer* vertices = nullptr;
    if (device == nullptr || bytes_.indices.empty() || bytes_.vertices.empty() ||
        gfx::Failed(device->CreateIndexBuffer(uint32_t(bytes_.indices.size()),
                                              gfx::Usage::WriteOnly, gfx::Format::Index16,
                                              gfx::Pool::Managed, &indices)) ||
        gfx::Failed(device->CreateVertexBuffer(uint32_t(bytes_.vertices.size()),
                                               gfx::Usage::WriteOnly, 0, gfx::Pool::Managed,
                                               &vertices))) {
      // The index buffer may exist when the vertex buffer could not be made, and buffers_ does not
      // hold it yet.
      if (indices != nullptr) indices->Release();
      done_ = true;
      bytes_ = {};
      return 0;
    }
    buffers_.indexBuffer.Reset(indices);
    buffers_.vertexBuffer.Reset(vertices);
    buffers_.vertexCount = bytes_.vertexCount;
    buffers_.faceCount = bytes_.faceCount;
    buffers_.center = bytes_.center;
    buffers_.radius = bytes_.radius;
  }
  size_t written = 0;
  // Reads `written` afresh at each use, so every step gets what the earlier ones left. Given 100
  // bytes, with 60 of indices and 30 of vertices to copy, the index buffer's PreLoad may take 10.
  const auto left = [&] { return bytes - written; };
  written += CopySome(*buffers_.indexBuffer.Get(), bytes_.indices, indicesCopied_, left());
  written += CopySome(*buffers_.vertexBuffer.Get(), bytes_.vertices, verticesCopied_, left());
  const bool copied =
      indicesCopied_ == bytes_.indices.size() && verticesCopied_ == bytes_.vertices.size();
  if (copied) {
    // Capped before the cast, since an allowance of exactly 2^32 bytes would otherwise turn into
    // 0.
    written += buffers_.indexBuffer->PreLoad(uint32_t(std::min<size_t>(left(), UINT32_MAX)));
    written += buffers_.vertexBuffer->PreLoad(uint32_t(std::min<size_t>(left(), UINT32_MAX)));
    if (buffers_.indexBuffer->PreLoaded() && buffers_.vertexBuffer->PreLoaded()) {
      // Both uploaded whole: the bytes go, the buffers keep their own copy, and the device the
      // summary of what they hold now.
      if (device != nullptr && bytes_.summary)
        device->KeepTriangleSummary(*buffers_.vertexBuffer.Get(), bytes_.stride,
                                    *buffers_.indexBuffer.Get(), bytes_.faceCount,
                                    std::move(bytes_.summary));
      done_ = true;
      bytes_ = {};
    }
  }
  return written;
}
