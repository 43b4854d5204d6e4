/*
 * Keeps a process-wide set of the living sounds so that one change of the primary volume reaches
 * them all. A sound joins the set in its constructor and leaves it in its destructor. SetVolume
 * and SetPrimaryVolume both end in Apply, which hands the combined level to the underlying buffer.
 */
#include "player/sound/sound_device.h"

#include <algorithm>
#include <set>

#include "platform/audio/decibels.h"

namespace {

struct Device {
  long primaryVolume = 0;
  std::set<DeviceSoundBuffer*> sounds;
};

// Lives to the end of the process: sounds may still be released during exit.
Device& TheDevice() {
  static Device* device = new Device;
  return *device;
}

}  // namespace

std::shared_ptr<DeviceSoundBuffer> DeviceSoundBuffer::Of(
    std::unique_ptr<audio::SoundBuffer> sound) {
  if (!sound) return nullptr;
  return std::shared_ptr<DeviceSoundBuffer>(new DeviceSoundBuffer(std::move(sound)));
}

DeviceSoundBuffer::DeviceSoundBuffer(std::unique_ptr<audio::SoundBuffer> sound)
    : sound_(std::move(sound)) {
  TheDevice().sounds.insert(this);
  // Takes up the primary volume set before this sound existed.
  Apply();
}

DeviceSoundBuffer::~DeviceSoundBuffer() {
  TheDevice().sounds.erase(this);
}

void DeviceSoundBuffer::SetVolume(long hundredthsDb) {
  volume_ = hundredthsDb;
  Apply();
}

void DeviceSoundBuffer::Apply() {
  const long sum = volume_ + TheDevice().primaryVolume;
  // Only the sum is clamped: an own volume of 500 under a primary of -800 plays at -300.
  sound_->SetVolume(std::clamp(sum, audio::kSilence, 0L));
}

void DeviceSoundBuffer::SetPrimaryVolume(long hundredthsDb) {
  Device& device = TheDevice();
  device.primaryVolume = std::clamp(hundredthsDb, audio::kSilence, 0L);
  for (DeviceSoundBuffer* sound : device.sounds)
    sound->Apply();
}

long DeviceSoundBuffer::PrimaryVolume() {
  return TheDevice().primaryVolume;
}
