#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/archive/data_records.h"
#include "core/zkw_string.h"
#include "platform/ending/own_children.h"
#include "platform/gfx/mesh/mesh.h"
#include "player/resources/mesh_buffers.h"

// What the compressed .x meshes of one project may inflate to together. Each mesh is read in a
// reader process of its own, whose bound (gfx::xfile::kMaxInflatedMesh) keeps it from taking
// seconds and the reader's memory; this keeps many of them from adding up, one after the other.
// No real project comes near it: it holds 24 of the largest meshes the player draws.
inline constexpr size_t kMaxInflatedMeshesPerProject = size_t(256) << 20;

// What is left of kMaxInflatedMeshesPerProject for one project's meshes; its texture cache
// holds it.
class InflatedMeshBudget {
 public:
  size_t Left() const { return left_; }
  void Take(size_t bytes) { left_ -= std::min(bytes, left_); }
  // Gives back what a reading took that was cut short: it is taken again when it is read again.
  void GiveBack(size_t bytes) { left_ = std::min(left_ + bytes, kMaxInflatedMeshesPerProject); }

 private:
  size_t left_ = kMaxInflatedMeshesPerProject;
};

// Reads a .x mesh to draw: vertices of position, normal and texture coordinates, normals computed
// from the faces, faces grouped by material and unused vertices dropped, for 16-bit indices.
// Nothing for a mesh that cannot be loaded or whose vertices 16-bit indices cannot reach.
// Compressed data is inflated here first, only counted, up to the smaller of its own bound and
// what `budget` has left; what it inflated to is taken from `budget` whether it passes or not, so
// that refused meshes add up too. .x data that cannot be loaded (damaged, refused for a count its
// bytes cannot hold, for passing a bound, for needing more than the reader's memory or for more
// vertices than 16-bit indices reach) is reported in one line on stderr that names it ("a .x mesh"
// here), once for the same line.
// The reader runs as `reader`'s child when one is given (MeshReading), which may kill it: a reading
// cut short that way says nothing and gives back to `budget` what it took. Safe on any thread;
// the buffers are made from the result on the device's thread (MeshUpload).
std::optional<gfx::Mesh> ReadMeshFromMemory(std::span<const uint8_t> bytes,
                                            InflatedMeshBudget& budget,
                                            ending::OwnChild* reader = nullptr);
// The same for a file named by a stored path, which the reader reads where it lies: a file that
// cannot be opened, is no regular file, or is larger than the reader's memory is left out with
// its line, which says why, before anything of it is read.
std::optional<gfx::Mesh> ReadMeshFromFile(const zkw_string& path, InflatedMeshBudget& budget,
                                          ending::OwnChild* reader = nullptr);
// The same for the .x data a record carries: its bytes, or those it left in the project file,
// which the reader reads where they lie. Lines name the mesh by the record's stored path.
std::optional<gfx::Mesh> ReadMeshFromRecord(const FileDataRecord& record,
                                            InflatedMeshBudget& budget,
                                            ending::OwnChild* reader = nullptr);
// How the lines of ReadMeshFromFile and ReadMeshFromRecord name the mesh.
std::string FileMeshName(const zkw_string& path);
std::string RecordMeshName(const FileDataRecord& record);
// The buffers of a read mesh made at once (MeshUpload written whole): the vertex buffer holds
// `stride` bytes per vertex (every caller passes 32), managed and write-only, with the counts and
// the bounding sphere. Empty without a device, or when a buffer cannot be made. Device's thread
// only.
MeshBuffers MakeMeshBuffers(const gfx::Mesh& mesh, uint32_t stride);
