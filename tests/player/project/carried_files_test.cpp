// Files that a project carries for its music, its sound objects, its links and its objects'
// meshes: their records are not read when the project is, and a record that claims more than
// the file holds refuses the project where it starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "bench/resident_size.h"
#include "core/archive/archive_fixture.h"
#include "core/ds_error.h"
#include "objects/text3d/ds_3d_in_2d_array_constructor.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/wave_bytes.h"
#include "platform/stderr_capture.h"
#include "platform/sys/temp_directory.h"
#include "player/music/background_music.h"
#include "player/music/ds_audio_file.h"
#include "player/sound/ds_mp3_constructor.h"
#include "player/sound/ds_wav_constructor.h"
#include "player/support/scene_fixture.h"

namespace scene_test {
namespace {

// The carried files of the project below, each of bytes of its own, so that each can be found.
struct CarriedFile {
  const char* what;  // as the refusal names it
  std::vector<uint8_t> bytes;
};

const std::vector<uint8_t>& Music() {
  static const std::vector<uint8_t> bytes = wave_bytes::Tone(0.3);
  return bytes;
}
const std::vector<uint8_t>& Sound() {
  static const std::vector<uint8_t> bytes = wave_bytes::Tone(0.2);
  return bytes;
}
const std::vector<uint8_t>& LinkedSound() {
  static const std::vector<uint8_t> bytes = wave_bytes::Tone(0.1);
  return bytes;
}
const std::vector<uint8_t>& Mesh() {
  static const std::vector<uint8_t> bytes = [] {
    std::ifstream in(std::string(SCENE_SOURCE_DIR) + "/assets/demo/leaf.x", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }();
  return bytes;
}

// One slide with an MP3 sound object, a WAVE sound object whose link the document carries and
// drifting 3D leaves, and one music track: every kind of carried file.
std::vector<uint8_t> ProjectCarryingEveryKind() {
  ProjectBuilder project;
  DS_SlideContainer& slide = project.AddSlide(0.5f, 4.0f, 0.5f);
  auto mp3 = std::make_unique<DS_MP3_Constructor>();
  mp3->file.path = u"C:\\Sounds\\tone.wav";
  mp3->file.bytes = Sound();
  slide.savedObjects.push_back(std::move(mp3));
  auto wav = std::make_unique<DS_WAV_Constructor>();
  wav->link = project.StorePicture(u"ding.wav", LinkedSound());
  slide.savedObjects.push_back(std::move(wav));
  auto leaves = std::make_unique<DS_3D_in_2D_array_Constructor>();
  leaves->mesh.path = u"leaf.x";
  leaves->mesh.bytes = Mesh();
  leaves->picture.path = u"leaf.png";
  leaves->picture.bytes = SolidPng(0xFF00FF00);
  leaves->count.SetValue(3);
  slide.savedObjects.push_back(std::move(leaves));
  project.AddTrack(u"Song", u"C:\\Music\\song.wav", Music());
  return project.Write();
}

const CarriedFile kEveryKind[] = {
    {"sound file", Sound()},
    {".x mesh", Mesh()},
    {"music track", Music()},
    {"linked file", LinkedSound()},
};

class CarriedFilesTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    if (IsSkipped()) return;
    if (!audio::EnsureAudioDevice()) GTEST_SKIP() << "no SDL audio device";
  }

  // The project's bytes with each carried file's record claiming `claim` bytes: the file's bytes,
  // then a hole up to the claim (a sparse file: the claims take no disk).
  std::filesystem::path WriteClaiming(std::vector<uint8_t> bytes, uint32_t claim) {
    struct Record {
      size_t sizeAt;
      size_t present;
    };
    std::vector<Record> records;
    for (const CarriedFile& file : kEveryKind)
      records.push_back({ClaimSize(bytes, file.bytes, claim), file.bytes.size()});
    std::sort(records.begin(), records.end(),
              [](const Record& a, const Record& b) { return a.sizeAt < b.sizeAt; });
    const std::filesystem::path path = folder_ / "claiming.bin";
    std::ofstream out(path, std::ios::binary);
    size_t from = 0;
    uint64_t holes = 0;
    for (const Record& r : records) {
      const size_t end = r.sizeAt + 4 + r.present;
      out.write(reinterpret_cast<const char*>(bytes.data() + from), std::streamsize(end - from));
      holes += claim - r.present;
      out.seekp(std::streamoff(end + holes));
      from = end;
    }
    out.write(reinterpret_cast<const char*>(bytes.data() + from),
              std::streamsize(bytes.size() - from));
    return path;
  }
};

// Records of 3.75 GiB each, four in a sparse file of 15 GiB: the project opens, its slide and
// its music start, without reading them or copying them anywhere, in a few megabytes; each plays
// from where it lies in the project file, or, for a mesh larger than the reader holds, is refused
// unread.
TEST_F(CarriedFilesTest, MultiGigabyteRecordsAreNotReadBeforeTheyPlay) {
  const uint32_t claim = 0xF0000000;
  const std::filesystem::path path = WriteClaiming(ProjectCarryingEveryKind(), claim);
  ASSERT_GT(std::filesystem::file_size(path), uint64_t{4} * claim);

  const long before = StatusMiB("VmRSS");
  // The peak from now on where the kernel lets it start again, else what is resident at the end.
  const bool peakReset = ResetPeakResident();
  StderrCapture capture;
  scene_ = LoadProject(path);
  DS_SlideShow_Light& scene = *scene_;
  scene.MakeFirstSlides();
  BackgroundMusic music;
  music.CreateGraph(nullptr);
  music.Start(scene.playlist);
  constexpr long kFewMiB = 64;
  EXPECT_LT(StatusMiB(peakReset ? "VmHWM" : "VmRSS") - before, kFewMiB);
  // The first frame, which compiles the device's shaders, costs what it costs without the records.
  Frame(0.1);

  ASSERT_EQ(scene.playlist.size(), 1u);
  const DS_AudioFile& track = *scene.playlist[0];
  EXPECT_EQ(track.file.region.Size(), claim);
  EXPECT_NEAR(music.Graph()->Duration(), 0.3, 0.01) << "the track plays from the project file";
  EXPECT_FALSE(sys::TempDirectory::Player().Owns(track.PlayPath())) << "no copy";

  const DS_SlideContainer& slide = *scene.slides[0];
  ASSERT_EQ(slide.objects.size(), 3u);
  const auto& mp3 = static_cast<const DS_MP3_Constructor&>(
      static_cast<DS_Sound*>(slide.objects[0].Get())->Sound());
  EXPECT_EQ(mp3.file.region.Size(), claim);
  ASSERT_TRUE(mp3.Graph());
  EXPECT_NEAR(mp3.Graph()->Duration(), 0.2, 0.01);
  EXPECT_TRUE(mp3.TempPath().empty()) << "no copy";
  DS_Sound_Ctrl& wavObject = static_cast<DS_Sound*>(slide.objects[1].Get())->Sound();
  wavObject.FinishLoading();  // a WAVE sound decodes in the background
  const auto& wav = static_cast<const DS_WAV_Constructor&>(wavObject);
  EXPECT_TRUE(wav.Buffer());
  EXPECT_EQ(wav.soundLength, 10u);
  EXPECT_EQ(capture.Take(),
            "Vornview: the .x mesh \"leaf.x\" cannot be loaded: it is larger than 1 GiB, the "
            "bound of the .x reader's memory\n");
}

// A record whose size passes the end of the file refuses the project at once, naming what it
// holds and the byte it starts at, for every kind of carried file.
TEST_F(CarriedFilesTest, ARecordPastTheEndRefusesTheProjectWithItsPosition) {
  for (const CarriedFile& file : kEveryKind) {
    SCOPED_TRACE(file.what);
    std::vector<uint8_t> bytes = ProjectCarryingEveryKind();
    const uint32_t claim = uint32_t(bytes.size());
    const size_t at = ClaimSize(bytes, file.bytes, claim);
    try {
      (void)LoadProject(Save(bytes));
      ADD_FAILURE() << "loaded";
    } catch (const DS_Error& e) {
      EXPECT_EQ(e.Code(), DS_ErrorCode::DamagedFile);
      const std::string said = "a " + std::string(file.what) + " of " + std::to_string(claim) +
                               " bytes at byte " + std::to_string(at) +
                               " passes the end of the data at byte " +
                               std::to_string(bytes.size());
      EXPECT_NE(std::string(e.what()).find(said), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace scene_test
