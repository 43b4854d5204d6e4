#include "platform/ending/ending_waits.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/ending/lost_display.h"
#include "platform/ending/temporary_folder_removal.h"

namespace {

using namespace std::chrono_literals;
using ending::EndingWait;

// Records the waits this process asks for while it lives.
class RecordedWaits {
 public:
  RecordedWaits() { ending::RecordAskedWaitsIn(&record_); }
  ~RecordedWaits() { ending::RecordAskedWaitsIn(nullptr); }
  RecordedWaits(const RecordedWaits&) = delete;
  RecordedWaits& operator=(const RecordedWaits&) = delete;

  std::chrono::milliseconds Asked(EndingWait wait) const {
    return std::chrono::milliseconds(record_.milliseconds[size_t(wait)].load());
  }

 private:
  ending::AskedWaits record_;
};

std::chrono::milliseconds Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start);
}

// A failure waits 0.5 s for the display server's hang-up to show on the watching connection, and
// no longer: a server that hangs up is seen at once, one that does not after the wait. The clock
// shows it waited no less; what it asked the system for, that it waited no more.
TEST(EndingWaits, AFailureWaitsHalfASecondForTheServersHangUp) {
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  const RecordedWaits recorded;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ending::ServerHungUp(ends[0])) << "the server is there";
  EXPECT_GE(Since(start), 500ms);
  EXPECT_EQ(recorded.Asked(EndingWait::HangUp), 500ms);
  close(ends[1]);
  EXPECT_TRUE(ending::ServerHungUp(ends[0])) << "the server hung up";
  close(ends[0]);
}

bool AnyName(const char*) {
  return true;
}

// The removal of the temporary folder waits 1 s for a file that another thread makes in it,
// looking again every 1 ms, and no longer: a making that does not end (its thread stopped) leaves
// the folder to be removed with what is in it then.
TEST(EndingWaits, TheFoldersRemovalWaitsASecondForAFileBeingMade) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("making-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "made") << "made";
  ending::RemovableFolder removable(AnyName);
  removable.Publish(folder.string());
  std::atomic<bool> making = false, done = false;
  std::thread maker([&] {
    const ending::RemovableFolder::Making held(removable);
    making.store(true);
    while (!done.load())
      std::this_thread::sleep_for(1ms);
  });
  while (!making.load())
    std::this_thread::yield();
  const RecordedWaits recorded;
  const auto start = std::chrono::steady_clock::now();
  removable.RemoveNow();
  const std::chrono::milliseconds took = Since(start);
  done.store(true);
  maker.join();
  EXPECT_GE(took, 1000ms);
  EXPECT_EQ(recorded.Asked(EndingWait::MakingFile), 1000ms);
  EXPECT_EQ(recorded.Asked(EndingWait::MakingFileStep), 1ms);
  EXPECT_FALSE(std::filesystem::exists(folder)) << "the folder stays";
  std::filesystem::remove_all(folder);
}

}  // namespace
