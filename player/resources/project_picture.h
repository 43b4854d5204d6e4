#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/archive/data_records.h"
#include "platform/gfx/image/d3dx_texture.h"
#include "platform/gfx/image/picture_decoder.h"
#include "platform/gfx/texture.h"
#include "player/resources/picture_bytes.h"
#include "player/resources/picture_loader.h"
#include "player/resources/texture_ref.h"

// A picture the project stores with a path and its bytes (or a module's picture resource, or a
// picture file the project names), made a texture when an object asks for it and given memory only
// while it is needed. When the picture's header tells its size (JPEG, PNG and DDS), the texture is
// made without storage; its pixels are decoded by the loader, ahead of the slide that shows them,
// and written into it a piece at a time (FileWrites: what a frame writes of all pictures is
// bounded), before the slide shows or by the draws that find them decoded. A draw never waits for
// them: until they are written whole, the texture draws as zero bytes (transparent black, or
// black for a picture without alpha), never in part (a lock or a read, which needs them, waits
// and writes them at once). A picture that no loader was given is decoded at once when first
// used.
// Release gives the memory back; the texture stays the same object and is made again, the same,
// when it is used again. A picture whose header does not tell is decoded in full when its texture
// is made, to be known, and then holds nothing until it is needed like the rest. Device's thread
// only.
class ProjectPicture : public std::enable_shared_from_this<ProjectPicture> {
 public:
  // Gives a texture about to be written the storage of another that no longer needs it
  // (gfx::Texture::TakeStorage), when there is one of its size and format.
  using StorageLender = std::function<void(gfx::Texture&)>;

  // Reads the picture's header. `name` names it in the line of a picture left out.
  ProjectPicture(const FileDataRecord& record, std::string name, StorageLender lender = {});
  // The same for bytes that stay readable while the picture lives.
  ProjectPicture(PictureBytes bytes, std::string name, StorageLender lender = {});
  // Waits while its decoding is in work, dropped or not: the bytes may go with the picture.
  ~ProjectPicture();
  ProjectPicture(const ProjectPicture&) = delete;
  ProjectPicture& operator=(const ProjectPicture&) = delete;

  // The texture and the picture's size, made on the current device when first asked (see the
  // class). A picture that cannot be decoded, and any picture while there is no device, gives no
  // texture and the size 800 x 600 (CreateTextureFromBytes); why goes to `error` when given, else
  // to the line of a picture left out.
  TextureRef Texture(std::string* error = nullptr);
  // Has the loader decode the pixels, unless the texture holds them or they are being decoded;
  // from then on the loader decodes them whenever they are needed again. Without a device yet,
  // that is the first slide's pictures decoded while the device is made.
  void Load(PictureLoader& loader);
  // Writes up to `bytes` of the pixels the loader has decoded into the texture, when it has and
  // nothing wrote them yet, so that a large picture is written over a few frames; answers the
  // bytes it wrote. A picture that cannot be written in pieces (a DDS of a compressed format) is
  // written whole when `bytes` hold it, or are a whole frame's (FileWrites::kAFrame).
  size_t WriteSome(size_t bytes);
  // Whether the picture is whole in its texture, or left out: nothing of it is still to come.
  bool Ready() const;
  // Makes a picture whose texture is made whole in it now, as a read of its texture does: the
  // loader's decoding taken (waited for while it is in work), or the picture decoded at once.
  void WriteNow();
  // The bytes its texture holds once written, as its header tells (0 when it does not).
  size_t Bytes() const;
  // What its lines call it.
  const std::string& Name() const { return name_; }
  // Its decoding, when it waits for the loader, goes before every other that waits.
  void DecodeFirst();
  // Drops the decoded pixels or their decoding in work.
  void DropLoad();
  // DropLoad, and the texture gives its storage back.
  void Release();
  // Whether the texture holds its pixels.
  bool HoldsStorage() const { return ref_.texture && ref_.texture->HasStorage(); }
  // The bytes the texture's storage holds, or its pixels decoded ahead will; 0 for neither.
  size_t ResidentBytes() const;

 private:
  // The texture's filler: writes the pixels decoded ahead, or at once; false, to a draw, while
  // the loader decodes them.
  bool Fill(gfx::Texture& texture, gfx::Texture::Use use);
  // Writes decoded pixels into the texture, or leaves the picture out with its line.
  void Write(gfx::Texture& texture, PreparedPicture prepared);
  // Takes decoded pixels to write; false, with the picture left out with its line, when they are
  // not what its header says.
  bool TakePixels(gfx::Texture& texture, PreparedPicture prepared);
  // Writes up to `bytes` more of the pixels taken (see WriteSome); answers the bytes written.
  // SIZE_MAX writes them all now; a piece waits while a buffer for new storage is being written
  // (gfx::image::KeptBufferComing).
  size_t WriteTaken(gfx::Texture& texture, size_t bytes);
  // Leaves the picture out, with its line.
  void LeaveOut(const std::string& why);

  PictureBytes bytes_;
  std::string name_;
  StorageLender lender_;
  // What the picture's header tells of its texture.
  struct Header {
    uint32_t width = 0, height = 0;
    gfx::Format format = gfx::Format::Unknown;
  };
  std::optional<Header> header_;
  bool made_ = false;
  bool leftOut_ = false;
  TextureRef ref_;
  struct Pending {
    PictureLoader* loader = nullptr;
    std::shared_ptr<PictureLoader::Job> job;
  };
  Pending pending_;
  // The loader given by the last Load: it decodes the pixels again when they are drawn.
  PictureLoader* loader_ = nullptr;
  // Pixels taken to be written, and the rows of them written.
  std::optional<PreparedPicture> decoded_;
  uint32_t rowsWritten_ = 0;
  // The last load dropped while in work: the loader runs one job at a time, so no earlier one is
  // in work.
  Pending dropped_;
};
