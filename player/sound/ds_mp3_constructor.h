#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/archive/data_records.h"
#include "platform/audio/music_graph.h"
#include "player/sound/ds_sound_ctrl.h"

// A sound object that plays a sound file (MP3, Ogg Vorbis or WAVE), streamed on a graph of its
// own: what it holds does not grow with the file's length. Bytes that the project file carries,
// and a file named by its stored path, play from where they lie; only bytes held in memory (a
// project read from memory) are copied to a file of the object's own in the player's temporary
// directory, which plays, and goes when the sound is released.
// The sound starts from its beginning whenever the timeline shows the object and the sound is not
// playing, and stops at its end or when the timeline hides the object: it repeats for as long as
// the object is shown.
//
// Record "DS_MP3_Constructor" version 1: the file record (UInt32 size, bytes, WideString path),
// then the "DS_Sound_Ctrl" record.
class DS_MP3_Constructor : public DS_Sound_Ctrl {
 public:
  static constexpr uint32_t kVersion = 1;

  DS_MP3_Constructor() = default;
  // The description and the file record; the copy has no graph and no temporary copy.
  DS_MP3_Constructor(const DS_MP3_Constructor& other);
  // Releases the graph and deletes the temporary copy.
  ~DS_MP3_Constructor() override;

  bool Save(DS_IOF_Archive& archive) const override;
  void ReadBody(DS_IOF_Archive& archive, uint32_t version);

  // Makes the graph, loads the sound (stopped) and takes the length its file states in whole
  // seconds; the length also becomes the shown time a new random timeline gets. A sound that
  // cannot be had (no file, one that cannot be read or decoded) or that would pass the number of
  // sounds streamed at once is not loaded: one line on stderr says so.
  void LoadMedia() override;
  // Releases the graph and deletes the temporary copy.
  void ReleaseMedia() override;
  void StopPlayback() override;
  void UpdatePlayback(float time) override;
  std::unique_ptr<DS_Sound_Ctrl> Clone() const override;

  // The sound file's stored path and, when the project carries it, its bytes.
  FileDataRecord file;

  const audio::MusicGraph* Graph() const { return graph_.get(); }
  // The copy of bytes held in memory; empty for any other sound.
  const std::filesystem::path& TempPath() const { return tempPath_; }

 private:
  // What the graph loads: the bytes left in the project file, the file at the stored path, or the
  // copy of bytes held in memory (made now); nothing, with the reason in `why`, when none can be
  // had.
  std::optional<FileRegion> SoundSource(std::string& why);

  std::unique_ptr<audio::MusicGraph> graph_;
  std::filesystem::path tempPath_;
};
