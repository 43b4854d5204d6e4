/*
 * Describes a butterfly as a two-part model: a body, and a wing mesh drawn at two nodes. Each copy
 * is a root node steered by AC_Butterfly with one child node per wing. The root's controller
 * writes the wing controllers' matrices through pointers that BuildFrameTree sets. The wings use
 * the base class's mesh and picture, the body its own pair.
 */
#include "objects/text3d/ds_butterfly_constructor.h"

#include "core/param/param_reads.h"
#include "objects/text3d/ac_butterfly.h"
#include "player/render/matrix_values.h"
#include "player/render/mesh_geometry.h"

DS_ButterflyConstructor::DS_ButterflyConstructor() {
  mesh = DS_MeshFile(u"glimres.dll", 69);
  size.SetValue(100);
  viewFlag = true;
}

bool DS_ButterflyConstructor::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"DS_ButterflyConstructor", kVersion);
  WriteImageLink(archive, bodyPicture);
  WriteFileLink(archive, bodyMesh);
  DS_IOF_Virtual& io = archive.io();
  io.WriteUInt32(spare1.Value());
  io.WriteUInt32(spare2.Value());
  io.WriteFloat(wingScale);
  return DS_3D_Obj_Ctrl::Save(archive);
}

bool DS_ButterflyConstructor::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  ReadFileLink(archive, bodyPicture);
  ReadFileLink(archive, bodyMesh);
  ReadChangedUInt32(archive, spare1);
  ReadChangedUInt32(archive, spare2);
  // Version 1 records hold no wing scale; the field then keeps the value it had.
  if (version > 1) archive.io().ReadFloat(wingScale);
  return DS_3D_Obj_Ctrl::ReadBody(archive, ReadBaseHeader(archive));
}

void DS_ButterflyConstructor::LoadParts(std::vector<MeshPart>& parts) {
  // The order is fixed by AttachRootsAndChildren: part 0 is drawn at the roots, so it is the body,
  // and part 1 at their children, the wings.
  parts.resize(2);
  LoadPart(parts[0], bodyMesh, bodyPicture, false);
  LoadPart(parts[1], mesh, picture, true);
}

void DS_ButterflyConstructor::AskAhead(std::vector<std::shared_ptr<const void>>& holds) const {
  DS_3D_Obj_Ctrl::AskAhead(holds);
  if (MeshRequest asked = AskMeshOfLink(bodyMesh, MeshGeometry::kStride)) holds.push_back(asked);
}

void DS_ButterflyConstructor::AttachControllers(std::list<TransformNode*>& roots,
                                                std::vector<MeshPart>& parts) {
  AttachRootsAndChildren(roots, parts);
}

FrameTree DS_ButterflyConstructor::BuildFrameTree() {
  FrameTree root(new TransformNode);
  root->local = ScalingMatrix(0.5f, 0.5f, 0.5f) * RotationYDegrees(90.0f);
  auto steering = std::make_unique<AC_Butterfly>(this);
  // The reference is taken before the move empties the pointer; the controller itself stays where
  // it is.
  AC_Butterfly& butterfly = *steering;
  root->modifier = std::move(steering);
  for (AC_ButterflyWing** wing : {&butterfly.wing1, &butterfly.wing2}) {
    auto node = std::make_unique<TransformNode>();
    node->local = ScalingMatrix(wingScale, wingScale, wingScale);
    // The node owns the controller; the butterfly keeps a plain pointer, taken before ownership
    // moves.
    auto controller = std::make_unique<AC_ButterflyWing>();
    *wing = controller.get();
    node->modifier = std::move(controller);
    AdoptChild(*root, std::move(node));
  }
  return root;
}

std::unique_ptr<DS_3D_Obj_Ctrl> DS_ButterflyConstructor::Clone() const {
  return std::make_unique<DS_ButterflyConstructor>(*this);
}
