#include "player/resources/mesh_loading.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/text_helpers.h"
#include "platform/gfx/device.h"
#include "platform/gfx/mesh/x_inflate.h"
#include "platform/gfx/mesh/x_reply.h"
#include "platform/sys/file_paths.h"
#include "player/device/device_values.h"
#include "player/shell/error_report.h"

namespace {

// Far more than any vertex layout of the player needs; keeps the buffer size in 32 bits.
constexpr uint32_t kMaxStride = 256;

// One line on stderr for a mesh that cannot be loaded, once for each line.
void ReportRefusal(const std::string& name, const std::string& error) {
  ReportErrorOnce(name + " cannot be loaded: " + error);
}

// Refuses compressed .x data, with its line, that inflates past its own bound or past what is
// left of its project's; takes what it inflated to from `budget`. The blocks are inflated here
// and counted, nothing kept, so that the reader does not start for what it would refuse.
bool InflatesWithinBounds(std::span<const uint8_t> bytes, const std::string& name,
                          InflatedMeshBudget& budget) {
  if (!gfx::xfile::IsCompressedX(bytes)) return true;
  const size_t bound = gfx::xfile::InflateBound(bytes.size()), left = budget.Left();
  const gfx::xfile::Inflated inflated = gfx::xfile::InflateX(bytes, std::min(bound, left), nullptr);
  budget.Take(inflated.bytes);
  if (!inflated.failure.empty()) {
    ReportRefusal(name, inflated.failure);
  } else if (inflated.bytes > bound) {
    ReportRefusal(name, gfx::xfile::PastInflateBound(bytes.size()));
  } else if (inflated.bytes > left) {
    ReportRefusal(name, "the compressed meshes of its project inflate to more than " +
                            std::to_string(kMaxInflatedMeshesPerProject >> 20) +
                            " MiB together, the bound for one project");
  } else {
    return true;
  }
  return false;
}

// The mesh of .x data into `out`; `name` names it in the line of a refusal.
void LoadMesh(std::span<const uint8_t> bytes, const std::string& name, uint32_t stride,
              InflatedMeshBudget& budget, MeshBuffers& out) {
  if (!InflatesWithinBounds(bytes, name, budget)) return;
  gfx::Mesh mesh;
  std::string error;
  if (gfx::Failed(gfx::LoadMeshFromXInMemory(bytes, &mesh, &error))) {
    // Data that is not .x at all is no mesh to report.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "xof ", 4) == 0) ReportRefusal(name, error);
    return;
  }
  if (!mesh.Fits16BitIndices()) return;
  gfx::ComputeNormals(mesh);
  gfx::OptimizeInplace(mesh, gfx::MeshOptimize::Compact | gfx::MeshOptimize::AttrSort |
                                 gfx::MeshOptimize::VertexCache);
  MeshBuffers made;
  made.vertexCount = mesh.VertexCount();
  made.faceCount = mesh.FaceCount();
  if (!CopyMeshIndices(mesh, made) || !CopyMeshVertices(mesh, stride, made)) return;
  D3DXComputeBoundingSphere(mesh.vertices.empty() ? nullptr : &mesh.vertices[0].position,
                            made.vertexCount, sizeof(gfx::MeshVertex), &made.center, &made.radius);
  out = std::move(made);
}

// The mesh of .x data lying in `region`, read when the reader could hold it.
void LoadMeshIn(const FileRegion& region, const std::string& name, uint32_t stride,
                InflatedMeshBudget& budget, MeshBuffers& out) {
  if (region.Size() > gfx::xfile::kReaderAddressSpace) {
    ReportRefusal(name, "it is larger than 1 GiB, the bound of the .x reader's memory");
    return;
  }
  if (const auto bytes = region.ReadAll()) LoadMesh(*bytes, name, stride, budget, out);
}

}  // namespace

void LoadMeshFromMemory(std::span<const uint8_t> bytes, uint32_t stride, InflatedMeshBudget& budget,
                        MeshBuffers& out) {
  out = MeshBuffers();
  // Without a device there are no buffers to fill: the reader is not run for nothing.
  if (CurrentDevice() == nullptr) return;
  LoadMesh(bytes, "a .x mesh", stride, budget, out);
}

void LoadMeshFromFile(const zkw_string& path, uint32_t stride, InflatedMeshBudget& budget,
                      MeshBuffers& out) {
  out = MeshBuffers();
  if (CurrentDevice() == nullptr) return;
  const std::filesystem::path file = sys::ToPath(path);
  LoadMeshIn(FileRegion::WholeFile(file), "the .x mesh " + file.string(), stride, budget, out);
}

void LoadMeshFromRecord(const FileDataRecord& record, uint32_t stride, InflatedMeshBudget& budget,
                        MeshBuffers& out) {
  out = MeshBuffers();
  if (CurrentDevice() == nullptr) return;
  constexpr size_t kLongestPath = 4096;
  const std::string name =
      record.path.empty() ? "a .x mesh" : "the .x mesh " + QuoteForLog(record.path, kLongestPath);
  if (record.region.Empty()) {
    LoadMesh(record.bytes, name, stride, budget, out);
  } else {
    LoadMeshIn(record.region, name, stride, budget, out);
  }
}

bool CopyMeshIndices(const gfx::Mesh& mesh, MeshBuffers& out) {
  out.indexBuffer.Reset();
  gfx::Device* device = CurrentDevice();
  const std::vector<uint16_t> indices = mesh.Indices16();
  if (device == nullptr || indices.empty()) return false;
  const uint32_t length = static_cast<uint32_t>(indices.size() * sizeof(uint16_t));
  gfx::IndexBuffer* buffer = nullptr;
  if (gfx::Failed(device->CreateIndexBuffer(length, gfx::Usage::WriteOnly, gfx::Format::Index16,
                                            gfx::Pool::Managed, &buffer))) {
    return false;
  }
  out.indexBuffer.Reset(buffer);
  void* data = nullptr;
  if (gfx::Failed(buffer->Lock(0, 0, &data, 0))) return false;
  std::memcpy(data, indices.data(), length);
  buffer->Unlock();
  return true;
}

bool CopyMeshVertices(const gfx::Mesh& mesh, uint32_t stride, MeshBuffers& out) {
  out.vertexBuffer.Reset();
  gfx::Device* device = CurrentDevice();
  if (device == nullptr || mesh.vertices.empty() || stride == 0 || stride > kMaxStride) {
    return false;
  }
  const uint32_t count = mesh.VertexCount();
  gfx::VertexBuffer* buffer = nullptr;
  if (gfx::Failed(device->CreateVertexBuffer(count * stride, gfx::Usage::WriteOnly, 0,
                                             gfx::Pool::Managed, &buffer))) {
    return false;
  }
  out.vertexBuffer.Reset(buffer);
  void* data = nullptr;
  if (gfx::Failed(buffer->Lock(0, 0, &data, 0))) return false;
  auto* bytes = static_cast<uint8_t*>(data);
  std::memset(bytes, 0, size_t{count} * stride);
  const size_t each = std::min<size_t>(stride, sizeof(gfx::MeshVertex));
  for (uint32_t i = 0; i < count; ++i)
    std::memcpy(bytes + size_t{i} * stride, &mesh.vertices[i], each);
  buffer->Unlock();
  return true;
}
