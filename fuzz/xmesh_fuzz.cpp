// Reads arbitrary bytes as .x data and prepares the mesh as the texture cache does. The data goes
// through the loader's own steps to the reader program in its serve mode (built without
// sanitizers, fuzz/CMakeLists.txt), started once for this process instead of once for each
// input: each input is still read in a process of its own, so that assimp may crash on it
// without ending the fuzzer.
#include <cstddef>
#include <cstdint>

#include "platform/gfx/mesh/mesh.h"
#include "platform/gfx/mesh/reader_server.h"
#include "platform/gfx/mesh/x_load.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Each reading may take as much memory as the fuzzer itself (-rss_limit_mb=2048).
  static gfx::xfile::ReaderServer server(SCENE_X_READER_FUZZ_PATH, size_t(2) << 30);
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
