#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/archive/file_region.h"

namespace {

namespace fs = std::filesystem;

// The pipe the reading child reports through from its signal handler.
int reportPipe = -1;

// The child's handler of SIGTERM: it writes the first line of its /proc/self/io (rchar, the bytes
// it has read) to the report pipe and ends, as the player's handler ends the player.
void ReportBytesReadAndEnd(int) {
  char text[64];
  const int io = open("/proc/self/io", O_RDONLY);
  const ssize_t n = io >= 0 ? read(io, text, sizeof text) : 0;
  if (n > 0) (void)!write(reportPipe, text, size_t(n));
  _exit(0);
}

// rchar of /proc/<pid>/io, or of the text of such a file; nothing when it cannot be read.
std::optional<uint64_t> BytesRead(const std::string& text) {
  if (text.rfind("rchar: ", 0) != 0) return std::nullopt;
  return std::strtoull(text.c_str() + 7, nullptr, 10);
}
std::optional<uint64_t> BytesReadBy(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string line;
  std::getline(io, line);
  return BytesRead(line);
}

// The processor time the process has taken, in clock ticks; nothing when it cannot be read.
std::optional<uint64_t> TicksOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const size_t name = stat.rfind(')');
  if (name == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(name + 1));
  std::string field;
  for (int skip = 3; skip <= 13; ++skip)  // from the state to cmajflt
    fields >> field;
  uint64_t user = 0, system = 0;
  if (!(fields >> user >> system)) return std::nullopt;
  return user + system;
}

// Whether the child has ended (it is not reaped).
bool Ended(pid_t child) {
  siginfo_t info{};
  return waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
         info.si_pid == child;
}

// The bytes the child has read once it has read more than `before`: nothing when it cannot be
// told, the child has ended, or it took 10 s of processor time without reading.
std::optional<uint64_t> BytesReadAfter(pid_t child, uint64_t before) {
  const uint64_t limit = 10 * uint64_t(sysconf(_SC_CLK_TCK));
  for (;;) {
    const std::optional<uint64_t> read = BytesReadBy(child);
    if (!read || *read > before) return read;
    const std::optional<uint64_t> ticks = TicksOf(child);
    if (!ticks || *ticks > limit || Ended(child)) return std::nullopt;
    sched_yield();
  }
}

// How many bytes of one read of `file` whole (`size` bytes) a child has read when its handler
// of SIGTERM runs, the signal sent once the read has returned bytes: sent before the read
// begins, it would be handled at once even by a read in one piece, which returns bytes only
// once it has read the whole file. Nothing when that cannot be told.
std::optional<uint64_t> BytesReadWhenHandled(const fs::path& file, uint64_t size) {
  int ready[2], report[2];
  if (pipe(ready) != 0 || pipe(report) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    reportPipe = report[1];
    struct sigaction action {};
    action.sa_handler = ReportBytesReadAndEnd;
    sigaction(SIGTERM, &action, nullptr);
    const auto opened = ReadOnlyFile::Open(file);
    // Pages are taken only as the read fills them.
    void* buffer = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (!opened || buffer == MAP_FAILED) _exit(1);
    (void)!write(ready[1], "r", 1);
    opened->ReadAt(0, buffer, size);
    for (;;)
      pause();
  }
  close(ready[1]);
  close(report[1]);
  char byte = 0;
  uint64_t before = 0;
  bool began = false;
  if (child > 0 && read(ready[0], &byte, 1) == 1) {
    if (const std::optional<uint64_t> start = BytesReadBy(child)) {
      before = *start;
      began = BytesReadAfter(child, before).has_value();
    }
    kill(child, SIGTERM);
  }
  std::string text;
  char piece[64];
  for (ssize_t n; (n = read(report[0], piece, sizeof piece)) > 0;)
    text.append(piece, size_t(n));
  if (child > 0) waitpid(child, nullptr, 0);
  close(ready[0]);
  close(report[0]);
  const std::optional<uint64_t> handled = BytesRead(text);
  if (!began || !handled) return std::nullopt;
  return *handled - before;
}

// The read calls this thread has made so far (syscr of /proc/thread-self/io).
uint64_t ReadCallsOfThisThread() {
  std::ifstream io("/proc/thread-self/io");
  std::string key;
  for (uint64_t value = 0; io >> key >> value;)
    if (key == "syscr:") return value;
  return 0;
}

// A read goes in pieces of 4 MiB, the most a signal's handler waits for: 64 MiB in 16 reads.
TEST(ReadOnlyFile, ALargeReadGoesInPiecesOf4MiB) {
  constexpr uint64_t kSize = uint64_t(64) << 20;
  const fs::path file =
      fs::temp_directory_path() / ("pieces-" + std::to_string(::getpid()) + ".bin");
  std::ofstream{file};
  fs::resize_file(file, kSize);  // a hole: no disk
  const auto opened = ReadOnlyFile::Open(file);
  ASSERT_TRUE(opened);
  std::vector<uint8_t> buffer(kSize);
  // What reading the count itself takes, taken off.
  const uint64_t start = ReadCallsOfThisThread();
  const uint64_t own = ReadCallsOfThisThread() - start;
  const uint64_t before = ReadCallsOfThisThread();
  EXPECT_EQ(opened->ReadAt(0, buffer.data(), kSize), kSize);
  const uint64_t calls = ReadCallsOfThisThread() - before - own;
  fs::remove(file);
  EXPECT_EQ(calls, 16u);
}

// One read of a regular file is not cut short by a signal that has a handler: a read of a large
// file goes in pieces, so that the player's handler of SIGTERM ends it at once, not after the
// file. Tried up to three times: a busy machine may hold the test back while the child reads on,
// while a read in one piece has read the whole file every time.
TEST(ReadOnlyFile, ASignalIsHandledWithinAFewMegabytesOfALargeRead) {
  constexpr uint64_t kSize = uint64_t(256) << 20;
  const fs::path file =
      fs::temp_directory_path() / ("signal-read-" + std::to_string(::getpid()) + ".bin");
  std::ofstream{file};
  fs::resize_file(file, kSize);  // a hole: no disk
  std::optional<uint64_t> least;
  for (int attempt = 0; attempt < 3 && !(least && *least < kSize / 2); ++attempt) {
    const std::optional<uint64_t> read = BytesReadWhenHandled(file, kSize);
    ASSERT_TRUE(read) << "the child's read could not be told";
    if (!least || *read < *least) least = read;
  }
  fs::remove(file);
  EXPECT_LT(*least, kSize / 2);
}

}  // namespace
