#include <gtest/gtest.h>

#include <algorithm>

#include "platform/audio/audio_device.h"
#include "platform/audio/sound_budget.h"
#include "platform/audio/sound_bytes.h"
#include "platform/audio/wave_bytes.h"
#include "platform/stderr_capture.h"
#include "player/sound/ds_mp3_constructor.h"
#include "player/sound/ds_wav_constructor.h"
#include "player/sound/sound_fixture.h"
#include "player/support/scene_fixture.h"

namespace scene_test {
namespace {

class SoundSceneTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    if (IsSkipped()) return;
    if (!audio::EnsureAudioDevice()) GTEST_SKIP() << "no SDL audio device";
  }

  static const DS_Sound& SoundOf(const DS_SlideContainer& slide, size_t index) {
    return dynamic_cast<const DS_Sound&>(*slide.objects.at(index).Get());
  }
  // Waits for what the slide's sounds decode in the background.
  static void FinishLoading(const DS_SlideContainer& slide) {
    for (const auto& object : slide.objects)
      dynamic_cast<const DS_Sound&>(*object.Get()).Sound().FinishLoading();
  }
};

// Sound objects stored in a project are loaded when their slide starts, play while it shows, and
// stop and are released when it ends.
TEST_F(SoundSceneTest, SoundsPlayWithTheirSlide) {
  std::vector<uint8_t> bytes;
  {
    ProjectBuilder project;
    DS_SlideContainer& first = project.AddSlide(0.5f, 1.0f, 0.5f);
    auto wav = std::make_unique<DS_WAV_Constructor>();
    // The document keeps a WAVE sound like any other file it carries.
    wav->link = project.StorePicture(u"ding.wav", wave_bytes::Tone(0.2));
    wav->balance.SetValue(0);
    first.savedObjects.push_back(std::move(wav));
    auto mp3 = std::make_unique<DS_MP3_Constructor>();
    mp3->file.path = u"C:\\Sounds\\tone.mp3";
    // The tone 122 times, 16 minutes: a test runs 15 at most. The sound plays in real time from
    // the first frame on, and one that reached its end would stop; however slowly a busy machine
    // draws the frames, this one cannot.
    constexpr int kTimes = 122;
    const auto frames = sound_bytes::Mp3Frames(sound_test::ReadBytes(sound_test::ToneMp3()));
    mp3->file.bytes =
        sound_bytes::Mp3WithStatedFrames(frames, "Info", uint32_t(frames.size() * kTimes), kTimes);
    first.savedObjects.push_back(std::move(mp3));
    project.AddSlide(0.5f, 1.0f, 0.5f);
    bytes = project.Write();
  }
  DS_SlideShow_Light& scene = Play(bytes);
  const DS_SlideContainer& slide = *scene.slides[0];
  ASSERT_EQ(slide.objects.size(), 2u);
  EXPECT_EQ(SoundOf(slide, 0).GetObjectKind(), DS_ABObj_Constructor::kSoundKind);
  const auto& wav = static_cast<const DS_WAV_Constructor&>(SoundOf(slide, 0).Sound());
  const auto& mp3 = static_cast<const DS_MP3_Constructor&>(SoundOf(slide, 1).Sound());
  EXPECT_FALSE(wav.Buffer()) << "not before the slide starts";
  EXPECT_FALSE(mp3.Graph());

  Frame(0.0);
  FinishLoading(slide);
  ASSERT_TRUE(wav.Buffer());
  EXPECT_EQ(wav.soundLength, 20u);
  EXPECT_EQ(wav.Buffer()->Pan(), -5000);
  ASSERT_TRUE(mp3.Graph());
  EXPECT_EQ(mp3.soundLength, unsigned(mp3.Graph()->Duration()) * 100);
  Frame(0.1);
  EXPECT_TRUE(wav.Buffer()->GetStatus().looping);
  EXPECT_EQ(mp3.Graph()->GetState(), audio::MusicGraph::State::Running);
  Frame(2.5);  // the second slide
  EXPECT_EQ(CurrentIndex(), 1);
  EXPECT_FALSE(wav.Buffer()) << "stopped and released";
  EXPECT_FALSE(mp3.Graph());
}

// Each slide holds its own sounds only while it shows: slides whose sounds together would pass
// the budget of sounds held in memory play every one of them, and the first frame loads no sound
// of a later slide.
TEST_F(SoundSceneTest, SuccessiveSlidesHoldOnlyTheirOwnSounds) {
  const sound_test::SoundBounds bounds(1 << 20, 2 << 20);
  constexpr int kSlides = 4, kSounds = 2;  // 0.84 MiB each: 6.7 MiB in all, 1.7 MiB a slide
  std::vector<uint8_t> bytes;
  {
    ProjectBuilder project;
    for (int s = 0; s < kSlides; ++s) {
      DS_SlideContainer& slide = project.AddSlide(0.5f, 1.0f, 0.5f);
      for (int i = 0; i < kSounds; ++i) {
        auto wav = std::make_unique<DS_WAV_Constructor>();
        wav->link = project.StorePicture(u"tone.wav", wave_bytes::Tone(5.0));
        slide.savedObjects.push_back(std::move(wav));
      }
    }
    bytes = project.Write();
  }
  StderrCapture capture;
  DS_SlideShow_Light& scene = Play(bytes);
  const audio::SoundBudget& budget = audio::SoundBudget::Process();
  EXPECT_EQ(budget.Held(), 0u) << "nothing before the first frame";
  uint64_t slideHolds = 0;
  double t = 0.0;
  for (int s = 0; s < kSlides; ++s) {
    SCOPED_TRACE(s);
    // Frames 0.1 s apart, as the player draws them (a slide's clock steps at most 0.2 s a
    // frame); each slide takes 2 s.
    for (const double until = 0.1 + s * 2.05; t < until - 1e-9;)
      Frame(t = std::min(t + 0.1, until));
    ASSERT_EQ(CurrentIndex(), s);
    FinishLoading(*scene.slides[size_t(s)]);
    for (int shown = 0; shown < kSlides; ++shown) {
      const DS_SlideContainer& slide = *scene.slides[size_t(shown)];
      // A slide that is not made has no sound objects at all.
      if (!slide.Started()) {
        EXPECT_NE(shown, s);
        continue;
      }
      for (int i = 0; i < kSounds; ++i)
        EXPECT_EQ(
            static_cast<const DS_WAV_Constructor&>(SoundOf(slide, size_t(i)).Sound()).Buffer() !=
                nullptr,
            shown == s);
    }
    if (s == 0) slideHolds = budget.Held();
    EXPECT_EQ(budget.Held(), slideHolds);
  }
  EXPECT_GT(slideHolds, uint64_t(1) << 20);
  EXPECT_EQ(capture.Take(), "") << "no sound left out";
}

}  // namespace
}  // namespace scene_test
