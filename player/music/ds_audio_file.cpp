/*
 * Stores one playlist track and settles what it plays from: the stored path, a temporary copy, or
 * a region left in the project file. SpillToTemp makes that choice, so it runs before PlaySource
 * is asked.
 */
#include "player/music/ds_audio_file.h"

#include <system_error>

#include "core/param/param_reads.h"
#include "platform/sys/file_paths.h"
#include "platform/sys/temp_directory.h"

DS_AudioFile::~DS_AudioFile() {
  if (copy_) sys::TempDirectory::Player().Remove(*copy_);
}

bool DS_AudioFile::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"DS_AudioFile", kVersion);
  archive.io().WriteWideString(name);
  archive.io().WriteFileData(file);
  archive.io().WriteUInt32(volume.Value());
  return true;
}

void DS_AudioFile::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  archive.io().ReadWideString(name);
  archive.io().ReadFileData(file, kMusicFile);
  // A version 1 record ends with the file data; reading on would take bytes of the next record.
  if (version > 1) ReadChangedUInt32(archive, volume);
}

void DS_AudioFile::SpillToTemp() {
  if (!file.Carries()) return;
  // Only a file counts: a folder at the stored path cannot be played.
  std::error_code error;
  if (std::filesystem::is_regular_file(sys::ToPath(file.path), error)) {
    file.DropBytes();
    return;
  }
  // Data carried without bytes in memory stays in the project file, and PlaySource answers its
  // region.
  if (file.bytes.empty()) return;
  copy_ = sys::TempDirectory::Player().Write(file.path, file.bytes).path;
  file.DropBytes();
}

FileRegion DS_AudioFile::PlaySource() const {
  return file.region.Empty() ? FileRegion::WholeFile(PlayPath()) : file.region;
}

std::filesystem::path DS_AudioFile::PlayPath() const {
  return copy_ ? *copy_ : sys::ToPath(file.path);
}
