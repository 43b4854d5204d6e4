#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/audio_fixture.h"
#include "platform/audio/music_graph.h"
#include "platform/audio/sound_bytes.h"
#include "platform/audio/streamed_track.h"
#include "platform/audio/wait_for.h"
#include "platform/audio/wave_bytes.h"

namespace {

namespace fs = std::filesystem;
using audio::LoadResult;
using audio_test::WaitFor;
using Output = audio::MusicGraph::Output;

class StreamedTrackTest : public audio_test::AudioTest {
 protected:
  void TearDown() override {
    for (const fs::path& file : files_)
      fs::remove(file);
  }
  fs::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path file =
        fs::temp_directory_path() / ("streamed-" + std::to_string(getpid()) + "-" + name);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    files_.push_back(file);
    return file;
  }
  std::vector<fs::path> files_;
};

// A streamed sound plays what its data hold, whatever its header states: one that states a tenth
// of it plays on past the stated end, and one that states a thousand years ends with its data.
// Until its end its duration stays ahead of its position; then both are what it played.
TEST_F(StreamedTrackTest, ItPlaysToTheEndOfItsDataWhateverItsHeaderStates) {
  auto frames =
      sound_bytes::Mp3Frames(sound_bytes::SourceFile("tests/player/sound/data/tone_7_9s.mp3"));
  frames.resize(30);  // 0.78 s
  const double seconds = 30 * 576 / 22050.0;
  for (const uint32_t stated : {3u, 4'000'000'000u}) {
    SCOPED_TRACE(stated);
    audio::MusicGraph graph(Output::OwnChannel);
    ASSERT_EQ(graph.RenderFile(
                  Write("stated.mp3", sound_bytes::Mp3WithStatedFrames(frames, "Xing", stated))),
              LoadResult::Loaded);
    EXPECT_EQ(graph.Duration() > 2 * seconds, stated > 30) << "what it states, unplayed";
    graph.Run();
    // The track ends (its duration becomes its position) a moment before its event is queued, so
    // the duration may meet the position once: at the position where it ended.
    std::optional<double> notAheadAt;
    long code = 0;
    ASSERT_TRUE(WaitFor([&] {
      if (graph.GetEvent(code)) return code == audio::kEventComplete;
      const double at = graph.Position();
      if (!notAheadAt && !(graph.Duration() > at)) notAheadAt = at;
      return false;
    }));
    const double end = graph.Position();
    EXPECT_EQ(notAheadAt.value_or(end), end) << "the duration fell behind early";
    EXPECT_NEAR(graph.Duration(), seconds, 0.05);
    EXPECT_DOUBLE_EQ(graph.Position(), graph.Duration());
  }
}

// Each stream keeps a file open and decodes on the audio thread: past kMaxStreams at once a sound
// is refused, and a stream that goes makes room again.
TEST_F(StreamedTrackTest, NoMoreThanTheBoundStreamAtOnce) {
  const fs::path file = Write("tone.wav", wave_bytes::Tone(0.1));
  std::vector<std::unique_ptr<audio::MusicGraph>> graphs;
  for (int i = 0; i < audio::StreamedTrack::kMaxStreams; ++i) {
    graphs.push_back(std::make_unique<audio::MusicGraph>(Output::OwnChannel));
    ASSERT_EQ(graphs.back()->RenderFile(file), LoadResult::Loaded) << i;
  }
  audio::MusicGraph oneMore(Output::OwnChannel);
  EXPECT_EQ(oneMore.RenderFile(file), LoadResult::TooManyStreams);
  EXPECT_FALSE(oneMore.HasStream());
  EXPECT_EQ(graphs.back()->RenderFile(file.string() + ".missing"), LoadResult::Unreadable);
  EXPECT_EQ(oneMore.RenderFile(file), LoadResult::Loaded) << "a graph that lost its file";
  EXPECT_EQ(graphs.back()->RenderFile(file), LoadResult::TooManyStreams);
  graphs.front().reset();
  EXPECT_EQ(graphs.back()->RenderFile(file), LoadResult::Loaded) << "a graph that went";
}

}  // namespace
