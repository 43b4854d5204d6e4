#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/archive/data_records.h"
#include "core/zkw_string.h"

// The byte source under an archive: an input file, or a block of memory of known length.
//
// Reads never report errors. A read that runs past the end delivers the bytes that remain into
// the front of its destination and fails the source; once failed, every read delivers nothing,
// so a truncated project reads as the defaults its readers preset. Lengths and counts that are
// larger than what remains fail the source before anything is allocated.
class ResourceBuffer {
 public:
  ResourceBuffer() = default;
  ResourceBuffer(const ResourceBuffer&) = delete;
  ResourceBuffer& operator=(const ResourceBuffer&) = delete;

  // File mode. Answers whether the file could be opened; when it could not, FailureReason says
  // why.
  [[nodiscard]] bool Open(const std::filesystem::path& path);
  // Memory mode over [data, data + size); the memory must outlive the reads.
  void SetMemory(const void* data, size_t size);

  bool IsMemory() const { return cur_ != nullptr; }
  bool IsOpen() const { return IsMemory() || file_ != nullptr; }
  bool Failed() const { return failed_; }
  // Fails the source for `reason` (words for a log, such as "no class is registered as ...");
  // the first failure's reason is kept, with the byte it was met at.
  void Fail(std::string_view reason);
  // Why the source failed or could not be opened; empty while it has not.
  const std::string& FailureReason() const { return reason_; }
  // Bytes read so far.
  uint64_t Position() const;
  // Bytes that a read can still deliver (0 once failed or when nothing is open).
  uint64_t Remaining() const;
  // The next unread byte in memory mode, null otherwise.
  const uint8_t* Cursor() const { return cur_; }

  // Copies up to `count` bytes; answers how many were delivered (fewer fails the source).
  size_t ReadRaw(void* out, size_t count);

  void ReadWideString(zkw_string& out);
  void ReadNarrowString(std::string& out);
  void ReadDword(uint32_t& out) { ReadRaw(&out, sizeof out); }
  // A file record: its size, that many bytes and its path. A size above the bound, or past the
  // end of the data, fails the source there, before anything is allocated or read. From a file,
  // a bound that leaves the bytes in the file makes them the record's region, and reading goes on
  // after them without reading them.
  void ReadFileData(FileDataRecord& out, FileBound bound = kAnyFile);
  // A resource record: its id, its module and its file part, bounded as ReadFileData.
  void ReadResourceRecord(ResourceDataRecord& out, FileBound bound = kAnyFile);
  // A uint32 count, then that many uint32 values.
  void ReadDwordVector(std::vector<uint32_t>& out);

  // A record is read from here on, until LeaveRecord: the data ending where no value of it has
  // begun yet is said to end inside it, under the class name `name` holds by then.
  void EnterRecord(const zkw_string& name);
  void LeaveRecord();

 private:
  // Reads the length that follows a string's marker: a byte, escaping to 16 and then 32 bits.
  bool ReadLength(uint32_t& n);
  // Fails the source when fewer than `bytes` remain.
  bool Require(uint64_t bytes);
  // File mode: copies up to `count` bytes from the read position through the window.
  size_t ReadFromFile(uint8_t* out, size_t count);
  // Bytes in the whole source.
  uint64_t Size() const;
  // Fails the source with a complete reason (kept when it is the first).
  void FailWith(std::string reason);
  // The words for the data ending in a read of `count` bytes from `start`: inside the value read,
  // or, where it has not begun, inside the record being read.
  std::string EndsInside(uint64_t start, size_t count) const;

  // The records being read, the innermost last: where each begins, and its name once read.
  struct RecordInRead {
    const zkw_string* name;
    uint64_t at;
  };
  std::vector<RecordInRead> records_;

  std::shared_ptr<const ReadOnlyFile> file_;
  uint64_t fileSize_ = 0;
  uint64_t filePos_ = 0;
  // The bytes of the file from windowAt_ on, read ahead for the many small reads of a record.
  std::vector<uint8_t> window_;
  uint64_t windowAt_ = 0;
  const uint8_t* begin_ = nullptr;
  const uint8_t* cur_ = nullptr;
  const uint8_t* end_ = nullptr;
  bool failed_ = false;
  std::string reason_;
};
