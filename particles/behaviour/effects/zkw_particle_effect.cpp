/*
 * Writes and reads the closing part of an effect's record, field for field in the same order.
 */
#include "particles/behaviour/effects/zkw_particle_effect.h"

bool ZKW_ParticlSystem_Effect::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_ParticlSystem_Effect", 3);
  archive.io().WriteWideString(name);
  archive.io().WriteWideString(zkw_string());
  archive.io().WriteBool(useClockTime);
  return true;
}

bool ZKW_ParticlSystem_Effect::ReadFields(DS_IOF_Archive& archive, uint32_t version) {
  archive.io().ReadWideString(name);
  // The link name must be read though nothing keeps it, or the clock flag would come from its
  // bytes.
  if (version > 1) {
    zkw_string linkName;
    archive.io().ReadWideString(linkName);
  }
  if (version > 2) archive.io().ReadBool(useClockTime);
  return true;
}
