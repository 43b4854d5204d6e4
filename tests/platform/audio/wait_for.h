#pragma once

#include <chrono>
#include <thread>

namespace audio_test {

// Waits for a condition that the audio thread brings about, up to a minute: only an audio thread
// that never brings it about takes that long, also on a busy machine.
template <typename Fn>
bool WaitFor(Fn&& done) {
  using namespace std::chrono_literals;
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

}  // namespace audio_test
