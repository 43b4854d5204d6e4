/*
 * Counts the bytes written in the current frame in one static record, tagged with the device's
 * number and present count. Left and Take both go through Current, which starts a fresh count once
 * either tag differs.
 */
#include "player/resources/file_writes.h"

#include <algorithm>
#include <cstdint>

#include "platform/gfx/device.h"
#include "player/device/device_values.h"

namespace {

struct FrameWrites {
  uint64_t device = 0;  // its Number, 0 for none
  uint64_t presented = 0;
  size_t written = 0;
};

FrameWrites& Writes() {
  static FrameWrites writes;
  return writes;
}

// The writes of the current device's current frame.
FrameWrites& Current() {
  FrameWrites& writes = Writes();
  const gfx::Device* device = CurrentDevice();
  const uint64_t number = device != nullptr ? device->Number() : 0;
  const uint64_t presented = device != nullptr ? device->Presented() : 0;
  if (writes.device != number || writes.presented != presented) writes = {number, presented, 0};
  return writes;
}

}  // namespace

void FileWrites::NextFrame() {
  Current().written = 0;
}

size_t FileWrites::Left() {
  if (CurrentDevice() == nullptr) return SIZE_MAX;
  // Take may push the total past kAFrame; the inner min then makes this 0 instead of wrapping.
  return kAFrame - std::min(kAFrame, Current().written);
}

void FileWrites::Take(size_t bytes) {
  FrameWrites& writes = Current();
  // Stops at SIZE_MAX, so a huge write cannot wrap the total back to a small one.
  writes.written += std::min(bytes, SIZE_MAX - writes.written);
}
