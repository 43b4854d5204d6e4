/*
 * Keeps pictures by link key, records which slide asked for which keys, and decides from the
 * slides coming up whose pictures hold memory. Asked fills slides_; Show turns it into held_, the
 * slides to keep, and has their pictures decoded through one loader; WriteDecoded then copies what
 * is decoded into textures within the frame's write budget. Pictures that no held slide needs go
 * to lenders_, whose texture storage LendStorage passes to pictures about to be written.
 */
#include "player/resources/picture_store.h"

#include <algorithm>
#include <utility>

#include "player/document/asking_slide.h"
#include "player/resources/file_writes.h"
#include "player/resources/picture_textures.h"

namespace {

size_t& AheadBytesSet() {
  static size_t bytes = PictureStore::kAheadBytes;
  return bytes;
}

}  // namespace

size_t PictureStore::AheadBytes() {
  return AheadBytesSet();
}

// Scopes nest: each puts back the value it replaced, so they must end in the reverse order of
// their start.
PictureStore::AheadBytesScope::AheadBytesScope(size_t bytes)
    : before_(std::exchange(AheadBytesSet(), bytes)) {}

PictureStore::AheadBytesScope::~AheadBytesScope() {
  AheadBytesSet() = before_;
}

PictureStore::~PictureStore() {
  // The pictures end their decoding while the loader runs.
  lenders_.clear();
  // loader_ is declared last and would be destroyed first, while a picture with a load pending
  // still calls the loader to cancel it.
  pictures_.clear();
}

void PictureStore::Add(const LinkKey& key, const std::vector<ResourceDataRecord>& records) {
  Remove(key);
  std::vector<std::shared_ptr<ProjectPicture>>& pictures = pictures_[key];
  for (const ResourceDataRecord& record : records) {
    const bool stored = !record.path.empty() && record.Carries();
    // A null holds the place of a record without a picture, so that an index in the list stays
    // that of its record.
    pictures.push_back(stored
                           ? std::make_shared<ProjectPicture>(
                                 record, PictureName(record.path, record.resourceId, record.module),
                                 [this](gfx::Texture& texture) { LendStorage(texture); })
                           : nullptr);
  }
}

std::shared_ptr<ProjectPicture> PictureStore::AddPicture(const LinkKey& key, PictureBytes bytes,
                                                         std::string name) {
  std::vector<std::shared_ptr<ProjectPicture>>& pictures = pictures_[key];
  if (pictures.empty()) {
    pictures.push_back(
        std::make_shared<ProjectPicture>(std::move(bytes), std::move(name),
                                         [this](gfx::Texture& texture) { LendStorage(texture); }));
  }
  return pictures.front();
}

void PictureStore::Remove(const LinkKey& key) {
  const auto found = pictures_.find(key);
  if (found == pictures_.end()) return;
  // A lender left in the queue would keep the picture and its texture's storage alive after its
  // link has gone. The key stays in slides_, where Pictures answers an empty list for it.
  for (const std::shared_ptr<ProjectPicture>& picture : found->second)
    std::erase(lenders_, picture);
  pictures_.erase(found);
}

const std::vector<std::shared_ptr<ProjectPicture>>& PictureStore::Pictures(
    const LinkKey& key) const {
  static const std::vector<std::shared_ptr<ProjectPicture>> none;
  const auto found = pictures_.find(key);
  return found != pictures_.end() ? found->second : none;
}

void PictureStore::Asked(const LinkKey& key) {
  const void* asking = AskingSlide::Current();
  const void* slide = asking != nullptr ? asking : held_.empty() ? nullptr : held_.front();
  if (slide == nullptr || !pictures_.contains(key)) return;
  slides_[slide].insert(key);
  if (std::find(held_.begin(), held_.end(), slide) != held_.end()) DecodeAhead(key);
}

void PictureStore::DecodeAhead(const LinkKey& key) {
  for (const std::shared_ptr<ProjectPicture>& picture : Pictures(key))
    if (picture) picture->Load(Loader());
}

size_t PictureStore::Show(const ComingSlides& coming, size_t ahead) {
  static const std::set<LinkKey> none;
  const auto keysOf = [&](const void* slide) -> const std::set<LinkKey>& {
    const auto found = slides_.find(slide);
    return slide != nullptr && found != slides_.end() ? found->second : none;
  };
  // The slides held: the first two, then each next one whose pictures not held yet fit.
  held_.clear();
  leftOutAhead_ = false;
  std::set<LinkKey> needed;
  for (size_t at = 0; at < coming.size(); ++at) {
    const std::set<LinkKey>& keys = keysOf(coming[at].slide);
    // Only pictures that no earlier slide brought in count, so a slide that shares all of its
    // pictures costs nothing and is held even with no bytes left.
    size_t bytes = 0;
    for (const LinkKey& key : keys)
      if (!needed.contains(key))
        for (const std::shared_ptr<ProjectPicture>& picture : Pictures(key))
          if (picture) bytes += picture->Bytes();
    if (at >= 2) {
      // With 100 bytes ahead, a third slide of 60 leaves 40; a fourth of 50 ends the loop, and a
      // fifth of 10 is not tried, so the slides held have no gap. Show then answers 40.
      if (bytes > ahead) {
        leftOutAhead_ = true;
        break;
      }
      ahead -= bytes;
    }
    held_.push_back(coming[at].slide);
    needed.insert(keys.begin(), keys.end());
  }
  for (const auto& [key, pictures] : pictures_) {
    for (const std::shared_ptr<ProjectPicture>& picture : pictures) {
      if (!picture) continue;
      const auto lending = std::find(lenders_.begin(), lenders_.end(), picture);
      if (needed.contains(key)) {
        // It keeps what it holds.
        if (lending != lenders_.end()) lenders_.erase(lending);
        continue;
      }
      // Comes before the test for storage: a picture written only in part gives up its levels
      // here, before it could be put among the lenders.
      picture->DropLoad();
      if (picture->HoldsStorage() && lending == lenders_.end()) lenders_.push_back(picture);
    }
  }
  while (lenders_.size() > kLenders) {
    lenders_.front()->Release();
    lenders_.pop_front();
  }
  // Decoded in the order of the slides: each is loaded, then put before those of the slides
  // after it.
  std::vector<ProjectPicture*> order;
  for (const void* slide : held_)
    for (const LinkKey& key : keysOf(slide))
      for (const std::shared_ptr<ProjectPicture>& picture : Pictures(key))
        if (picture) {
          picture->Load(Loader());
          order.push_back(picture.get());
        }
  // Backwards, since each call moves its picture to the very front: for A, B, C the calls go C, B,
  // A and leave A, B, C. A picture of two slides is listed twice and ends at its earlier place.
  for (auto picture = order.rbegin(); picture != order.rend(); ++picture)
    (*picture)->DecodeFirst();
  return ahead;
}

bool PictureStore::WriteDecoded() {
  bool wrote = false;
  for (const void* slide : held_) {
    const auto keys = slides_.find(slide);
    if (keys == slides_.end()) continue;
    for (const LinkKey& key : keys->second)
      for (const std::shared_ptr<ProjectPicture>& picture : Pictures(key)) {
        if (FileWrites::Left() == 0) return wrote;
        if (!picture) continue;
        const size_t written = picture->WriteSome(FileWrites::Left());
        FileWrites::Take(written);
        wrote = wrote || written > 0;
      }
  }
  return wrote;
}

// A picture that was left out counts as ready, so it is not named here for ever.
std::vector<std::string> PictureStore::Late(const void* slide) const {
  std::vector<std::string> late;
  const auto keys = slides_.find(slide);
  if (slide == nullptr || keys == slides_.end()) return late;
  for (const LinkKey& key : keys->second)
    for (const std::shared_ptr<ProjectPicture>& picture : Pictures(key))
      if (picture && !picture->Ready()) late.push_back(picture->Name());
  return late;
}

size_t PictureStore::ResidentBytes() const {
  size_t bytes = 0;
  for (const auto& [key, pictures] : pictures_)
    for (const std::shared_ptr<ProjectPicture>& picture : pictures)
      if (picture) bytes += picture->ResidentBytes();
  return bytes;
}

void PictureStore::FinishDecoding() {
  if (loader_) loader_->FinishAll();
}

void PictureStore::FinishShowing() {
  for (size_t at = 0; at < std::min<size_t>(held_.size(), 2); ++at)
    if (const auto keys = slides_.find(held_[at]); keys != slides_.end())
      for (const LinkKey& key : keys->second)
        for (const std::shared_ptr<ProjectPicture>& picture : Pictures(key))
          if (picture) picture->WriteNow();
}

PictureLoader& PictureStore::Loader() {
  // Made on first use, so a store that decodes nothing starts no thread.
  if (!loader_) loader_ = std::make_unique<PictureLoader>();
  return *loader_;
}

void PictureStore::LendStorage(gfx::Texture& texture) {
  for (auto lender = lenders_.begin(); lender != lenders_.end(); ++lender) {
    const TextureRef held = (*lender)->Texture();
    if (held.texture && texture.TakeStorage(*held.texture.Get())) {
      // A lender gives its storage once, so it leaves the queue. When none fits, the texture stays
      // as it is and the picture being written gets new storage.
      lenders_.erase(lender);
      return;
    }
  }
}
