#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "bench/resident_size.h"
#include "platform/audio/audio_fixture.h"
#include "platform/audio/music_graph.h"
#include "platform/audio/wait_for.h"
#include "platform/audio/wave_bytes.h"

namespace {

namespace fs = std::filesystem;
using audio::LoadResult;
using audio_test::WaitFor;
using Output = audio::MusicGraph::Output;

// What a playing stream may add to the process, however long its track.
constexpr long kFewMiB = 32;

class MusicStreamTest : public audio_test::AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    if (IsSkipped()) return;
    folder_ = fs::temp_directory_path() / ("music-stream-" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }
  fs::path folder_;
};

// Three hours of sound cost what a few seconds do, on either output: the track is decoded as it
// plays, and loading decodes nothing. Decoded whole it would take 1.9 GB.
TEST_F(MusicStreamTest, AThreeHourTrackStreamsInAFewMegabytes) {
  const fs::path file = folder_ / "three-hours.wav";
  constexpr double kSeconds = 3 * 3600;
  wave_bytes::WriteLongWave(file, 8000, kSeconds);
  ASSERT_GT(audio::DecodedBytes(kSeconds), uint64_t(1) << 30);

  for (const Output output : {Output::MusicPlayer, Output::OwnChannel}) {
    SCOPED_TRACE(output == Output::MusicPlayer ? "music player" : "own channel");
    const long before = StatusMiB("VmRSS");
    audio::MusicGraph graph(output);
    ASSERT_EQ(graph.RenderFile(file), LoadResult::Loaded);
    EXPECT_NEAR(graph.Duration(), kSeconds, 1.0);
    graph.Run();
    ASSERT_TRUE(WaitFor([&] { return graph.Position() > 0.5; }));
    EXPECT_LT(StatusMiB("VmRSS") - before, kFewMiB);
    graph.Stop();
  }
}

// The process has one music player: a stream that starts stops the one before, which keeps its
// place and reports no end.
TEST_F(MusicStreamTest, AStreamThatStartsStopsTheOneBefore) {
  const fs::path shortFile = folder_ / "short.wav", longFile = folder_ / "long.wav";
  const auto tone = wave_bytes::Tone(1.0);
  std::ofstream(shortFile, std::ios::binary)
      .write(reinterpret_cast<const char*>(tone.data()), std::streamsize(tone.size()));
  wave_bytes::WriteLongWave(longFile, 8000, 60);

  audio::MusicGraph first(Output::MusicPlayer), second(Output::MusicPlayer);
  ASSERT_EQ(first.RenderFile(shortFile), LoadResult::Loaded);
  ASSERT_EQ(second.RenderFile(longFile), LoadResult::Loaded);
  first.Run();
  ASSERT_TRUE(WaitFor([&] { return first.Position() > 0.05; }));
  second.Run();
  const double kept = first.Position();
  EXPECT_LT(kept, first.Duration());
  // The second has played longer than what was left of the first, however slowly a busy machine
  // lets the audio thread go.
  ASSERT_TRUE(WaitFor([&] { return second.Position() > first.Duration() - kept + 0.1; }));
  long code = 0;
  EXPECT_FALSE(first.GetEvent(code)) << "stopped by the other, it did not end";
  EXPECT_EQ(first.Position(), kept);
  EXPECT_FALSE(second.GetEvent(code));
}

}  // namespace
