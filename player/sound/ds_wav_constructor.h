#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/archive/data_records.h"
#include "core/link/ds_file_link.h"
#include "platform/audio/sound_buffer.h"
#include "player/sound/ds_sound_ctrl.h"
#include "player/sound/sound_device.h"

// A sound object that plays a WAVE sound which the document's resource store carries for its
// link, from memory on the player's sound device. Loading it starts decoding its samples in the
// background: the sound plays once they are decoded, and nothing waits for them. With a continuous
// timeline the sound loops while the object is active; with any other timeline it plays once
// whenever the timeline shows the object and the sound is not playing (so it repeats while shown),
// and a single play is not cut off when the object is hidden.
//
// Record "DS_WAV_Constructor" version 1: the link (name, Int64 id), then the "DS_Sound_Ctrl"
// record.
class DS_WAV_Constructor : public DS_Sound_Ctrl {
 public:
  static constexpr uint32_t kVersion = 1;
  // What the description's timing flags get when the sound is loaded.
  static constexpr uint32_t kLoadedFlags = 0x2 | 0x4 | 0x8;

  // Timing flag 0x1 set, tag 1.
  DS_WAV_Constructor();
  // The description and the link; the copy shares the sound buffer.
  DS_WAV_Constructor(const DS_WAV_Constructor& other);

  bool Save(DS_IOF_Archive& archive) const override;
  void ReadBody(DS_IOF_Archive& archive, uint32_t version);

  // Starts decoding the buffer's samples in the background when there is no buffer, and sets the
  // buffer's volume and pan when there is one; sets kLoadedFlags. A sound whose data the player
  // cannot decode is not loaded, with one line on stderr.
  void LoadMedia() override;
  // Waits until the decoding has ended, takes the buffer and sets its volume and pan; one line on
  // stderr for samples that decoded pass a bound of the sound budget (audio::SoundBudget) or
  // decode to nothing. UpdatePlayback takes the buffer once the decoding has ended.
  void FinishLoading() override;
  // Stops the decoding and lets go of the buffer: its memory goes with the last description that
  // shares it. A sound still decoding is not played, with one line on stderr; a decoded one that
  // was not taken yet gets the line FinishLoading gives.
  void ReleaseMedia() override;
  void StopPlayback() override;
  void UpdatePlayback(float time) override;
  std::unique_ptr<DS_Sound_Ctrl> Clone() const override;
  using DS_Sound_Ctrl::GetPicture;
  // With `preview` the sound plays once from its start (the buffer is made when missing).
  PictureRef* GetPicture(PictureRef* out, bool preview) override;

  // Reads the WAVE data stored in the current document for the link (for a ".dll" link with no
  // stored data, the module's resource of the link's id), takes its length and makes the
  // buffer, waiting for its samples to be decoded; samples that the record left in the project
  // file are decoded from there. False, without a buffer, when there is no document or no device
  // to play it, and, with one line on stderr that says why, when there is no data, no WAVE data
  // the player decodes, or when decoded it passes a bound of the sound budget.
  [[nodiscard]] bool CreateBuffer();

  DS_FileLink3 link;

  const std::shared_ptr<DeviceSoundBuffer>& Buffer() const { return buffer_; }

 private:
  // The samples of a WAVE record: their format, where they start and their bytes.
  struct Samples {
    audio::WaveFormat format;
    audio::RwPtr source;
    uint64_t bytes = 0;
  };

  // The first of the link's records found, its length taken and the decoding of its samples
  // started; false, with one line on stderr that says why when there is a document, when there is
  // nothing to decode.
  bool StartDecoding();
  // The record's samples as far as the record holds them, in a form the player decodes; nothing,
  // with the reason in `why`, for other data. Takes the length they state.
  std::optional<Samples> FindSamples(const ResourceDataRecord& record, std::string& why);
  void ApplyLevels();

  std::shared_ptr<DeviceSoundBuffer> buffer_;
  std::unique_ptr<audio::BackgroundSoundBuffer> decoding_;
};
