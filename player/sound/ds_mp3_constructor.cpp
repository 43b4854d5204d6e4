/*
 * Streams one sound file on a graph that lives from LoadMedia to ReleaseMedia. SoundSource picks
 * where the bytes come from and may leave a temporary copy in tempPath_, which ReleaseMedia
 * deletes. The graph is polled: UpdatePlayback compares its state with the timeline's at each
 * update and starts, rewinds or stops it.
 */
#include "player/sound/ds_mp3_constructor.h"

#include "core/float_to_int.h"
#include "platform/sys/file_paths.h"
#include "platform/sys/temp_directory.h"
#include "player/sound/sound_levels.h"

DS_MP3_Constructor::DS_MP3_Constructor(const DS_MP3_Constructor& other)
    : DS_IOF_Item(), DS_Sound_Ctrl(other), file(other.file) {}

DS_MP3_Constructor::~DS_MP3_Constructor() {
  ReleaseMedia();
}

void DS_MP3_Constructor::ReleaseMedia() {
  // The graph goes first, since it may still be streaming from the file removed next.
  graph_.reset();
  if (!tempPath_.empty()) sys::TempDirectory::Player().Remove(tempPath_);
  // Emptied so that a second release, such as the destructor's, removes nothing.
  tempPath_.clear();
}

bool DS_MP3_Constructor::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"DS_MP3_Constructor", kVersion);
  archive.io().WriteFileData(file);
  return DS_Sound_Ctrl::Save(archive);
}

void DS_MP3_Constructor::ReadBody(DS_IOF_Archive& archive, uint32_t) {
  archive.io().ReadFileData(file, kSoundFile);
  DS_Sound_Ctrl::ReadBody(archive, ReadBaseHeader(archive));
}

std::optional<FileRegion> DS_MP3_Constructor::SoundSource(std::string& why) {
  if (!file.region.Empty()) return file.region;
  if (file.bytes.empty()) {
    if (file.path.empty()) {
      why = "it names no file";
      return std::nullopt;
    }
    std::shared_ptr<const ReadOnlyFile> opened = ReadOnlyFile::Open(sys::ToPath(file.path), &why);
    if (!opened) return std::nullopt;
    if (opened->Size() == 0) {
      why = "its file is empty";
      return std::nullopt;
    }
    // Taken before the move, which empties the pointer.
    const uint64_t size = opened->Size();
    return FileRegion(std::move(opened), 0, size);
  }
  // A copy of its own, under a unique name: objects that carry the same bytes never share one.
  const sys::TempFile copy = sys::TempDirectory::Player().Write(file.path, file.bytes);
  // Kept before the check, so that ReleaseMedia also removes a copy that was only partly written.
  tempPath_ = copy.path;
  if (!copy.written) {
    why = "its bytes cannot be written to the temporary folder";
    return std::nullopt;
  }
  return FileRegion::WholeFile(tempPath_);
}

void DS_MP3_Constructor::LoadMedia() {
  ReleaseMedia();
  graph_ = std::make_unique<audio::MusicGraph>(audio::MusicGraph::Output::OwnChannel);
  std::string why;
  if (const std::optional<FileRegion> source = SoundSource(why)) {
    ReportNotPlayed(file.path, graph_->RenderFile(*source));
  } else {
    ReportNotPlayed(file.path, audio::LoadResult::Unreadable, why);
  }
  // Whole seconds: the graph reports the duration in 100 ns units, divided as integers.
  const int64_t duration = SaturatingTruncate<int64_t>(graph_->Duration() * 1e7);
  // A sound of 3.75 s gives 37,500,000 units, 3 whole seconds and a soundLength of 300; one
  // shorter than a second gives 0.
  soundLength = SaturatingTruncate<unsigned>(double(duration / 10'000'000) * 100.0);
  SetTimingDefaultsFromLength();
  StopPlayback();
}

void DS_MP3_Constructor::StopPlayback() {
  if (graph_) graph_->Stop();
}

void DS_MP3_Constructor::UpdatePlayback(float) {
  if (!graph_) return;
  const TimingState state = CurrentTimingState();
  if (graph_->GetState() == audio::MusicGraph::State::Stopped && state == TimingState::Shown) {
    // Back to the start and running; the levels are set first so that nothing plays louder.
    graph_->SetVolume(FileVolume(volume.Value()));
    graph_->SetBalance(FileBalance(balance.Value()));
    graph_->SeekToStart();
    graph_->Run();
  }
  // Stopping at the end is what makes the sound repeat: the next update finds the graph stopped
  // and, if the timeline still shows the object, starts it again.
  if (graph_->Position() >= graph_->Duration() || state == TimingState::Hidden) StopPlayback();
}

std::unique_ptr<DS_Sound_Ctrl> DS_MP3_Constructor::Clone() const {
  return std::make_unique<DS_MP3_Constructor>(*this);
}
