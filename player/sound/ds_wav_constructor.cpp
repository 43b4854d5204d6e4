#include "player/sound/ds_wav_constructor.h"

#include <algorithm>

#include "core/timing/smart_timing.h"
#include "platform/audio/pcm_decoder.h"
#include "platform/audio/region_stream.h"
#include "platform/audio/riff_reader.h"
#include "platform/res/data_modules.h"
#include "player/document/doc_res_manager.h"
#include "player/resources/module_resources.h"
#include "player/sound/sound_levels.h"

namespace {

constexpr char kNoSamples[] = "it holds no samples that the player can play";

}  // namespace

DS_WAV_Constructor::DS_WAV_Constructor() {
  timing.flags |= ZKW_SmartTiming::kKindMarker;
  tag = 1;
}

DS_WAV_Constructor::DS_WAV_Constructor(const DS_WAV_Constructor& other)
    : DS_IOF_Item(), DS_Sound_Ctrl(other), link(other.link), buffer_(other.buffer_) {}

bool DS_WAV_Constructor::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"DS_WAV_Constructor", kVersion);
  WriteFileLink(archive, link);
  return DS_Sound_Ctrl::Save(archive);
}

void DS_WAV_Constructor::ReadBody(DS_IOF_Archive& archive, uint32_t) {
  ReadFileLink(archive, link);
  DS_Sound_Ctrl::ReadBody(archive, ReadBaseHeader(archive));
  // The stored timing replaced the flags the constructor set.
  timing.flags |= ZKW_SmartTiming::kKindMarker;
}

bool DS_WAV_Constructor::CreateBuffer() {
  if (StartDecoding()) FinishLoading();
  return buffer_ != nullptr;
}

bool DS_WAV_Constructor::StartDecoding() {
  buffer_.reset();
  decoding_.reset();
  DS_DocResManager* document = CurrentDocument();
  if (document == nullptr) return false;
  auto found = document->resourceRecords.find(link.Key());
  std::string moduleUnread;  // why the link's module could not be read, where it could not
  const res::Module* module = nullptr;
  const bool carried = found != document->resourceRecords.end() && !found->second.empty() &&
                       found->second.front().Carries();
  if (!carried && !link.IsFileLink()) {
    // The record stands for the module's resource where it lies in the module's file: it is
    // decoded from there as a sound the project file carries, nothing of it kept. Without one
    // (the module not read, or holding no such resource) the record is empty, and the test
    // below refuses it; the next start asks the module again.
    ResourceDataRecord record = LinkRecordOf(link);
    module = res::GetDataModule(link.name, &moduleUnread);
    const auto place =
        module != nullptr ? LocateRecordResource(*module, ResourceIdOf(link.id)) : std::nullopt;
    if (place && place->region.Empty()) record.bytes.assign(place->held.begin(), place->held.end());
    if (place) record.region = place->region;
    found = document->resourceRecords.insert_or_assign(link.Key(), std::vector{record}).first;
  }
  const ResourceDataRecord* record =
      found != document->resourceRecords.end() && !found->second.empty() ? &found->second.front()
                                                                         : nullptr;
  std::string why;
  if (record == nullptr || !record->Carries()) {
    if (link.IsFileLink()) {
      why = "the project holds no sound for it";
    } else if (module == nullptr) {
      why = "its module " + ToUtf8(link.name) + " is not read: " + moduleUnread;
    } else {
      why = "neither the project nor the module " + ToUtf8(link.name) +
            " holds a sound of the id " + std::to_string(link.id) + WhyModuleCut(module);
    }
  } else if (std::optional<Samples> samples = FindSamples(*record, why)) {
    decoding_ = std::make_unique<audio::BackgroundSoundBuffer>(
        samples->format, std::move(samples->source), samples->bytes);
    return true;
  }
  ReportNotPlayed(link.name, audio::LoadResult::Unreadable, why);
  return false;
}

std::optional<DS_WAV_Constructor::Samples> DS_WAV_Constructor::FindSamples(
    const ResourceDataRecord& record, std::string& why) {
  Samples found;
  if (record.region.Empty()) {
    const std::optional<audio::WaveData> wave = audio::ReadWave(record.bytes, &why);
    if (!wave) return std::nullopt;
    found.format = wave->format;
    // Samples past 2 GiB, which SDL's memory source cannot hold, pass every bound anyway.
    found.bytes = std::min<size_t>(wave->samples.size(), INT32_MAX);
    found.source.reset(SDL_RWFromConstMem(wave->samples.data(), int(found.bytes)));
  } else {
    // A WAVE file left in the project file is decoded from there as it is read: nothing of it is
    // read before, and what it holds counts against the budget as it comes out.
    found.source.reset(audio::OpenRegionStream(record.region));
    const std::optional<audio::WaveLayout> layout =
        found.source ? audio::ReadWaveLayout(*found.source, &why) : std::nullopt;
    if (!layout) return std::nullopt;
    found.format = layout->format;
    // The data chunk as its header states it, cut to the bytes the record holds.
    const uint64_t size = record.region.Size();
    found.bytes = std::min(layout->dataBytes, size - std::min(layout->dataOffset, size));
    if (SDL_RWseek(found.source.get(), Sint64(layout->dataOffset), RW_SEEK_SET) < 0) {
      why = "its samples cannot be read";
      return std::nullopt;
    }
  }
  // The length the samples give becomes the timing's defaults.
  soundLength = WaveLengthHundredths(found.bytes, found.format.avgBytesPerSec);
  SetTimingDefaultsFromLength();
  why = audio::UndecodedWaveFormat(found.format);
  if (!why.empty()) return std::nullopt;
  if (found.bytes == 0 || !found.source) {
    why = kNoSamples;
    return std::nullopt;
  }
  return found;
}

void DS_WAV_Constructor::FinishLoading() {
  if (!decoding_) return;
  audio::LoadResult result = audio::LoadResult::Unreadable;
  buffer_ = DeviceSoundBuffer::Of(decoding_->Take(&result));
  decoding_.reset();
  ReportNotPlayed(link.name, result, result == audio::LoadResult::Unreadable ? kNoSamples : "");
  if (buffer_) ApplyLevels();
}

void DS_WAV_Constructor::ApplyLevels() {
  buffer_->SetVolume(BufferVolume(volume.Value()));
  buffer_->SetPan(BufferPan(balance.Value()));
}

void DS_WAV_Constructor::LoadMedia() {
  if (buffer_) {
    ApplyLevels();
  } else if (!decoding_) {
    (void)StartDecoding();
  }
  timing.flags |= kLoadedFlags;
}

void DS_WAV_Constructor::ReleaseMedia() {
  // A sound released before it was taken is never played: one decoded says what came of it, one
  // still decoding says that its slide ended first.
  if (decoding_ && decoding_->Ready()) {
    FinishLoading();
  } else if (decoding_) {
    ReportNotPlayed(link.name, audio::LoadResult::Unreadable,
                    "its slide ended before it was decoded");
  }
  decoding_.reset();
  buffer_.reset();
}

void DS_WAV_Constructor::StopPlayback() {
  if (buffer_) buffer_->Stop();
}

void DS_WAV_Constructor::UpdatePlayback(float) {
  if (decoding_ && decoding_->Ready()) FinishLoading();
  if (!buffer_) return;
  const TimingState state = CurrentTimingState();
  const audio::SoundBuffer::Status status = buffer_->GetStatus();
  if (status.playing) {
    if (state == TimingState::Hidden && status.looping) buffer_->Stop();
  } else if (state == TimingState::Shown) {
    buffer_->ResetPosition();
    buffer_->Play(timing.Kind() == 0);
  }
}

std::unique_ptr<DS_Sound_Ctrl> DS_WAV_Constructor::Clone() const {
  return std::make_unique<DS_WAV_Constructor>(*this);
}

PictureRef* DS_WAV_Constructor::GetPicture(PictureRef* out, bool preview) {
  if (preview) {
    if (!buffer_) (void)CreateBuffer();
    if (buffer_) {
      buffer_->ResetPosition();
      buffer_->Play(false);
    }
  }
  return DS_Sound_Ctrl::GetPicture(out, false);
}
