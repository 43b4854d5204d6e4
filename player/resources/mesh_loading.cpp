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
#include "player/resources/mesh_upload.h"
#include "player/shell/error_report.h"

namespace {

// Far more than any vertex layout of the player needs; keeps the buffer size in 32 bits.

// One line on stderr for a mesh that cannot be loaded, once for each line.
void ReportRefusal(const std::string& name, const std::string& error) {
  ReportErrorOnce(name + " cannot be loaded: " + error);
}

// Whether a reading failed because its reader was killed through `reader`: it says nothing.
bool CutShort(const ending::OwnChild* reader) {
  return reader != nullptr && reader->Killed();
}

// Refuses compressed .x data, with its line, that inflates past its own bound or past what is
// left of its project's; takes what it inflated to from `budget` (into `taken`). The blocks are
// inflated here and counted, nothing kept, so that the reader does not start for what it would
// refuse.
bool InflatesWithinBounds(std::span<const uint8_t> bytes, const std::string& name,
                          InflatedMeshBudget& budget, size_t& taken) {
  if (!gfx::xfile::IsCompressedX(bytes)) return true;
  const size_t bound = gfx::xfile::InflateBound(bytes.size()), left = budget.Left();
  const gfx::xfile::Inflated inflated = gfx::xfile::InflateX(bytes, std::min(bound, left), nullptr);
  taken = std::min(inflated.bytes, left);
  budget.Take(taken);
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

// A mesh as the reader gave it, made ready to draw; nothing, with its line, when 16-bit indices
// cannot reach its vertices.
std::optional<gfx::Mesh> ReadyToDraw(gfx::Mesh mesh, const std::string& name) {
  if (!mesh.Fits16BitIndices()) {
    ReportRefusal(name, "it has " + std::to_string(mesh.VertexCount()) +
                            " vertices, more than the 65535 the player draws of one mesh");
    return std::nullopt;
  }
  gfx::ComputeNormals(mesh);
  gfx::OptimizeInplace(mesh, gfx::MeshOptimize::Compact | gfx::MeshOptimize::AttrSort |
                                 gfx::MeshOptimize::VertexCache);
  return mesh;
}

// The mesh of .x data in memory; `name` names it in the line of a refusal.
std::optional<gfx::Mesh> ReadMesh(std::span<const uint8_t> bytes, const std::string& name,
                                  InflatedMeshBudget& budget, ending::OwnChild* reader) {
  size_t taken = 0;
  if (!InflatesWithinBounds(bytes, name, budget, taken)) return std::nullopt;
  gfx::Mesh mesh;
  std::string error;
  if (gfx::Failed(gfx::LoadMeshFromXInMemory(bytes, &mesh, &error, reader))) {
    if (CutShort(reader)) {
      budget.GiveBack(taken);
      return std::nullopt;
    }
    // Data that is not .x at all is no mesh to report.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "xof ", 4) == 0) ReportRefusal(name, error);
    return std::nullopt;
  }
  return ReadyToDraw(std::move(mesh), name);
}

// The mesh of .x data lying in `region`, which the reader reads where it lies; compressed data,
// whose inflating is counted here first, is read into memory when no larger than any mesh it
// could inflate to.
std::optional<gfx::Mesh> ReadMeshIn(const FileRegion& region, const std::string& name,
                                    InflatedMeshBudget& budget, ending::OwnChild* reader) {
  if (region.Size() > gfx::xfile::kReaderAddressSpace) {
    ReportRefusal(name, "it is larger than 1 GiB, the bound of the .x reader's memory");
    return std::nullopt;
  }
  uint8_t head[16] = {};
  const size_t headBytes = region.Read(0, head, sizeof head);
  if (headBytes < 4 || std::memcmp(head, "xof ", 4) != 0) {
    ReportRefusal(name, "it is no .x mesh (its first bytes are not \"xof \")");
    return std::nullopt;
  }
  if (gfx::xfile::IsCompressedX({head, headBytes})) {
    // Deflated data is never much larger than what it inflates to.
    if (region.Size() > 2 * gfx::xfile::kMaxInflatedMesh) {
      ReportRefusal(name, gfx::xfile::PastInflateBound(region.Size()));
      return std::nullopt;
    }
    const auto bytes = region.ReadAll();
    if (!bytes) {
      ReportRefusal(name, "it cannot be read");
      return std::nullopt;
    }
    return ReadMesh(*bytes, name, budget, reader);
  }
  const int input = region.OpenAtStart();
  if (input < 0) {
    ReportRefusal(name, "it cannot be opened for the .x reader");
    return std::nullopt;
  }
  gfx::Mesh mesh;
  std::string error;
  if (gfx::Failed(gfx::LoadMeshFromXDescriptor(input, region.Size(), &mesh, &error, reader))) {
    if (!CutShort(reader)) ReportRefusal(name, error);
    return std::nullopt;
  }
  return ReadyToDraw(std::move(mesh), name);
}

}  // namespace

std::optional<gfx::Mesh> ReadMeshFromMemory(std::span<const uint8_t> bytes,
                                            InflatedMeshBudget& budget, ending::OwnChild* reader) {
  return ReadMesh(bytes, "a .x mesh", budget, reader);
}

std::string FileMeshName(const zkw_string& path) {
  return "the .x mesh " + sys::ToPath(path).string();
}

std::string RecordMeshName(const FileDataRecord& record) {
  return record.path.empty() ? "a .x mesh"
                             : "the .x mesh " + QuoteForLog(record.path, kLongestPathInALine);
}

std::optional<gfx::Mesh> ReadMeshFromFile(const zkw_string& path, InflatedMeshBudget& budget,
                                          ending::OwnChild* reader) {
  const std::filesystem::path file = sys::ToPath(path);
  const std::string name = FileMeshName(path);
  std::string reason;
  const FileRegion region = FileRegion::WholeFile(file, &reason);
  if (region.Empty()) {
    if (reason.empty()) reason = "the file is empty";
    ReportRefusal(name, reason);
    return std::nullopt;
  }
  return ReadMeshIn(region, name, budget, reader);
}

std::optional<gfx::Mesh> ReadMeshFromRecord(const FileDataRecord& record,
                                            InflatedMeshBudget& budget, ending::OwnChild* reader) {
  const std::string name = RecordMeshName(record);
  if (record.region.Empty()) return ReadMesh(record.bytes, name, budget, reader);
  return ReadMeshIn(record.region, name, budget, reader);
}

MeshBuffers MakeMeshBuffers(const gfx::Mesh& mesh, uint32_t stride) {
  if (CurrentDevice() == nullptr) return MeshBuffers();
  MeshUpload upload(MeshBytesOf(mesh, stride));
  upload.WriteSome(SIZE_MAX);
  return upload.Buffers();
}
