#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/archive/data_records.h"
#include "core/zkw_string.h"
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

 private:
  size_t left_ = kMaxInflatedMeshesPerProject;
};

// Loads a .x mesh into `out`: vertices of position, normal and texture coordinates (32 bytes),
// normals computed from the faces, faces grouped by material and unused vertices dropped,
// 16-bit indices and the bounding sphere. The buffers are managed and write-only; the vertex
// buffer holds `stride` bytes per vertex (every caller passes 32). A mesh that cannot be loaded,
// or whose vertices 16-bit indices cannot reach, leaves `out` empty, as does the lack of a
// device (then nothing is read). Compressed data is inflated here first, only counted, up to the
// smaller of its own bound and what `budget` has left; what it inflated to is taken from
// `budget` whether it passes or not, so that refused meshes add up too. .x data that cannot be
// loaded (damaged, refused for a count its bytes cannot hold, for passing a bound or for
// needing more than the reader's memory) is reported in one line on stderr that names it ("a .x
// mesh" here), once for the same line.
void LoadMeshFromMemory(std::span<const uint8_t> bytes, uint32_t stride, InflatedMeshBudget& budget,
                        MeshBuffers& out);
// The same for a file named by a stored path; a file larger than the reader's memory is refused
// (with its line) before it is read.
void LoadMeshFromFile(const zkw_string& path, uint32_t stride, InflatedMeshBudget& budget,
                      MeshBuffers& out);
// The same for the .x data a record carries: its bytes, or those it left in the project file,
// which are read now, and refused as a file is when the reader could not hold them. Lines name
// the mesh by the record's stored path.
void LoadMeshFromRecord(const FileDataRecord& record, uint32_t stride, InflatedMeshBudget& budget,
                        MeshBuffers& out);

// Steps of the loaders: the mesh's 16-bit indices into a new index buffer of out, and its
// vertices (`stride` bytes each, the part past the 32 bytes of a vertex zero) into a new vertex
// buffer. Each releases the buffer it replaces; false when the buffer cannot be made.
bool CopyMeshIndices(const gfx::Mesh& mesh, MeshBuffers& out);
bool CopyMeshVertices(const gfx::Mesh& mesh, uint32_t stride, MeshBuffers& out);
