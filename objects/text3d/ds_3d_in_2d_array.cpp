#include "objects/text3d/ds_3d_in_2d_array.h"

#include <algorithm>

#include "core/list_limits.h"
#include "objects/text3d/ds_sream_anim.h"
#include "objects/text3d/frame_tree.h"
#include "player/render/matrix_values.h"
#include "player/resources/texture_cache.h"
#include "renderers/light/ds_2d_light.h"

DS_3D_in_2D_array::DS_3D_in_2D_array(std::unique_ptr<DS_3D_in_2D_array_Constructor> description)
    : DS_ABObj(std::move(description)),
      description_(static_cast<DS_3D_in_2D_array_Constructor*>(DS_ABObj::Description())) {
  DS_3D_in_2D_array_Constructor& d = *description_;
  d.runtimeObject = this;
  // A damaged count makes no more copies than a list of particles may hold. A copy holds its
  // node with its modifier and its place in the root's list.
  constexpr uint64_t kCopyBytes =
      sizeof(TransformNode) + sizeof(DS_LeafFallAnim) + 3 * sizeof(void*) + 3 * kHeapBlockBytes;
  const size_t copies =
      copiesBytes_.Fit(std::min<size_t>(d.count.Value(), kMaxParticlesPerList), kCopyBytes);
  for (size_t i = 0; i < copies; ++i) {
    auto node = std::make_unique<TransformNode>();
    node->modifier = std::make_unique<DS_LeafFallAnim>(&d.drift, 0.0f);
    AdoptChild(mesh_.Root(), std::move(node));  // deleted by DestroyTree
  }
  copiesBytes_.Hold(copies * kCopyBytes);
  if (TextureCache* cache = TextureCache::Current()) {
    mesh_.picture = cache->GetLinkTexture(d.picture).texture;
    mesh_.SetPendingMesh(cache->LoadModelForLink(d.mesh, MeshGeometry::kStride));
  }
  FitCopiesToTheMesh();
}

void DS_3D_in_2D_array::FitCopiesToTheMesh() {
  const D3DXVECTOR3 centre = mesh_.boundingCenter;
  for (TransformNode* node : mesh_.Root().children) {
    node->local = TranslationMatrix(-centre.x, -centre.y, -centre.z);
    if (auto* fall = dynamic_cast<DS_LeafFallAnim*>(node->modifier.get()))
      fall->boundingRadius = mesh_.boundingRadius;
  }
}

DS_3D_in_2D_array::~DS_3D_in_2D_array() {
  mesh_.DestroyTree();
}

void DS_3D_in_2D_array::Update(float localTime) {
  // The mesh is read off this thread: the copies take its size once it is.
  if (mesh_.TakeReadMesh()) FitCopiesToTheMesh();
  SharedDriftClock() = localTime;
  mesh_.Root().UpdateWorld(nullptr);
}

void DS_3D_in_2D_array::Draw(DS_2D_Light& renderer) {
  renderer.DrawFrameTree(mesh_);
}
