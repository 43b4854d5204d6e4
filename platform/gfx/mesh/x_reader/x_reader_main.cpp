// The .x reader program: reads .x data from its standard input, loads it with assimp and writes
// the flattened mesh, or a failure with its reason, to its standard output (see x_reply.h). The
// loader starts it for each mesh, so that damaged data can crash or hang only this process, and
// bounds its processor time; it caps its own address space before it reads anything
// (kReaderAddressSpace), and its reading's processor time once it has its data
// (kReaderTimeVariable). It ends with the process that started it.
// With --serve it reads many meshes, each in a process of its own (x_serve.h).
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/gfx/mesh/child_reply.h"
#include "platform/gfx/mesh/fd_io.h"
#include "platform/gfx/mesh/x_reader/x_flatten.h"
#include "platform/gfx/mesh/x_reader/x_serve.h"
#include "platform/gfx/mesh/x_reply.h"

using namespace gfx;
using namespace gfx::xfile;

namespace {

// Lowers this process's address space to the reader's cap (a serve mode's children inherit it).
bool CapAddressSpace() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0) return false;
  limit.rlim_cur = std::min<rlim_t>(limit.rlim_cur, kReaderAddressSpace);
  limit.rlim_max = std::min<rlim_t>(limit.rlim_max, kReaderAddressSpace);
  return setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool serve = argc == 2 && std::string_view(argv[1]) == "--serve";
  if (argc > 1 && !serve) return 2;
  // Ends with the loader, however the loader ends.
  if (!EndWithParent(ParentFrom(std::getenv(kReaderParentVariable)))) return 1;
  if (!CapAddressSpace()) return 1;
  // A reading frees and allocates hundreds of megabytes as it goes: kept in this process's heap,
  // never mapped apart or given back, they are reused without the kernel clearing them again.
  // Each reading has a process of its own, which ends with it.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, INT32_MAX);
  // The reply gets a descriptor of its own; whatever the library prints goes nowhere.
  const UniqueFd reply(fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3));
  const UniqueFd null(open("/dev/null", O_WRONLY | O_CLOEXEC));
  if (!reply || !null || dup2(null.Get(), STDOUT_FILENO) < 0) return 1;
  if (serve) _exit(Serve(STDIN_FILENO, reply.Get()));

  // The data: a stated count of bytes (of a file the loader handed over, which runs on past them),
  // or all the input. A count past the reader's memory is no data it could hold.
  const std::optional<uint64_t> stated = CountFrom(std::getenv(kReaderBytesVariable));
  if (stated && *stated > kReaderAddressSpace)
    _exit(WriteAll(reply.Get(), EncodeFailure(kReaderOutOfMemory)) ? 0 : 1);
  std::vector<uint8_t> data;
  try {
    if (stated) data.reserve(size_t(*stated));
  } catch (const std::bad_alloc&) {
    _exit(WriteAll(reply.Get(), EncodeFailure(kReaderOutOfMemory)) ? 0 : 1);
  }
  if (!ReadAll(STDIN_FILENO, &data, stated ? size_t(*stated) : SIZE_MAX)) return 1;
  if (stated && data.size() != *stated)
    _exit(WriteAll(reply.Get(), EncodeFailure("the file ended before its data did")) ? 0 : 1);
  // The reading's bound counts from here, as in a child of the serve mode.
  if (const auto time = CountFrom(std::getenv(kReaderTimeVariable));
      time && !BoundThisReading(std::chrono::milliseconds(std::min<uint64_t>(*time, INT32_MAX))))
    return 1;
  // Ends without the exit-time checks of a sanitizer build: assimp leaks on its error paths,
  // and this process's memory goes with it.
  _exit(WriteAll(reply.Get(), ReplyTo(data)) ? 0 : 1);
}
