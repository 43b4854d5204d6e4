#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/archive/data_records.h"
#include "core/object/ds_iof_item.h"
#include "core/param/scaled_param.h"
#include "core/zkw_string.h"

// One background-music track of a scene's playlist: a sound file that the project names by its
// path or carries inside itself, with its own volume.
class DS_AudioFile : public DS_IOF_Item {
 public:
  static constexpr uint32_t kVersion = 2;

  DS_AudioFile() = default;
  // Deletes the copy SpillToTemp wrote (a music graph that streams it keeps its file open).
  ~DS_AudioFile() override;
  DS_AudioFile(const DS_AudioFile&) = delete;
  DS_AudioFile& operator=(const DS_AudioFile&) = delete;

  // "DS_AudioFile" version 2: name, the file record, the volume percent.
  bool Save(DS_IOF_Archive& archive) const override;
  // Version 1 has no volume: the track plays at 100 %.
  void ReadBody(DS_IOF_Archive& archive, uint32_t version);

  // Makes sure the track can be played from a file. A record that carries bytes keeps its path
  // when a file exists there (a folder does not count), and the bytes are dropped. Otherwise bytes
  // left in the project file stay there and play from it, so that a track of any size costs
  // nothing before it plays; bytes held in memory (a project read from memory) are written to a
  // new file of the player's temporary directory, which becomes the file played (also when
  // writing failed: the track then cannot play), and are dropped. The stored path stays: it
  // names the track.
  void SpillToTemp();
  // What plays: the bytes left in the project file, or the whole file of PlayPath.
  FileRegion PlaySource() const;
  // The file played when the record has no bytes left in the project file: the copy SpillToTemp
  // wrote, else the stored path.
  std::filesystem::path PlayPath() const;

  // The volume in percent; its scaled value is the factor the track plays at.
  UINTSclaleTo<float> volume{100, 0.01f, 0.0f};
  zkw_string name;
  FileDataRecord file;

 private:
  // The copy SpillToTemp wrote, or tried to write.
  std::optional<std::filesystem::path> copy_;
};
