/*
 * Collects a project's stored form in one growing vector. Numbers are appended by Put as they lie
 * in the host's memory, and strings and records are composed from those smaller writes, so the
 * order of calls is the layout. The finished bytes are viewed with Bytes or moved out with
 * TakeBytes.
 */
#pragma once

#include <vector>

#include "core/archive/ds_iof_virtual.h"

// A writing stream that appends the stored form of every write to a byte vector. The player
// never writes projects; tests and the project-building tools do.
class DS_IOF_W : public DS_IOF_Virtual {
 public:
  void WriteResourceRecord(const ResourceDataRecord& r) override;
  // Stores the size, the bytes, then the path, which is the order ReadFileData takes them back in.
  void WriteFileData(const FileDataRecord& r) override;
  // The length takes 1 byte below 255, 3 below 65535 and 7 from there on: 300 units take 3 marker
  // bytes, 3 length bytes and 600 bytes of text.
  void WriteWideString(const zkw_string& s) override;
  void WriteInt64(const int64_t& v) override { Put(&v, sizeof v); }
  void WriteFloat(const float& v) override { Put(&v, sizeof v); }
  void WriteInt32Pair(const Int32Pair& v) override { Put(v.data(), 8); }
  void WriteDword(const uint32_t& v) override { Put(&v, sizeof v); }
  void WriteInt16(const int16_t& v) override { Put(&v, sizeof v); }
  void WriteUInt32(const uint32_t& v) override { Put(&v, sizeof v); }
  void WriteByte(const uint8_t& v) override { Put(&v, sizeof v); }
  void WriteBool(const bool& v) override { WriteByte(v ? 1 : 0); }
  void WriteInt32(const int32_t& v) override { Put(&v, sizeof v); }
  void WriteBytes(uint32_t count, const void* data) override { Put(data, count); }

  // A writing stream has nothing to read: every read delivers nothing.
  using DS_IOF_Virtual::ReadFileData;
  using DS_IOF_Virtual::ReadResourceRecord;
  void ReadResourceRecord(ResourceDataRecord&, FileBound) override {}
  void ReadFileData(FileDataRecord&, FileBound) override {}
  void ReadNarrowString(std::string&) override {}
  void ReadWideString(zkw_string&) override {}
  void ReadUInt64(uint64_t&) override {}
  void ReadInt64(int64_t&) override {}
  void ReadFloat(float&) override {}
  void ReadInt32Pair(Int32Pair&) override {}
  void ReadDword(uint32_t&) override {}
  void ReadInt16(int16_t&) override {}
  void ReadUInt32(uint32_t&) override {}
  void ReadByte(uint8_t&) override {}
  void ReadBool(bool&) override {}
  void ReadInt32(int32_t&) override {}
  void ReadBytes(uint32_t, void*) override {}

  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  // Hands the buffer over without copying it; later writes start again from an empty one.
  std::vector<uint8_t> TakeBytes() { return std::move(bytes_); }

 private:
  // A count of 0 returns before `data` is touched, so it may be null then.
  void Put(const void* data, size_t count);

  std::vector<uint8_t> bytes_;
};
