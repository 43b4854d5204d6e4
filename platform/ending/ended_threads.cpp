#include "platform/ending/ended_threads.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/ending/ending_waits.h"

namespace ending {
namespace {

extern "C" void EndThisThread(int) {
  // The thread alone, as the kernel ends it: nothing of it runs on, and the process's memory stays
  // with the threads that remain.
  syscall(SYS_exit, 0);
}

// Calls `each` with the id of every other thread of the process the kernel lists, read without
// allocating; false when the list cannot be read.
template <typename Each>
bool ForOtherThreads(Each each) {
  const int threads = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (threads < 0) return false;
  const pid_t self = gettid();
  alignas(dirent64) char entries[4096];
  for (ssize_t size; (size = getdents64(threads, entries, sizeof entries)) > 0;) {
    for (ssize_t at = 0; at < size;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      at += entry->d_reclen;
      pid_t thread = 0;
      for (const char* digit = entry->d_name; *digit >= '0' && *digit <= '9'; ++digit)
        thread = thread * 10 + (*digit - '0');
      if (thread > 0 && thread != self) each(thread);
    }
  }
  close(threads);
  return true;
}

// The value of `field` (as "State:\t") in the kernel's status text, or null.
const char* FieldOf(const char* text, const char* field) {
  for (const char* line = text; *line != '\0';) {
    const char* at = line;
    const char* name = field;
    while (*name != '\0' && *at == *name) {
      ++at;
      ++name;
    }
    if (*name == '\0') return at;
    while (*line != '\0' && *line != '\n')
      ++line;
    if (*line == '\n') ++line;
  }
  return nullptr;
}

// Whether bit `bit` (from 0) is set in a mask written as hexadecimal digits, highest first.
bool BitSet(const char* mask, int bit) {
  const char* end = mask;
  while ((*end >= '0' && *end <= '9') || (*end >= 'a' && *end <= 'f'))
    ++end;
  const int digit = bit / 4;
  if (end - mask <= digit) return false;
  const char c = end[-1 - digit];
  const int value = c <= '9' ? c - '0' : c - 'a' + 10;
  return (value >> (bit % 4) & 1) != 0;
}

// The kernel's status text of `thread` into `text`; false when it has gone.
template <size_t size>
bool StatusOf(pid_t thread, char (&text)[size]) {
  char path[48] = "/proc/self/task/";
  char* at = path + 16;
  char digits[12];
  int count = 0;
  for (pid_t rest = thread; rest > 0 && count < 11; rest /= 10)
    digits[count++] = char('0' + rest % 10);
  while (count > 0)
    *at++ = digits[--count];
  const char tail[] = "/status";
  for (const char c : tail)
    *at++ = c;
  const int file = open(path, O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  const ssize_t read = ::read(file, text, size - 1);
  close(file);
  if (read <= 0) return false;
  text[read] = '\0';
  return true;
}

// Whether the thread of `status` has not ended yet (a zombie main thread has).
bool Runs(const char* status) {
  const char* state = FieldOf(status, "State:\t");
  return state != nullptr && *state != 'Z' && *state != 'X';
}

// Whether `thread` still runs and takes the end signal.
bool StillToEnd(pid_t thread) {
  char text[4096];
  if (!StatusOf(thread, text) || !Runs(text)) return false;
  const char* held = FieldOf(text, "SigBlk:\t");
  return held == nullptr || !BitSet(held, EndThreadSignal() - 1);
}

}  // namespace

int EndThreadSignal() noexcept {
  // SIGRTMIN is the asked ending's timer.
  return SIGRTMIN + 1;
}

void EndOtherThreads() noexcept {
  struct sigaction end {};
  end.sa_handler = EndThisThread;
  // The handler holds every signal but its own: a thread in it has not ended yet, and the wait
  // must not take it for one that holds the signal.
  sigfillset(&end.sa_mask);
  sigdelset(&end.sa_mask, EndThreadSignal());
  end.sa_flags = SA_NODEFER;
  sigaction(EndThreadSignal(), &end, nullptr);
  const pid_t process = getpid();
  ForOtherThreads(
      [process](pid_t thread) { syscall(SYS_tgkill, process, thread, EndThreadSignal()); });
}

bool AwaitOtherThreadsEnded(std::chrono::milliseconds wait) noexcept {
  const auto until = MonotonicNow() + wait;
  for (;;) {
    bool left = false;
    if (!ForOtherThreads([&left](pid_t thread) { left = left || StillToEnd(thread); }))
      return false;
    if (!left) return true;
    if (MonotonicNow() >= until) return false;
    SleepFor(std::chrono::milliseconds(1));
  }
}

bool NicerThreadsLeft() noexcept {
  errno = 0;
  const int own = getpriority(PRIO_PROCESS, id_t(gettid()));
  if (errno != 0) return false;
  bool nicer = false;
  ForOtherThreads([own, &nicer](pid_t thread) {
    char text[4096];
    if (nicer || !StatusOf(thread, text) || !Runs(text)) return;
    errno = 0;
    const int its = getpriority(PRIO_PROCESS, id_t(thread));
    nicer = errno == 0 && its > own;
  });
  return nicer;
}

}  // namespace ending
