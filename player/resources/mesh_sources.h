#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/archive/data_records.h"
#include "player/resources/mesh_loading.h"
#include "player/resources/mesh_reading.h"

// What the meshes of a texture cache are read from (MeshReading): how each is read and how large
// it is, and a key that says what its bytes are, so that one file, one stretch of the project file
// or one module's resource is read once however many objects name it.

// The mesh a record carries (its bytes, or the stretch of the project file they lie in) or, with
// nothing carried, the file its path names; read with `budget` (ReadMeshFromRecord,
// ReadMeshFromFile).
MeshSource RecordMeshSource(const ResourceDataRecord& record, InflatedMeshBudget& budget);
// Its key: the file's path, the stretch (the opened file, its offset and size), or the bytes (their
// size and a hash of them).
std::string RecordMeshKey(const ResourceDataRecord& record);
// .x data in memory (a module's resource, the player's own) that lines call `name`, read with
// `budget` (ReadMeshFromMemory).
MeshSource MemoryMeshSource(std::string name, std::vector<uint8_t> bytes,
                            InflatedMeshBudget& budget);
// The keys of a module's resource and of the player's own mesh of `id`.
std::string ModuleMeshKey(const zkw_string& module, uint32_t id);
std::string OwnMeshKey(uint16_t id);
// The mesh of `first`, else that of `then`, in one reading; and its key.
MeshSource FirstOf(MeshSource first, MeshSource then);
std::string FirstOfKey(const std::string& first, const std::string& then);
