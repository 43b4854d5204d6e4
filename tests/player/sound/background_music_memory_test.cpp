// What the scene's music holds: its tracks are decoded as they play, so a long track costs the
// process no more than a short one. Decoded whole, the ten minutes below would hold about 100 MB.
#include <gtest/gtest.h>

#include <memory>

#include "bench/resident_size.h"
#include "platform/audio/audio_device.h"
#include "player/music/background_music.h"
#include "player/music/ds_audio_file.h"
#include "player/sound/sound_fixture.h"

namespace sound_test {
namespace {

// What the playing music may add to the process, however long its track.
constexpr long kFewMiB = 32;

class BackgroundMusicMemory : public SoundTest {};

TEST_F(BackgroundMusicMemory, ALongTrackTakesAFewMegabytes) {
  // Ten minutes of 8 kHz samples, a hole of the file: 106 MB decoded for the device.
  const fs::path file = folder_ / "ten-minutes.wav";
  constexpr double kSeconds = 600;
  wave_bytes::WriteLongWave(file, 8000, kSeconds);
  ASSERT_GT(audio::DecodedBytes(kSeconds), uint64_t(100) << 20);

  auto track = std::make_unique<DS_AudioFile>();
  track->file.path = FromUtf8(file.string());
  BackgroundMusic music;
  music.CreateGraph(nullptr);
  const long before = StatusMiB("VmRSS");
  music.Start({DS_SafePtr<DS_AudioFile>(std::move(track))});
  music.SetVolume(100, false);
  const audio::MusicGraph* graph = music.Graph();
  ASSERT_TRUE(graph->HasStream());
  EXPECT_NEAR(graph->Duration(), kSeconds, 1.0);
  ASSERT_TRUE(WaitFor([&] { return graph->Position() > 0.5; }));
  EXPECT_LT(StatusMiB("VmRSS") - before, kFewMiB);
  music.Release();
}

}  // namespace
}  // namespace sound_test
