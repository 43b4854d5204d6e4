#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/archive/data_records.h"
#include "core/link/link_key.h"
#include "platform/gfx/image/level_buffers.h"
#include "player/document/coming_slides.h"
#include "player/resources/picture_loader.h"
#include "player/resources/project_picture.h"

// The pictures a project stores for its image links, or the pictures of modules and the picture
// files a project names (ProjectPicture), and which of them hold memory: those of the slide that
// shows and of the one that follows it, and those of the slides after them as far ahead as
// their textures fit in the bytes the show gives the pictures ahead (kAheadBytes for a
// document's stores together), decoded ahead off the device's thread in the order of the slides
// and written into their textures before their slides show. A slide's pictures are those its
// objects asked for while it started, asked ahead or showed. When a slide shows, the pictures no
// slide held needs give their memory back, the last two through the next pictures written, which
// take over their textures' storage; a picture drawn before it is written draws as zero bytes
// until it is. A link jump shows its slide the same way; a slide that stays until a jump has no
// slide that follows. Device's thread only.
class PictureStore {
 public:
  PictureStore() = default;
  // Waits for the decoding in work and stops the loader.
  ~PictureStore();
  PictureStore(const PictureStore&) = delete;
  PictureStore& operator=(const PictureStore&) = delete;

  // Takes the pictures of a link: each record with a path and bytes becomes a picture; the
  // others (pictures of modules) have none. The records' bytes in memory must stay unchanged
  // until the link's pictures go (Remove, or with the store).
  void Add(const LinkKey& key, const std::vector<ResourceDataRecord>& records);
  // Takes one picture under `key`, read from `bytes` (which must stay readable while it lives) and
  // named `name` in its lines, unless the key has pictures; answers the key's first picture.
  std::shared_ptr<ProjectPicture> AddPicture(const LinkKey& key, PictureBytes bytes,
                                             std::string name);
  // The link's pictures go, once their decoding in work has ended.
  void Remove(const LinkKey& key);
  // The link's pictures, null where a record has none; empty for a link never added.
  const std::vector<std::shared_ptr<ProjectPicture>>& Pictures(const LinkKey& key) const;

  // An object asked for the link's pictures: they are the asking slide's (AskingSlide), or the
  // showing one's; a slide whose pictures are held has them decoded at once.
  void Asked(const LinkKey& key);
  // Starts decoding the link's pictures, before the device exists: the first slide's, while the
  // device is made.
  void DecodeAhead(const LinkKey& key);
  // The slides of `coming` show in its order, the first now: see the class. The pictures of the
  // slides after the first two take what their textures hold from `ahead` bytes, as long as it
  // has it; answers what is left of it.
  size_t Show(const ComingSlides& coming, size_t ahead);
  // Whether the last Show left a coming slide's pictures unread for want of those bytes.
  bool LeftOutAhead() const { return leftOutAhead_; }
  // The bytes a document's stores hold for the pictures of the slides after the first two:
  // kAheadBytes, or what the innermost AheadBytesScope that lives sets (tests).
  static constexpr size_t kAheadBytes = size_t(128) << 20;
  static size_t AheadBytes();
  class AheadBytesScope {
   public:
    explicit AheadBytesScope(size_t bytes);
    ~AheadBytesScope();
    AheadBytesScope(const AheadBytesScope&) = delete;
    AheadBytesScope& operator=(const AheadBytesScope&) = delete;

   private:
    size_t before_;
  };
  // Writes into their textures the pictures of the slides held that the loader has decoded, in
  // the order of the slides, within what the frame has left of its writes (FileWrites), so
  // that a slide change finds its pictures written and no frame writes more than that; answers
  // whether it wrote any.
  bool WriteDecoded();
  // What the pictures of `slide` that are not whole in their textures yet are called.
  std::vector<std::string> Late(const void* slide) const;

  // The bytes the pictures' textures hold, or their pixels decoded ahead will hold.
  size_t ResidentBytes() const;
  // Writes the pictures of the slide that shows and of the one that follows it into their
  // textures now, whatever a frame writes (ProjectPicture::WriteNow).
  void FinishShowing();
  // Waits until no picture is being decoded and none waits to be.
  void FinishDecoding();

 private:
  // Pictures that give their textures' storage to the next pictures written: at most this many,
  // the latest given back.
  static constexpr size_t kLenders = 2;

  PictureLoader& Loader();
  // ProjectPicture::StorageLender.
  void LendStorage(gfx::Texture& texture);

  // Each picture decodes into the memory of one written before.
  gfx::image::LevelBufferReuse reuse_;
  std::map<LinkKey, std::vector<std::shared_ptr<ProjectPicture>>> pictures_;
  std::map<const void*, std::set<LinkKey>> slides_;
  // The slides whose pictures are held, in the order they show; the first shows.
  std::vector<const void*> held_;
  bool leftOutAhead_ = false;
  std::deque<std::shared_ptr<ProjectPicture>> lenders_;
  std::unique_ptr<PictureLoader> loader_;
};
