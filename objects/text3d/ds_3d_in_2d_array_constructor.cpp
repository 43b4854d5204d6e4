/*
 * Stores the description of drifting instances, asks for its mesh and picture ahead of time and
 * makes the run-time object from a clone. Save and ReadBody go through the same fields in the same
 * order and end with the base record. CreateRuntimeObject lends both resource records to the clone
 * and takes them back, so that the description can be started again.
 */
#include "objects/text3d/ds_3d_in_2d_array_constructor.h"

#include <utility>

#include "objects/text3d/ds_3d_in_2d_array.h"
#include "player/render/mesh_geometry.h"
#include "player/resources/texture_cache.h"

// DS_IOF_Item is a virtual base, so this constructor initialises it itself; runtimeObject is not
// copied and stays null.
DS_3D_in_2D_array_Constructor::DS_3D_in_2D_array_Constructor(
    const DS_3D_in_2D_array_Constructor& other)
    : DS_IOF_Item(),
      DS_ABObj_Constructor(other),
      mesh(other.mesh),
      picture(other.picture),
      count(other.count),
      drift(other.drift) {}

bool DS_3D_in_2D_array_Constructor::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"DS_3D_in_2D_array_Constructor", kVersion);
  DS_IOF_Virtual& io = archive.io();
  io.WriteWideString(name);
  io.WriteUInt32(count.Value());
  io.WriteResourceRecord(mesh);
  io.WriteResourceRecord(picture);
  for (const MediaParamT<unsigned>* value :
       {&drift.size, &drift.speed, &drift.sway, &drift.swayFrequency, &drift.spin})
    io.WriteUInt32(value->Value());
  io.WriteUInt32(drift.Direction());
  return DS_ABObj_Constructor::Save(archive);
}

bool DS_3D_in_2D_array_Constructor::ReadBody(DS_IOF_Archive& archive, uint32_t /*version*/) {
  DS_IOF_Virtual& io = archive.io();
  io.ReadWideString(name);
  io.ReadUInt32(count.RawValue());
  io.ReadResourceRecord(mesh, kMeshFile);
  io.ReadResourceRecord(picture, kPictureFile);
  for (MediaParamT<unsigned>* value :
       {&drift.size, &drift.speed, &drift.sway, &drift.swayFrequency, &drift.spin})
    io.ReadUInt32(value->RawValue());
  uint32_t direction = 0;
  io.ReadUInt32(direction);
  // The setter also recomputes the drift and sway vectors, which are not in the record.
  drift.SetDirection(direction);
  return DS_ABObj_Constructor::ReadBody(archive, ReadBaseHeader(archive));
}

void DS_3D_in_2D_array_Constructor::AskAhead(
    std::vector<std::shared_ptr<const void>>& holds) const {
  if (TextureCache* cache = TextureCache::Current()) {
    holds.push_back(cache->LoadModelForLink(mesh, MeshGeometry::kStride));
    cache->AskAhead(picture);
  }
}

std::unique_ptr<ZKW_RenderObj> DS_3D_in_2D_array_Constructor::CreateRuntimeObject() {
  // The records are lent to the clone while its object is made from them rather than copied,
  // so that their bytes are held once; the description keeps them for the slide's next start.
  ResourceDataRecord storedMesh = std::exchange(mesh, {});
  ResourceDataRecord storedPicture = std::exchange(picture, {});
  // This must follow both exchanges: the copy constructor copies mesh and picture, which are empty
  // by now.
  auto clone = std::make_unique<DS_3D_in_2D_array_Constructor>(*this);
  clone->mesh = std::move(storedMesh);
  clone->picture = std::move(storedPicture);
  auto object = std::make_unique<DS_3D_in_2D_array>(std::move(clone));
  // The object's constructor has made its requests to the cache by now; the clone it owns is
  // reached through Description().
  mesh = std::exchange(object->Description().mesh, {});
  picture = std::exchange(object->Description().picture, {});
  return object;
}
