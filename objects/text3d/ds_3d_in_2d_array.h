#pragma once

#include <memory>

#include "core/scene/ds_abobj.h"
#include "core/scene/slide_budget.h"
#include "objects/text3d/ds_3d_in_2d_array_constructor.h"
#include "player/render/mesh_geometry.h"

// The run-time object of drifting instances: one mesh whose root has one child node per copy,
// each moved by a DS_LeafFallAnim; the renderer draws the mesh at every child, both faces.
class DS_3D_in_2D_array : public DS_ABObj {
 public:
  // Takes the clone and points it back at this object; takes the picture and asks for the mesh
  // of the clone's records and makes the copies once: as many as the count, at most
  // kMaxParticlesPerList and what the slide's budget takes (later changes of the count change
  // nothing).
  explicit DS_3D_in_2D_array(std::unique_ptr<DS_3D_in_2D_array_Constructor> description);
  // Deletes the copies' nodes with their controllers, then the mesh goes.
  ~DS_3D_in_2D_array() override;

  // Takes the mesh once it has been read, stores the local time in the drift clock shared by
  // every copy, then updates the copies.
  void Update(float localTime) override;
  // The first copies the frame's budget affords; a frame that affords none of a read mesh's
  // copies says so on stderr, once for the object.
  void Draw(DS_2D_Light& renderer) override;

  DS_3D_in_2D_array_Constructor& Description() const { return *description_; }
  const MeshGeometry& Mesh() const { return mesh_; }

 private:
  // Each copy's node centred on the mesh and scaled to its size (none before it is read).
  void FitCopiesToTheMesh();

  DS_3D_in_2D_array_Constructor* description_;
  MeshGeometry mesh_;
  // What the copies hold of the slide's budget.
  BudgetShare copiesBytes_;
};
