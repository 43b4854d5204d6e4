/*
 * Maps typed reads onto a byte source: numbers become raw reads of their own width, while strings
 * and records go to the source's own decoders. Read position, failure and its reason live in the
 * source alone, so streams sharing one source continue from each other. When a number is cut
 * short, the bytes of it that were not delivered keep what the caller preset.
 */
#pragma once

#include "core/archive/ds_iof_virtual.h"
#include "core/archive/resource_buffer.h"

// The reading stream over a byte source. It does not own the source. Writes stay no-ops.
template <class Source>
class DS_IOF_R : public DS_IOF_Virtual {
 public:
  explicit DS_IOF_R(Source* source) : source_(source) {}

  using DS_IOF_Virtual::ReadFileData;
  using DS_IOF_Virtual::ReadResourceRecord;
  // Overriding this overload alone would hide the one-argument form that passes kAnyFile; the
  // using declarations above keep it callable.
  void ReadResourceRecord(ResourceDataRecord& out, FileBound bound) override {
    source_->ReadResourceRecord(out, bound);
  }
  void ReadFileData(FileDataRecord& out, FileBound bound) override {
    source_->ReadFileData(out, bound);
  }
  void ReadNarrowString(std::string& out) override { source_->ReadNarrowString(out); }
  void ReadWideString(zkw_string& out) override { source_->ReadWideString(out); }
  void ReadUInt64(uint64_t& out) override { source_->ReadRaw(&out, sizeof out); }
  void ReadInt64(int64_t& out) override { source_->ReadRaw(&out, sizeof out); }
  void ReadFloat(float& out) override { source_->ReadRaw(&out, sizeof out); }
  void ReadInt32Pair(Int32Pair& out) override {
    // With 6 bytes left, the first element is filled, the second gets 2 bytes and the source
    // fails.
    source_->ReadRaw(&out[0], 4);
    source_->ReadRaw(&out[1], 4);
  }
  void ReadDword(uint32_t& out) override { source_->ReadRaw(&out, sizeof out); }
  void ReadInt16(int16_t& out) override { source_->ReadRaw(&out, sizeof out); }
  void ReadUInt32(uint32_t& out) override { source_->ReadRaw(&out, sizeof out); }
  void ReadByte(uint8_t& out) override { source_->ReadRaw(&out, sizeof out); }
  void ReadBool(bool& out) override {
    // Any non-zero byte is true; copying it raw into a bool would be undefined for values > 1.
    uint8_t byte = out ? 1 : 0;
    // The byte starts from the caller's value, so a read that delivers nothing leaves the preset
    // in place.
    source_->ReadRaw(&byte, 1);
    out = byte != 0;
  }
  void ReadInt32(int32_t& out) override { source_->ReadRaw(&out, sizeof out); }
  void ReadBytes(uint32_t count, void* out) override { source_->ReadRaw(out, count); }

  bool Failed() const override { return source_->Failed(); }
  void Fail(std::string_view reason) override { source_->Fail(reason); }
  std::string FailureReason() const override { return source_->FailureReason(); }
  uint64_t Remaining() const override { return source_->Remaining(); }
  void EnterRecord(const zkw_string& name) override { source_->EnterRecord(name); }
  void LeaveRecord() override { source_->LeaveRecord(); }

 private:
  // Followed on every call, so the source must outlive this stream.
  Source* source_;
};
