#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/audio/audio_fixture.h"
#include "platform/audio/decoded_sound.h"
#include "platform/audio/device_samples.h"
#include "platform/audio/music_graph.h"
#include "platform/audio/pcm_decoder.h"
#include "platform/audio/region_stream.h"
#include "platform/audio/sound_bytes.h"
#include "platform/audio/wave_bytes.h"
#include "platform/bytes_read.h"
#include "platform/stderr_capture.h"

namespace {

namespace fs = std::filesystem;
using audio::LoadResult;

constexpr uint64_t kMiB = 1 << 20;
constexpr double kDeviceBytesPerSecond = 44100.0 * 4;

std::vector<uint8_t> ToneMp3() {
  return sound_bytes::SourceFile("tests/player/sound/data/tone_7_9s.mp3");
}

audio::RwPtr Source(const std::vector<uint8_t>& bytes) {
  return audio::RwPtr(SDL_RWFromConstMem(bytes.data(), int(bytes.size())));
}

// A recording wrapper of a real source: it counts the bytes a decoder's library reads through the
// source it gives, which must go before it does.
class CountingSource {
 public:
  explicit CountingSource(audio::RwPtr inner) : inner_(std::move(inner)) {}

  audio::RwPtr Source() {
    SDL_RWops* rw = SDL_AllocRW();
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = this;
    rw->size = [](SDL_RWops* c) { return SDL_RWsize(Of(c).inner_.get()); };
    rw->seek = [](SDL_RWops* c, Sint64 offset, int whence) {
      return SDL_RWseek(Of(c).inner_.get(), offset, whence);
    };
    rw->read = [](SDL_RWops* c, void* into, size_t size, size_t count) {
      const size_t got = SDL_RWread(Of(c).inner_.get(), into, size, count);
      Of(c).read_ += uint64_t(got) * size;
      return got;
    };
    rw->write = [](SDL_RWops*, const void*, size_t, size_t) { return size_t(0); };
    rw->close = [](SDL_RWops* c) {
      SDL_FreeRW(c);
      return 0;
    };
    return audio::RwPtr(rw);
  }
  uint64_t Read() const { return read_; }

 private:
  static CountingSource& Of(SDL_RWops* rw) {
    return *static_cast<CountingSource*>(rw->hidden.unknown.data1);
  }

  audio::RwPtr inner_;
  uint64_t read_ = 0;
};

audio::DecodedSound::Decoding Decode(const std::vector<uint8_t>& bytes,
                                     audio::SoundBudget& budget) {
  const std::unique_ptr<audio::PcmDecoder> decoder = audio::OpenSound(Source(bytes));
  if (!decoder) return {};
  return audio::DecodedSound::Decode(*decoder, budget);
}

// The length in seconds the mixer takes from the file's headers, without decoding it.
double StatedSeconds(const std::vector<uint8_t>& bytes) {
  Mix_Music* music = Mix_LoadMUS_RW(Source(bytes).release(), 1);
  const double seconds = music ? Mix_MusicDuration(music) : -1.0;
  if (music) Mix_FreeMusic(music);
  return seconds;
}

struct LyingSound {
  const char* what;
  std::vector<uint8_t> bytes;
  double seconds;  // what its data hold
  bool held;       // the decoder tells what its data hold (WAVE): past a bound, refused at once
};

// Sounds of about 8 s whose headers state much less, or much more, than their data hold.
std::vector<LyingSound> LyingSounds() {
  using namespace wave_bytes;
  const auto frames = sound_bytes::Mp3Frames(ToneMp3());
  const double mp3Seconds = double(frames.size()) * 576 / 22050;
  const std::vector<uint8_t> tone = Tone(8.0);
  const std::span<const uint8_t> samples = audio::ReadWave(tone)->samples;
  const std::vector<uint8_t> longWave =
      Riff({Chunk("fmt ", Format(1, 1, 22050, 16)),
            Chunk("data", {samples.begin(), samples.end()}, 0xFFFFFFF0)});
  std::vector<uint8_t> trailingZeros = sound_bytes::Joined(frames);
  trailingZeros.resize(trailingZeros.size() + (4 << 20));
  return {
      {"MP3 whose Xing header states 100 frames",
       sound_bytes::Mp3WithStatedFrames(frames, "Xing", 100), mp3Seconds, false},
      {"MP3 whose Info header states 10 frames",
       sound_bytes::Mp3WithStatedFrames(frames, "Info", 10), mp3Seconds, false},
      {"MP3 whose Xing header states 4x10^9 frames",
       sound_bytes::Mp3WithStatedFrames(frames, "Xing", 4'000'000'000u), mp3Seconds, false},
      {"MP3 whose VBRI header states 4x10^9 frames",
       sound_bytes::Mp3WithVbri(frames, 4'000'000'000u), mp3Seconds, false},
      {"MP3 followed by 4 MiB of zeros", trailingZeros, mp3Seconds, false},
      {"Ogg Vorbis whose last granule states half a second",
       sound_bytes::WithLastGranule(sound_bytes::OggVorbisTone(8.0), 11025), 8.0, false},
      {"Ogg Vorbis whose last granule states 2^62 samples",
       sound_bytes::WithLastGranule(sound_bytes::OggVorbisTone(8.0), uint64_t(1) << 62), 8.0,
       false},
      {"WAVE whose data chunk states 4 GiB", longWave, 8.0, true},
  };
}

using SoundDecoding = audio_test::AudioTest;

// What a sound's data hold is decoded, whatever its headers state, more or less than that. A sound
// that passes the bound of one sound or of all sounds while it decodes is refused there, and no
// more than the bound is ever held; a WAVE sound whose samples pass a bound is refused before it
// is decoded, as its samples tell what they hold.
TEST_F(SoundDecoding, LyingHeadersDecodeWhatTheDataHold) {
  for (const LyingSound& sound : LyingSounds()) {
    SCOPED_TRACE(sound.what);
    const double stated = StatedSeconds(sound.bytes);
    EXPECT_GT(std::abs(stated - sound.seconds), 4.0) << "the headers lie: " << stated;

    audio::SoundBudget roomy(64 * kMiB, 64 * kMiB);
    audio::DecodedSound::Decoding whole = Decode(sound.bytes, roomy);
    ASSERT_EQ(whole.result, LoadResult::Loaded);
    EXPECT_NEAR(double(whole.sound.Size()) / kDeviceBytesPerSecond, sound.seconds, 0.1);

    // 1 MiB is 5.9 s at the device's rate: less than the data hold.
    for (const auto& [perSound, total, refusal] :
         {std::tuple(kMiB, 64 * kMiB, LoadResult::TooLarge),
          std::tuple(64 * kMiB, kMiB, LoadResult::OverBudget)}) {
      audio::SoundBudget tight(perSound, total);
      const audio::DecodedSound::Decoding refused = Decode(sound.bytes, tight);
      EXPECT_EQ(refused.result, refusal);
      EXPECT_EQ(refused.sound.Size(), 0u);
      EXPECT_LE(tight.Peak(), kMiB);
      if (sound.held) {
        EXPECT_EQ(tight.Peak(), 0u) << "it was refused before it was decoded";
      } else {
        EXPECT_GT(tight.Peak(), kMiB * 3 / 4) << "it decoded up to the bound";
      }
      EXPECT_EQ(tight.Held(), 0u);
    }
  }
}

// Read piece by piece, as the mixer asks for a streamed sound's samples, a sound gives the very
// samples it decodes to whole, a stream that changes its form included, and the decoder is asked
// for no more than those pieces need: 8-bit samples at 100 a second grow 1764 times in conversion.
TEST_F(SoundDecoding, PiecesAsTheMixerAsksGiveTheWholeSoundAndReadLittleAhead) {
  // Forwards to the decoder it wraps and keeps the largest piece asked for.
  class CountingDecoder final : public audio::PcmDecoder {
   public:
    explicit CountingDecoder(std::unique_ptr<audio::PcmDecoder> decoder)
        : decoder_(std::move(decoder)) {}
    size_t Read(std::span<uint8_t> out) override {
      largest = std::max(largest, out.size());
      return decoder_->Read(out);
    }
    audio::PcmForm Form() const override { return decoder_->Form(); }
    double StatedSeconds() const override { return decoder_->StatedSeconds(); }
    size_t largest = 0;

   private:
    std::unique_ptr<audio::PcmDecoder> decoder_;
  };
  using namespace wave_bytes;
  const auto frames = sound_bytes::Mp3Frames(ToneMp3());
  auto both = frames;
  for (const auto& frame :
       sound_bytes::Mp3Frames(sound_bytes::SourceFile("assets/demo/demo_music.mp3")))
    both.push_back(frame);
  std::vector<uint8_t> slowSamples(3000);
  for (size_t i = 0; i < slowSamples.size(); ++i)
    slowSamples[i] = uint8_t(i * 7);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t largestAsked;  // the largest piece of the decoder's samples the reads may ask for
  } sounds[] = {
      {"MP3", ToneMp3(), 64 << 10},
      {"MP3 that changes its form", sound_bytes::Joined(both), 64 << 10},
      {"Ogg Vorbis", sound_bytes::OggVorbisTone(3.0), 64 << 10},
      {"WAVE of 100 samples a second",
       Riff({Chunk("fmt ", Format(1, 1, 100, 8)), Chunk("data", slowSamples)}), 64},
  };
  const audio::DeviceFormat device = audio::QueryDeviceFormat();
  for (const auto& sound : sounds) {
    SCOPED_TRACE(sound.what);
    audio::SoundBudget roomy(64 * kMiB, 64 * kMiB);
    const audio::DecodedSound::Decoding whole = Decode(sound.bytes, roomy);
    ASSERT_EQ(whole.result, LoadResult::Loaded);

    CountingDecoder decoder(audio::OpenSound(Source(sound.bytes)));
    audio::DeviceSamples samples(decoder, device);
    ASSERT_TRUE(samples.Playable());
    std::vector<uint8_t> pieces, piece(1024 * device.frameBytes);
    while (const size_t got = samples.Read(piece))
      pieces.insert(pieces.end(), piece.begin(), piece.begin() + long(got));
    ASSERT_EQ(pieces.size(), whole.sound.Size());
    EXPECT_TRUE(std::equal(pieces.begin(), pieces.end(), whole.sound.Data()));
    EXPECT_LE(decoder.largest, sound.largestAsked);
  }
}

// A stream whose last samples are followed by gigabytes that hold no sound (a hole of a sparse
// file: zeros) ends after its samples, having read little of the rest: MP3 and Ogg Vorbis alike.
TEST_F(SoundDecoding, ASoundFollowedByGigabytesOfZerosEndsAfterItsSamples) {
  const fs::path folder = fs::temp_directory_path();
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    double seconds;
  } sounds[] = {
      {"zeros.mp3", ToneMp3(), 7.9},
      {"zeros.ogg", sound_bytes::OggVorbisTone(3.0), 3.0},
  };
  for (const auto& sound : sounds) {
    SCOPED_TRACE(sound.name);
    const fs::path file = folder / (std::to_string(getpid()) + sound.name);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(sound.bytes.data()),
               std::streamsize(sound.bytes.size()));
    fs::resize_file(file, sound.bytes.size() + (uint64_t(2) << 30));
    const uint64_t before = ProcessBytesRead();
    const std::unique_ptr<audio::PcmDecoder> decoder =
        audio::OpenSound(audio::RwPtr(audio::OpenRegionStream(FileRegion::WholeFile(file))));
    ASSERT_TRUE(decoder);
    audio::DeviceSamples samples(*decoder, audio::QueryDeviceFormat());
    uint64_t decoded = 0;
    std::vector<uint8_t> piece(64 << 10);
    while (const size_t got = samples.Read(piece))
      decoded += got;
    EXPECT_NEAR(double(decoded) / kDeviceBytesPerSecond, sound.seconds, 0.2);
    EXPECT_LT(ProcessBytesRead() - before, sound.bytes.size() + (4 << 20));
    fs::remove(file);
  }
}

// What each Read of a decoder reads, in order, and the seconds of samples the reads gave, reading
// in pieces of `piece` bytes until a Read gives nothing.
struct ReadsOf {
  std::vector<uint64_t> bytes;
  double seconds = 0.0;
};
ReadsOf ReadWhole(audio::PcmDecoder& decoder, const CountingSource& counted, size_t piece) {
  ReadsOf reads;
  std::vector<uint8_t> out(piece);
  for (;;) {
    const uint64_t before = counted.Read();
    const size_t got = decoder.Read(out);
    reads.bytes.push_back(counted.Read() - before);
    const audio::PcmForm form = decoder.Form();
    if (got == 0) return reads;
    reads.seconds += double(got) / double(form.FrameBytes() * size_t(form.rate));
  }
}

// One Read of a decoder goes through 1 MiB of its file at the most: a Read that would go on
// through more (zeros after an Ogg Vorbis stream's last page; frames of an MP3 that a Read wants
// more samples of than a MiB holds) meets the end of the data there, and the stream ends.
TEST_F(SoundDecoding, AReadGoesThroughAMebibyteOfItsFileAtTheMost) {
  std::vector<uint8_t> ogg = sound_bytes::OggVorbisTone(3.0);
  ogg.resize(ogg.size() + 3 * kMiB);
  const auto frames = sound_bytes::Mp3Frames(ToneMp3());
  const std::vector<uint8_t> tone = sound_bytes::Joined(frames);
  std::vector<uint8_t> mp3;
  while (mp3.size() < 3 * kMiB)
    mp3.insert(mp3.end(), tone.begin(), tone.end());
  // What 1 MiB of those frames holds: 8.7 minutes of samples, 23 MB at their 22.05 kHz.
  const double mebibyteSeconds = double(frames.size()) * 576 / 22050 * double(kMiB) / tone.size();
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t piece;          // the samples a Read asks for
    uint64_t lastRead;     // the bytes the Read that ends the stream reads, at the least
    double secondsAtMost;  // what the stream gives
  } sounds[] = {
      {"Ogg Vorbis followed by zeros", ogg, 64 << 10, kMiB, 3.01},
      {"MP3 read at once", mp3, 32 * kMiB, kMiB - 2048, mebibyteSeconds + 0.1},
  };
  for (const auto& sound : sounds) {
    SCOPED_TRACE(sound.what);
    CountingSource counted(Source(sound.bytes));
    const std::unique_ptr<audio::PcmDecoder> decoder = audio::OpenSound(counted.Source());
    ASSERT_TRUE(decoder);
    const ReadsOf reads = ReadWhole(*decoder, counted, sound.piece);
    for (const uint64_t read : reads.bytes)
      EXPECT_LE(read, kMiB);
    EXPECT_GE(*std::max_element(reads.bytes.begin(), reads.bytes.end()), sound.lastRead);
    EXPECT_LE(reads.seconds, sound.secondsAtMost);
    EXPECT_LT(counted.Read(), 2 * kMiB) << "a stream that ended reads on";
  }
}

// Opening an Ogg Vorbis file goes through 16 MiB of it at the most, as far as its headers end
// (pictures in their comments, pages of other streams in between): a file whose headers end
// past that is not opened.
TEST_F(SoundDecoding, OpeningAnOggVorbisFileGoesThrough16MiBAtTheMost) {
  const std::vector<uint8_t> tone = sound_bytes::OggVorbisTone(3.0);
  for (const auto& [before, opens] :
       {std::pair(16 * kMiB - (64 << 10), true), std::pair(16 * kMiB, false)}) {
    SCOPED_TRACE(before);
    const std::vector<uint8_t> bytes = sound_bytes::WithOtherStreamAfterFirstPage(tone, before);
    CountingSource counted(Source(bytes));
    const std::unique_ptr<audio::PcmDecoder> decoder = audio::OpenSound(counted.Source());
    EXPECT_EQ(decoder != nullptr, opens);
    EXPECT_LE(counted.Read(), 16 * kMiB + 4);  // and the 4 bytes that tell its kind
    if (decoder) {
      EXPECT_NEAR(ReadWhole(*decoder, counted, 64 << 10).seconds, 3.0, 0.01);
    }
  }
}

// 64 reads in a row that give nothing end a stream: holes in Ogg Vorbis data (pages that follow
// a lost one and hold no packet), one read each. A stream goes on after 63.
TEST_F(SoundDecoding, SixtyFourReadsInARowThatGiveNothingEndAStream) {
  const std::vector<uint8_t> tone = sound_bytes::OggVorbisTone(30.0);
  ASSERT_GT(sound_bytes::OggPages(tone).size(), 5u);
  // The samples of its first page of sound play before the holes, its first two holding its
  // headers.
  constexpr size_t kAfter = 2;
  for (const auto& [holes, seconds] : {std::pair(63, 30.0), std::pair(64, 0.0)}) {
    SCOPED_TRACE(holes);
    const std::vector<uint8_t> bytes = sound_bytes::WithHoles(tone, kAfter, holes);
    CountingSource counted(Source(bytes));
    const std::unique_ptr<audio::PcmDecoder> decoder = audio::OpenSound(counted.Source());
    ASSERT_TRUE(decoder);
    const double decoded = ReadWhole(*decoder, counted, 64 << 10).seconds;
    if (seconds > 0.0) {
      EXPECT_NEAR(decoded, seconds, 0.1);
    } else {
      EXPECT_GT(decoded, 0.0);
      EXPECT_LT(decoded, 15.0) << "the stream went on after the holes";
    }
  }
}

// The sounds held at once share one budget: a sound that would pass what is left of it is left
// out, and what a sound held is given back when it goes.
TEST_F(SoundDecoding, TheBudgetHoldsForAllSoundsTogether) {
  const std::vector<uint8_t> tone = wave_bytes::Tone(5.0);  // 0.84 MiB in the device's form
  audio::SoundBudget budget(kMiB, 2 * kMiB);
  audio::DecodedSound::Decoding first = Decode(tone, budget);
  audio::DecodedSound::Decoding second = Decode(tone, budget);
  ASSERT_EQ(first.result, LoadResult::Loaded);
  ASSERT_EQ(second.result, LoadResult::Loaded);
  EXPECT_EQ(budget.Held(), first.sound.Size() + second.sound.Size());

  const audio::DecodedSound::Decoding third = Decode(tone, budget);
  EXPECT_EQ(third.result, LoadResult::OverBudget);
  EXPECT_EQ(budget.Held(), first.sound.Size() + second.sound.Size());
  EXPECT_LE(budget.Peak(), 2 * kMiB);

  first.sound = {};
  EXPECT_EQ(budget.Held(), second.sound.Size());
  EXPECT_EQ(Decode(tone, budget).result, LoadResult::Loaded);
  EXPECT_EQ(budget.Held(), second.sound.Size()) << "a decoding dropped gives its share back";
}

// The budget of the player's sounds, as a decoding takes from it: one sound holds 128 MiB at the
// most, the sounds held at once 512 MiB together.
TEST_F(SoundDecoding, TheProcessHolds128MiBASoundAnd512MiBTogether) {
  audio::SoundBudget& budget = audio::SoundBudget::Process();
  ASSERT_EQ(budget.Held(), 0u) << "a share of another test is held";
  std::vector<audio::SoundBudget::Share> sounds;
  for (int i = 0; i < 4; ++i) {
    audio::SoundBudget::Share& sound = sounds.emplace_back(budget);
    EXPECT_EQ(sound.Take(128 * kMiB), LoadResult::Loaded) << i;
    EXPECT_EQ(sound.Take(1), LoadResult::TooLarge) << i;
  }
  EXPECT_EQ(budget.Held(), 512 * kMiB);
  audio::SoundBudget::Share fifth(budget);
  EXPECT_EQ(fifth.Take(1), LoadResult::OverBudget);
  sounds.pop_back();
  EXPECT_EQ(fifth.Take(128 * kMiB), LoadResult::Loaded) << "a sound that went gave its share back";
}

// A sound holds what it decodes to: 10 s of 8 kHz 8-bit mono become 1.76 MB at the device's rate,
// and no conversion's worst case stays allocated.
TEST_F(SoundDecoding, ALowRateWaveHoldsWhatItDecodesTo) {
  using namespace wave_bytes;
  const auto wave = Riff(
      {Chunk("fmt ", Format(1, 1, 8000, 8)), Chunk("data", std::vector<uint8_t>(80000, 0x90))});
  audio::SoundBudget budget(64 * kMiB, 64 * kMiB);
  const audio::DecodedSound::Decoding decoded = Decode(wave, budget);
  ASSERT_EQ(decoded.result, LoadResult::Loaded);
  EXPECT_EQ(decoded.sound.Size(), 441000u * 4);
  EXPECT_EQ(budget.Held(), decoded.sound.Size());
  EXPECT_LT(malloc_usable_size(const_cast<uint8_t*>(decoded.sound.Data())),
            decoded.sound.Size() + 64 * 1024);
}

// A stream that joins parts of different rates and channels is decoded whole, each part at its
// own form: 7.9 s of 22.05 kHz mono, then 25 s of 32 kHz stereo.
TEST_F(SoundDecoding, AStreamThatChangesItsFormKeepsEveryPart) {
  const auto frames = sound_bytes::Mp3Frames(ToneMp3());
  const auto demoFrames =
      sound_bytes::Mp3Frames(sound_bytes::SourceFile("assets/demo/demo_music.mp3"));
  auto both = frames;
  both.insert(both.end(), demoFrames.begin(), demoFrames.end());
  const std::vector<uint8_t> joined = sound_bytes::Joined(both);
  const double seconds =
      double(frames.size()) * 576 / 22050 + double(demoFrames.size()) * 1152 / 32000;

  audio::SoundBudget budget(64 * kMiB, 64 * kMiB);
  const audio::DecodedSound::Decoding decoded = Decode(joined, budget);
  ASSERT_EQ(decoded.result, LoadResult::Loaded);
  EXPECT_NEAR(double(decoded.sound.Size()) / kDeviceBytesPerSecond, seconds, 0.2);
}

// The decoders keep their own messages about damaged data from stderr, the player's and the
// mixer's alike: the mixer streams the music with the same MP3 library.
TEST_F(SoundDecoding, DecodersOfDamagedDataSayNothing) {
  auto frames = sound_bytes::Mp3Frames(ToneMp3());
  for (size_t i = 3; i < frames.size(); i += 7)
    frames[i][6] ^= 0xFF;  // side information: "big_values too large"
  // Frames past the 20 the header states: "Frankenstein!"
  const std::vector<uint8_t> damaged = sound_bytes::Mp3WithStatedFrames(frames, "Xing", 20);
  const fs::path file =
      fs::temp_directory_path() / ("damaged-" + std::to_string(getpid()) + ".mp3");
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(damaged.data()), std::streamsize(damaged.size()));

  StderrCapture capture;
  audio::SoundBudget budget(64 * kMiB, 64 * kMiB);
  EXPECT_EQ(Decode(damaged, budget).result, LoadResult::Loaded);
  audio::MusicGraph music(audio::MusicGraph::Output::MusicPlayer);
  ASSERT_EQ(music.RenderFile(file), LoadResult::Loaded);
  music.Run();
  std::this_thread::sleep_for(std::chrono::milliseconds(800));  // past the 20 frames
  music.Stop();
  EXPECT_EQ(capture.Take(), "");
  fs::remove(file);
}

}  // namespace
