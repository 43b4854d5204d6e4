#include "core/archive/file_region.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

std::shared_ptr<const ReadOnlyFile> ReadOnlyFile::Open(const std::filesystem::path& path,
                                                       std::string* reason) {
  auto fail = [&](std::string why) -> std::shared_ptr<const ReadOnlyFile> {
    if (reason) *reason = std::move(why);
    return nullptr;
  };
  // Not blocking: opening a named pipe would wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int error = errno;
    // A path that names nothing is no such file; a link into a loop or to nowhere is something
    // there, and says what is wrong with it.
    std::error_code ec;
    if (error == ENOENT && !std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
      return fail("there is no such file");
    return fail("the file cannot be read: " + std::generic_category().message(error));
  }
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    const bool folder = S_ISDIR(status.st_mode);
    ::close(fd);
    return fail(folder ? "it is a folder, not a file" : "it is not a regular file");
  }
  return std::shared_ptr<const ReadOnlyFile>(new ReadOnlyFile(fd, uint64_t(status.st_size)));
}

ReadOnlyFile::~ReadOnlyFile() {
  ::close(fd_);
}

size_t ReadOnlyFile::ReadAt(uint64_t offset, void* out, size_t count) const {
  // One read of a regular file is not cut short by a signal: a signal that ends the process has its
  // handler run between pieces, not after a gigabyte.
  constexpr size_t kPiece = size_t(4) << 20;
  size_t done = 0;
  while (done < count) {
    const ssize_t n = pread(fd_, static_cast<uint8_t*>(out) + done, std::min(count - done, kPiece),
                            off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  return done;
}

int ReadOnlyFile::OpenAt(uint64_t offset) const {
  // Opened anew through the descriptor the process holds: the same file, renamed or deleted
  // since or not, with a position that is not shared with this process's reads.
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  const int fd = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (lseek(fd, off_t(offset), SEEK_SET) != off_t(offset)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

FileRegion::FileRegion(std::shared_ptr<const ReadOnlyFile> file, uint64_t offset, uint64_t size)
    : file_(std::move(file)) {
  const uint64_t held = file_ ? file_->Size() : 0;
  offset_ = std::min(offset, held);
  size_ = std::min(size, held - offset_);
  if (size_ == 0) *this = FileRegion();
}

FileRegion FileRegion::WholeFile(const std::filesystem::path& path, std::string* reason) {
  std::shared_ptr<const ReadOnlyFile> file = ReadOnlyFile::Open(path, reason);
  const uint64_t size = file ? file->Size() : 0;
  return FileRegion(std::move(file), 0, size);
}

size_t FileRegion::Read(uint64_t at, void* out, size_t count) const {
  if (at >= size_) return 0;
  return file_->ReadAt(offset_ + at, out, size_t(std::min<uint64_t>(count, size_ - at)));
}

std::optional<std::vector<uint8_t>> FileRegion::ReadAll() const {
  std::vector<uint8_t> bytes(static_cast<size_t>(size_));
  if (Read(0, bytes.data(), bytes.size()) != bytes.size()) return std::nullopt;
  return bytes;
}

int FileRegion::OpenAtStart() const {
  return file_ ? file_->OpenAt(offset_) : -1;
}
