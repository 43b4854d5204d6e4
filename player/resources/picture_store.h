#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "core/archive/data_records.h"
#include "core/link/link_key.h"
#include "platform/gfx/image/level_buffers.h"
#include "player/resources/picture_loader.h"
#include "player/resources/project_picture.h"

// The pictures a project stores for its image links, or the pictures of modules and the picture
// files a project names (ProjectPicture), and which of them hold memory: those of the slide that
// shows, and those of the slide that follows it, decoded ahead off the device's thread. A slide's
// pictures are those its objects asked for while it started, and while it showed. When a slide
// shows, the pictures no other coming slide needs give their memory back, the last two through
// the next pictures written, which take over their textures' storage; a picture drawn before it
// is decoded draws as zero bytes until it is. A link jump shows its slide the same way; a slide
// that stays until a jump has no slide that follows. Device's thread only.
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
  // showing one's; the slide that shows and the one that follows it have them decoded at once.
  void Asked(const LinkKey& key);
  // Starts decoding the link's pictures, before the device exists: the first slide's, while the
  // device is made.
  void DecodeAhead(const LinkKey& key);
  // `showing` shows now and `following` (null: none) comes next: see the class.
  void Show(const void* showing, const void* following);
  // Writes into its texture kWrittenAFrame bytes at most of a picture of the slide that shows or
  // the one that follows that the loader has decoded, the showing slide's first, so that a slide
  // change finds its pictures written and no frame writes more than that; answers whether it
  // wrote any.
  bool WriteDecoded();
  static constexpr size_t kWrittenAFrame = size_t(16) << 20;

  // The bytes the pictures' textures hold, or their pixels decoded ahead will hold.
  size_t ResidentBytes() const;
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
  const void* showing_ = nullptr;
  const void* following_ = nullptr;
  std::deque<std::shared_ptr<ProjectPicture>> lenders_;
  std::unique_ptr<PictureLoader> loader_;
};
