#include "platform/audio/sound_bytes.h"
#include "platform/audio/wave_bytes.h"
#include "tools/fuzz_seeds/fuzz_seeds.h"

namespace fuzz_seeds {

Seeds SoundSeeds() {
  using namespace sound_bytes;
  // A second of the tests' tone (22.05 kHz mono) and a few frames of the demo's music (32 kHz
  // stereo), as lame encoded them.
  auto tone = Mp3Frames(SourceFile("tests/player/sound/data/tone_7_9s.mp3"));
  tone.resize(40);
  auto music = Mp3Frames(SourceFile("assets/demo/demo_music.mp3"));
  music.resize(6);
  std::vector<uint8_t> id3 = {'I', 'D', '3', 4,   0, 0, 0, 0, 0, 10,
                              'T', 'I', 'T', '2', 0, 0, 0, 0, 0, 0};  // a tag of one empty frame
  const std::vector<uint8_t> toneBytes = Joined(tone);
  id3.insert(id3.end(), toneBytes.begin(), toneBytes.end());
  auto mixed = tone;
  mixed.insert(mixed.end(), music.begin(), music.end());
  const std::vector<uint8_t> ogg = OggVorbisTone(0.5);

  Seeds seeds = {
      {"mp3-tone", toneBytes},
      {"mp3-id3-tag", id3},
      {"mp3-xing-states-5-frames", Mp3WithStatedFrames(tone, "Xing", 5, 2)},
      {"mp3-info-states-1-frame", Mp3WithStatedFrames(music, "Info", 1, 2)},
      {"mp3-rate-and-channels-change", Joined(mixed)},
      {"ogg-vorbis-tone", ogg},
      {"ogg-vorbis-last-granule-states-10-samples", WithLastGranule(ogg, 10)},
      {"ogg-vorbis-stereo-44k", OggVorbisTone(0.2, 44100, 2)},
  };
  // Every WAVE sample form, and sizes that state more than there is.
  for (Seed& wave : WaveSeeds())
    seeds.push_back(std::move(wave));
  using namespace wave_bytes;
  seeds.push_back({"wave-data-states-4-gib",
                   Riff({Chunk("fmt ", Format(1, 2, 44100, 16)),
                         Chunk("data", std::vector<uint8_t>(64, 0x10), 0xFFFFFFF0)})});
  return seeds;
}

}  // namespace fuzz_seeds
