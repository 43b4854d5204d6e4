#include "platform/sys/stderr_lines.h"

#include <SDL_log.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/stderr_capture.h"

namespace {

// Every line of a text is led by the program's name, also what SDL logs once it is sent there.
TEST(StderrLines, EveryLineStartsWithTheProgramsName) {
  EXPECT_EQ(sys::StderrLines("one"), "Vornview: one\n");
  EXPECT_EQ(sys::StderrLines("one\ntwo\n"), "Vornview: one\nVornview: two\n");
  {
    StderrCapture capture;
    sys::WriteStderrLines("a picture\nleft out");
    EXPECT_EQ(capture.Take(), "Vornview: a picture\nVornview: left out\n");
  }
  SDL_LogOutputFunction before = nullptr;
  void* beforeData = nullptr;
  SDL_LogGetOutputFunction(&before, &beforeData);
  sys::TakeLibraryLines();
  StderrCapture capture;
  SDL_Log("cannot start SDL video: %s", "no driver");
  SDL_LogSetOutputFunction(before, beforeData);
  EXPECT_EQ(capture.Take(), "Vornview: cannot start SDL video: no driver\n");
}

// ALSA's errors, which SDL's sound device meets (8 lines without a sound card), are lines of the
// player's too.
TEST(StderrLines, AlsasErrorsAreThePlayersLines) {
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (alsa == nullptr) GTEST_SKIP() << "no libasound.so.2";
  using Open = int (*)(void**, const char*, int, int);
  const auto open = reinterpret_cast<Open>(dlsym(alsa, "snd_pcm_open"));
  ASSERT_NE(open, nullptr);
  sys::TakeLibraryLines();
  StderrCapture capture;
  void* pcm = nullptr;
  EXPECT_NE(open(&pcm, "no_such_device", 0, 0), 0);
  const std::string said = capture.Take();
  EXPECT_EQ(said.rfind("Vornview: ALSA: ", 0), 0u) << said;
  EXPECT_NE(said.find("no_such_device"), std::string::npos) << said;
  EXPECT_EQ(said.find("\nALSA"), std::string::npos) << said;
}

}  // namespace
