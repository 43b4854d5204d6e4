#include "platform/audio/decoded_track.h"

#include "platform/audio/music_stream.h"
#include "platform/audio/region_stream.h"
#include "platform/audio/riff_reader.h"

namespace audio {

LoadResult DecodedTrack::Load(const FileRegion& file) {
  playback_.SetSamples(nullptr);
  if (!EnsureAudioDevice()) return LoadResult::NoDevice;
  if (!HasPlayableRate(file)) return LoadResult::Unreadable;
  // The mixer decodes a file whole however long it is: its length, which opening it as music
  // tells without decoding it, decides first.
  {
    const MusicPtr probe = OpenMusic(file);
    if (!probe) return LoadResult::Unreadable;
    if (DecodedBytes(Mix_MusicDuration(probe.get())) > kMaxDecodedBytes)
      return LoadResult::TooLarge;
  }
  SDL_RWops* rw = OpenRegionStream(file);
  if (!rw) return LoadResult::Unreadable;
  // The stream is closed here: the mixer does not close it when it cannot decode the data.
  ChunkPtr chunk(Mix_LoadWAV_RW(rw, 0));
  SDL_RWclose(rw);
  if (!chunk) return LoadResult::Unreadable;
  playback_.SetSamples(std::move(chunk));
  return LoadResult::Loaded;
}

}  // namespace audio
