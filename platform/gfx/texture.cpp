/*
 * Keeps a texture's levels in a GL object, with a CPU copy beside it for some pools and formats,
 * and puts off GL storage until there are pixels or a use for it. The constructor only sizes the
 * levels; CreateStorage then makes the GL object. Whole-level writes go through Upload, which
 * defines an unwritten level or updates an existing one. Before a level is read or sampled, a
 * filler callback may supply its pixels, and DefineUnwrittenLevel covers what it leaves. Rows
 * arriving in bands gather in a second GL object, rows_, which replaces name_ after the last band.
 */
#include "platform/gfx/texture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/gfx/device.h"
#include "platform/gfx/surface.h"

namespace gfx {

namespace {

constexpr char kLost[] = "the texture was lost with the device";

std::string NoLevel(uint32_t level) {
  return "level " + std::to_string(level) + " does not exist";
}

}  // namespace

Texture::Texture(Device* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                 Format format, Pool pool)
    : Resource(device, pool), format_(format), usage_(usage), info_(TextureFormatInfo::Of(format)) {
  // Length of the full chain down to 1 x 1, which a request for 0 levels gets and which caps
  // larger requests. 256 x 64 gives 9 levels; the shorter side stops at 1, so level 7 is 2 x 1.
  uint32_t full = 1;
  for (uint32_t size = std::max(width, height); size > 1; size /= 2)
    ++full;
  const uint32_t count = levels == 0 ? full : std::min(levels, full);
  for (uint32_t i = 0; i < count; ++i) {
    Level level;
    level.width = std::max(1u, width >> i);
    level.height = std::max(1u, height >> i);
    if (Lockable() && KeepsCopy())
      level.cpu.assign(size_t(info_.Pitch(level.width)) * info_.Rows(level.height), 0);
    levels_.push_back(std::move(level));
  }
}

Texture::~Texture() {
  DropStorage();
}

GLuint Texture::NewGlTexture() const {
  const GlFunctions& gl = device_->Gl();
  GLuint name = 0;
  gl.GenTextures(1, &name);
  device_->BindForUpload(name);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  // GL would otherwise expect the chain to run down to 1 x 1 and treat a shorter one as
  // incomplete: a 256 x 64 texture with 3 levels needs 2 here.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels_.size()) - 1);
  gl.TexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, info_.swizzle.data());
  return name;
}

bool Texture::CreateStorage() {
  const GlFunctions& gl = device_->Gl();
  name_ = NewGlTexture();
  for (uint32_t i = 0; i < levels_.size(); ++i) {
    // A lockable level without a copy is defined by its first write (or by its clear), and one
    // with a copy by that copy, each in one upload: the driver need not make and clear storage
    // that is written over at once. A render target gets its storage when it is first drawn
    // into, read or sampled: one that nothing draws into (a spare, a pass of a slide that does
    // not show) holds no memory.
    levels_[i].unwritten = Lockable() || (usage_ & Usage::RenderTarget) != 0;
    levels_[i].partial = false;
    // With the flag set, Upload defines the level from its copy instead of updating storage that
    // does not exist yet.
    if (!levels_[i].cpu.empty())
      Upload(i, levels_[i].cpu.data());
    else if (!levels_[i].unwritten)
      DefineLevel(i, nullptr);
  }
  return gl.GetError() == GL_NO_ERROR;
}

// Managed textures in these three formats live in GL alone, and a lock reads them back. Other
// formats keep their copy; DXT levels in particular go up decoded, so GL could not return their
// blocks.
bool Texture::KeepsCopy() const {
  if (pool_ != Pool::Managed) return true;
  return format_ != Format::A8R8G8B8 && format_ != Format::X8R8G8B8 && format_ != Format::A8;
}

void Texture::DefineUnwrittenLevels(Use use) const {
  if (!HasUnwrittenLevel()) return;
  const bool ready = AskFiller(use);
  if (!HasUnwrittenLevel()) return;
  // Rows written in part stay aside, unsampled, until the filler writes the rest.
  if (!ready) {
    SampleZerosWhileUnwritten();
    return;
  }
  // What the filler left unwritten holds zero bytes.
  DropRows();
  for (uint32_t i = 0; i < levels_.size(); ++i)
    if (levels_[i].unwritten) DefineUnwrittenLevel(i);
}

// Makes the texture samplable without real storage: level 0 becomes a single zero texel and the
// level range ends there. The levels keep their unwritten flags, so the first real write still
// defines them, and DefineLevel first restores the range through EndZeroSampling.
void Texture::SampleZerosWhileUnwritten() const {
  if (samplingZeros_ || !Lockable()) return;
  samplingZeros_ = true;
  // One texel of any format the layer uploads (DXT levels go up decoded).
  static constexpr uint8_t kZeros[16] = {};
  device_->BindForUpload(name_);
  const GlFunctions& gl = device_->Gl();
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  const GLenum storage = usage_ & Usage::RenderTarget ? info_.internalFormat : info_.sampledFormat;
  gl.TexImage2D(GL_TEXTURE_2D, 0, GLint(storage), 1, 1, 0, info_.uploadFormat, info_.uploadType,
                kZeros);
}

void Texture::EndZeroSampling() const {
  if (!samplingZeros_) return;
  samplingZeros_ = false;
  device_->BindForUpload(name_);
  device_->Gl().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels_.size()) - 1);
}

size_t Texture::UnwrittenTargetBytes() const {
  // A target counted as back buffers is a renderer's or a window-sized surface's: made when a slide
  // first needs it and drawn only where the slide's objects read the picture below, so that many
  // are never drawn. Counted, they had memory written ahead for draws that never came.
  if (Lockable() || !(usage_ & Usage::RenderTarget) || countedAsBackBuffer_ != 0) return 0;
  size_t bytes = 0;
  for (const Level& level : levels_)
    if (level.unwritten) bytes += size_t(info_.Pitch(level.width)) * info_.Rows(level.height);
  return bytes;
}

bool Texture::HasUnwrittenLevel() const {
  for (const Level& level : levels_)
    if (level.unwritten) return true;
  return false;
}

// True means that levels still unwritten afterwards may be defined without their pixels; false
// asks the caller to wait. No filler, a lost texture or a call from inside the filler counts as
// true, the last to stop recursion. A read cannot wait, so it overrides the filler's "not ready".
bool Texture::AskFiller(Use use) const {
  if (!filler_ || filling_ || lost_) return true;
  filling_ = true;
  const Filler filler = filler_;  // the filler may set another
  const bool ready = filler(const_cast<Texture&>(*this), use);
  filling_ = false;
  return ready || use == Use::Read;
}

bool Texture::CanReleaseLevels() const {
  if (!Lockable() || KeepsCopy() || !name_ || !device_ || lost_) return false;
  for (const Level& level : levels_)
    if (level.locked) return false;
  return true;
}

// Gives the pixels' GL memory back. The levels become unwritten again, so their contents are gone
// until the filler or a caller writes them.
void Texture::ReleaseLevels() {
  if (!CanReleaseLevels() || !HasStorage()) return;
  device_->MakeCurrent();
  DropRows();
  device_->ForgetTexture(name_);
  device_->Gl().DeleteTextures(1, &name_);
  name_ = 0;
  samplingZeros_ = false;
  // A new texture object without storage, as the texture was made.
  CreateStorage();
}

bool Texture::TakeStorage(Texture& from) {
  // Storage of the same GL format goes over whatever the formats make of it when sampled (an
  // X8R8G8B8 picture takes an A8R8G8B8 one's): the swizzle is the object's, set below.
  const bool storedAlike = from.info_.sampledFormat == info_.sampledFormat &&
                           from.info_.bytesPerUnit == info_.bytesPerUnit &&
                           from.info_.compressed == info_.compressed;
  // These checks and the size check below come before the first change, so a refusal leaves both
  // textures as they were. The receiver must hold no storage because its rows_ is overwritten, and
  // the sizes must match because WriteRows will update this storage without defining it again.
  if (&from == this || from.device_ != device_ || !storedAlike ||
      from.levels_.size() != levels_.size() || HasStorage() || !from.HasStorage() ||
      !from.Written() || !CanReleaseLevels() || !from.CanReleaseLevels())
    return false;
  for (size_t i = 0; i < levels_.size(); ++i) {
    if (from.levels_[i].width != levels_[i].width || from.levels_[i].height != levels_[i].height)
      return false;
  }
  // The GL object goes over as it is, to take the rows written; the giver gets a new one without
  // storage, as when it was made.
  device_->MakeCurrent();
  device_->ForgetTexture(from.name_);
  // As rows_, the old picture is not shown: the level stays unwritten until WriteRows delivers its
  // last row.
  rows_ = from.name_;
  rowsDefined_ = true;
  device_->BindForUpload(rows_);
  device_->Gl().TexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, info_.swizzle.data());
  from.samplingZeros_ = false;
  from.CreateStorage();
  return true;
}

bool Texture::HasStorage() const {
  if (rows_ != 0) return true;
  for (const Level& level : levels_)
    if (!level.unwritten) return true;
  return false;
}

// Throws away a picture written in part. The partial flags go even when no rows object exists.
void Texture::DropRows() const {
  for (const Level& level : levels_)
    level.partial = false;
  if (rows_ == 0) return;
  device_->MakeCurrent();
  device_->ForgetTexture(rows_);
  device_->Gl().DeleteTextures(1, &rows_);
  rows_ = 0;
  rowsDefined_ = false;
}

void Texture::DefineUnwrittenLevel(uint32_t level) const {
  if (Lockable()) {
    ClearLevel(level);
    return;
  }
  // What a new render target or Default-pool texture holds is the driver's to choose.
  levels_[level].unwritten = false;
  device_->BindForUpload(name_);
  DefineLevel(level, nullptr);
}

void Texture::ClearLevel(uint32_t level) const {
  const Level& l = levels_[level];
  l.unwritten = false;
  l.partial = false;
  // calloc: large blocks come as fresh zero pages that cost no memory until written.
  const std::unique_ptr<void, void (*)(void*)> zeros(
      std::calloc(size_t(info_.Pitch(l.width)) * info_.Rows(l.height), 1), std::free);
  if (!zeros) return;
  device_->BindForUpload(name_);
  DefineLevel(level, zeros.get());
}

// Writes to the texture bound last, so callers bind name_ first. Null bytes allocate the level
// with undefined contents.
void Texture::DefineLevel(uint32_t level, const void* bytes) const {
  EndZeroSampling();
  device_->ForgetClear();
  const Level& l = levels_[level];
  const GLenum storage = usage_ & Usage::RenderTarget ? info_.internalFormat : info_.sampledFormat;
  device_->Gl().TexImage2D(GL_TEXTURE_2D, GLint(level), GLint(storage), GLsizei(l.width),
                           GLsizei(l.height), 0, info_.uploadFormat, info_.uploadType, bytes);
}

// Takes the whole level as packed rows in the texture's format, blocks for DXT, and needs the
// context current. The first write defines the level; later ones reuse its storage.
void Texture::Upload(uint32_t level, const uint8_t* bytes) {
  const GlFunctions& gl = device_->Gl();
  const Level& l = levels_[level];
  // The level written whole takes the place of rows written in part.
  if (l.partial) DropRows();
  const bool define = l.unwritten;
  l.unwritten = false;
  l.partial = false;
  std::vector<uint8_t> decoded;
  if (info_.compressed) {
    decoded.resize(size_t(l.width) * l.height * 4);
    DecodeDxt(format_, bytes, l.width, l.height, decoded.data());
    bytes = decoded.data();
  }
  device_->BindForUpload(name_);
  device_->ForgetClear();
  if (define)
    DefineLevel(level, bytes);
  else
    gl.TexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(l.width), GLsizei(l.height),
                     info_.uploadFormat, info_.uploadType, bytes);
}

void Texture::DropStorage() {
  if (device_) DropRows();
  for (Level& level : levels_) {
    // Swapping with an empty vector frees the memory, which clear() need not do. Managed levels
    // keep their copy.
    if (pool_ == Pool::Default) std::vector<uint8_t>().swap(level.cpu);
    level.locked = false;
  }
  if (name_ && device_) {
    device_->MakeCurrent();
    device_->ForgetTexture(name_);
    device_->Gl().DeleteTextures(1, &name_);
  }
  // The destructor calls this again after a loss; the zero name makes that call delete nothing.
  name_ = 0;
  lost_ = true;
}

HResult Texture::GetLevelDesc(uint32_t level, SurfaceDesc* out, CallSite site) const {
  if (!out) return Refuse(kInvalidCall, site, "GetLevelDesc", kNoPlace);
  if (level >= levels_.size())
    return Refuse(kInvalidCall, site, "GetLevelDesc", [&] { return NoLevel(level); });
  *out = {format_, ResourceType::Surface, usage_,
          pool_,   levels_[level].width,  levels_[level].height};
  return kOk;
}

HResult Texture::GetSurfaceLevel(uint32_t level, Surface** out, CallSite site) {
  if (!out) return Refuse(kInvalidCall, site, "GetSurfaceLevel", kNoPlace);
  *out = nullptr;
  if (level >= levels_.size())
    return Refuse(kInvalidCall, site, "GetSurfaceLevel", [&] { return NoLevel(level); });
  // One surface per level, shared by its callers. The pointer holds no reference, since the
  // surface holds the texture and references both ways would keep the two alive for ever; the
  // surface's destructor resets it.
  Surface*& surface = levels_[level].surface;
  if (surface)
    surface->AddRef();
  else
    surface = new Surface(this, level);
  *out = surface;
  return kOk;
}

HResult Texture::LockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags,
                          CallSite site) {
  if (!out) return Refuse(kInvalidCall, site, "LockRect", kNoPlace);
  if (level >= levels_.size())
    return Refuse(kInvalidCall, site, "LockRect", [&] { return NoLevel(level); });
  Level& l = levels_[level];
  if (lost_) return Refuse(kInvalidCall, site, "LockRect", kLost);
  if (!Lockable())
    return Refuse(kInvalidCall, site, "LockRect", "the texture keeps no copy that can be locked");
  if (l.locked) return Refuse(kInvalidCall, site, "LockRect", "the level is locked already");
  Rect r{0, 0, int32_t(l.width), int32_t(l.height)};
  if (rect) {
    r = *rect;
    // Signs and order are checked first, so that the casts to unsigned see no negative number.
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom ||
        uint32_t(r.right) > l.width || uint32_t(r.bottom) > l.height) {
      return Refuse(kInvalidCall, site, "LockRect", [&] {
        return "the rectangle (" + std::to_string(r.left) + ", " + std::to_string(r.top) + ") - (" +
               std::to_string(r.right) + ", " + std::to_string(r.bottom) +
               ") is empty or passes the level's " + std::to_string(l.width) + " x " +
               std::to_string(l.height);
      });
    }
    // DXT stores 4 x 4 texel blocks, so an address exists only at a block's corner; right and
    // bottom are free to end inside one.
    if (info_.compressed && (r.left % 4 || r.top % 4))
      return Refuse(kInvalidCall, site, "LockRect", "the rectangle is off the 4 x 4 blocks");
  }
  const uint32_t pitch = info_.Pitch(l.width);
  if (l.cpu.empty()) {
    // A level without a kept copy: read back for the time of the lock.
    if (KeepsCopy() || !name_ || !device_)
      return Refuse(kInvalidCall, site, "LockRect", "the level has neither a copy nor a texture");
    device_->MakeCurrent();
    // The filler gets the first chance to supply the pixels; if it leaves the level unwritten, the
    // level is cleared, so that GetTexImage finds storage of the right size.
    if (l.unwritten) AskFiller(Use::Read);
    if (l.unwritten) {
      DropRows();
      DefineUnwrittenLevel(level);
    }
    // The whole level is read even for a small rectangle, because UnlockRect uploads the whole
    // level again.
    l.cpu.assign(size_t(pitch) * l.height, 0);
    device_->BindForUpload(name_);
    device_->Gl().GetTexImage(GL_TEXTURE_2D, GLint(level), info_.uploadFormat, info_.uploadType,
                              l.cpu.data());
  }
  const uint32_t row = info_.compressed ? uint32_t(r.top) / 4 : uint32_t(r.top);
  const uint32_t column = info_.compressed ? uint32_t(r.left) / 4 : uint32_t(r.left);
  out->pitch = int32_t(pitch);
  // Units are blocks for DXT and pixels otherwise. With 16-byte blocks and a pitch of 64, left 8
  // and top 4 give row 1, column 2 and the offset 64 + 32 = 96.
  out->bits = l.cpu.data() + size_t(row) * pitch + size_t(column) * info_.bytesPerUnit;
  l.locked = true;
  l.readOnlyLock = (flags & LockFlags::ReadOnly) != 0;
  return kOk;
}

HResult Texture::UnlockRect(uint32_t level, CallSite site) {
  if (level >= levels_.size())
    return Refuse(kInvalidCall, site, "UnlockRect", [&] { return NoLevel(level); });
  if (!levels_[level].locked)
    return Refuse(kInvalidCall, site, "UnlockRect", "the level is not locked");
  Level& l = levels_[level];
  l.locked = false;
  // A read-only lock uploads nothing, so bytes changed under it do not reach GL here.
  if (!l.readOnlyLock && name_ && device_) {
    device_->MakeCurrent();
    Upload(level, l.cpu.data());
  }
  // The read-back buffer lasts for the lock only; the pointer given out ends with it.
  if (!KeepsCopy()) std::vector<uint8_t>().swap(l.cpu);
  return kOk;
}

HResult Texture::WriteLevel(uint32_t level, const void* bytes, uint32_t pitch, CallSite site) {
  if (level >= levels_.size())
    return Refuse(kInvalidCall, site, "WriteLevel", [&] { return NoLevel(level); });
  if (!bytes) return Refuse(kInvalidCall, site, "WriteLevel", "no bytes");
  if (lost_ || !name_ || !device_) return Refuse(kInvalidCall, site, "WriteLevel", kLost);
  Level& l = levels_[level];
  const uint32_t rowBytes = info_.Pitch(l.width), rows = info_.Rows(l.height);
  // A lock's pointer leads into cpu, which the write would replace.
  if (l.locked) return Refuse(kInvalidCall, site, "WriteLevel", "the level is locked");
  if (pitch < rowBytes) {
    return Refuse(kInvalidCall, site, "WriteLevel", [&] {
      return "a pitch of " + std::to_string(pitch) + " is shorter than a row of " +
             std::to_string(rowBytes) + " bytes";
    });
  }
  device_->MakeCurrent();
  // Packed rows with no copy to refresh go up without an extra buffer. Otherwise the rows are
  // closed up first: with 12-byte rows at a pitch of 16, the last 4 bytes of each are left out.
  if (pitch == rowBytes && l.cpu.empty()) {
    Upload(level, static_cast<const uint8_t*>(bytes));
    return kOk;
  }
  std::vector<uint8_t> packed(size_t(rowBytes) * rows);
  for (uint32_t y = 0; y < rows; ++y)
    std::memcpy(packed.data() + size_t(y) * rowBytes,
                static_cast<const uint8_t*>(bytes) + size_t(y) * pitch, rowBytes);
  Upload(level, packed.data());
  if (!l.cpu.empty()) l.cpu = std::move(packed);
  return kOk;
}

// Takes a one-level picture in bands. The rows above must have come before the band that reaches
// the last row, since that band makes the level count as whole. For 256 rows in bands of 100, the
// calls are 0 + 100, 100 + 100 and 200 + 56. Until the last one name_ is untouched, so no
// half-written picture is sampled.
HResult Texture::WriteRows(uint32_t level, uint32_t first, uint32_t count, const void* bytes,
                           uint32_t pitch, CallSite site) {
  if (level >= levels_.size())
    return Refuse(kInvalidCall, site, "WriteRows", [&] { return NoLevel(level); });
  if (!bytes) return Refuse(kInvalidCall, site, "WriteRows", "no bytes");
  if (lost_ || !name_ || !device_) return Refuse(kInvalidCall, site, "WriteRows", kLost);
  if (!WritesRows()) {
    return Refuse(kInvalidCall, site, "WriteRows",
                  levels_.size() != 1 ? "the texture has more than one level"
                                      : "the texture keeps a copy of its levels");
  }
  const Level& l = levels_[level];
  if (l.locked) return Refuse(kInvalidCall, site, "WriteRows", "the level is locked");
  if (pitch != info_.Pitch(l.width))
    return Refuse(kInvalidCall, site, "WriteRows", "the rows are not packed");
  // Written as a subtraction because first + count can wrap: 4294967295 + 2 is 1 in 32 bits.
  if (first > l.height || count > l.height - first) {
    return Refuse(kInvalidCall, site, "WriteRows", [&] {
      return "rows " + std::to_string(first) + " to " + std::to_string(uint64_t(first) + count) +
             " pass the level's " + std::to_string(l.height);
    });
  }
  device_->MakeCurrent();
  const GlFunctions& gl = device_->Gl();
  if (rows_ == 0) {
    rows_ = NewGlTexture();
    rowsDefined_ = false;
  }
  device_->BindForUpload(rows_);
  // Already defined when an earlier band or TakeStorage supplied the storage.
  if (!rowsDefined_) {
    const GLenum storage =
        usage_ & Usage::RenderTarget ? info_.internalFormat : info_.sampledFormat;
    gl.TexImage2D(GL_TEXTURE_2D, GLint(level), GLint(storage), GLsizei(l.width), GLsizei(l.height),
                  0, info_.uploadFormat, info_.uploadType, nullptr);
    rowsDefined_ = true;
  }
  device_->ForgetClear();
  gl.TexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, GLint(first), GLsizei(l.width), GLsizei(count),
                   info_.uploadFormat, info_.uploadType, bytes);
  l.partial = true;
  if (first + count == l.height) {
    // The level takes the rows, whole.
    device_->ForgetTexture(name_);
    gl.DeleteTextures(1, &name_);
    // The exchange leaves rows_ empty, so DropRows cannot delete the object now in use.
    name_ = std::exchange(rows_, 0);
    rowsDefined_ = false;
    samplingZeros_ = false;
    l.unwritten = false;
    l.partial = false;
  }
  return kOk;
}

HResult Texture::ReadLevel(uint32_t level, std::vector<uint8_t>* bytes, uint32_t* pitch,
                           CallSite site) const {
  if (!bytes || !pitch) return Refuse(kInvalidCall, site, "ReadLevel", kNoPlace);
  if (level >= levels_.size())
    return Refuse(kInvalidCall, site, "ReadLevel", [&] { return NoLevel(level); });
  if (lost_) return Refuse(kInvalidCall, site, "ReadLevel", kLost);
  const Level& l = levels_[level];
  *pitch = info_.Pitch(l.width);
  // Drawing changes a render target in GL alone, so a copy of it may be out of date and is passed
  // over.
  if (!l.cpu.empty() && !(usage_ & Usage::RenderTarget)) {
    *bytes = l.cpu;
    return kOk;
  }
  if (info_.compressed)
    return Refuse(kInvalidCall, site, "ReadLevel", "compressed levels are not read from the GPU");
  if (!name_ || !device_) return Refuse(kInvalidCall, site, "ReadLevel", kLost);
  device_->MakeCurrent();
  if (l.unwritten) AskFiller(Use::Read);
  if (l.unwritten) {
    DropRows();
    DefineUnwrittenLevel(level);
  }
  bytes->assign(size_t(*pitch) * l.height, 0);
  device_->BindForUpload(name_);
  device_->Gl().GetTexImage(GL_TEXTURE_2D, GLint(level), info_.uploadFormat, info_.uploadType,
                            bytes->data());
  return kOk;
}

}  // namespace gfx
