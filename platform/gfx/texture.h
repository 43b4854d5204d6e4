#pragma once

#include <GL/glcorearb.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gfx/descs.h"
#include "platform/gfx/refusal_log.h"
#include "platform/gfx/resource.h"
#include "platform/gfx/texture_format.h"

namespace gfx {

class Surface;

// A 2D texture with its mip levels, addressed top-left first: row 0 of every level is the top
// of the picture and v = 0 samples it. Lockable textures (every pool but Default, and Dynamic
// ones) have a CPU copy of each level; LockRect hands out that memory and UnlockRect uploads
// it. Managed textures whose format GL stores byte for byte (A8R8G8B8, X8R8G8B8, A8) hold that
// copy only while a level is locked, read back from GL at the lock: the context outlives device
// losses, so GL's copy is enough, and a picture is not held twice. Render targets live only on
// the GPU and are read back with ReadLevel.
class Texture final : public Resource {
 public:
  uint32_t GetLevelCount() const { return static_cast<uint32_t>(levels_.size()); }
  [[nodiscard]] HResult GetLevelDesc(uint32_t level, SurfaceDesc* out,
                                     CallSite site = CallSite::current()) const;
  // The surface of a level, one object per level while anyone holds it.
  [[nodiscard]] HResult GetSurfaceLevel(uint32_t level, Surface** out,
                                        CallSite site = CallSite::current());
  // `rect` null locks the whole level; a DXT rect is in pixels on block boundaries.
  [[nodiscard]] HResult LockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags,
                                 CallSite site = CallSite::current());
  HResult UnlockRect(uint32_t level, CallSite site = CallSite::current());

  // Replaces a whole level from rows of `pitch` bytes in the texture's format: the way to fill
  // textures that cannot be locked (render targets, Default pool).
  [[nodiscard]] HResult WriteLevel(uint32_t level, const void* bytes, uint32_t pitch,
                                   CallSite site = CallSite::current());
  // Writes `count` rows of the texture's one level from `first` on, from rows of `pitch` bytes, so
  // that a large picture is written a piece at a time: the rows go into storage of their own, which
  // the level takes when its last row is written. Until then the level counts as not written (a
  // draw or a read asks the filler, which must write the rest or answer, to a draw, that it is not
  // ready: the draw samples zero bytes, never a level in part). For a Managed texture of one level
  // in a format GL stores byte for byte.
  [[nodiscard]] HResult WriteRows(uint32_t level, uint32_t first, uint32_t count, const void* bytes,
                                  uint32_t pitch, CallSite site = CallSite::current());
  // Whether WriteRows takes the texture's levels.
  bool WritesRows() const {
    return Lockable() && !KeepsCopy() && !info_.compressed && levels_.size() == 1;
  }
  // A level's contents as stored, rows from the top, each Pitch bytes (blocks for DXT). Render
  // targets are read from the GPU; other textures from their CPU copy when they have one.
  [[nodiscard]] HResult ReadLevel(uint32_t level, std::vector<uint8_t>* bytes, uint32_t* pitch,
                                  CallSite site = CallSite::current()) const;

  Format GetFormat() const { return format_; }
  uint32_t GetUsage() const { return usage_; }
  uint32_t Width() const { return levels_.empty() ? 0 : levels_[0].width; }
  uint32_t Height() const { return levels_.empty() ? 0 : levels_[0].height; }
  const TextureFormatInfo& FormatInfo() const { return info_; }
  GLuint GlName() const { return name_; }
  // Gives levels that nothing has written since the texture was made their storage: zero bytes
  // in a lockable texture, the driver's new storage in a render target or Default-pool texture.
  // It waits until something draws into, samples, reads or locks the texture, since the picture
  // loaders write every level first (a clear would be a full upload for nothing) and many
  // render targets are never drawn into. `use` is what needs them (Filler).
  enum class Use { Sample, Read };
  void DefineUnwrittenLevels(Use use = Use::Sample) const;
  // Whether any level has its storage: something has drawn into, sampled, read, locked or
  // written the texture since it was made (rows written in part included). One without holds
  // nothing, of anyone.
  bool HasStorage() const;
  // Whether every level is written whole: nothing is left for the filler.
  bool Written() const { return !HasUnwrittenLevel(); }
  // The bytes the levels of a render target that nothing has drawn into yet will take once
  // something does (DefineUnwrittenLevels); 0 for any other texture, and for a target counted as
  // back buffers (SetCountedAsBackBuffer).
  size_t UnwrittenTargetBytes() const;

  // What a pixel drawn into this render target counts in the frame's draw budget: by default its
  // own pixel, whatever the window: the size of such a target is the project's own. A target whose
  // size follows the window's (a multiple of the back buffer) counts its pixels as the back
  // buffer's, `scale` times as wide and high (Device::SetBudgetScreen): a target of three times the
  // window counted as three windows says 1, one of twice the window counted as three 1.5, so that
  // a project costs the same at every window size. 0: its own pixels.
  void SetCountedAsBackBuffer(double scale) { countedAsBackBuffer_ = scale; }
  double CountedAsBackBuffer() const { return countedAsBackBuffer_; }

  // ---- contents made when they are needed ----
  // Writes the levels (WriteLevel) when something needs them while they hold nothing: a draw
  // samples the texture (Use::Sample), or a lock, a read or a copy reads it (Use::Read), before
  // anything wrote it, or after ReleaseLevels. What it leaves unwritten holds zero bytes, as
  // without one. To a draw it may answer false, the levels not ready yet (a picture still being
  // decoded): the draw samples zero bytes then without the levels taking their storage, and the
  // next use asks again. To a read it must write what it can. Empty: none.
  using Filler = std::function<bool(Texture&, Use)>;
  void SetFiller(Filler filler) { filler_ = std::move(filler); }
  // Gives back the storage of a texture whose levels keep no CPU copy (a Managed picture in a
  // format GL stores byte for byte): it holds nothing, as when it was made, until it is written,
  // or used, when its filler writes it again. Other textures, and one with a level locked, keep
  // theirs.
  void ReleaseLevels();
  // Takes over the storage of `from`, a texture of the same device, size and levels, stored in
  // the same GL format (an X8R8G8B8 one takes an A8R8G8B8 one's), whose storage ReleaseLevels
  // could give back, and gives it this texture's, none: so that a picture made next is written
  // into memory the driver has made already, which costs a copy where new storage costs clearing
  // as much again. The storage takes the rows WriteRows writes; the levels count as not written
  // until they are. False, with nothing changed, when this texture holds storage, `from` holds
  // none or is written in part, or either could not give its levels back.
  bool TakeStorage(Texture& from);

 private:
  friend class Device;
  friend class Surface;
  double countedAsBackBuffer_ = 0;
  struct Level {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> cpu;  // empty when not lockable, or not locked without KeepsCopy()
    bool locked = false;
    bool readOnlyLock = false;
    mutable bool unwritten = false;  // no GL storage yet: DefineUnwrittenLevels makes it
    mutable bool partial = false;    // WriteRows has written some rows into rows_, not all
    Surface* surface = nullptr;      // not held: the surface holds the texture
  };

  Texture(Device* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
          Format format, Pool pool);
  ~Texture() override;
  bool CreateStorage();
  void Upload(uint32_t level, const uint8_t* bytes);
  void DropStorage() override;
  bool Lockable() const { return pool_ != Pool::Default || (usage_ & Usage::Dynamic); }
  // Whether lockable levels keep their CPU copy while unlocked.
  bool KeepsCopy() const;
  // Whether ReleaseLevels gives the storage back now.
  bool CanReleaseLevels() const;
  // The storage of a level nothing has written yet (see DefineUnwrittenLevels).
  void DefineUnwrittenLevel(uint32_t level) const;
  // Fills a level in GL with zero bytes, as a new texture's contents.
  void ClearLevel(uint32_t level) const;
  // A new GL texture object of the texture's levels and swizzle, without storage.
  GLuint NewGlTexture() const;
  // Drops the rows WriteRows has written of a level it has not finished.
  void DropRows() const;
  // Makes a level's GL storage from `bytes` (null: undefined contents) on the bound texture.
  void DefineLevel(uint32_t level, const void* bytes) const;
  // Has the filler write the levels, when there is one and it is not at work already. The
  // texture's contents are made on demand as they would have been made at once: a const use
  // (a draw, a read) may have them written. False when it answered that they are not ready.
  bool AskFiller(Use use) const;
  bool HasUnwrittenLevel() const;
  // While the filler makes the levels ready: level 0 is one texel of zero bytes and the only one
  // sampled, so that a draw samples zero bytes without the levels' storage; the first level
  // written takes its own size again.
  void SampleZerosWhileUnwritten() const;
  void EndZeroSampling() const;

  Format format_;
  uint32_t usage_;
  TextureFormatInfo info_;
  std::vector<Level> levels_;
  GLuint name_ = 0;
  // The storage WriteRows writes until the level takes it (0: none), and whether it has its
  // level's size already (taken from another texture).
  mutable GLuint rows_ = 0;
  mutable bool rowsDefined_ = false;
  Filler filler_;
  mutable bool filling_ = false;
  mutable bool samplingZeros_ = false;  // SampleZerosWhileUnwritten
};

}  // namespace gfx
