/*
 * Starts the .x reader as a separate process and brings back its reply. RunReader copies the data
 * into a memory file while RunReaderOn hands over an open descriptor; both then go through
 * RunReaderWith, which makes the reply pipe, registers the child, spawns it, bounds its processor
 * time and collects its output. The order matters: the OwnChild is told before and after the spawn
 * so that a kill from elsewhere finds the process, and the parent's write end is closed before
 * reading starts. Failures come back as NoReply with a reason.
 */
#include "platform/gfx/mesh/reader_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/gfx/mesh/child_reply.h"
#include "platform/gfx/mesh/fd_io.h"
#include "platform/sys/file_paths.h"

extern char** environ;

namespace gfx::xfile {

namespace {

constexpr const char* kReaderName = "scene_x_reader";

// The input as a file the child reads from its start.
UniqueFd InputFile(std::span<const uint8_t> input) {
  // AboveStandard keeps the descriptor clear of 0 to 2, which SpawnSetup overwrites in the child.
  UniqueFd file = AboveStandard(memfd_create("x-reader-input", MFD_CLOEXEC));
  // Writing leaves the offset at the end, and the child's duplicate shares that offset, so without
  // the seek it would read nothing.
  if (!file || !WriteAll(file.Get(), input) || lseek(file.Get(), 0, SEEK_SET) != 0)
    return UniqueFd();
  return file;
}

// The child's descriptors: `input` as 0, `output` as 1, nothing as 2, no others.
// Its signal mask is empty and every signal has its default action, whatever this process
// (a player with audio and GL threads, or a fuzzer with its crash handlers) has set.
class SpawnSetup {
 public:
  SpawnSetup(int input, int output) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
    // The actions run in the child in the order added. The duplicates come first because they lose
    // close-on-exec and survive as 0 and 1; closing everything from 3 up comes last, as it also
    // closes the originals. If `output` were 0, the first duplicate would overwrite it, hence the
    // rule that both lie above the standard descriptors.
    ok_ =
        posix_spawn_file_actions_adddup2(&actions_, input, STDIN_FILENO) == 0 &&
        posix_spawn_file_actions_adddup2(&actions_, output, STDOUT_FILENO) == 0 &&
        posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
        posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1) == 0;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // The mask and the default set take effect only through the two flags; without them
    // posix_spawn ignores both.
    ok_ =
        ok_ && posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
        posix_spawnattr_setsigdefault(&attributes_, &all) == 0 &&
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  // A copy would destroy the same actions and attributes twice.
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // The child's id, or the error number.
  int Spawn(const std::filesystem::path& program, std::span<const std::string> arguments,
            std::span<const std::string> variables, pid_t* child) const {
    // A setup that failed halfway is reported like a spawn error, so callers have one kind of
    // result to check.
    if (!ok_) return EINVAL;
    std::string path = program.string();
    // argv wants writable char pointers, so the arguments are copied. Neither `words` nor `added`
    // may grow once pointers into it are taken, since that could move the strings.
    std::vector<std::string> words(arguments.begin(), arguments.end());
    std::vector<char*> argv{path.data()};
    for (std::string& word : words)
      argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> added(variables.begin(), variables.end());
    // The reader ends with this process (EndWithParent).
    added.push_back(std::string(kReaderParentVariable) + "=" + std::to_string(getpid()));
    std::vector<char*> envp;
    for (char** variable = environ; *variable != nullptr; ++variable)
      envp.push_back(*variable);
    for (std::string& variable : added)
      envp.push_back(variable.data());
    envp.push_back(nullptr);
    // Returns the error number itself rather than setting errno, and takes the path as given, with
    // no search of PATH.
    return posix_spawn(child, path.c_str(), &actions_, &attributes_, argv.data(), envp.data());
  }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
  // True only once each action and attribute has been accepted.
  bool ok_ = false;
};

}  // namespace

std::filesystem::path ReaderProgram() {
  std::vector<std::filesystem::path> places;
  if (const auto here = sys::ProgramDirectory(); !here.empty())
    places.push_back(here / kReaderName);
#ifdef SCENE_X_READER_BUILD_PATH
  places.emplace_back(SCENE_X_READER_BUILD_PATH);
#endif
  // The first place holding something executable wins, so a reader beside the program goes before
  // the build's own.
  for (const auto& place : places)
    if (access(place.c_str(), X_OK) == 0) return place;
  return {};
}

int StartReader(const std::filesystem::path& program, std::span<const std::string> arguments,
                int input, int output, pid_t* child, std::span<const std::string> variables) {
  // The setup can be a temporary: posix_spawn no longer needs the actions or attributes once it
  // returns.
  return SpawnSetup(input, output).Spawn(program, arguments, variables, child);
}

namespace {

// The reader started on `input` with `variables` as `reader`'s child (one of its own without),
// its reply collected within the limits.
std::optional<std::vector<uint8_t>> RunReaderWith(const std::filesystem::path& program, int input,
                                                  std::span<const std::string> variables,
                                                  const ReaderLimits& limits, std::string* error,
                                                  ending::OwnChild* reader) {
  ending::OwnChild own;
  ending::OwnChild& child = reader != nullptr ? *reader : own;
  // Checked first so that a reading already cut costs neither a pipe nor a process.
  if (child.Killed()) return NoReply(error, kReaderCut);
  int fds[2];
  // Close-on-exec keeps the pipe out of other programs this process may start meanwhile from
  // another thread.
  if (pipe2(fds, O_CLOEXEC) != 0) return NoReply(error, "cannot make a pipe");
  const UniqueFd replyRead = AboveStandard(fds[0]);
  UniqueFd replyWrite = AboveStandard(fds[1]);
  if (!replyRead || !replyWrite) return NoReply(error, "cannot make a pipe");

  std::vector<std::string> told(variables.begin(), variables.end());
  // A negative bound is told as 0: -5 becomes "=0".
  told.push_back(std::string(kReaderTimeVariable) + "=" +
                 std::to_string(std::max<int64_t>(limits.processorTime.count(), 0)));
  pid_t started = -1;
  // Announced before the spawn. A refusal has two causes, told apart by asking Killed again: a
  // kill that came since the check above, or no free slot.
  if (!child.Starting()) {
    if (child.Killed()) return NoReply(error, kReaderCut);
    return NoReply(error, "cannot start the .x reader: " + std::to_string(ending::kOwnChildSlots) +
                              " readers run already, the most the player ends with it");
  }
  const int result = StartReader(program, {}, input, replyWrite.Get(), &started, told);
  // The child has its own copy by now. While this one stayed open the pipe would never report its
  // end, and collecting the reply could not see that the reader had finished. Closed before the
  // result is looked at, so a failed start takes the same path.
  replyWrite.Reset();
  if (result != 0) child.StartFailed();
  if (result != 0)
    return NoReply(error,
                   "cannot start the .x reader " + program.string() + ": " + std::strerror(result));
  // From here the process id is known to the OwnChild, which the failure path below and
  // CollectReply use to reap it.
  child.Started(started);
  // A reader that has ended already needs no bound; one that runs without it is not run.
  if (!BoundProcessorTime(started, limits.processorTime) && errno != ESRCH) {
    // Killed before reaping, so that the wait is short and no zombie is left.
    kill(started, SIGKILL);
    child.Reap();
    return NoReply(error, "cannot bound the .x reader's processor time");
  }
  return CollectReply(child, replyRead.Get(), limits, error);
}

}  // namespace

std::optional<std::vector<uint8_t>> RunReader(const std::filesystem::path& program,
                                              std::span<const uint8_t> input,
                                              const ReaderLimits& limits, std::string* error,
                                              ending::OwnChild* reader) {
  // Held here until the reading is over, then closed with its memory.
  const UniqueFd inputFile = InputFile(input);
  if (!inputFile) return NoReply(error, "cannot hand the data to the .x reader");
  return RunReaderWith(program, inputFile.Get(), {}, limits, error, reader);
}

std::optional<std::vector<uint8_t>> RunReaderOn(const std::filesystem::path& program, int input,
                                                uint64_t bytes, const ReaderLimits& limits,
                                                std::string* error, ending::OwnChild* reader) {
  // Owned from the first line, so the caller's descriptor is closed on each way out.
  const UniqueFd inputFile = AboveStandard(input);
  if (!inputFile) return NoReply(error, "cannot hand the data to the .x reader");
  // The count travels in the environment because the descriptor may belong to a file with more
  // bytes than the data; for 1200 bytes the entry ends in "=1200".
  const std::string stated[] = {std::string(kReaderBytesVariable) + "=" + std::to_string(bytes)};
  return RunReaderWith(program, inputFile.Get(), stated, limits, error, reader);
}

}  // namespace gfx::xfile
