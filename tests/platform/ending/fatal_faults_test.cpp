#include "platform/ending/fatal_faults.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ending/ending_signals.h"
#include "platform/ending/run_in_child.h"
#include "platform/sys/temp_directory.h"

namespace {

using ending_test::Ended;
using ending_test::RunInChild;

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
  char name[] = "/tmp/fatal-faults-test-XXXXXX";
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

class FatalFault : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("fatal-faults-test-" + std::to_string(getpid()));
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
          if (endings) ending::InstallEndingSignals();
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
TEST_F(FatalFault, AFaultRemovesTheFilesAndEndsAsItWould) {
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
TEST_F(FatalFault, AFaultOfAForkedProcessLeavesThePlayersFiles) {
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
