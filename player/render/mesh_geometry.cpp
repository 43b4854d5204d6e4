/*
 * Loads a mesh in two steps: a request is asked of the current document's cache, and its buffers
 * are taken once they have been read and made. SetPendingMesh stores the request and tries the
 * take where the buffers are whole; otherwise TakeReadMesh has to be called again until it answers
 * true.
 */
#include "player/render/mesh_geometry.h"

#include <utility>

#include "player/document/doc_res_manager.h"
#include "player/resources/module_resources.h"

bool MeshGeometry::SetBuffers(MeshBuffers buffers) {
  vertices.buffer = std::move(buffers.vertexBuffer);
  vertices.locked = nullptr;
  vertices.count = buffers.vertexCount;
  indices = std::move(buffers.indexBuffer);
  primitiveCount = buffers.faceCount;
  extra = buffers.faceCount;
  primitiveType = gfx::PrimitiveType::TriangleList;
  boundingRadius = buffers.radius;
  boundingCenter = buffers.center;
  return true;
}

// The list holds plain pointers, and copies of this mesh hold the same ones, so after this call no
// copy may use or delete its children.
void MeshGeometry::DestroyTree() {
  for (TransformNode* child : node.children)
    delete child;
  node.children.clear();
}

MeshRequest AskMeshOfLink(const DS_MeshFile& link, uint32_t stride) {
  DS_DocResManager* document = CurrentDocument();
  if (document == nullptr) return nullptr;
  std::vector<ResourceDataRecord>& records = document->resourceRecords[link.Key()];
  // The record added here stays in the document's list, so a later ask for the same link finds it
  // and does not load from the module again.
  if (records.empty()) {
    // A link the project stores nothing for: its module's resource. A module without one leaves
    // the record empty, and the loading below finds what stands in for it.
    records.push_back(LinkRecordOf(link));
    (void)LoadFromModule(records.back());
  }
  return document->Cache().LoadModelForLink(records.front(), stride);
}

bool MeshGeometry::LoadMesh(const DS_MeshFile& link) {
  MeshRequest asked = AskMeshOfLink(link, kStride);
  if (!asked) return false;
  SetPendingMesh(std::move(asked));
  return true;
}

void MeshGeometry::SetPendingMesh(MeshRequest mesh) {
  request = std::move(mesh);
  // Cleared before the take below, which refuses while it is set.
  taken = false;
  if (request && request->Whole()) (void)TakeReadMesh();
}

bool MeshGeometry::TakeReadMesh() {
  // The order matters: MakeBuffers is reached only for a request that has been read and not yet
  // taken. False can simply mean that a later call has to go on.
  if (!request || taken || !request->Read() || !request->MakeBuffers()) return false;
  SetBuffers(request->Buffers());
  taken = true;
  return true;
}

bool MeshGeometry::LoadMeshWithPicture(const DS_MeshFile& meshLink,
                                       const DS_ImageFileLink& pictureLink) {
  if (DS_DocResManager* document = CurrentDocument()) {
    picture = document->GetImageTextures(pictureLink).CurrentTexture();
  }
  return LoadMesh(meshLink);
}
