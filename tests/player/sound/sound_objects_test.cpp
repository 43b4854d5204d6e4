#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "bench/resident_size.h"
#include "core/archive/archive_fixture.h"
#include "core/registry/read_by_name.h"
#include "core/startup/thread_slots.h"
#include "core/text_helpers.h"
#include "core/timing/continues_timeline.h"
#include "core/timing/random_timeline.h"
#include "core/timing/timing_test_support.h"
#include "platform/audio/sound_bytes.h"
#include "platform/audio/streamed_track.h"
#include "platform/bytes_read.h"
#include "platform/res/data_modules.h"
#include "platform/res/pe_image_builder.h"
#include "platform/res/pe_resource_reader.h"
#include "platform/res/unread_modules.h"
#include "platform/stderr_capture.h"
#include "platform/sys/temp_directory.h"
#include "player/document/doc_res_manager.h"
#include "player/sound/ds_mp3_constructor.h"
#include "player/sound/ds_wav_constructor.h"
#include "player/sound/sound_fixture.h"
#include "player/sound/sound_levels.h"
#include "player/support/every_class.h"
#include "player/support/pe_module_writer.h"

namespace sound_test {
namespace {

using State = audio::MusicGraph::State;

std::unique_ptr<DS_ABObj_Constructor> ReadDescription(const std::vector<uint8_t>& bytes,
                                                      bool* consumedAll = nullptr) {
  ArchiveSource source(SourceMode::Memory, bytes);
  auto read = ReadByName(source.archive(), GetObjectRegistry());
  if (consumedAll) *consumedAll = !source.archive().Failed() && source.buffer().Remaining() == 0;
  return read;
}

// Makes the description's timeline random: hidden `hidden`, shown `shown` (hundredths), no fades.
void UseRandomTimeline(DS_Sound_Ctrl& d, unsigned hidden, unsigned shown) {
  auto random = std::make_unique<ZKW_RandomTimeLine>();
  random->params.hiddenMin.SetValue(hidden);
  random->params.hiddenMax.SetValue(hidden);
  random->params.shownMin.SetValue(shown);
  random->params.shownMax.SetValue(shown);
  random->params.fadeIn.SetValue(0);
  random->params.fadeOut.SetValue(0);
  random->Reset();
  d.timing.RawValue() = 1;
  d.timing.SetTiming(std::move(random));
}

TimingState StateOf(const ZKW_RenderObj& object) {
  return object.GetSmartTiming()->Current()->GetState();
}

// Moves the object's clock on in steps of 0.05 s until its timeline is in `state`.
bool AdvanceUntil(ZKW_RenderObj& object, float& t, TimingState state) {
  for (int i = 0; i < 400; ++i) {
    t += 0.05f;
    object.AdvanceTime(t);
    if (StateOf(object) == state) return true;
  }
  return false;
}

class SoundObjectTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    if (IsSkipped()) return;
    RegisterEveryClass();
    DocumentTlsSlot::Install(std::make_unique<DS_DocResManager>());
  }
  void TearDown() override {
    DocumentTlsSlot::Reset();
    DeviceSoundBuffer::SetPrimaryVolume(0);
    SoundTest::TearDown();
  }

  // A WAV description whose link, named `name`, names `bytes` in the current document.
  std::unique_ptr<DS_WAV_Constructor> Wav(const std::vector<uint8_t>& bytes,
                                          const char16_t* name = u"C:\\Sounds\\ding.wav") {
    auto d = std::make_unique<DS_WAV_Constructor>();
    d->link = DS_FileLink3(name, ++linkIds_);
    ResourceDataRecord record;
    record.path = d->link.name;
    record.bytes = bytes;
    DocumentTlsSlot::Get()->resourceRecords[d->link.Key()] = {record};
    return d;
  }

  // The same with the WAVE file left where it lies in a project file, between other bytes, as
  // the record of a project read from a file leaves it.
  std::unique_ptr<DS_WAV_Constructor> WavInFile(const std::vector<uint8_t>& bytes,
                                                const char16_t* name = u"C:\\Sounds\\ding.wav") {
    auto d = Wav({}, name);
    constexpr size_t kAround = 1000;
    std::vector<uint8_t> project(kAround + bytes.size() + 100 * kAround, 0x7F);
    std::copy(bytes.begin(), bytes.end(), project.begin() + kAround);
    const fs::path file = Write("project" + std::to_string(linkIds_) + ".bin", project);
    DocumentTlsSlot::Get()->resourceRecords[d->link.Key()].front().region =
        FileRegion(ReadOnlyFile::Open(file), kAround, bytes.size());
    return d;
  }

  std::unique_ptr<DS_MP3_Constructor> Mp3(const fs::path& file, std::vector<uint8_t> bytes = {}) {
    auto d = std::make_unique<DS_MP3_Constructor>();
    d->file.path = FromUtf8(file.string());
    d->file.bytes = std::move(bytes);
    return d;
  }

  // The run-time object, activated as its slide's start activates it, once its sound is loaded.
  static std::unique_ptr<DS_Sound> Play(DS_Sound_Ctrl& d) {
    auto made = d.CreateRuntimeObject();
    std::unique_ptr<DS_Sound> sound(static_cast<DS_Sound*>(made.release()));
    sound->SetActive(true);
    sound->Sound().FinishLoading();
    return sound;
  }

  int64_t linkIds_ = 0;
};

TEST_F(SoundObjectTest, RecordsReadBack) {
  auto mp3 = Mp3("C:\\Music\\a.mp3", {1, 2, 3});
  mp3->volume.SetValue(40);
  mp3->balance.SetValue(70);
  mp3->name = u"Sound";
  UseRandomTimeline(*mp3, 300, 200);
  const auto mp3Bytes = SavedBytes(*mp3);
  const auto expectedHead = WrittenBytes([&](DS_IOF_Archive& ar) {
    WriteRecordHeader(ar, u"DS_MP3_Constructor", 1);
    ar.io().WriteFileData(mp3->file);
    WriteRecordHeader(ar, u"DS_Sound_Ctrl", 3);
    ar.io().WriteUInt32(40);
    ar.io().WriteUInt32(70);
    mp3->DS_ABObj_Constructor::Save(ar);
  });
  EXPECT_EQ(mp3Bytes, expectedHead);
  bool whole = false;
  auto back = ReadDescription(mp3Bytes, &whole);
  EXPECT_TRUE(whole);
  auto* mp3Back = dynamic_cast<DS_MP3_Constructor*>(back.get());
  ASSERT_NE(mp3Back, nullptr);
  EXPECT_EQ(mp3Back->file, mp3->file);
  EXPECT_EQ(mp3Back->volume.Value(), 40u);
  EXPECT_EQ(mp3Back->balance.Value(), 70u);
  EXPECT_EQ(mp3Back->name, u"Sound");
  EXPECT_EQ(mp3Back->timing.Kind(), 1);
  EXPECT_EQ(SavedBytes(*mp3Back), mp3Bytes);

  auto wav = Wav({});
  wav->volume.SetValue(10);
  const auto wavBytes = SavedBytes(*wav);
  back = ReadDescription(wavBytes, &whole);
  EXPECT_TRUE(whole);
  auto* wavBack = dynamic_cast<DS_WAV_Constructor*>(back.get());
  ASSERT_NE(wavBack, nullptr);
  EXPECT_EQ(wavBack->link.Key(), wav->link.Key());
  EXPECT_EQ(wavBack->volume.Value(), 10u);
  EXPECT_EQ(wavBack->balance.Value(), 50u);
  EXPECT_EQ(wavBack->tag, 1);
  EXPECT_EQ(wavBack->timing.flags & ZKW_SmartTiming::kKindMarker, ZKW_SmartTiming::kKindMarker);
}

// Versions 1 and 2 carry a legacy timing that replaces the one the base part holds.
TEST_F(SoundObjectTest, LegacySoundRecords) {
  DS_MP3_Constructor base;
  UseRandomTimeline(base, 100, 100);  // what the base part stores: kind 1
  const struct {
    uint32_t version;
    int32_t kind;
    uint32_t first, second;
    int expectedKind;
    bool random;
    unsigned hiddenMin, hiddenMax;
  } cases[] = {
      {2, 1, 3, 5, 1, true, 300, 500},
      {1, 1, 0, 42, 1, true, 0, 4200},
      {2, 0, 3, 5, 0, false, 0, 0},
      {2, 7, 3, 5, 1, true, 100, 100},  // another kind keeps the timing as read
      {2, 1, 50'000'000, 5, 1, true, UINT32_MAX, 500},
  };
  for (const auto& c : cases) {
    const auto bytes = WrittenBytes([&](DS_IOF_Archive& ar) {
      WriteRecordHeader(ar, u"DS_MP3_Constructor", 1);
      ar.io().WriteFileData(FileDataRecord{u"x.mp3", {}, {}});
      WriteRecordHeader(ar, u"DS_Sound_Ctrl", c.version);
      ar.io().WriteUInt32(60);
      ar.io().WriteUInt32(20);
      ar.io().WriteInt32(c.kind);
      ar.io().WriteUInt32(c.first);
      ar.io().WriteUInt32(c.second);
      base.DS_ABObj_Constructor::Save(ar);
    });
    bool whole = false;
    auto read = ReadDescription(bytes, &whole);
    ASSERT_TRUE(read) << c.version << "/" << c.kind;
    EXPECT_TRUE(whole);
    auto& d = static_cast<DS_Sound_Ctrl&>(*read);
    EXPECT_EQ(d.volume.Value(), 60u);
    EXPECT_EQ(d.balance.Value(), 20u);
    EXPECT_EQ(d.timing.Kind(), c.expectedKind) << c.version << "/" << c.kind;
    auto* random = dynamic_cast<ZKW_RandomTimeLine*>(d.timing.Current());
    ASSERT_EQ(random != nullptr, c.random) << c.version << "/" << c.kind;
    if (random) {
      EXPECT_EQ(random->params.hiddenMin.Value(), c.hiddenMin);
      EXPECT_EQ(random->params.hiddenMax.Value(), c.hiddenMax);
    } else {
      EXPECT_NE(dynamic_cast<ZKW_ContinuesTimeLine*>(d.timing.Current()), nullptr);
    }
  }
}

TEST_F(SoundObjectTest, PictureAndAdjustedTiming) {
  auto wav = Wav(wave_bytes::Tone(2.0));
  PictureRef picture{nullptr, 5, true, 0.5f};
  EXPECT_EQ(wav->GetPicture(&picture), &picture);
  ASSERT_NE(picture.link, nullptr);
  EXPECT_EQ(picture.link->name, u"glimres.dll");
  EXPECT_EQ(picture.link->id, 2016);
  EXPECT_EQ(picture.value, 0);
  EXPECT_FALSE(picture.flag);
  EXPECT_EQ(picture.scale, 1.0f);
  EXPECT_FALSE(wav->Buffer()) << "the plain picture loads nothing";

  // The preview plays the sound once.
  wav->GetPicture(&picture, true);
  ASSERT_TRUE(wav->Buffer());
  EXPECT_TRUE(wav->Buffer()->GetStatus().playing);
  EXPECT_FALSE(wav->Buffer()->GetStatus().looping);
  wav->StopPlayback();

  ZKW_RandomTimeLine random;
  EXPECT_FALSE(wav->AdjustTiming(&random, 0));
  EXPECT_EQ(random.params.shownMin.Value(), 200u);
  EXPECT_EQ(random.params.shownMax.Value(), 200u);
  EXPECT_EQ(random.params.fadeIn.Value(), 0u);
  EXPECT_EQ(random.params.fadeOut.Value(), 0u);
  EXPECT_EQ(random.params.hiddenMin.Value(), 100u) << "the hidden range stays";
}

// A sound file named by its path plays where it lies: nothing is copied, and nothing of a file of
// 4.3 GB (the tone, then a hole of a sparse file) is read or held but what it plays.
TEST_F(SoundObjectTest, Mp3PlaysItsFileWhereItLies) {
  auto saved = Mp3(ToneMp3());
  auto object = Play(*saved);
  auto& d = static_cast<DS_MP3_Constructor&>(object->Sound());
  EXPECT_EQ(object->GetObjectKind(), DS_ABObj_Constructor::kSoundKind);
  ASSERT_TRUE(d.Graph());
  EXPECT_TRUE(d.Graph()->HasStream());
  EXPECT_EQ(d.Graph()->GetState(), State::Stopped) << "loaded, not playing";
  EXPECT_NEAR(d.Graph()->Duration(), 7.9, 0.2) << "the length the file states";
  EXPECT_EQ(d.soundLength, unsigned(d.Graph()->Duration()) * 100) << "in whole seconds";
  EXPECT_FLOAT_EQ(d.timing.defaultShown, float(d.soundLength) / 100);
  EXPECT_EQ(d.timing.defaultFadeIn, 0.0f);
  EXPECT_EQ(d.timing.defaultFadeOut, 0.0f);
  EXPECT_EQ(saved->Graph(), nullptr) << "the saved description stays unloaded";
  EXPECT_TRUE(d.TempPath().empty());

  const fs::path huge = Write("huge.mp3", ReadBytes(ToneMp3()));
  fs::resize_file(huge, 4'294'968'502);
  const long resident = StatusMiB("VmRSS");
  const uint64_t read = ProcessBytesRead();
  StderrCapture capture;
  auto hugeObject = Play(*Mp3(huge));
  const auto& hugeSound = static_cast<const DS_MP3_Constructor&>(hugeObject->Sound());
  ASSERT_TRUE(hugeSound.Graph()->HasStream());
  hugeObject->AdvanceTime(0.0f);
  EXPECT_EQ(hugeSound.Graph()->GetState(), State::Running);
  EXPECT_EQ(capture.Take(), "");
  EXPECT_TRUE(hugeSound.TempPath().empty());
  EXPECT_LT(ProcessBytesRead() - read, 1u << 20);
  EXPECT_LT(StatusMiB("VmRSS") - resident, 16);
  const fs::path temp = sys::TempDirectory::Player().Directory();
  EXPECT_TRUE(temp.empty() || fs::is_empty(temp)) << "nothing is copied";
}

// Bytes held in memory (a project read from memory) are written to a file of the object's own,
// even when the stored path exists; copies never collide, and each goes when its sound does.
TEST_F(SoundObjectTest, Mp3CopiesOfBytesInMemoryAreTheirOwn) {
  const auto bytes = wave_bytes::Tone(0.2);
  auto first = Mp3(ToneMp3(), bytes);
  auto second = Mp3(ToneMp3(), bytes);
  auto a = Play(*first);
  auto b = Play(*second);
  const auto& da = static_cast<const DS_MP3_Constructor&>(a->Sound());
  const auto& db = static_cast<const DS_MP3_Constructor&>(b->Sound());
  const fs::path copyA = da.TempPath();
  EXPECT_EQ(ReadBytes(copyA), bytes);
  EXPECT_NE(copyA, db.TempPath());
  EXPECT_EQ(da.soundLength, 0u) << "0.2 s has no whole second";

  // A clone of a loaded description shares nothing with it.
  auto clone = da.Clone();
  auto& dc = static_cast<DS_MP3_Constructor&>(*clone);
  EXPECT_EQ(dc.Graph(), nullptr);
  EXPECT_TRUE(dc.TempPath().empty());
  EXPECT_EQ(dc.file, da.file);
  dc.LoadMedia();
  EXPECT_NE(dc.TempPath(), copyA);
  clone.reset();
  EXPECT_TRUE(fs::exists(copyA));

  a.reset();
  EXPECT_FALSE(fs::exists(copyA));
  const fs::path copyB = db.TempPath();
  EXPECT_TRUE(fs::exists(copyB)) << "another object's copy of the same file stays";
  EXPECT_EQ(db.Graph()->GetState(), State::Stopped);
  b->SetActive(false);
  EXPECT_FALSE(fs::exists(copyB)) << "released with its sound";
}

// The sound repeats from its start while shown and stops when hidden.
TEST_F(SoundObjectTest, Mp3PlaysWhileShown) {
  auto saved = Mp3(Write("short.wav", wave_bytes::Tone(0.15)));
  saved->volume.SetValue(50);
  saved->balance.SetValue(0);
  auto object = Play(*saved);
  const auto& d = static_cast<const DS_MP3_Constructor&>(object->Sound());
  const audio::MusicGraph& graph = *d.Graph();

  float t = 0.0f;
  object->AdvanceTime(t);
  EXPECT_EQ(graph.GetState(), State::Running);
  EXPECT_EQ(graph.Volume(), -2000);
  EXPECT_EQ(graph.Balance(), -4000);
  ASSERT_TRUE(WaitFor([&] { return graph.Position() >= graph.Duration(); }));
  object->AdvanceTime(t += 0.01f);
  EXPECT_EQ(graph.GetState(), State::Stopped) << "stopped at its end";
  object->AdvanceTime(t += 0.01f);
  EXPECT_EQ(graph.GetState(), State::Running) << "and started again";
  EXPECT_LT(graph.Position(), graph.Duration());

  object->SetActive(false);
  EXPECT_EQ(d.Graph(), nullptr) << "stopped and released";
  object->AdvanceTime(t += 0.01f);
  EXPECT_EQ(d.Graph(), nullptr) << "an inactive object stays silent";
}

TEST_F(SoundObjectTest, Mp3StopsWhenHidden) {
  auto saved = Mp3(Write("long.wav", wave_bytes::Tone(3.0)));
  UseRandomTimeline(*saved, 50, 50);
  auto object = Play(*saved);
  const audio::MusicGraph& graph = *static_cast<DS_MP3_Constructor&>(object->Sound()).Graph();
  float t = 0.0f;
  ASSERT_TRUE(AdvanceUntil(*object, t, TimingState::Shown));
  EXPECT_EQ(graph.GetState(), State::Running);
  ASSERT_TRUE(AdvanceUntil(*object, t, TimingState::Hidden));
  EXPECT_EQ(graph.GetState(), State::Stopped);
}

// A sound file plays what its data hold, whatever its headers state, more or less than that: it
// streams, and its length holds nothing back. None of them says a word or takes any of the
// budget of the sounds held in memory.
TEST_F(SoundObjectTest, SoundFilesPlayWhateverTheirHeadersState) {
  using namespace wave_bytes;
  const auto frames = sound_bytes::Mp3Frames(ReadBytes(ToneMp3()));
  const std::vector<uint8_t> tone = Tone(8.0);
  const std::span<const uint8_t> toneSamples = audio::ReadWave(tone)->samples;
  const fs::path twentyMinutes = folder_ / "twenty-minutes.wav";
  WriteLongWave(twentyMinutes, 8000, 20 * 60);
  const fs::path zeros = Write("zeros.mp3", ReadBytes(ToneMp3()));
  fs::resize_file(zeros, fs::file_size(zeros) + (uint64_t(2) << 30));
  const std::vector<std::pair<const char*, fs::path>> files = {
      {"MP3 whose Xing header states 100 frames",
       Write("xing.mp3", sound_bytes::Mp3WithStatedFrames(frames, "Xing", 100))},
      {"MP3 whose Info header states 10 frames",
       Write("info.mp3", sound_bytes::Mp3WithStatedFrames(frames, "Info", 10))},
      {"MP3 whose Xing header states 4x10^9 frames",
       Write("many.mp3", sound_bytes::Mp3WithStatedFrames(frames, "Xing", 4'000'000'000u))},
      {"MP3 whose VBRI header states 4x10^9 frames",
       Write("vbri.mp3", sound_bytes::Mp3WithVbri(frames, 4'000'000'000u))},
      {"MP3 followed by 2 GiB of zeros", zeros},
      {"Ogg Vorbis whose last granule states half a second",
       Write("half.ogg", sound_bytes::WithLastGranule(sound_bytes::OggVorbisTone(8.0), 11025))},
      {"Ogg Vorbis whose last granule states 2^62 samples",
       Write("granule.ogg",
             sound_bytes::WithLastGranule(sound_bytes::OggVorbisTone(8.0), uint64_t(1) << 62))},
      {"WAVE of twenty minutes", twentyMinutes},
      {"WAVE whose data chunk states 4 GiB",
       Write("claims.wav",
             Riff({Chunk("fmt ", Format(1, 1, 22050, 16)),
                   Chunk("data", {toneSamples.begin(), toneSamples.end()}, 0xFFFFFFF0)}))},
  };
  const SoundBounds bounds(1 << 20, 2 << 20);  // 5.9 s of sound, held in memory
  for (const auto& [what, file] : files) {
    SCOPED_TRACE(what);
    StderrCapture capture;
    auto object = Play(*Mp3(file));
    const auto& d = static_cast<const DS_MP3_Constructor&>(object->Sound());
    EXPECT_TRUE(d.Graph()->HasStream());
    object->AdvanceTime(0.0f);
    EXPECT_EQ(d.Graph()->GetState(), State::Running);
    EXPECT_EQ(capture.Take(), "");
    EXPECT_EQ(audio::SoundBudget::Process().Held(), 0u);
  }
}

// A sound that passes the bound of one sound while it decodes, and a sound that cannot be had,
// are not played, with one line each that names the object and says why.
TEST_F(SoundObjectTest, SoundsNotPlayedSayWhyInOneLine) {
  using namespace wave_bytes;
  // The player's bounds, before this test lowers them: 128 MiB a sound, 512 MiB together.
  EXPECT_EQ(audio::SoundBudget::Process().PerSound(), 134217728u);
  EXPECT_EQ(audio::SoundBudget::Process().Total(), 536870912u);
  const SoundBounds bounds(1 << 20, 64 << 20);  // 5.9 s at the device's rate
  const std::vector<uint8_t> tone = Tone(8.0);
  const std::span<const uint8_t> toneSamples = audio::ReadWave(tone)->samples;
  const std::vector<uint8_t> statesFourGiB =
      Riff({Chunk("fmt ", Format(1, 1, 22050, 16)),
            Chunk("data", {toneSamples.begin(), toneSamples.end()}, 0xFFFFFFF0)});
  const std::string tooLarge =
      "is not played: decoded it would pass the bound of 1 MiB that one sound may take";
  struct Case {
    std::string what;
    std::unique_ptr<DS_Sound_Ctrl> sound;
    std::string named;  // what the line names
    std::string says;
  };
  std::vector<Case> cases;
  cases.push_back({"WAVE record of 100 samples a second for twenty minutes",
                   Wav(Riff({Chunk("fmt ", Format(1, 1, 100, 8)),
                             Chunk("data", std::vector<uint8_t>(120'000, 0x80))}),
                       u"C:\\Sounds\\hum.wav"),
                   "C:\\Sounds\\hum.wav", tooLarge});
  cases.push_back({"WAVE record whose data chunk states 4 GiB and holds 8 s",
                   Wav(statesFourGiB, u"C:\\Sounds\\claims.wav"), "C:\\Sounds\\claims.wav",
                   tooLarge});
  cases.push_back({"the same left in the project file",
                   WavInFile(statesFourGiB, u"C:\\Sounds\\carried.wav"), "C:\\Sounds\\carried.wav",
                   tooLarge});
  auto text = Mp3(Write("text.mp3", {'n', 'o', ' ', 's', 'o', 'u', 'n', 'd'}));
  text->name = u"Ding";
  cases.push_back({"text, in an object named Ding", std::move(text),
                   "\"Ding\" (" + (folder_ / "text.mp3").string() + ")",
                   "cannot be played: it is no MP3, Ogg Vorbis or WAVE sound that the player "
                   "decodes"});
  const fs::path missing = folder_ / "missing.mp3";
  cases.push_back({"a file that is not there", Mp3(missing), missing.string(),
                   "cannot be played: there is no such file"});
  cases.push_back(
      {"a folder", Mp3(folder_), folder_.string(), "cannot be played: it is a folder, not a file"});
  cases.push_back({"an empty file", Mp3(Write("empty.mp3", {})), (folder_ / "empty.mp3").string(),
                   "cannot be played: its file is empty"});
  auto unnamed = Mp3("");
  unnamed->name = u"Nothing";
  cases.push_back({"no file at all", std::move(unnamed), "of \"Nothing\"",
                   "cannot be played: it names no file"});

  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    StderrCapture capture;
    auto object = Play(*c.sound);
    const std::string line = capture.Take();
    const DS_Sound_Ctrl& d = object->Sound();
    if (auto* w = dynamic_cast<const DS_WAV_Constructor*>(&d)) {
      EXPECT_FALSE(w->Buffer());
    } else {
      EXPECT_FALSE(static_cast<const DS_MP3_Constructor&>(d).Graph()->HasStream());
    }
    EXPECT_EQ(line, "Vornview: the sound " + c.named + " " + c.says + "\n");
  }
  EXPECT_EQ(audio::SoundBudget::Process().Held(), 0u);
}

// A WAVE sound of a module plays from where it lies in the module's file, as a sound left in the
// project file does, with the length its data state.
TEST_F(SoundObjectTest, AModuleSoundPlaysWhereItLiesInTheModule) {
  const fs::path module = folder_ / "sounds.dll";
  PeModuleWriter().AddRcData(9, wave_bytes::Tone(2.0)).WriteTo(module);
  DS_WAV_Constructor d;
  d.link = DS_FileLink3(FromUtf8(module.string()), 9);
  auto object = Play(d);
  const auto& played = static_cast<const DS_WAV_Constructor&>(object->Sound());
  ASSERT_TRUE(played.Buffer());
  EXPECT_EQ(played.soundLength, 200u);
}

// Every WAVE sound the player cannot decode is left out with one line that names it and says
// what its data hold, in memory and left in the project file alike; none takes any memory.
TEST_F(SoundObjectTest, EveryWaveThePlayerCannotDecodeSaysWhy) {
  using namespace wave_bytes;
  const std::vector<uint8_t> samples(4000, 0x40);
  const auto wave = [&](std::vector<uint8_t> format) {
    return Riff({Chunk("fmt ", format), Chunk("data", samples)});
  };
  const auto withField = [](std::vector<uint8_t> format, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      format[at + size_t(i)] = uint8_t(value >> (8 * i));
    return format;
  };
  const std::vector<uint8_t> pcm = Format(1, 1, 22050, 16);
  std::vector<uint8_t> junkFirst = Chunk("JUNK", {1, 2, 3, 4}, 0xFFFFFFF0);
  for (const auto& chunk : {Chunk("fmt ", pcm), Chunk("data", samples)})
    junkFirst.insert(junkFirst.end(), chunk.begin(), chunk.end());
  const std::string noFormat = "its WAVE data have no \"fmt \" chunk of 16 bytes or more";
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string why;
  } cases[] = {
      {"0 channels", wave(withField(pcm, 2, 0, 2)),
       "its samples have 0 channels, where the player plays 1 to 8"},
      {"65535 channels", wave(withField(pcm, 2, 65535, 2)),
       "its samples have 65535 channels, where the player plays 1 to 8"},
      {"0 bits", wave(Format(1, 1, 22050, 0)),
       "its samples are of 0 bits, where the player plays 8, 16, 24 and 32"},
      {"7 bits", wave(Format(1, 1, 22050, 7)),
       "its samples are of 7 bits, where the player plays 8, 16, 24 and 32"},
      {"12 bits", wave(Format(1, 1, 22050, 12)),
       "its samples are of 12 bits, where the player plays 8, 16, 24 and 32"},
      {"20 bits", wave(Format(1, 1, 22050, 20)),
       "its samples are of 20 bits, where the player plays 8, 16, 24 and 32"},
      {"a rate of 0", wave(Format(1, 1, 0, 16)),
       "its samples come at 0 a second, where the player plays 100 to 200000"},
      {"a rate of 4 GHz", wave(withField(pcm, 4, 4'000'000'000u, 4)),
       "its samples come at 4000000000 a second, where the player plays 100 to 200000"},
      {"64-bit floating point", wave(Format(3, 1, 22050, 64)),
       "its samples are floating point numbers of 64 bits, where the player plays those of 32"},
      {"ADPCM", wave(Format(2, 1, 22050, 4)),
       "its samples are of the format 2, where the player plays PCM (1) and floating point (3)"},
      {"a junk chunk that states 4 GB before the format", Riff({junkFirst}), noFormat},
      {"no format chunk", Riff({Chunk("data", samples)}), noFormat},
      {"no data chunk", Riff({Chunk("fmt ", pcm)}), "its WAVE data have no \"data\" chunk"},
      {"no samples", Riff({Chunk("fmt ", pcm), Chunk("data", {})}),
       "it holds no samples that the player can play"},
      {"no RIFF chunk",
       {'R', 'I', 'F', 'X', 0, 0, 0, 0},
       "it is no WAVE data (no RIFF chunk of the form WAVE)"},
  };
  for (const auto& c : cases) {
    for (const bool inFile : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (inFile ? ", in the project file" : ", in memory"));
      auto saved = inFile ? WavInFile(c.bytes, u"bad.wav") : Wav(c.bytes, u"bad.wav");
      StderrCapture capture;
      auto object = Play(*saved);
      EXPECT_FALSE(static_cast<const DS_WAV_Constructor&>(object->Sound()).Buffer());
      EXPECT_EQ(capture.Take(), "Vornview: the sound bad.wav cannot be played: " + c.why + "\n");
      EXPECT_EQ(audio::SoundBudget::Process().Held(), 0u);
    }
  }

  // No record for the link: a file link has nothing; a module link is looked up in its module,
  // which is read only within its bound. A module that cannot be read says why, also of an id
  // under which the player holds a picture (54) or an effect (77) of its own.
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "modules";
  std::filesystem::create_directories(folder);
  const std::filesystem::path large = folder / "large.dll";
  std::ofstream(large).put('M');
  std::filesystem::resize_file(large, res::kMaxDataModuleBytes + 1);  // sparse: no disk
  const std::filesystem::path other = folder / "other.dll";           // holds the id 77 alone
  const std::vector<uint8_t> image = PeImageBuilder().bytes;
  std::ofstream(other, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  const std::filesystem::path damaged = folder / "damaged.dll";
  std::ofstream(damaged).put('M');
  // A module that lists a sound of the id 7 past the resources the player reads of it.
  const std::filesystem::path crowded = folder / "crowded.dll";
  PeModuleWriter()
      .AddLeading(res::kMaxPeResources)
      .AddRcData(7, wave_bytes::Tone(0.1))
      .WriteTo(crowded);
  struct Case {
    DS_FileLink3 link;
    std::string why;
  };
  const auto pastBound = "its module " + large.string() + " is not read: it is a file of " +
                         std::to_string(res::kMaxDataModuleBytes + 1) +
                         " bytes, past the bound of " + std::to_string(res::kMaxDataModuleBytes) +
                         " bytes";
  std::vector<Case> links = {
      {DS_FileLink3(u"C:\\Sounds\\none.wav", 77), "the project holds no sound for it"},
      {DS_FileLink3(FromUtf8(other.string()), 4321),
       "neither the project nor the module " + other.string() + " holds a sound of the id 4321"},
      {DS_FileLink3(FromUtf8(damaged.string()), 4321),
       "its module " + damaged.string() + " is not read: it is no module of resources"},
      {DS_FileLink3(FromUtf8(damaged.string()), 54),
       "its module " + damaged.string() + " is not read: it is no module of resources"},
      {DS_FileLink3(u"missing.dll", 4321),
       "its module missing.dll is not read: there is no such file"},
      {DS_FileLink3(u"missing.dll", 54),
       "its module missing.dll is not read: there is no such file"},
      {DS_FileLink3(u"missing.dll", 77),
       "its module missing.dll is not read: there is no such file"},
      {DS_FileLink3(FromUtf8(large.string()), 4321), pastBound},
      {DS_FileLink3(FromUtf8(large.string()), 77), pastBound},
      {DS_FileLink3(FromUtf8(crowded.string()), 7),
       "neither the project nor the module " + crowded.string() +
           " holds a sound of the id 7 among the resources the player reads of it (its directory "
           "lists more than the player reads: at most 65536 resources)"},
  };
  // Every other kind of module that cannot be read says what is wrong with it.
  for (const UnreadModule& m : MakeUnreadModules(folder))
    for (const int64_t id : {4321, 54})
      links.push_back({DS_FileLink3(FromUtf8(m.path.string()), id),
                       "its module " + m.path.string() + " is not read: " + m.why});
  for (const auto& l : links) {
    DS_WAV_Constructor object;
    object.link = l.link;
    // The second time, as when its slide comes again, with the module's lookup kept as the
    // record of the link, it says the same.
    for (int start = 0; start < 2; ++start) {
      StderrCapture capture;
      EXPECT_FALSE(object.CreateBuffer());
      EXPECT_EQ(capture.Take(), "Vornview: the sound " + ToUtf8(l.link.name) +
                                    " cannot be played: " + l.why + "\n");
      EXPECT_EQ(DocumentTlsSlot::Get()->resourceRecords.count(l.link.Key()),
                l.link.IsFileLink() ? 0u : 1u);
    }
  }
  std::filesystem::remove_all(folder);
}

// The sounds held in memory at once share one budget: a sound that would pass what is left of it
// is left out with one line, and what a sound held comes back when its object goes. Streamed
// sounds take none of it.
TEST_F(SoundObjectTest, SoundsPastTheBudgetAreLeftOutWithOneLine) {
  const SoundBounds bounds(1 << 20, 2 << 20);
  const auto tone = wave_bytes::Tone(5.0);  // 0.84 MiB at the device's rate
  const audio::SoundBudget& budget = audio::SoundBudget::Process();
  auto first = Play(*Wav(tone));
  ASSERT_TRUE(static_cast<DS_WAV_Constructor&>(first->Sound()).Buffer());
  const uint64_t one = budget.Held();
  auto firstClone = first->Sound().Clone();
  EXPECT_EQ(budget.Held(), one) << "a clone shares the sound";
  auto second = Play(*Wav(tone, u"second.wav"));
  ASSERT_TRUE(static_cast<DS_WAV_Constructor&>(second->Sound()).Buffer());
  EXPECT_EQ(budget.Held(), 2 * one);

  StderrCapture capture;
  auto third = Play(*Wav(tone, u"third.wav"));
  auto streamed = Play(*Mp3(Write("streamed.wav", tone)));
  const std::string text = capture.Take();
  EXPECT_FALSE(static_cast<DS_WAV_Constructor&>(third->Sound()).Buffer());
  EXPECT_TRUE(static_cast<DS_MP3_Constructor&>(streamed->Sound()).Graph()->HasStream());
  EXPECT_EQ(text,
            "Vornview: the sound third.wav is left out: decoded it would pass the bound of 2 MiB "
            "that the sounds held at once may take together\n");
  EXPECT_EQ(budget.Held(), 2 * one) << "nothing of it is kept";

  first.reset();
  firstClone.reset();
  EXPECT_EQ(budget.Held(), one) << "the sound went with its last holder";
  auto fourth = Play(*Wav(tone, u"fourth.wav"));
  EXPECT_TRUE(static_cast<DS_WAV_Constructor&>(fourth->Sound()).Buffer());
}

// While the most sound files the player streams at once play, one more is left out with one line
// that names it; once one of them goes, it plays.
TEST_F(SoundObjectTest, ASoundPastTheStreamsPlayingAtOnceIsLeftOutWithOneLine) {
  const fs::path file = Write("tone.wav", wave_bytes::Tone(0.1));
  std::vector<std::unique_ptr<DS_Sound>> playing;
  for (int i = 0; i < audio::StreamedTrack::kMaxStreams; ++i)
    playing.push_back(Play(*Mp3(file)));
  const auto streams = [](const DS_Sound& sound) {
    return static_cast<const DS_MP3_Constructor&>(sound.Sound()).Graph()->HasStream();
  };
  ASSERT_TRUE(streams(*playing.back()));
  const auto oneMore = Mp3(file);
  oneMore->name = u"One more";
  StderrCapture capture;
  EXPECT_FALSE(streams(*Play(*oneMore)));
  EXPECT_EQ(capture.Take(),
            "Vornview: the sound \"One more\" (" + file.string() +
                ") is left out: 64 sound files play from their files already, the most the "
                "player plays at once\n");
  playing.pop_back();
  EXPECT_TRUE(streams(*Play(*oneMore)));
}

// A sound is held while its object is active, as its slide shows: cleared, the object gives its
// memory back; activated again, it loads again.
TEST_F(SoundObjectTest, ASoundIsHeldWhileItsObjectIsActive) {
  auto saved = Wav(wave_bytes::Tone(1.0));
  auto made = saved->CreateRuntimeObject();
  auto& object = static_cast<DS_Sound&>(*made);
  const auto& d = static_cast<const DS_WAV_Constructor&>(object.Sound());
  const audio::SoundBudget& budget = audio::SoundBudget::Process();
  EXPECT_FALSE(d.Buffer()) << "made, not loaded";
  EXPECT_EQ(budget.Held(), 0u);
  object.SetActive(true);
  EXPECT_FALSE(d.Buffer()) << "decoding in the background";
  object.Sound().FinishLoading();
  ASSERT_TRUE(d.Buffer());
  const uint64_t held = budget.Held();
  EXPECT_GT(held, 0u);
  object.AdvanceTime(0.0f);
  EXPECT_TRUE(d.Buffer()->GetStatus().playing);

  object.SetActive(false);
  EXPECT_FALSE(d.Buffer());
  EXPECT_EQ(budget.Held(), 0u);
  object.SetActive(true);
  object.Sound().FinishLoading();
  ASSERT_TRUE(d.Buffer());
  EXPECT_EQ(budget.Held(), held);
  object.AdvanceTime(0.1f);
  EXPECT_TRUE(d.Buffer()->GetStatus().playing);
}

// A slide that ends while its WAVE sound still decodes leaves the sound unplayed, with one line;
// one whose sound was decoded, or never began to decode, ends without a line.
TEST_F(SoundObjectTest, ASlideEndingBeforeItsSoundIsDecodedSaysSo) {
  // 190 s of silence left in a sparse project file: 8 MiB of samples, which decoding reads long
  // after a slide ended at once has stopped it.
  const fs::path file = folder_ / "project.bin";
  constexpr uint64_t kSamples = 190 * 44100;
  wave_bytes::WriteLongWave(file, 44100, 190.0);
  auto saved = Wav({}, u"C:\\Sounds\\long.wav");
  DocumentTlsSlot::Get()->resourceRecords[saved->link.Key()].front().region =
      FileRegion::WholeFile(file);
  const std::string line =
      "Vornview: the sound C:\\Sounds\\long.wav cannot be played: its slide ended before it "
      "was decoded\n";
  {
    auto made = saved->CreateRuntimeObject();
    auto& object = static_cast<DS_Sound&>(*made);
    StderrCapture capture;
    const uint64_t before = ProcessBytesRead();
    object.SetActive(true);
    object.SetActive(false);
    const uint64_t read = ProcessBytesRead() - before;
    const std::string said = capture.Take();
    // A decoding that read fewer bytes than the samples hold cannot have ended; one that read
    // them all may have, on a machine too busy to end the slide at once.
    if (read < kSamples) {
      EXPECT_EQ(said, line);
    } else {
      EXPECT_TRUE(said.empty() || said == line) << said;
    }
    EXPECT_EQ(audio::SoundBudget::Process().Held(), 0u);
  }
  {
    SCOPED_TRACE("decoded");
    auto object = Play(*Wav(wave_bytes::Tone(0.5)));
    StderrCapture capture;
    object->SetActive(false);
    EXPECT_EQ(capture.Take(), "");
  }
  {
    SCOPED_TRACE("never loaded");
    auto made = saved->CreateRuntimeObject();
    StderrCapture capture;
    made->SetActive(false);
    EXPECT_EQ(capture.Take(), "");
  }
}

TEST_F(SoundObjectTest, WavBufferLengthAndLevels) {
  using namespace wave_bytes;
  // 88200 bytes at 44100 bytes per second, with a 16-byte format chunk.
  const std::vector<uint8_t> samples(88200, 0);
  auto saved = Wav(Riff({Chunk("fmt ", Format(1, 1, 22050, 16)), Chunk("data", samples)}));
  saved->volume.SetValue(0);
  saved->balance.SetValue(100);
  auto object = Play(*saved);
  auto& d = static_cast<DS_WAV_Constructor&>(object->Sound());
  EXPECT_EQ(d.soundLength, 200u);
  EXPECT_FLOAT_EQ(d.timing.defaultShown, 2.0f);
  ASSERT_TRUE(d.Buffer());
  EXPECT_EQ(d.Buffer()->Volume(), -5000);
  EXPECT_EQ(d.Buffer()->Pan(), 5000);
  EXPECT_EQ(d.timing.flags & 0xF, 0xFu);
  EXPECT_FALSE(d.Buffer()->GetStatus().playing) << "loaded, not playing";

  // The primary volume follows the music's master volume; muted sounds are silent.
  DeviceSoundBuffer::SetPrimaryVolume(PrimaryVolume(100, true));
  EXPECT_EQ(d.Buffer()->EffectiveVolume(), -10000);
  DeviceSoundBuffer::SetPrimaryVolume(PrimaryVolume(80, false));
  EXPECT_EQ(d.Buffer()->EffectiveVolume(), -6000);

  // A clone shares the buffer.
  auto clone = d.Clone();
  EXPECT_EQ(static_cast<DS_WAV_Constructor&>(*clone).Buffer(), d.Buffer());
}

// A WAVE record left in the project file is decoded from there: its samples as far as the record
// holds them, whatever its data chunk states, to the same sound as the record's bytes in memory,
// also behind another top-level chunk.
TEST_F(SoundObjectTest, AWaveLeftInTheProjectFileDecodesFromThere) {
  using namespace wave_bytes;
  const std::vector<uint8_t> tone = Tone(0.5);
  const std::span<const uint8_t> samples = audio::ReadWave(tone)->samples;
  const std::vector<uint8_t> statesFourGiB =
      Riff({Chunk("fmt ", Format(1, 1, 22050, 16)),
            Chunk("data", {samples.begin(), samples.end()}, 0xFFFFFFF0)});
  const audio::SoundBudget& budget = audio::SoundBudget::Process();
  uint64_t fromMemory = 0;
  {
    auto object = Play(*Wav(statesFourGiB));
    ASSERT_TRUE(static_cast<DS_WAV_Constructor&>(object->Sound()).Buffer());
    fromMemory = budget.Held();
  }
  std::vector<uint8_t> behindAChunk = Chunk("JUNK", {1, 2, 3});
  behindAChunk.insert(behindAChunk.end(), tone.begin(), tone.end());
  for (const auto& wave : {tone, statesFourGiB, behindAChunk}) {
    auto object = Play(*WavInFile(wave));
    const auto& d = static_cast<DS_WAV_Constructor&>(object->Sound());
    ASSERT_TRUE(d.Buffer());
    EXPECT_EQ(d.soundLength, 50u);
    EXPECT_EQ(budget.Held(), fromMemory) << "the samples of the record alone";
  }
}

// The length comes from the data chunk and the byte rate the format block states: a sound that
// cannot be played keeps it, one with a byte rate of 0 plays without one.
TEST_F(SoundObjectTest, WavLengthFromTheStatedByteRate) {
  using namespace wave_bytes;
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    unsigned length;
    bool buffer;
  } cases[] = {
      {"samples of 12 bits",
       Riff({Chunk("fmt ", Format(1, 1, 22050, 12)), Chunk("data", std::vector<uint8_t>(882))}), 4,
       false},
      {"a byte rate of 0: no length, but it plays",
       [] {
         auto fmt = Format(1, 1, 22050, 16);
         std::fill(fmt.begin() + 8, fmt.begin() + 12, 0);
         return Riff({Chunk("fmt ", fmt), Chunk("data", std::vector<uint8_t>(400))});
       }(),
       0, true},
  };
  for (const auto& c : cases) {
    StderrCapture quiet;
    auto object = Play(*Wav(c.bytes));
    auto& d = static_cast<DS_WAV_Constructor&>(object->Sound());
    EXPECT_EQ(d.Buffer() != nullptr, c.buffer) << c.what;
    EXPECT_EQ(d.soundLength, c.length) << c.what;
    object->AdvanceTime(0.1f);
    object->SetActive(false);
  }
  DS_WAV_Constructor unnamed;
  unnamed.link = DS_FileLink3(u"C:\\Sounds\\none.wav", 77);
  DocumentTlsSlot::Reset();
  StderrCapture capture;
  EXPECT_FALSE(unnamed.CreateBuffer()) << "no document";
  EXPECT_EQ(capture.Take(), "");
}

TEST_F(SoundObjectTest, WavLoopsOnAContinuousTimeline) {
  auto object = Play(*Wav(wave_bytes::Tone(0.1)));
  // Held here too, to be seen after its object lets go of it.
  const std::shared_ptr<DeviceSoundBuffer> buffer =
      static_cast<DS_WAV_Constructor&>(object->Sound()).Buffer();
  object->AdvanceTime(0.0f);
  EXPECT_TRUE(buffer->GetStatus().playing);
  EXPECT_TRUE(buffer->GetStatus().looping);
  std::this_thread::sleep_for(250ms);
  EXPECT_TRUE(buffer->GetStatus().playing);
  object->SetActive(false);
  EXPECT_FALSE(buffer->GetStatus().playing);
  EXPECT_FALSE(static_cast<DS_WAV_Constructor&>(object->Sound()).Buffer());
}

// On any other timeline a sound plays once per shown phase, again whenever it has ended while
// shown, and is not cut off when hidden.
TEST_F(SoundObjectTest, WavPlaysOnceWhileShown) {
  auto saved = Wav(wave_bytes::Tone(0.1));
  UseRandomTimeline(*saved, 50, 100);
  auto object = Play(*saved);
  const auto& buffer = static_cast<DS_WAV_Constructor&>(object->Sound()).Buffer();
  float t = 0.0f;
  ASSERT_TRUE(AdvanceUntil(*object, t, TimingState::Shown));
  EXPECT_TRUE(buffer->GetStatus().playing);
  EXPECT_FALSE(buffer->GetStatus().looping);
  ASSERT_TRUE(WaitFor([&] { return !buffer->GetStatus().playing; }));
  object->AdvanceTime(t);
  EXPECT_TRUE(buffer->GetStatus().playing) << "it repeats while shown";

  auto longSaved = Wav(wave_bytes::Tone(3.0));
  UseRandomTimeline(*longSaved, 50, 10);
  auto longObject = Play(*longSaved);
  const auto& longBuffer = static_cast<DS_WAV_Constructor&>(longObject->Sound()).Buffer();
  t = 0.0f;
  ASSERT_TRUE(AdvanceUntil(*longObject, t, TimingState::Shown));
  ASSERT_TRUE(AdvanceUntil(*longObject, t, TimingState::Hidden));
  EXPECT_TRUE(longBuffer->GetStatus().playing) << "a single play is not cut off";
}

}  // namespace
}  // namespace sound_test
