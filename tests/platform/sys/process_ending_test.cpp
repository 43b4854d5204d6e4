#include "platform/sys/process_ending.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/sys/temp_directory.h"

namespace {

using Clock = std::chrono::steady_clock;

// Generous: it only keeps an ending that hangs from hanging the test.
constexpr std::chrono::seconds kEndLimit{30};

struct Ended {
  int status = 0;
  std::string stderrText;
};

// Runs `body` in a child process whose stderr is a pipe, full before `body` runs when `fullPipe`
// is set; nothing reads the pipe until the child has ended. Nullopt when the child still runs after
// kEndLimit; it is killed then.
std::optional<Ended> RunInChild(const std::function<void()>& body, bool fullPipe) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  if (fullPipe) {
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    const std::string block(4096, 'x');
    while (write(ends[1], block.data(), block.size()) > 0) {
    }
    fcntl(ends[1], F_SETFL, 0);
  }
  const pid_t child = fork();
  if (child == 0) {
    dup2(ends[1], STDERR_FILENO);
    body();
    _exit(99);
  }
  close(ends[1]);
  std::optional<Ended> ended;
  const auto end = Clock::now() + kEndLimit;
  for (int status = 0; !ended; std::this_thread::sleep_for(std::chrono::milliseconds(5))) {
    if (waitpid(child, &status, WNOHANG) == child) {
      ended = Ended{status, ""};
    } else if (Clock::now() >= end) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      break;
    }
  }
  if (ended) {
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
      ended->stderrText.append(buffer, size_t(n));
  }
  close(ends[0]);
  return ended;
}

// Runs `mine` on a child's main thread and `other` on a second thread of it at the same moment.
std::optional<Ended> RunTwoAtOnce(void (*mine)(), void (*other)()) {
  return RunInChild(
      [&] {
        std::atomic<bool> go = false;
        std::thread second([&] {
          while (!go.load()) {
          }
          other();
        });
        go.store(true);
        mine();
        second.join();
      },
      false);
}

// Two threads end the process at the same moment, say a lost display and a signal: it ends once,
// with one line, and the exit code of the ending that wrote it.
TEST(EndProcessNow, TwoAtOnceGiveOneLineAndItsExitCode) {
  for (int round = 0; round < 20; ++round) {
    const std::optional<Ended> ended = RunTwoAtOnce([] { sys::EndProcessNow(4, "four\n"); },
                                                    [] { sys::EndProcessNow(3, "three\n"); });
    ASSERT_TRUE(ended) << "round " << round << ": the ending hangs";
    ASSERT_TRUE(WIFEXITED(ended->status)) << "status " << ended->status;
    const int code = WEXITSTATUS(ended->status);
    ASSERT_TRUE(code == 3 || code == 4) << code;
    EXPECT_EQ(ended->stderrText, code == 3 ? "three\n" : "four\n") << "round " << round;
  }
}

// A stderr pipe that nobody reads and that is full does not keep the ending, one caller or two:
// the line waits for room a bounded time, and the second caller for the first.
TEST(EndProcessNow, AFullStderrPipeDoesNotKeepTheProcess) {
  const std::optional<Ended> alone =
      RunInChild([] { sys::EndProcessNow(5, "the display is gone\n"); }, true);
  ASSERT_TRUE(alone) << "the ending waits for room in stderr";
  EXPECT_TRUE(WIFEXITED(alone->status) && WEXITSTATUS(alone->status) == 5) << alone->status;

  const std::optional<Ended> two = RunInChild(
      [] {
        std::thread other([] { sys::EndProcessNow(6, "six\n"); });
        sys::EndProcessNow(6, "six\n");
      },
      true);
  ASSERT_TRUE(two) << "an ending waits for ever";
  EXPECT_TRUE(WIFEXITED(two->status) && WEXITSTATUS(two->status) == 6) << two->status;
}

// The program tells its own ending (a start that failed) while another thread ends the process
// (its display went): the ending has one line, whichever comes first.
TEST(EndProcessNow, AnEndingTheProgramTellsItselfHasOneLineToo) {
  for (int round = 0; round < 20; ++round) {
    const std::optional<Ended> ended =
        RunTwoAtOnce([] { sys::TellEnding("there is no display\n"); },
                     [] { sys::EndProcessNow(1, "the display is gone\n"); });
    ASSERT_TRUE(ended) << "round " << round << ": the ending hangs";
    EXPECT_TRUE(WIFEXITED(ended->status) && WEXITSTATUS(ended->status) == 1) << ended->status;
    EXPECT_TRUE(ended->stderrText == "the display is gone\n" ||
                ended->stderrText == "there is no display\n")
        << "round " << round << ": " << ended->stderrText;
  }
}

namespace fs = std::filesystem;

// Faults that end a process, each made for real where it can be: a write to a page that may not be
// written, a read of a mapped file's page that the file no longer has, a trap instruction, a
// signal sent to it, and abort().
struct FaultCase {
  const char* what;
  void (*make)();
};

volatile uint8_t faultSink = 0;

void WriteToAReadOnlyPage() {
  void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  static_cast<volatile uint8_t*>(page)[0] = 1;
}

void ReadPastAShrunkFile() {
  char name[] = "/tmp/process-ending-test-XXXXXX";
  const int fd = mkstemp(name);
  unlink(name);
  if (fd < 0 || ftruncate(fd, 4096) != 0) return;
  void* page = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
  if (page == MAP_FAILED || ftruncate(fd, 0) != 0) return;
  faultSink = static_cast<volatile uint8_t*>(page)[0];
}

void RunATrapInstruction() {
  __builtin_trap();
}

void SendSegv() {
  kill(getpid(), SIGSEGV);
}

void CallAbort() {
  abort();
}

const FaultCase kFaultCases[] = {{"SIGSEGV: a write to a read-only page", WriteToAReadOnlyPage},
                                 {"SIGBUS: a read past a mapped file's end", ReadPastAShrunkFile},
                                 {"SIGILL: a trap instruction", RunATrapInstruction},
                                 {"SIGSEGV sent to it", SendSegv},
                                 {"SIGABRT: abort()", CallAbort}};

class ProcessEndingFault : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("process-ending-test-" + std::to_string(getpid()));
    fs::create_directories(folder_);
    // No core files from the children.
    getrlimit(RLIMIT_CORE, &core_);
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
  }
  void TearDown() override {
    setrlimit(RLIMIT_CORE, &core_);
    std::error_code error;
    fs::remove_all(folder_, error);
  }

  // Runs `body` in a child whose player files go below the test's folder, with the ending signals
  // installed or not, after it wrote a file there (exit code 98 when it could not).
  std::optional<Ended> RunWithAFile(bool endings, const std::function<void()>& body) {
    return RunInChild(
        [&] {
          setenv("TMPDIR", folder_.c_str(), 1);
          if (endings) sys::InstallEndingSignals();
          const std::vector<uint8_t> bytes(100, 7);
          const sys::TempFile file = sys::TempDirectory::Player().Write(u"track.wav", bytes);
          if (!file.written || file.path.parent_path().parent_path() != folder_) _exit(98);
          body();
        },
        false);
  }

  bool FolderIsEmpty() const { return fs::is_empty(folder_); }
  void EmptyTheFolder() const {
    for (const auto& entry : fs::directory_iterator(folder_))
      fs::remove_all(entry.path());
  }

  fs::path folder_;
  rlimit core_{};
};

// A fault ends the process as it would have without the player's handlers, with the same status
// (a sanitizer build's report and abort, or the fault's own signal), and the player's temporary
// files are gone first.
TEST_F(ProcessEndingFault, AFaultRemovesTheFilesAndEndsAsItWould) {
  for (const FaultCase& fault : kFaultCases) {
    SCOPED_TRACE(fault.what);
    const std::optional<Ended> without = RunWithAFile(false, fault.make);
    ASSERT_TRUE(without) << "the fault hangs";
    ASSERT_TRUE(WIFSIGNALED(without->status)) << without->status << "\n" << without->stderrText;
    ASSERT_FALSE(FolderIsEmpty());
    EmptyTheFolder();

    const std::optional<Ended> with = RunWithAFile(true, fault.make);
    ASSERT_TRUE(with) << "the fault hangs";
    EXPECT_EQ(with->status, without->status) << with->stderrText;
    EXPECT_TRUE(FolderIsEmpty()) << "the temporary files stay";
    EmptyTheFolder();
  }
}

// A process forked from the player (the message box) that faults leaves the player's files alone.
TEST_F(ProcessEndingFault, AFaultOfAForkedProcessLeavesThePlayersFiles) {
  const std::optional<Ended> ended = RunWithAFile(true, [] {
    const pid_t box = fork();
    if (box == 0) WriteToAReadOnlyPage();
    int status = 0;
    waitpid(box, &status, 0);
    _exit(WIFSIGNALED(status) ? 0 : 97);
  });
  ASSERT_TRUE(ended) << "the fault hangs";
  EXPECT_TRUE(WIFEXITED(ended->status) && WEXITSTATUS(ended->status) == 0) << ended->status;
  EXPECT_FALSE(FolderIsEmpty()) << "the forked process removed the player's files";
}

}  // namespace
