// The .x loader's side of its reader program, driven with system programs in the reader's place:
// whatever the program does (missing, failing, hanging, flooding, echoing), the loader answers a
// clean result in bounded time, and the program sees no descriptor of the loader but its own.
#include "platform/gfx/mesh/reader_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/gfx/mesh/child_reply.h"
#include "platform/gfx/mesh/fd_io.h"
#include "platform/process_state.h"
#include "platform/text_bytes.h"

namespace gfx::xfile {
namespace {

using namespace std::chrono_literals;

TEST(ReaderProcess, TheBuiltReaderIsFound) {
  const std::filesystem::path program = ReaderProgram();
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(program.filename(), "scene_x_reader");
}

// A reader that spins is ended by its bound of processor time, one that waits without working by
// its guard of standing still; neither guard cuts what the other bounds.
TEST(ReaderProcess, EveryMisbehaviourIsACleanFailure) {
  struct Case {
    const char* what;
    std::filesystem::path program;
    std::string input;
    std::string error;
  };
  const ReaderLimits limits{.processorTime = 1s, .replyBytes = 1 << 16, .stillWindow = 300ms};
  const std::string stoodStill = StoodStill(300ms);
  // A minute and more of processor time, then an exit that would pass for a reader's.
  const char* kSpin = "i=0; while [ $i -lt 50000000 ]; do i=$((i+1)); done\n";
  const Case cases[] = {
      {"missing", "/nonexistent/scene_x_reader", "", "cannot start the .x reader"},
      {"exits with 1", "/bin/false", "", "the .x reader failed on damaged data"},
      {"killed", "/bin/sh", "kill -SEGV $$\n", "the .x reader failed on damaged data"},
      {"spins", "/bin/sh", kSpin, "the .x reader ran past its bound of 1 s of processor time"},
      {"spins with its output closed", "/bin/sh", std::string("exec >&-; ") + kSpin,
       "the .x reader ran past its bound of 1 s of processor time"},
      {"hangs", "/bin/sh", "exec sleep 120\n", stoodStill},
      {"closes its output and hangs", "/bin/sh", "exec >&- sleep 120\n", stoodStill},
      {"floods", "/usr/bin/yes", "", "the .x reader's reply passes its bound of 65536 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(RunReader(c.program, TextBytes(c.input), limits, &error));
    EXPECT_EQ(error.substr(0, c.error.size()), c.error);
  }
  EXPECT_EQ(StoodStill(30s), "the .x reader stood still for 30 s, using no processor time");
  EXPECT_EQ(PastProcessorTime(10500ms),
            "the .x reader ran past its bound of 10.5 s of processor time");
}

// The player's bounds of a reader, as docs/limits.md gives them; the tests of their behaviour set
// smaller ones, which the player's would pass unnoticed.
TEST(ReaderProcess, ThePlayersBoundsHoldTheirNumbers) {
  const ReaderLimits player;
  EXPECT_EQ(player.stillWindow, 30s);
  EXPECT_EQ(player.replyBytes, 1073741824u);
  EXPECT_EQ(kReaderAddressSpace, 1073741824u);
  EXPECT_STREQ(kReaderOutOfMemory,
               "the mesh needs more than 1 GiB, the bound of the .x reader's memory");
}

TEST(ReaderProcess, ReplyLargerThanAPipeComesBackWhole) {
  // cat answers with its input: an encoded mesh of several megabytes.
  Mesh mesh;
  for (uint32_t i = 0; i < 100000; ++i) {
    mesh.vertices.push_back({{float(i), 1, 2}, {0, 0, 1}, {0.5f, float(i % 7)}});
    mesh.indices.insert(mesh.indices.end(), {i, (i + 1) % 100000, (i + 2) % 100000});
    mesh.attributes.push_back(i % 3);
  }
  const std::vector<uint8_t> encoded = EncodeMesh(mesh);
  std::string error;
  // A reply of its bound is whole; one byte more passes it.
  EXPECT_FALSE(RunReader("/bin/cat", encoded, {.replyBytes = encoded.size() - 1}, &error));
  EXPECT_EQ(error, "the .x reader's reply passes its bound of " +
                       std::to_string(encoded.size() - 1) + " bytes");
  const auto reply = RunReader("/bin/cat", encoded, {.replyBytes = encoded.size()}, &error);
  ASSERT_TRUE(reply) << error;
  Mesh decoded;
  ASSERT_TRUE(DecodeMesh(*reply, &decoded));
  EXPECT_EQ(decoded.indices, mesh.indices);
  EXPECT_EQ(decoded.attributes, mesh.attributes);
  EXPECT_EQ(decoded.vertices.back().position.x, 99999.0f);
}

TEST(ReaderProcess, TheReaderInheritsNoDescriptor) {
  // A descriptor without close-on-exec, as libraries of the player may open them.
  const int leaked = dup2(STDERR_FILENO, 200);
  ASSERT_EQ(leaked, 200);
  ASSERT_EQ(fcntl(leaked, F_GETFD) & FD_CLOEXEC, 0);
  std::string error;
  const auto reply = RunReader("/bin/sh",
                               TextBytes("for fd in 0 1 2 200; do [ -e /proc/self/fd/$fd ] && "
                                         "printf '%s ' $fd; done; exit 0\n"),
                               {}, &error);
  close(leaked);
  ASSERT_TRUE(reply) << error;
  EXPECT_EQ(std::string(reply->begin(), reply->end()), "0 1 2 ");
}

// The kernel holds the reader to its processor time, whatever program it is: the bound is set on
// the process (its reading's and 1 s for its start, in whole seconds, rounded up) right after it
// starts, a spawn having no way to set it before the program runs; so the shell looks for it a
// bounded number of times. The reader is told its reading's bound to the millisecond. The bound
// grows with the data: 10 s and 0.5 s a MiB, up to the reader's memory.
TEST(ReaderProcess, TheReaderIsBoundInProcessorTimeByItsData) {
  const struct {
    std::chrono::milliseconds limit;
    const char* told;
  } bounds[] = {{1500ms, "3 1500\n"}, {37000ms, "38 37000\n"}};
  for (const auto& b : bounds) {
    std::string error;
    const auto reply =
        RunReader("/bin/sh",
                  TextBytes("i=0\n"
                            "while [ \"$(ulimit -t)\" = unlimited ] && [ $i -lt 1000 ]; "
                            "do i=$((i + 1)); done\n"
                            "echo $(ulimit -t) $SCENE_X_READER_TIME\n"),
                  {.processorTime = b.limit}, &error);
    ASSERT_TRUE(reply) << error;
    EXPECT_EQ(std::string(reply->begin(), reply->end()), b.told);
  }
  const struct {
    uint64_t bytes;
    std::chrono::milliseconds limit;
  } cases[] = {
      {0, 10s},
      {1, 10500ms},
      {uint64_t(1) << 20, 10500ms},
      {(uint64_t(1) << 20) + 1, 11s},
      {uint64_t(64) << 20, 42s},
      {kReaderAddressSpace, 522s},
      {uint64_t(4) << 30, 522s},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReaderTimeFor(c.bytes), c.limit) << c.bytes << " bytes";
}

// A reader that waits for its data uses no processor time: the wall clock running meanwhile, five
// times its bound of processor time, does not end a reading that then goes on (a busy machine
// makes a reader wait alike).
TEST(ReaderProcess, TheClockDoesNotEndAReaderThatIsGivenLessTimeThanItWaits) {
  const std::string mesh =
      "xof 0303txt 0032\nMesh { 3; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;1.0;0.0;; 1; 3;0,1,2;; }";
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  // A reader ended early leaves the writer a pipe without a reader: a failed write, not a signal.
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  std::thread writer([&] {
    (void)WriteAll(fds[1], TextBytes(mesh.substr(0, 20)));
    std::this_thread::sleep_for(2500ms);
    (void)WriteAll(fds[1], TextBytes(mesh.substr(20)));
    close(fds[1]);
  });
  std::string error;
  const auto reply =
      RunReaderOn(ReaderProgram(), fds[0], mesh.size(), {.processorTime = 500ms}, &error);
  writer.join();
  sigaction(SIGPIPE, &before, nullptr);
  ASSERT_TRUE(reply) << error;
  Mesh decoded;
  ASSERT_TRUE(DecodeMesh(*reply, &decoded));
  EXPECT_EQ(decoded.FaceCount(), 1u);
}

// The bytes the process `pid` has read so far (rchar of /proc/<pid>/io); nothing once it is gone.
std::optional<uint64_t> BytesReadBy(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  uint64_t bytes = 0;
  if (!(io >> key >> bytes) || key != "rchar:") return std::nullopt;
  return bytes;
}

// The reader ends with the process that started it (a player ended by a signal), at whatever
// moment of its read that process ends: waiting for its first byte, with half its data read, or
// with all of it read and the end still to come. Its data comes from this test, which holds the
// pipe open, so that nothing but its starter's end can end the read.
TEST(ReaderProcess, TheReaderEndsWithTheProcessThatStartedItAtEveryMomentOfItsRead) {
  const std::filesystem::path program = ReaderProgram();
  ASSERT_FALSE(program.empty());
  const std::string data = "xof 0303txt 0032\n" + std::string(size_t(1) << 20, ' ');
  for (const size_t sent : {size_t(0), data.size() / 2, data.size()}) {
    SCOPED_TRACE(sent);
    int input[2], report[2];
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
    const pid_t starter = fork();
    ASSERT_GE(starter, 0);
    if (starter == 0) {
      const int output = open("/dev/null", O_WRONLY | O_CLOEXEC);
      pid_t reader = -1;
      if (output < 0 || StartReader(program, {}, input[0], output, &reader) != 0) _exit(1);
      (void)!write(report[1], &reader, sizeof reader);
      for (;;)
        pause();
    }
    close(input[0]);
    close(report[1]);
    pid_t reader = -1;
    const bool started = read(report[0], &reader, sizeof reader) == ssize_t(sizeof reader);
    close(report[0]);
    // The reader has read what it was sent before its starter ends.
    if (started && sent > 0) {
      ASSERT_TRUE(WriteAll(input[1], TextBytes(data.substr(0, sent))));
      while (Runs(reader) && BytesReadBy(reader).value_or(0) < sent) {
        std::this_thread::sleep_for(1ms);
      }
    }
    kill(starter, SIGKILL);
    waitpid(starter, nullptr, 0);
    ASSERT_TRUE(started) << "the reader could not be started";
    // Gone within moments: without its starter's end it would wait for the rest of its data for
    // as long as this test holds the pipe.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (Runs(reader) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(Runs(reader)) << "the reader outlives the process that started it";
    if (Runs(reader)) kill(reader, SIGKILL);
    close(input[1]);
  }
}

}  // namespace
}  // namespace gfx::xfile
