#pragma once

#include <list>

#include "core/com_ref.h"
#include "core/link/ds_file_link.h"
#include "platform/gfx/texture.h"
#include "platform/math/d3dx_types.h"
#include "player/render/render_meshes.h"
#include "player/resources/mesh_buffers.h"
#include "player/resources/mesh_reading.h"

// The mesh of a link of the current document for a mesh of `stride` bytes a vertex, asked for the
// asking slide (TextureCache::LoadModelForLink): the record the project stores for the link, else
// its module's resource. Null without a document.
[[nodiscard]] MeshRequest AskMeshOfLink(const DS_MeshFile& link, uint32_t stride);

// The player's drawable mesh: the buffers of a loaded .x mesh (XYZ|NORMAL|TEX1, 32-byte
// vertices, 16-bit indices), the picture of stage 0 and a root node whose children, where used,
// are further placements. Copies share the buffers and the picture (see IndexedMesh for the
// node).
class MeshGeometry : public IndexedMesh {
 public:
  static constexpr uint32_t kStride = 32;

  MeshGeometry() = default;
  MeshGeometry(const MeshGeometry&) = default;
  MeshGeometry& operator=(const MeshGeometry&) = default;
  // The children of the root belong to whoever added them; the root's list is freed.
  ~MeshGeometry() = default;

  // Takes the buffers of `buffers` (the ones held before are released): vertex count, the
  // indexed and the non-indexed primitive count = the face count, a triangle list, the bounding
  // sphere. Always true.
  bool SetBuffers(MeshBuffers buffers);
  // Asks the current document's texture cache for the mesh of the link's stored record, or for
  // a link the project stores nothing for of a record that takes its bytes from the link's
  // module: every mesh of one source shares one vertex and one index buffer, read once while any
  // holds it (TextureCache::LoadModelForLink). The mesh is read off this thread: the buffers are
  // taken once it is (TakeReadMesh), and until then nothing is drawn. False without a document.
  [[nodiscard]] bool LoadMesh(const DS_MeshFile& link);
  // Takes the buffers of the mesh asked for once it has been read and they are whole (each call
  // writes what the frame has left of them, PendingMesh::MakeBuffers): true when they came now.
  bool TakeReadMesh();
  // A mesh was asked for and its buffers are not taken yet.
  bool Pending() const { return request && !taken; }
  // Holds `mesh` and takes its buffers once it has been read (TakeReadMesh); at once where they
  // are whole already. It writes none of them: an object made for a slide to come is made in
  // small steps beside the frames, and the frames write the buffers a few megabytes each.
  void SetPendingMesh(MeshRequest mesh);
  // The picture = the texture of the current frame of the picture link's textures, then
  // LoadMesh.
  [[nodiscard]] bool LoadMeshWithPicture(const DS_MeshFile& meshLink,
                                         const DS_ImageFileLink& pictureLink);
  // Deletes every child node of the root and empties its list.
  void DestroyTree();

  TransformNode& Root() { return node; }
  // Primitives to draw without indices (the face count once buffers are set).
  uint32_t& UnindexedPrimitiveCount() { return extra; }

  ComRef<gfx::Texture> picture;
  // The mesh asked for, held while this lives so that its slide keeps wanting it and every
  // holder of its source shares it; `taken` once its buffers are.
  MeshRequest request;
  bool taken = false;
  bool twoSided = false;
  float boundingRadius = 0.0f;
  D3DXVECTOR3 boundingCenter;
};

// A mesh drawn once at each node of a list; the nodes belong to the frame trees of the object
// that owns the part.
struct MeshPart : MeshGeometry {
  std::list<TransformNode*> placements;
};
