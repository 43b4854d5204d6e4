#pragma once

#include <map>

#include "core/guid.h"

class DS_ABObj;

// Orders GUIDs by their 16 stored bytes compared as unsigned bytes from the first (the fields
// are little-endian, so this is not the order of the field values).
struct GuidByteOrder {
  bool operator()(const GUID& a, const GUID& b) const;
};

// The process-wide map from GUID to live run-time object, through which objects find each other
// (group links, dependent timelines, brushes that copy another object's picture). It does not own
// the objects: every DS_ABObj made from a description enters itself and leaves when destroyed
// (EnterRuntimeObject, LeaveRuntimeObject). Main thread only.
using RuntimeObjectMap = std::map<GUID, DS_ABObj*, GuidByteOrder>;

// The map; null once it has been destroyed at process exit, so that objects destroyed later
// leave it alone.
RuntimeObjectMap* GetRuntimeObjectMap();

// The live object under `guid`, or null (also for the zero GUID when nothing holds it).
DS_ABObj* FindRuntimeObject(const GUID& guid);

// `object` enters the map under `guid`: it takes the entry, and an object that held it waits
// behind it. Without a map (at process exit) nothing happens.
void EnterRuntimeObject(const GUID& guid, DS_ABObj* object);
// `object`, which entered under `guid` and lives, takes the entry again: the object that holds it
// waits behind it. The slide that shows brings its objects forward, so that its own are found
// before those of the slide made to follow it, which entered later.
void BringRuntimeObjectForward(const GUID& guid, DS_ABObj* object);
// `object` leaves the entry it made under `guid`: the latest object that waits behind it, and
// still lives, takes the entry again, so that slides made and let go in any order leave every
// live object findable. An object that waits leaves its place in the line.
void LeaveRuntimeObject(const GUID& guid, DS_ABObj* object);
