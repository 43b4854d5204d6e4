#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A regular file open for reading, shared by the regions made of it: it stays open for as long as
// one of them holds it, so a file renamed or deleted meanwhile still reads.
class ReadOnlyFile {
 public:
  // The regular file at `path`, opened; null, with what was wrong in `reason`, when it is not
  // one or cannot be opened.
  static std::shared_ptr<const ReadOnlyFile> Open(const std::filesystem::path& path,
                                                  std::string* reason = nullptr);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Bytes the file held when it was opened.
  uint64_t Size() const { return size_; }
  // Copies up to `count` bytes from `offset`; answers how many (fewer at the end of the file or
  // when it cannot be read). Any thread may read at once: reads keep no position. A large count is
  // read in pieces of a few megabytes, so that a signal's handler runs between them.
  size_t ReadAt(uint64_t offset, void* out, size_t count) const;
  // A descriptor of its own on the same file (the caller closes it), with a position of its own
  // at `offset`, for another process to read from; -1 when none can be had.
  int OpenAt(uint64_t offset) const;

 private:
  ReadOnlyFile(int fd, uint64_t size) : fd_(fd), size_(size) {}

  int fd_;
  uint64_t size_;
};

// A stretch of a file: the bytes a record left where they lie in the project file, or a whole
// file. Copies share the open file. A default-made region is empty and reads nothing.
class FileRegion {
 public:
  FileRegion() = default;
  // [offset, offset + size) of `file`, cut to the bytes the file holds.
  FileRegion(std::shared_ptr<const ReadOnlyFile> file, uint64_t offset, uint64_t size);
  // The whole regular file at `path`; empty when there is none or it cannot be opened, with what
  // was wrong in `reason` (when given).
  static FileRegion WholeFile(const std::filesystem::path& path, std::string* reason = nullptr);

  uint64_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  // Where it lies: its open file (one object for every region of one opening) and its offset.
  const ReadOnlyFile* File() const { return file_.get(); }
  uint64_t Offset() const { return offset_; }
  // Copies up to `count` bytes from `at` bytes into the region; answers how many (fewer past its
  // end or when the file cannot be read there). Safe on any thread.
  size_t Read(uint64_t at, void* out, size_t count) const;
  // Every byte of the region, in memory: callers bound Size() first. Nothing when they cannot all
  // be read.
  std::optional<std::vector<uint8_t>> ReadAll() const;
  // A descriptor of its own on the region's file at the region's first byte (the caller closes
  // it), from which another process reads Size() bytes; -1 when none can be had.
  int OpenAtStart() const;

  friend bool operator==(const FileRegion&, const FileRegion&) = default;

 private:
  std::shared_ptr<const ReadOnlyFile> file_;
  uint64_t offset_ = 0;
  uint64_t size_ = 0;
};
