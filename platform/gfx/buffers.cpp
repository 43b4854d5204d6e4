/*
 * Keeps the contents of vertex and index buffers in a CPU copy and brings a GL buffer up to date
 * from it. Lock hands out a pointer into the copy, Unlock merges what was written into one dirty
 * range, and that range goes to GL either whole through Upload or in pieces through PreLoad.
 * Changes are told apart by stamps from one process-wide counter. VertexBuffer and IndexBuffer
 * forward to a BufferStorage and pass it their lost flag and names for the refusal log.
 */
#include "platform/gfx/buffers.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "platform/gfx/device.h"

namespace gfx {

namespace {

// Starts at 1, so the first stamp given is not 0.
std::atomic<uint64_t> nextStamp{1};

// The least and the most of `lo`, `hi` and the `count` indices of `Index` at `bytes`: a loop of
// one index size, which the compiler makes wide, since a model's millions of indices are read on
// the drawing thread.
template <class Index>
std::pair<uint32_t, uint32_t> WidenRange(const uint8_t* bytes, size_t count, uint32_t lo,
                                         uint32_t hi) {
  // The bounds are cut to what Index can hold: a start of UINT32_MAX becomes 65535 for 16-bit
  // indices. The return compares with the uncut lo and hi again, so cutting loses nothing. Indices
  // 5, 2, 9 from {UINT32_MAX, 0} give {2, 9}.
  Index least = Index(std::min<uint32_t>(lo, std::numeric_limits<Index>::max()));
  Index most = Index(std::min<uint32_t>(hi, std::numeric_limits<Index>::max()));
  for (size_t i = 0; i < count; ++i) {
    Index v;
    std::memcpy(&v, bytes + i * sizeof v, sizeof v);
    least = std::min(least, v);
    most = std::max(most, v);
  }
  // No indices leave the range as it was.
  return {count ? std::min<uint32_t>(lo, least) : lo, count ? std::max<uint32_t>(hi, most) : hi};
}

std::pair<uint32_t, uint32_t> WidenRange(const uint8_t* bytes, size_t count, uint32_t indexSize,
                                         uint32_t lo, uint32_t hi) {
  return indexSize == 2 ? WidenRange<uint16_t>(bytes, count, lo, hi)
                        : WidenRange<uint32_t>(bytes, count, lo, hi);
}

}  // namespace

uint64_t BufferStorage::NewStamp() {
  // Relaxed order is enough: the counter only has to give distinct numbers and publishes no other
  // data.
  return nextStamp.fetch_add(1, std::memory_order_relaxed);
}

uint64_t BufferStorage::StampsGiven() {
  return nextStamp.load(std::memory_order_relaxed);
}

HResult BufferStorage::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags, bool lost,
                            const char* call, const CallSite& site) {
  if (!data) return Refuse(kInvalidCall, site, call, "no place for the answer");
  *data = nullptr;
  if (lost) return Refuse(kInvalidCall, site, call, "the buffer was lost with the device");
  if (locked_) return Refuse(kInvalidCall, site, call, "the buffer is locked already");
  // Size 0 means the rest of the buffer: offset 100 of 256 locks 156 bytes. An offset past the end
  // leaves 0 and is refused below.
  if (size == 0) size = offset <= Size() ? Size() - offset : 0;
  // Compared by subtraction because offset + size can wrap: 16 + 0xFFFFFFF8 is 8 in 32 bits and
  // would pass.
  if (offset > Size() || size > Size() - offset) {
    return Refuse(kInvalidCall, site, call, [&] {
      return "bytes " + std::to_string(offset) + " to " + std::to_string(uint64_t(offset) + size) +
             " pass the " + std::to_string(Size()) + " of the buffer";
    });
  }
  *data = cpu_.data() + offset;
  locked_ = true;
  readOnly_ = (flags & LockFlags::ReadOnly) != 0;
  if (!readOnly_) preLoaded_ = false;
  lockBegin_ = offset;
  lockEnd_ = offset + size;
  // What a draw reads while the buffer is locked may change under it.
  if (!readOnly_) stamp_ = NewStamp();
  return kOk;
}

HResult BufferStorage::Unlock(const char* call, const CallSite& site) {
  if (!locked_) return Refuse(kInvalidCall, site, call, "the buffer is not locked");
  locked_ = false;
  // A read-only or empty lock changed nothing, so the dirty range, the index range and the stamp
  // stay.
  if (readOnly_ || lockBegin_ == lockEnd_) return kOk;
  // Equal ends mean nothing is waiting. Otherwise one range covers both writes: bytes 0 to 16 and
  // 100 to 120 upload as 0 to 120.
  if (dirtyBegin_ == dirtyEnd_) {
    dirtyBegin_ = lockBegin_, dirtyEnd_ = lockEnd_;
  } else {
    dirtyBegin_ = std::min(dirtyBegin_, lockBegin_);
    dirtyEnd_ = std::max(dirtyEnd_, lockEnd_);
  }
  rangeKnown_ = false;
  ranged_ = 0;
  // A second stamp after the one Lock gave: a draw made during the lock may have seen half-written
  // bytes under that one.
  stamp_ = NewStamp();
  // Uploaded by the next draw, once however often it was locked.
  return kOk;
}

// Scans the whole copy once and keeps the answer until a write. The kept range does not record
// indexSize, so one buffer must be asked with one size throughout.
std::pair<uint32_t, uint32_t> BufferStorage::IndexRange(uint32_t indexSize) {
  if (rangeKnown_) return range_;
  ranged_ = 0;
  const size_t count = cpu_.size() / indexSize;
  range_ =
      count ? WidenRange(cpu_.data(), count, indexSize, UINT32_MAX, 0) : std::make_pair(0u, 0u);
  rangeKnown_ = true;
  return range_;
}

bool BufferStorage::BindForWrite(Device* device, const uint8_t* bytes) {
  const GlFunctions& gl = device->Gl();
  if (!name_) {
    gl.GenBuffers(1, &name_);
    allocated_ = false;
  }
  // The copy target leaves the vertex array's own index buffer binding alone.
  gl.BindBuffer(GL_COPY_WRITE_BUFFER, name_);
  if (allocated_) return false;
  gl.BufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(cpu_.size()), bytes, GL_DYNAMIC_DRAW);
  allocated_ = true;
  return true;
}

GLuint BufferStorage::Upload(Device* device) {
  const GlFunctions& gl = device->Gl();
  // New storage already took the whole copy, so no dirty range is left to send.
  if (BindForWrite(device, cpu_.data())) {
    dirtyBegin_ = dirtyEnd_ = 0;
  } else if (dirtyBegin_ != dirtyEnd_) {
    gl.BufferSubData(GL_COPY_WRITE_BUFFER, GLintptr(dirtyBegin_),
                     GLsizeiptr(dirtyEnd_ - dirtyBegin_), cpu_.data() + dirtyBegin_);
    dirtyBegin_ = dirtyEnd_ = 0;
  }
  return name_;
}

uint32_t BufferStorage::PreLoad(Device* device, uint32_t bytes, uint32_t indexSize) {
  // A locked buffer may still be being written, so it waits.
  if (device == nullptr || locked_) return 0;
  device->MakeCurrent();
  const GlFunctions& gl = device->Gl();
  // Its storage now, its bytes a piece at a time.
  if (BindForWrite(device, nullptr)) {
    // The storage was made without contents, so the whole buffer counts as unwritten.
    dirtyBegin_ = 0;
    dirtyEnd_ = Size();
  }
  uint32_t count = std::min(bytes, dirtyEnd_ - dirtyBegin_);
  // Indices go up whole, so that each piece's range reads whole indices from where they start;
  // the last piece takes what is left.
  if (indexSize != 0 && dirtyBegin_ + count < dirtyEnd_) count -= count % indexSize;
  if (count == 0) return 0;
  gl.BufferSubData(GL_COPY_WRITE_BUFFER, GLintptr(dirtyBegin_), GLsizeiptr(count),
                   cpu_.data() + dirtyBegin_);
  // Continues the range only when this piece starts where the last ranged one ended. A piece from
  // elsewhere leaves the range unknown, and IndexRange scans the buffer when asked.
  if (indexSize != 0 && !rangeKnown_ && dirtyBegin_ == ranged_) {
    // The range of the indices uploaded so far, from the start.
    const auto [lo, hi] = ranged_ == 0 ? std::make_pair(UINT32_MAX, 0u) : range_;
    range_ = WidenRange(cpu_.data() + dirtyBegin_, count / indexSize, indexSize, lo, hi);
    ranged_ += count;
    // The pieces have covered the buffer from its start, so IndexRange needs no scan.
    if (ranged_ == Size()) rangeKnown_ = true;
  }
  dirtyBegin_ += count;
  if (dirtyBegin_ == dirtyEnd_) {
    dirtyBegin_ = dirtyEnd_ = 0;
    preLoaded_ = true;
  }
  return count;
}

// Without a device the GL name is just forgotten. A kept copy is uploaded whole by the next
// Upload, because allocated_ is false again.
void BufferStorage::Drop(Device* device, bool keepCopy) {
  if (name_ && device) {
    device->MakeCurrent();
    device->Gl().DeleteBuffers(1, &name_);
  }
  name_ = 0;
  allocated_ = false;
  locked_ = false;
  rangeKnown_ = false;
  ranged_ = 0;
  // Swapping with an empty vector frees the memory, which clear() would keep.
  if (!keepCopy) std::vector<uint8_t>().swap(cpu_);
  preLoaded_ = false;
  stamp_ = NewStamp();
}

VertexBuffer::VertexBuffer(Device* device, uint32_t size, uint32_t usage, uint32_t fvf, Pool pool)
    : Resource(device, pool), usage_(usage), fvf_(fvf), storage_(size) {}

VertexBuffer::~VertexBuffer() {
  storage_.Drop(device_, false);
}

void VertexBuffer::DropStorage() {
  // Only the Default pool loses its bytes; others still answer Data after the device is destroyed.
  storage_.Drop(device_, pool_ != Pool::Default);
  lost_ = true;
}

HResult VertexBuffer::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags,
                           CallSite site) {
  return storage_.Lock(offset, size, data, flags, lost_, "VertexBuffer::Lock", site);
}

HResult VertexBuffer::Unlock(CallSite site) {
  return storage_.Unlock("VertexBuffer::Unlock", site);
}

uint32_t VertexBuffer::PreLoad(uint32_t bytes) {
  // Index size 0 tells the storage that there is no index range to find.
  return lost_ ? 0 : storage_.PreLoad(device_, bytes, 0);
}

HResult VertexBuffer::GetDesc(VertexBufferDesc* out, CallSite site) const {
  if (!out) return Refuse(kInvalidCall, site, "VertexBuffer::GetDesc", "no place for the answer");
  *out = {Format::Unknown, ResourceType::VertexBuffer, usage_, pool_, storage_.Size(), fvf_};
  return kOk;
}

IndexBuffer::IndexBuffer(Device* device, uint32_t size, uint32_t usage, Format format, Pool pool)
    : Resource(device, pool), usage_(usage), format_(format), storage_(size) {}

IndexBuffer::~IndexBuffer() {
  storage_.Drop(device_, false);
}

void IndexBuffer::DropStorage() {
  storage_.Drop(device_, pool_ != Pool::Default);
  lost_ = true;
}

HResult IndexBuffer::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags,
                          CallSite site) {
  return storage_.Lock(offset, size, data, flags, lost_, "IndexBuffer::Lock", site);
}

HResult IndexBuffer::Unlock(CallSite site) {
  return storage_.Unlock("IndexBuffer::Unlock", site);
}

uint32_t IndexBuffer::PreLoad(uint32_t bytes) {
  return lost_ ? 0 : storage_.PreLoad(device_, bytes, IndexSize());
}

HResult IndexBuffer::GetDesc(IndexBufferDesc* out, CallSite site) const {
  if (!out) return Refuse(kInvalidCall, site, "IndexBuffer::GetDesc", "no place for the answer");
  *out = {format_, ResourceType::IndexBuffer, usage_, pool_, storage_.Size()};
  return kOk;
}

}  // namespace gfx
