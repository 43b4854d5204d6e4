#include "platform/sys/stderr_lines.h"

#include <SDL_log.h>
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

}  // namespace
