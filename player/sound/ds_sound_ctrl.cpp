/*
 * Keeps what the kinds of sound share and drives them at run time. CreateRuntimeObject hands a
 * clone of the description to a DS_Sound, whose activation loads the clone's media, whose updates
 * pass on to its playback, and whose deactivation stops and releases it. The kinds call back into
 * the base while loading: SetTimingDefaultsFromLength turns soundLength into timing defaults, so
 * soundLength must be set first, and ReportNotPlayed words a failure.
 */
#include "player/sound/ds_sound_ctrl.h"

#include <algorithm>

#include "core/timing/random_timeline.h"
#include "core/timing/smart_timing.h"
#include "core/timing/timing_registry.h"
#include "platform/audio/sound_budget.h"
#include "platform/audio/streamed_track.h"
#include "player/shell/error_report.h"

namespace {

std::string Mebibytes(uint64_t bytes) {
  return std::to_string(bytes >> 20) + " MiB";
}

// Whole seconds of a legacy timing in hundredths, kept within the unsigned range.
unsigned Hundredths(uint32_t seconds) {
  // Multiplied in 64 bits, as 50,000,000 s would give 5,000,000,000, past the unsigned range; it
  // becomes 4,294,967,295.
  return unsigned(std::min<uint64_t>(uint64_t{seconds} * 100, UINT32_MAX));
}

}  // namespace

DS_Sound_Ctrl::DS_Sound_Ctrl(const DS_Sound_Ctrl& other)
    : DS_IOF_Item(),
      DS_ABObj_Constructor(other),
      volume(other.volume),
      balance(other.balance),
      soundLength(other.soundLength) {}

bool DS_Sound_Ctrl::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"DS_Sound_Ctrl", kVersion);
  archive.io().WriteUInt32(volume.Value());
  archive.io().WriteUInt32(balance.Value());
  return DS_ABObj_Constructor::Save(archive);
}

void DS_Sound_Ctrl::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  archive.io().ReadUInt32(volume.RawValue());
  archive.io().ReadUInt32(balance.RawValue());
  int32_t kind = -1;
  uint32_t first = 0, second = 0;
  // These fields are consumed whatever the kind, or the base header would be read from the wrong
  // place.
  if (version < 3) {
    archive.io().ReadInt32(kind);
    archive.io().ReadUInt32(first);
    archive.io().ReadUInt32(second);
  }
  DS_ABObj_Constructor::ReadBody(archive, ReadBaseHeader(archive));
  // Done last, because the base part reads a timing that would replace the converted one.
  if (version < 3) ConvertLegacyTiming(kind, first, second);
}

void DS_Sound_Ctrl::ConvertLegacyTiming(int32_t kind, uint32_t first, uint32_t second) {
  std::unique_ptr<ZKW_Timing> created;
  if (kind == 0) {
    created = CreateTimingByName(u"ZKW_ContinuesTimeLine");
  } else if (kind == 1) {
    created = CreateTimingByName(u"ZKW_RandomTimeLine");
    if (auto* random = dynamic_cast<ZKW_RandomTimeLine*>(created.get())) {
      // A first of 2 and a second of 5 hide the object for 200 to 500 hundredths.
      random->params.hiddenMin.SetValueSilently(Hundredths(first));
      random->params.hiddenMax.SetValueSilently(Hundredths(second));
    }
  }
  // An unknown kind, or a name that yields no timeline, keeps the timing just read.
  if (!created) return;
  timing.RawValue() = kind;
  timing.SetTiming(std::move(created));
}

// Equal bounds leave the random timeline a single shown time. soundLength is 0 until a load sets
// it, so the result depends on loading first.
bool DS_Sound_Ctrl::AdjustTiming(ZKW_Timing* timeline, int) {
  if (auto* random = dynamic_cast<ZKW_RandomTimeLine*>(timeline)) {
    random->params.shownMin.SetValue(soundLength);
    random->params.shownMax.SetValue(soundLength);
    random->params.fadeIn.SetValue(0);
    random->params.fadeOut.SetValue(0);
  }
  return false;
}

// The picture is static because the caller receives a pointer to it.
PictureRef* DS_Sound_Ctrl::GetPicture(PictureRef* out, bool) {
  static const DS_ImageFileLink picture(u"glimres.dll", 2016);
  *out = PictureRef{&picture, 0, false, 1.0f};
  return out;
}

std::unique_ptr<ZKW_RenderObj> DS_Sound_Ctrl::CreateRuntimeObject() {
  return std::make_unique<DS_Sound>(Clone());
}

TimingState DS_Sound_Ctrl::CurrentTimingState() const {
  const ZKW_Timing* current = timing.Current();
  return current ? current->GetState() : TimingState::Shown;
}

void DS_Sound_Ctrl::SetTimingDefaultsFromLength() {
  timing.defaultFadeIn = 0.0f;
  timing.defaultShown = float(soundLength) * 0.01f;
  timing.defaultFadeOut = 0.0f;
}

void DS_Sound_Ctrl::ReportNotPlayed(std::u16string_view sound, audio::LoadResult result,
                                    std::string_view why) const {
  const audio::SoundBudget& budget = audio::SoundBudget::Process();
  // Its name in the project, when it has one, and its sound's file or link.
  std::string who = ToUtf8(sound);
  const std::string named = '"' + ToUtf8(name) + '"';
  // An object "Bell" playing a.mp3 reads "Bell" (a.mp3); without a name, a.mp3; without a file, of
  // "Bell".
  if (who.empty()) {
    who = name.empty() ? "of an unnamed object" : "of " + named;
  } else if (!name.empty()) {
    who = named + " (" + who + ')';
  }
  switch (result) {
    case audio::LoadResult::TooLarge:
      ReportError("the sound " + who + " is not played: decoded it would pass the bound of " +
                  Mebibytes(budget.PerSound()) + " that one sound may take");
      break;
    case audio::LoadResult::OverBudget:
      ReportError("the sound " + who + " is left out: decoded it would pass the bound of " +
                  Mebibytes(budget.Total()) + " that the sounds held at once may take together");
      break;
    case audio::LoadResult::TooManyStreams:
      ReportError("the sound " + who +
                  " is left out: " + std::to_string(audio::StreamedTrack::kMaxStreams) +
                  " sound files play from their files already, the most the player plays at once");
      break;
    case audio::LoadResult::Unreadable:
      ReportError("the sound " + who + " cannot be played: " +
                  (why.empty() ? "it is no MP3, Ogg Vorbis or WAVE sound that the player decodes"
                               : std::string(why)));
      break;
    // Silent, so that callers can pass on a result without testing it.
    case audio::LoadResult::Loaded:
    case audio::LoadResult::NoDevice:
      break;
  }
}

DS_Sound::DS_Sound(std::unique_ptr<DS_Sound_Ctrl> description) : DS_ABObj(std::move(description)) {}

void DS_Sound::EnsureLoaded() {
  if (loaded_) return;
  // Set before loading, so that a sound that fails is tried and reported once per activation, not
  // on every frame.
  loaded_ = true;
  Sound().LoadMedia();
}

void DS_Sound::SetActive(bool active) {
  if (active) {
    EnsureLoaded();
  } else {
    // Runs even if nothing was loaded, so both methods must accept a sound without media.
    Sound().StopPlayback();
    Sound().ReleaseMedia();
    loaded_ = false;
  }
  DS_ABObj::SetActive(active);
}

void DS_Sound::Update(float localTime) {
  if (!IsActive()) return;
  EnsureLoaded();
  Sound().UpdatePlayback(localTime);
}
