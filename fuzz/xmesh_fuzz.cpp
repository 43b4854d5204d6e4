// Reads arbitrary bytes as .x data. The check the reader program makes before assimp runs here
// first, where the campaign sees which of its paths an input reaches (assimp, a system library
// built without coverage, shows none); data it passes goes through the loader's own steps to the
// reader program in its serve mode, started once for this process: each input is still read in
// a process of its own, so that assimp may crash on it without ending the fuzzer. The mesh is
// then prepared as the texture cache does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/gfx/mesh/mesh.h"
#include "platform/gfx/mesh/reader_process.h"
#include "platform/gfx/mesh/reader_server.h"
#include "platform/gfx/mesh/x_load.h"
#include "platform/gfx/mesh/x_reader/x_counts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reader refuses what the check refuses, before assimp reads anything.
  const gfx::xfile::CheckedX checked = gfx::xfile::CheckX({data, size});
  if (!checked.ok) return 0;
  // Inflated data passes as its compressed form did.
  if (!checked.inflated.empty() && !gfx::xfile::CheckX(checked.inflated).ok) std::abort();

  static gfx::xfile::ReaderServer server(gfx::xfile::ReaderProgram());
  const auto ask = [](std::span<const uint8_t> input, std::string* error) {
    return server.Ask(input, {}, error);
  };
  gfx::Mesh mesh;
  if (gfx::Failed(gfx::xfile::LoadMeshThrough(ask, {data, size}, &mesh))) return 0;
  gfx::ComputeNormals(mesh);
  gfx::OptimizeInplace(mesh, gfx::MeshOptimize::Compact | gfx::MeshOptimize::AttrSort);
  D3DXVECTOR3 center;
  float radius = 0;
  D3DXComputeBoundingSphere(&mesh.vertices[0].position, mesh.VertexCount(), sizeof(gfx::MeshVertex),
                            &center, &radius);
  return int(mesh.Indices16().size() % 2);
}
