/*
 * Keeps, for each GUID, one live object as the findable entry and a line of earlier holders behind
 * it. Entering, bringing forward and leaving move objects between the two, so an entered object is
 * either the holder or in the line. A line that becomes empty is removed, which lets the leaving
 * code take its last element without a test. The pointers are not owned, so an object must leave
 * before it dies.
 */
#include "core/scene/runtime_object_map.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

// Builds the bytes by shifting, whatever the machine's byte order: Data1 0x11223344 gives 44 33 22
// 11.
std::array<uint8_t, 16> StoredBytes(const GUID& g) {
  std::array<uint8_t, 16> bytes{};
  for (int i = 0; i < 4; ++i)
    bytes[i] = static_cast<uint8_t>(g.Data1 >> (8 * i));
  for (int i = 0; i < 2; ++i)
    bytes[4 + i] = static_cast<uint8_t>(g.Data2 >> (8 * i));
  for (int i = 0; i < 2; ++i)
    bytes[6 + i] = static_cast<uint8_t>(g.Data3 >> (8 * i));
  std::memcpy(bytes.data() + 8, g.Data4.data(), 8);
  return bytes;
}

// Set when the map is destroyed at exit; a trivially destructible flag stays readable after.
bool g_mapDestroyed = false;

struct MapHolder {
  RuntimeObjectMap map;
  // Under each GUID, the live objects that held its entry before the one that holds it now, the
  // latest last.
  std::map<GUID, std::vector<DS_ABObj*>, GuidByteOrder> waiting;
  ~MapHolder() { g_mapDestroyed = true; }
};

// The flag is tested before the static is touched, because using the holder after its destruction
// would be undefined.
MapHolder* Holder() {
  if (g_mapDestroyed) return nullptr;
  static MapHolder holder;
  return &holder;
}

}  // namespace

bool GuidByteOrder::operator()(const GUID& a, const GUID& b) const {
  // Arrays compare element by element, so Data1 0x00000100 (00 01 00 00) sorts before 0x00000001
  // (01 00 00 00).
  return StoredBytes(a) < StoredBytes(b);
}

RuntimeObjectMap* GetRuntimeObjectMap() {
  MapHolder* holder = Holder();
  return holder != nullptr ? &holder->map : nullptr;
}

void EnterRuntimeObject(const GUID& guid, DS_ABObj* object) {
  MapHolder* holder = Holder();
  if (holder == nullptr) return;
  // A missing key is created with a null entry, which must not be put in line; entering the same
  // object twice changes nothing.
  DS_ABObj*& entry = holder->map[guid];
  if (entry != nullptr && entry != object) holder->waiting[guid].push_back(entry);
  entry = object;
}

void BringRuntimeObjectForward(const GUID& guid, DS_ABObj* object) {
  MapHolder* holder = Holder();
  if (holder == nullptr) return;
  const auto entry = holder->map.find(guid);
  if (entry == holder->map.end() || entry->second == object) return;
  const auto waiting = holder->waiting.find(guid);
  // An object that is not waiting under this GUID cannot take the entry. If A, B and C entered in
  // turn, bringing A forward makes the line B, C; when A then leaves, C holds the entry again.
  if (waiting == holder->waiting.end() || std::erase(waiting->second, object) == 0) return;
  waiting->second.push_back(entry->second);
  entry->second = object;
}

void LeaveRuntimeObject(const GUID& guid, DS_ABObj* object) {
  MapHolder* holder = Holder();
  if (holder == nullptr) return;
  const auto waiting = holder->waiting.find(guid);
  const auto entry = holder->map.find(guid);
  if (entry != holder->map.end() && entry->second == object) {
    if (waiting == holder->waiting.end()) {
      holder->map.erase(entry);
      return;
    }
    entry->second = waiting->second.back();
    waiting->second.pop_back();
  } else if (waiting != holder->waiting.end()) {
    // The entry belongs to another object, so only the place in the line is given up.
    std::erase(waiting->second, object);
  }
  if (waiting != holder->waiting.end() && waiting->second.empty()) holder->waiting.erase(waiting);
}

DS_ABObj* FindRuntimeObject(const GUID& guid) {
  RuntimeObjectMap* map = GetRuntimeObjectMap();
  if (map == nullptr) return nullptr;
  auto it = map->find(guid);
  return it != map->end() ? it->second : nullptr;
}
