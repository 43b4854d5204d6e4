/*
 * Loads a sound by decoding its whole file into memory and handing the samples to the playback
 * object.
 */
#include "platform/audio/decoded_track.h"

#include "platform/audio/decoded_sound.h"
#include "platform/audio/pcm_decoder.h"
#include "platform/audio/region_stream.h"

namespace audio {

LoadResult DecodedTrack::Load(const FileRegion& file) {
  playback_.SetSamples({});
  // Comes before decoding, because Decode converts to the form the device reports.
  if (!EnsureAudioDevice()) return LoadResult::NoDevice;
  std::unique_ptr<PcmDecoder> decoder = OpenSound(RwPtr(OpenRegionStream(file)));
  if (!decoder) return LoadResult::Unreadable;
  DecodedSound::Decoding decoded = DecodedSound::Decode(*decoder, SoundBudget::Process());
  if (decoded.result == LoadResult::Loaded) playback_.SetSamples(std::move(decoded.sound));
  return decoded.result;
}

}  // namespace audio
