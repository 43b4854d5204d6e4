#pragma once

#include "core/archive/file_region.h"

#include "platform/audio/load_result.h"

namespace audio {

// What a music graph plays its file on, decoded while it plays: the mixer's music player
// (MusicStream) or a mixer channel of its own (StreamedTrack). Each is made with a hook that runs
// on the audio thread when the track plays to its end by itself (not when stopped). Main thread
// only otherwise.
class TrackOutput {
 public:
  virtual ~TrackOutput() = default;

  // Replaces the track before with the sound file whose bytes `file` is; stopped at its start.
  virtual LoadResult Load(const FileRegion& file) = 0;
  virtual bool Loaded() const = 0;

  // Plays once from the current position (from the start when it is at the end).
  virtual void Play() = 0;
  // Stops where the track is.
  virtual void Stop() = 0;
  // Moves to the start; a track that plays goes on from there.
  virtual void Rewind() = 0;
  // In seconds; the position is the duration once the track has played to its end.
  virtual double Duration() const = 0;
  virtual double Position() const = 0;

  // Attenuation and balance in hundredths of a decibel.
  virtual void SetVolume(long hundredthsDb) = 0;
  virtual void SetBalance(long hundredthsDb) = 0;
};

}  // namespace audio
