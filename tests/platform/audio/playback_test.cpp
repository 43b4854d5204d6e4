#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_fixture.h"
#include "platform/audio/music_graph.h"
#include "platform/audio/pcm_decoder.h"
#include "platform/audio/playback.h"
#include "platform/audio/sound_buffer.h"
#include "platform/audio/wait_for.h"
#include "platform/audio/wave_bytes.h"
#include "platform/headless_sdl.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using audio_test::WaitFor;

using audio_test::AudioTest;

TEST_F(AudioTest, SoundBufferPlaysOnceLoopsAndStops) {
  const auto bytes = wave_bytes::Tone(0.1);
  const auto sound = audio::SoundBuffer::Create(*audio::ReadWave(bytes));
  ASSERT_TRUE(sound);
  EXPECT_NEAR(sound->Duration(), 0.1, 0.01);
  EXPECT_FALSE(sound->GetStatus().playing);

  sound->SetVolume(-600);
  sound->SetPan(10000);
  sound->Play(false);
  EXPECT_TRUE(sound->GetStatus().playing);
  EXPECT_FALSE(sound->GetStatus().looping);
  EXPECT_TRUE(WaitFor([&] { return !sound->GetStatus().playing; })) << "a single play ends";

  sound->ResetPosition();
  sound->Play(true);
  std::this_thread::sleep_for(300ms);  // three times its length
  EXPECT_TRUE(sound->GetStatus().playing);
  EXPECT_TRUE(sound->GetStatus().looping);
  sound->Stop();
  EXPECT_FALSE(sound->GetStatus().playing);
  EXPECT_EQ(sound->Volume(), -600);
  EXPECT_EQ(sound->Pan(), 10000);
}

TEST_F(AudioTest, SoundBufferFormats) {
  using namespace wave_bytes;
  const std::vector<uint8_t> samples(400, 0x80);
  const struct {
    uint16_t tag, channels, bits;
    bool ok;
    uint32_t rate = 22050;
  } cases[] = {{1, 1, 8, true},
               {1, 2, 16, true},
               {3, 2, 32, true},
               {0xFFFE, 2, 16, true},
               {2, 1, 4, false},
               {1, 1, 12, false},
               {1, 0, 16, false},
               {1, 9, 16, false},
               // Rates a sound card takes; a rate of a few hertz would make every stored byte
               // thousands of bytes at the device's rate.
               {1, 1, 8, true, 100},
               {1, 2, 16, true, 200000},
               {1, 1, 8, false, 99},
               {1, 1, 8, false, 1},
               {1, 1, 8, false, 200001}};
  for (const auto& c : cases) {
    const auto bytes =
        Riff({Chunk("fmt ", Format(c.tag, c.channels, c.rate, c.bits)), Chunk("data", samples)});
    EXPECT_EQ(audio::SoundBuffer::Create(*audio::ReadWave(bytes)) != nullptr, c.ok)
        << c.tag << "/" << c.channels << "/" << c.bits << "/" << c.rate;
  }

  // Twenty minutes at 100 samples a second: 120,000 stored bytes that the device's form makes
  // 211 MB, more than a sound held in memory may take.
  const auto twentyMinutes = Riff(
      {Chunk("fmt ", Format(1, 1, 100, 8)), Chunk("data", std::vector<uint8_t>(120'000, 0x80))});
  audio::LoadResult result = audio::LoadResult::Loaded;
  EXPECT_FALSE(audio::SoundBuffer::Create(*audio::ReadWave(twentyMinutes), &result));
  EXPECT_EQ(result, audio::LoadResult::TooLarge);

  // 24-bit PCM, as editors write it: one second of mono at 22050 samples per second.
  const auto deep = Riff({Chunk("fmt ", Format(1, 1, 22050, 24)),
                          Chunk("data", std::vector<uint8_t>(3 * 22050, 0x10))});
  const auto sound = audio::SoundBuffer::Create(*audio::ReadWave(deep));
  ASSERT_TRUE(sound);
  EXPECT_NEAR(sound->Duration(), 1.0, 0.01);
}

// The format block that a "fmt " body holds.
std::optional<audio::WaveFormat> ParseFormatOf(const std::vector<uint8_t>& body) {
  using namespace wave_bytes;
  const auto wave = audio::ReadWave(Riff({Chunk("fmt ", body), Chunk("data", {0})}));
  if (!wave) return std::nullopt;
  return wave->format;
}

// Samples decoded in the background give the buffer that decoding them at once gives; a decoding
// stopped on its way gives back what it took at once, long before it would have ended.
TEST_F(AudioTest, ASoundBufferDecodedInTheBackground) {
  using namespace wave_bytes;
  const auto tone = Tone(1.0);
  const audio::WaveData wave = *audio::ReadWave(tone);
  const auto source = [](std::span<const uint8_t> samples) {
    return audio::RwPtr(SDL_RWFromConstMem(samples.data(), int(samples.size())));
  };
  audio::BackgroundSoundBuffer background(wave.format, source(wave.samples), wave.samples.size());
  audio::LoadResult result = audio::LoadResult::Unreadable;
  const auto sound = background.Take(&result);
  EXPECT_EQ(result, audio::LoadResult::Loaded);
  ASSERT_TRUE(sound);
  EXPECT_TRUE(background.Ready());
  EXPECT_EQ(sound->Duration(), audio::SoundBuffer::Create(wave)->Duration());

  // 750 s at 100 samples a second: 75,000 stored bytes, which decode to 126 MiB.
  const std::vector<uint8_t> slow(75'000, 0x80);
  audio::SoundBudget budget(audio::SoundBudget::kPerSound, audio::SoundBudget::kTotal);
  {
    audio::BackgroundSoundBuffer stopped(*ParseFormatOf(Format(1, 1, 100, 8)), source(slow),
                                         slow.size(), budget);
    ASSERT_TRUE(WaitFor([&] { return budget.Held() > 0; })) << "it decodes";
  }
  EXPECT_EQ(budget.Held(), 0u);
  EXPECT_LT(budget.Peak(), uint64_t(750 * 44100 * 4)) << "stopped on its way";
}

// The SDL sample format of a format block; an extensible block names its format in the
// SubFormat that follows its 22 extra bytes' first 6.
TEST(SdlSampleFormat, PlainAndExtensibleBlocks) {
  using namespace wave_bytes;
  auto extensible = [](uint16_t bits, uint16_t subFormat) {
    std::vector<uint8_t> block = Format(0xFFFE, 2, 44100, bits, 22);
    U16(block, bits);  // valid bits
    U32(block, 3);     // channel mask
    U16(block, subFormat);
    block.resize(block.size() + 14, 0x11);  // rest of the GUID
    return block;
  };
  const struct {
    std::vector<uint8_t> block;
    SDL_AudioFormat expected;
  } cases[] = {{Format(1, 2, 44100, 8), AUDIO_U8},
               {Format(1, 2, 44100, 12), 0},
               {Format(1, 2, 44100, 16), AUDIO_S16LSB},
               {Format(1, 2, 44100, 20), 0},
               {Format(1, 2, 44100, 24), AUDIO_S32LSB},
               {Format(1, 2, 44100, 32), AUDIO_S32LSB},
               {Format(3, 2, 44100, 32), AUDIO_F32LSB},
               {Format(3, 2, 44100, 16), 0},
               {Format(0xFFFE, 2, 44100, 16), AUDIO_S16LSB},  // no SubFormat: PCM
               {extensible(32, 3), AUDIO_F32LSB},
               {extensible(32, 1), AUDIO_S32LSB},
               {extensible(24, 1), AUDIO_S32LSB},
               {extensible(16, 2), 0}};
  for (const auto& c : cases) {
    const auto wave = audio::ReadWave(Riff({Chunk("fmt ", c.block), Chunk("data", {0, 0, 0, 0})}));
    ASSERT_TRUE(wave);
    EXPECT_EQ(audio::SdlSampleFormat(wave->format), c.expected)
        << wave->format.formatTag << "/" << wave->format.subFormat << "/"
        << wave->format.bitsPerSample;
  }
}

// Both outputs a graph plays its file on: a channel of its own, or the music player.
class MusicGraphTest : public AudioTest,
                       public ::testing::WithParamInterface<audio::MusicGraph::Output> {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    file_ = fs::temp_directory_path() / ("music-graph-" + std::to_string(getpid()) + ".wav");
    const auto bytes = wave_bytes::Tone(0.15);
    std::ofstream(file_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  void TearDown() override { fs::remove(file_); }
  fs::path file_;
};

TEST_P(MusicGraphTest, RunsToTheEndAndQueuesCompletion) {
  audio::MusicGraph graph(GetParam());
  long code = 0;
  ASSERT_EQ(graph.RenderFile(file_), audio::LoadResult::Loaded);
  EXPECT_NEAR(graph.Duration(), 0.15, 0.01);
  EXPECT_EQ(graph.GetState(), audio::MusicGraph::State::Stopped);
  graph.Run();
  EXPECT_EQ(graph.GetState(), audio::MusicGraph::State::Running);
  EXPECT_FALSE(graph.GetEvent(code));
  ASSERT_TRUE(WaitFor([&] { return graph.GetEvent(code); }));
  EXPECT_EQ(code, audio::kEventComplete);
  EXPECT_FALSE(graph.GetEvent(code)) << "one event per completed run";
  // At its end the graph still runs; the position is the duration.
  EXPECT_EQ(graph.GetState(), audio::MusicGraph::State::Running);
  EXPECT_DOUBLE_EQ(graph.Position(), graph.Duration());

  graph.SeekToStart();
  EXPECT_EQ(graph.Position(), 0.0);
  graph.Stop();
  graph.Run();
  graph.Stop();  // a stop is no completion
  std::this_thread::sleep_for(250ms);
  EXPECT_FALSE(graph.GetEvent(code));
}

TEST_P(MusicGraphTest, MissingOrUndecodableFileGivesNoStream) {
  using audio::LoadResult;
  audio::MusicGraph graph(GetParam());
  EXPECT_EQ(graph.RenderFile(file_.string() + ".missing"), LoadResult::Unreadable);
  std::ofstream(file_, std::ios::binary | std::ios::trunc) << "not a sound";
  EXPECT_EQ(graph.RenderFile(file_), LoadResult::Unreadable);
  EXPECT_FALSE(graph.HasStream());
  graph.Run();
  EXPECT_EQ(graph.Duration(), 0.0);
  graph.SetVolume(-10000);
  EXPECT_EQ(graph.Volume(), -10000);

  // A WAVE file of 1 sample per second: the mixer would turn each stored byte into thousands.
  const auto slow = wave_bytes::Riff({wave_bytes::Chunk("fmt ", wave_bytes::Format(1, 1, 1, 8)),
                                      wave_bytes::Chunk("data", std::vector<uint8_t>(3000, 0x80))});
  std::ofstream(file_, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(slow.data()), std::streamsize(slow.size()));
  EXPECT_EQ(graph.RenderFile(file_), LoadResult::Unreadable);
  EXPECT_FALSE(graph.HasStream());
}

INSTANTIATE_TEST_SUITE_P(Output, MusicGraphTest,
                         ::testing::Values(audio::MusicGraph::Output::OwnChannel,
                                           audio::MusicGraph::Output::MusicPlayer),
                         [](const auto& info) {
                           return info.param == audio::MusicGraph::Output::OwnChannel
                                      ? "OwnChannel"
                                      : "MusicPlayer";
                         });

using MusicGraphEvents = AudioTest;

// A graph keeps 64 events that nobody takes, and drops those that come after them: a sound
// object's file played to its end 70 times over.
TEST_F(MusicGraphEvents, AGraphKeepsSixtyFourThatNobodyTakes) {
  const fs::path file =
      fs::temp_directory_path() / ("music-events-" + std::to_string(getpid()) + ".wav");
  const auto bytes = wave_bytes::Tone(0.01);
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  audio::MusicGraph graph(audio::MusicGraph::Output::OwnChannel);
  ASSERT_EQ(graph.RenderFile(file), audio::LoadResult::Loaded);
  for (int run = 0; run < 70; ++run) {
    graph.SeekToStart();
    graph.Stop();
    graph.Run();
    ASSERT_TRUE(WaitFor([&] { return graph.Position() == graph.Duration(); })) << run;
  }
  int events = 0;
  for (long code = 0; graph.GetEvent(code);)
    ++events;
  EXPECT_EQ(events, 64);
  fs::remove(file);
}

// A voice whose order of events the test sets, where the mixer's depends on its thread: the sound
// plays until the test finishes it, which leaves the voice silent, and the finished hook runs only
// when the test runs it, as the mixer runs it some time after it marked the channel silent.
class ScriptedVoice final : public audio::VoiceOutput {
 public:
  ScriptedVoice(std::function<void()> onEnd, bool hasDevice)
      : onEnd_(std::move(onEnd)), hasDevice_(hasDevice) {}
  bool Start(Mix_Chunk*, bool) override { return playing_ = hasDevice_; }
  void Stop() override { playing_ = false; }
  bool Playing() const override { return playing_; }
  void SetVolume(int) override {}
  void SetPanning(uint8_t, uint8_t) override {}

  void Finish() { playing_ = false; }
  void RunFinishedHook() { onEnd_(); }

 private:
  std::function<void()> onEnd_;
  bool hasDevice_;
  bool playing_ = false;
};

// Samples for `seconds` in the format Playback assumes without a device (44,100 frames of 4 bytes
// a second), which is the format EnsureAudioDevice opens.
audio::DecodedSound Silence(double seconds) {
  using namespace wave_bytes;
  const auto bytes = Riff({Chunk("fmt ", Format(1, 2, 44100, 16)),
                           Chunk("data", std::vector<uint8_t>(size_t(seconds * 44100) * 4))});
  const auto wave = audio::ReadWave(bytes);
  auto decoder = audio::OpenWave(
      audio::RwPtr(SDL_RWFromConstMem(wave->samples.data(), int(wave->samples.size()))),
      wave->format, wave->samples.size());
  static audio::SoundBudget budget(audio::SoundBudget::kPerSound, audio::SoundBudget::kTotal);
  return audio::DecodedSound::Decode(*decoder, budget).sound;
}

class PlaybackEnd : public ::testing::Test {
 protected:
  audio::Playback& Make(bool hasDevice) {
    playback_ = std::make_unique<audio::Playback>([this] { ++ends_; },
                                                  [this, hasDevice](std::function<void()> onEnd) {
                                                    auto voice = std::make_unique<ScriptedVoice>(
                                                        std::move(onEnd), hasDevice);
                                                    voice_ = voice.get();
                                                    return voice;
                                                  });
    playback_->SetSamples(Silence(1.0));
    return *playback_;
  }
  std::unique_ptr<audio::Playback> playback_;
  ScriptedVoice* voice_ = nullptr;
  int ends_ = 0;
};

// The mixer marks a channel silent before it runs the finished hook on its own thread. A sound
// that has played to its end reports its end at once, before the hook, and keeps doing so after.
TEST_F(PlaybackEnd, ASoundAtItsEndSaysSoBeforeTheFinishedHookRuns) {
  audio::Playback& playback = Make(true);
  const double duration = playback.Duration();
  ASSERT_GT(duration, 0.9);
  playback.Play(false);
  ASSERT_TRUE(playback.Playing());
  EXPECT_LT(playback.Position(), duration / 2);
  voice_->Finish();
  EXPECT_EQ(playback.Position(), duration) << "silent, with the hook still to come";
  voice_->RunFinishedHook();
  EXPECT_EQ(playback.Position(), duration);
  EXPECT_EQ(ends_, 1);

  // Played again it starts over; stopped by the program it stays where it stopped.
  playback.Play(false);
  EXPECT_LT(playback.Position(), duration / 2);
  playback.Stop();
  EXPECT_LT(playback.Position(), duration / 2);
}

// Without a device nothing plays, so a silent voice is no end: the position stays at the start.
TEST_F(PlaybackEnd, WithoutADeviceASilentVoiceIsNoEnd) {
  audio::Playback& playback = Make(false);
  playback.Play(false);
  EXPECT_FALSE(playback.Playing());
  EXPECT_EQ(playback.Position(), 0.0);
}

}  // namespace
