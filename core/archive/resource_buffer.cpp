/*
 * Reads sequentially from a memory block, walked by cur_, or from an open file, walked by
 * filePos_; a non-null cur_ selects memory. The string, record and vector decoders are built on
 * ReadRaw, which fails the source when it falls short. From then on Remaining is 0, and that stops
 * every later read. Open or SetMemory comes first and clears the state of the previous source.
 */
#include "core/archive/resource_buffer.h"

#include <algorithm>
#include <cstring>

#include "core/text_helpers.h"

namespace {

// How far a file is read ahead.
constexpr size_t kReadAheadBytes = size_t{64} << 10;

}  // namespace

bool ResourceBuffer::Open(const std::filesystem::path& path) {
  begin_ = cur_ = end_ = nullptr;
  file_.reset();
  // With the window empty, ReadFromFile finds nothing in it, so windowAt_ may keep its old value.
  window_.clear();
  failed_ = false;
  reason_.clear();
  records_.clear();
  filePos_ = 0;
  file_ = ReadOnlyFile::Open(path, &reason_);
  if (!file_) return false;
  // Every bound uses this size, taken at opening; bytes added to the file later are not read.
  fileSize_ = file_->Size();
  return true;
}

void ResourceBuffer::SetMemory(const void* data, size_t size) {
  file_.reset();
  window_.clear();
  begin_ = cur_ = static_cast<const uint8_t*>(data);
  end_ = cur_ + size;
  failed_ = false;
  reason_.clear();
  records_.clear();
  if (cur_ == nullptr) {
    // An empty block still counts as memory mode, so it reads as empty rather than as no file.
    static const uint8_t kEmpty = 0;
    begin_ = cur_ = end_ = &kEmpty;
  }
}

uint64_t ResourceBuffer::Position() const {
  return IsMemory() ? static_cast<uint64_t>(cur_ - begin_) : filePos_;
}

uint64_t ResourceBuffer::Size() const {
  return IsMemory() ? static_cast<uint64_t>(end_ - begin_) : fileSize_;
}

void ResourceBuffer::FailWith(std::string reason) {
  if (!failed_) reason_ = std::move(reason);
  failed_ = true;
}

void ResourceBuffer::Fail(std::string_view reason) {
  if (!failed_) FailWith(std::string(reason) + " at byte " + std::to_string(Position()));
}

uint64_t ResourceBuffer::Remaining() const {
  if (failed_) return 0;
  if (IsMemory()) return static_cast<uint64_t>(end_ - cur_);
  // Cannot wrap: filePos_ advances only by amounts already checked against what remains.
  if (file_) return fileSize_ - filePos_;
  return 0;
}

bool ResourceBuffer::Require(uint64_t bytes) {
  if (Remaining() >= bytes) return true;
  if (!failed_)
    FailWith("a length of " + std::to_string(bytes) + " bytes at byte " +
             std::to_string(Position()) + " passes the end of the data at byte " +
             std::to_string(Size()));
  return false;
}

size_t ResourceBuffer::ReadRaw(void* out, size_t count) {
  const uint64_t start = Position();
  size_t n = static_cast<size_t>(std::min<uint64_t>(count, Remaining()));
  if (n > 0) {
    if (IsMemory()) {
      std::memcpy(out, cur_, n);
      cur_ += n;
    } else {
      n = ReadFromFile(static_cast<uint8_t*>(out), n);
    }
  }
  // A file that no longer delivers bytes counted in fileSize_ fails here too, not just a read past
  // the end.
  if (n < count && !failed_) FailWith(EndsInside(start, count));
  return n;
}

std::string ResourceBuffer::EndsInside(uint64_t start, size_t count) const {
  const std::string ends = "the data ends at byte " + std::to_string(Size()) + ", ";
  const std::string value =
      "a value of " + std::to_string(count) + (count == 1 ? " byte" : " bytes");
  // With 100 bytes of data, a 4-byte read from byte 98 ends inside that value, while one from byte
  // 100 has not begun and is blamed on a record.
  if (start < Size()) return ends + "inside " + value + " at byte " + std::to_string(start);
  // The value was to begin where the data ends: what was cut is the record it belongs to.
  for (auto record = records_.rbegin(); record != records_.rend(); ++record) {
    // With records begun at 40 and 100 and the data ending at 100, the inner one is passed over
    // and the one at 40 is named.
    if (record->at >= start) continue;  // it has not begun either
    const std::string at = " at byte " + std::to_string(record->at);
    if (record->name->empty()) return ends + "inside the header of the record" + at;
    return ends + "inside the record " + QuoteForLog(*record->name) + at;
  }
  return ends + "where " + value + " was to begin";
}

void ResourceBuffer::EnterRecord(const zkw_string& name) {
  // Keeps the name's address, not a copy, so that EndsInside sees a name filled in later; the
  // string must live until LeaveRecord.
  records_.push_back({&name, Position()});
}

void ResourceBuffer::LeaveRecord() {
  // Open and SetMemory empty the stack, so a guard that outlives them may find nothing to pop.
  if (!records_.empty()) records_.pop_back();
}

size_t ResourceBuffer::ReadFromFile(uint8_t* out, size_t count) {
  size_t done = 0;
  while (done < count) {
    // A window of 65536 bytes starting at 65536 serves position 70000 from index 4464, with 61072
    // bytes left in it.
    if (filePos_ >= windowAt_ && filePos_ - windowAt_ < window_.size()) {
      const size_t from = size_t(filePos_ - windowAt_);
      const size_t n = std::min(count - done, window_.size() - from);
      std::memcpy(out + done, window_.data() + from, n);
      done += n;
      filePos_ += n;
      continue;
    }
    size_t n = 0;
    if (count - done >= kReadAheadBytes) {
      // A large value goes straight to its destination.
      n = file_->ReadAt(filePos_, out + done, count - done);
      done += n;
      filePos_ += n;
    } else {
      // Only fills the window; the next turn of the loop copies from it. The second resize keeps a
      // short read's leftover zeros from passing as file data.
      window_.resize(kReadAheadBytes);
      n = file_->ReadAt(filePos_, window_.data(), kReadAheadBytes);
      window_.resize(n);
      windowAt_ = filePos_;
    }
    // Nothing came at the end of the file or on a read error; without this the loop would never
    // finish.
    if (n == 0) break;
  }
  return done;
}

bool ResourceBuffer::ReadLength(uint32_t& n) {
  uint8_t l8 = 0;
  if (ReadRaw(&l8, 1) != 1) return false;
  // An all-ones value escapes to the next width: C8 is 200, FF 2C 01 is 300, and FF FF FF is
  // followed by a 32-bit length.
  n = l8;
  if (l8 != 0xFF) return true;
  uint16_t l16 = 0;
  if (ReadRaw(&l16, 2) != 2) return false;
  n = l16;
  if (l16 != 0xFFFF) return true;
  return ReadRaw(&n, 4) == 4;
}

void ResourceBuffer::ReadWideString(zkw_string& out) {
  if (!IsOpen()) return;
  uint8_t marker[3];
  uint32_t n = 0;
  if (ReadRaw(marker, 3) != 3 || !ReadLength(n)) return;
  if (n == 0) {
    // A file leaves the destination as it was; memory decodes into a fresh, empty string.
    if (IsMemory()) out.clear();
    return;
  }
  // Widened before doubling: 0x80000000 units times 2 would be 0 in 32 bits and pass the check.
  if (!Require(uint64_t{n} * 2)) return;
  zkw_string text(n, u'\0');
  ReadRaw(text.data(), size_t{n} * 2);
  // Cuts the text at its first null, though all n units have been consumed, so the next read still
  // starts after the whole string.
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  out = std::move(text);
}

void ResourceBuffer::ReadNarrowString(std::string& out) {
  // Narrow strings are only ever read from files; memory and closed sources give "".
  if (IsMemory() || !file_) {
    out.clear();
    return;
  }
  uint32_t n = 0;
  // Unlike the wide form, a length of 0 goes on and replaces `out` with an empty string.
  if (!ReadLength(n) || !Require(n)) return;
  std::string text(n, '\0');
  ReadRaw(text.data(), n);
  text.resize(std::strlen(text.c_str()));
  out = std::move(text);
}

void ResourceBuffer::ReadFileData(FileDataRecord& out, FileBound bound) {
  const uint64_t at = Position();
  uint32_t size = 0;
  if (ReadRaw(&size, 4) != 4) return;
  const std::string claim = "a " + std::string(bound.what) + " of " + std::to_string(size) +
                            " bytes at byte " + std::to_string(at);
  if (size > bound.maxBytes) {
    FailWith(claim + " is larger than the largest one taken, " + std::to_string(bound.maxBytes) +
             " bytes");
    return;
  }
  // Checked here rather than with Require, so that the reason names the kind of file and where its
  // record begins.
  if (size > Remaining()) {
    FailWith(claim + " passes the end of the data at byte " + std::to_string(Size()));
    return;
  }
  // Comes after both checks, so a refused size leaves the record's earlier bytes in place.
  out.DropBytes();
  if (size > 0 && bound.leftInFile && file_) {
    out.region = FileRegion(file_, filePos_, size);
    // Steps over the bytes without touching the window, which is refilled if the path lies outside
    // it.
    filePos_ += size;
  } else if (size > 0) {
    // A memory source comes here whatever the bound says, having no file for a region to point
    // into.
    std::vector<uint8_t> bytes(size);
    ReadRaw(bytes.data(), size);
    out.bytes = std::move(bytes);
  }
  // Read straight into the path: SetPath would drop the bytes just taken.
  ReadWideString(out.path);
}

void ResourceBuffer::ReadResourceRecord(ResourceDataRecord& out, FileBound bound) {
  // The steps need no checks between them, since after a failure the later ones deliver nothing.
  ReadRaw(&out.resourceId, 4);
  ReadWideString(out.module);
  ReadFileData(out, bound);
}

void ResourceBuffer::ReadDwordVector(std::vector<uint32_t>& out) {
  uint32_t count = 0;
  // A count of 3 needs 12 more bytes; if they are not there, `out` keeps its old contents.
  if (ReadRaw(&count, 4) != 4 || !Require(uint64_t{count} * 4)) return;
  out.resize(count);
  if (count > 0) ReadRaw(out.data(), size_t{count} * 4);
}
