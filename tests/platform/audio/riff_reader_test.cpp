/*
 * Checks the WAVE reader on small files built in memory, both well formed and broken. The first
 * two tests pass the bytes straight to ReadWave and compare the format fields and the samples it
 * returns. The last one writes each case to a temporary file, wraps that in a FileRegion, and asks
 * for the format alone and for whether its rate is playable. The cases sit in tables, and the text
 * of each is printed when its check fails.
 */
#include "platform/audio/riff_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/wave_bytes.h"

namespace {

TEST(RiffReader, FormForms) {
  using namespace wave_bytes;
  const std::vector<uint8_t> samples = {1, 2, 3, 4};
  // The 16-byte form: no cbSize, and the next chunk's id must not leak into it.
  const auto form16 = Riff({Chunk("fmt ", Format(1, 2, 44100, 16)), Chunk("data", samples)});
  auto wave = audio::ReadWave(form16);
  ASSERT_TRUE(wave);
  EXPECT_EQ(wave->format.formatTag, 1);
  EXPECT_EQ(wave->format.channels, 2);
  EXPECT_EQ(wave->format.samplesPerSec, 44100u);
  // Two channels of 16 bits make a block of 4 bytes, and 44100 blocks a second make 176400 bytes.
  EXPECT_EQ(wave->format.avgBytesPerSec, 176400u);
  EXPECT_EQ(wave->format.blockAlign, 4);
  EXPECT_EQ(wave->format.bitsPerSample, 16);
  EXPECT_EQ(wave->format.cbSize, 0);
  EXPECT_EQ(std::vector<uint8_t>(wave->samples.begin(), wave->samples.end()), samples);

  // A cbSize of 7 can't be mistaken for the 0 that the shorter form gives.
  const auto form18 = Riff({Chunk("fmt ", Format(3, 1, 8000, 32, 7)), Chunk("data", samples)});
  wave = audio::ReadWave(form18);
  ASSERT_TRUE(wave);
  EXPECT_EQ(wave->format.formatTag, 3);
  EXPECT_EQ(wave->format.cbSize, 7);
}

TEST(RiffReader, ChunkLayouts) {
  using namespace wave_bytes;
  const auto fmt = Chunk("fmt ", Format(1, 1, 22050, 8, 0));
  // An odd size brings a pad byte: with its true size the chunk gives 3 bytes, but with 1000
  // stated it is cut at the end of the file, which takes in the pad and gives 4.
  const std::vector<uint8_t> odd = {9, 8, 7};
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    int dataSize;  // -1: no wave
  } cases[] = {
      {"odd chunk padded, data first", Riff({Chunk("data", odd), Chunk("LIST", odd), fmt}), 3},
      {"RIFF after another top-level chunk",
       [&] {
         auto b = Chunk("JUNK", {1, 2});
         auto r = Riff({fmt, Chunk("data", odd)});
         b.insert(b.end(), r.begin(), r.end());
         return b;
       }(),
       3},
      {"data size past the end is cut", Riff({fmt, Chunk("data", odd, 1000)}), 4},
      {"missing data chunk", Riff({fmt, Chunk("LIST", odd)}), -1},
      {"missing fmt chunk", Riff({Chunk("data", odd)}), -1},
      {"fmt shorter than 16 bytes", Riff({Chunk("fmt ", {1, 0, 1, 0}), Chunk("data", odd)}), -1},
      {"other RIFF form", Riff({fmt, Chunk("data", odd)}, "AVI "), -1},
      {"RIFF size past the end", Chunk("RIFF", {'W', 'A', 'V', 'E'}, 0xFFFFFFF0u), -1},
      {"empty", {}, -1},
  };
  for (const auto& c : cases) {
    const auto wave = audio::ReadWave(c.bytes);
    // The -1 keeps a refused file apart from a wave of no samples, which would give 0.
    EXPECT_EQ(wave ? int(wave->samples.size()) : -1, c.dataSize) << c.what;
  }
}

// A file's format block is found by walking the chunk headers, however long the chunks before it.
TEST(RiffReader, FormatOfAFile) {
  using namespace wave_bytes;
  // The rate of 1 differs from the 0 of no format, yet is too low to be playable.
  const auto fmt = Chunk("fmt ", Format(1, 1, 1, 8));  // one sample a second
  const std::vector<uint8_t> odd = {9, 8, 7};
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t rate;  // 0: no format
  } cases[] = {
      {"after a long chunk and an odd one",
       Riff({Chunk("LIST", std::vector<uint8_t>(1 << 20, 1)), Chunk("data", odd), fmt}), 1},
      {"behind a chunk whose size runs past the end", Riff({Chunk("data", odd, 1u << 30), fmt}), 0},
      {"another top-level chunk first",
       [&] {
         // ReadWave accepts this layout, but ReadWaveFormat finds no format in it.
         auto b = Chunk("JUNK", {1, 2});
         auto r = Riff({fmt});
         b.insert(b.end(), r.begin(), r.end());
         return b;
       }(),
       0},
      {"fmt shorter than 16 bytes", Riff({Chunk("fmt ", {1, 0, 1, 0})}), 0},
      {"other RIFF form", Riff({fmt}, "AVI "), 0},
      {"empty", {}, 0},
  };
  const auto file =
      std::filesystem::temp_directory_path() / ("riff-reader-" + std::to_string(getpid()) + ".wav");
  for (const auto& c : cases) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the region is made.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
    const FileRegion region = FileRegion::WholeFile(file);
    const auto format = audio::ReadWaveFormat(region);
    EXPECT_EQ(format ? format->samplesPerSec : 0u, c.rate) << c.what;
    // Only a format that was read can rule a file out, so the cases without one count as playable.
    EXPECT_EQ(audio::HasPlayableRate(region), c.rate == 0) << c.what;
  }
  std::filesystem::remove(file);
  const FileRegion missing = FileRegion::WholeFile(file);
  EXPECT_FALSE(audio::ReadWaveFormat(missing));
  EXPECT_TRUE(audio::HasPlayableRate(missing)) << "a missing file is not a WAVE file";
}

}  // namespace
