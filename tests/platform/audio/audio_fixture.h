#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/audio/audio_device.h"
#include "platform/headless_sdl.h"

namespace audio_test {

// Real SDL audio through the dummy driver.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessSdl();
    if (!audio::EnsureAudioDevice()) GTEST_SKIP() << "no SDL audio device: " << SDL_GetError();
  }
};

}  // namespace audio_test
