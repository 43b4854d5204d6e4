// A streamed music track of three minutes against one of three hours, both 8,000 samples a second,
// mono, 8 bits (decoded whole, three hours would take 1.9 GB at the device's 44.1 kHz stereo).
// The time is loading alone (RenderFile); rss_mib is what the process's resident size grew by from
// before loading until the track has played a second. The target: three hours cost what three
// minutes do, within a few MB, and loading does not wait for the track to be decoded.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/audio/audio_device.h"
#include "platform/audio/music_graph.h"
#include "platform/audio/wave_bytes.h"
#include "platform/headless_sdl.h"
#include "resident_size.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Output = audio::MusicGraph::Output;

fs::path Track(long seconds) {
  const fs::path file =
      fs::temp_directory_path() /
      ("music-stream-bench-" + std::to_string(getpid()) + "-" + std::to_string(seconds) + ".wav");
  wave_bytes::WriteLongWave(file, 8000, double(seconds));
  return file;
}

// Plays a second of `file` on a new streamed graph; answers the seconds loading took.
double PlayASecond(const fs::path& file, long& grewMiB) {
  const long before = StatusMiB("VmRSS");
  audio::MusicGraph graph(Output::MusicPlayer);
  const auto t0 = Clock::now();
  const bool loaded = graph.RenderFile(file) == audio::LoadResult::Loaded;
  const auto t1 = Clock::now();
  if (!loaded) return -1.0;
  graph.Run();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  grewMiB = StatusMiB("VmRSS") - before;
  return std::chrono::duration<double>(t1 - t0).count();
}

void BM_StreamedTrack(benchmark::State& state) {
  UseHeadlessSdl();
  if (!audio::EnsureAudioDevice()) {
    state.SkipWithError("no SDL audio device");
    return;
  }
  // The decoder's and the mixer's one-time set-up is not part of either figure.
  static const fs::path warmUp = Track(5);
  long grew = 0;
  PlayASecond(warmUp, grew);

  const fs::path file = Track(state.range(0));
  for (auto _ : state) {
    const double seconds = PlayASecond(file, grew);
    if (seconds < 0) {
      state.SkipWithError("the track was not loaded");
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["rss_mib"] = double(grew);
  state.counters["decoded_whole_mib"] = double(audio::DecodedBytes(double(state.range(0))) >> 20);
  fs::remove(file);
}

BENCHMARK(BM_StreamedTrack)
    ->ArgName("seconds")
    ->Arg(180)
    ->Arg(3 * 3600)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
