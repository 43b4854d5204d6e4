#pragma once

namespace audio {

// How loading a sound ended.
enum class LoadResult {
  Loaded,
  NoDevice,    // there is no audio device: nothing plays, whatever the file holds
  Unreadable,  // missing, not decodable, or of a rate or a number of channels the player refuses
  TooLarge,    // decoded it would pass the bound of one sound (SoundBudget::PerSound)
  OverBudget,  // decoded it would pass what is left of the bound of all sounds (SoundBudget::Total)
  TooManyStreams,  // as many sound files as the player streams at once stream already
};

}  // namespace audio
