#include "player/resources/picture_store.h"

#include <algorithm>

#include "player/document/asking_slide.h"
#include "player/resources/picture_textures.h"

PictureStore::~PictureStore() {
  // The pictures end their decoding while the loader runs.
  lenders_.clear();
  pictures_.clear();
}

void PictureStore::Add(const LinkKey& key, const std::vector<ResourceDataRecord>& records) {
  Remove(key);
  std::vector<std::shared_ptr<ProjectPicture>>& pictures = pictures_[key];
  for (const ResourceDataRecord& record : records) {
    const bool stored = !record.path.empty() && record.Carries();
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
  const void* slide = asking != nullptr ? asking : showing_;
  if (slide == nullptr || !pictures_.contains(key)) return;
  slides_[slide].insert(key);
  if (slide == showing_ || slide == following_) DecodeAhead(key);
}

void PictureStore::DecodeAhead(const LinkKey& key) {
  for (const std::shared_ptr<ProjectPicture>& picture : Pictures(key))
    if (picture) picture->Load(Loader());
}

void PictureStore::Show(const void* showing, const void* following) {
  showing_ = showing;
  following_ = following;
  static const std::set<LinkKey> none;
  const auto keysOf = [&](const void* slide) -> const std::set<LinkKey>& {
    const auto found = slides_.find(slide);
    return slide != nullptr && found != slides_.end() ? found->second : none;
  };
  const std::set<LinkKey>& now = keysOf(showing);
  const std::set<LinkKey>& next = keysOf(following);
  for (const auto& [key, pictures] : pictures_) {
    const bool needed = now.contains(key) || next.contains(key);
    for (const std::shared_ptr<ProjectPicture>& picture : pictures) {
      if (!picture) continue;
      const auto lending = std::find(lenders_.begin(), lenders_.end(), picture);
      if (needed) {
        // It keeps what it holds.
        if (lending != lenders_.end()) lenders_.erase(lending);
        continue;
      }
      picture->DropLoad();
      if (picture->HoldsStorage() && lending == lenders_.end()) lenders_.push_back(picture);
    }
  }
  while (lenders_.size() > kLenders) {
    lenders_.front()->Release();
    lenders_.pop_front();
  }
  // The showing slide's pictures first: they are drawn now.
  for (const std::set<LinkKey>* keys : {&now, &next})
    for (const LinkKey& key : *keys)
      for (const std::shared_ptr<ProjectPicture>& picture : Pictures(key))
        if (picture) picture->Load(Loader());
}

bool PictureStore::WriteDecoded() {
  for (const void* slide : {showing_, following_}) {
    const auto keys = slides_.find(slide);
    if (slide == nullptr || keys == slides_.end()) continue;
    for (const LinkKey& key : keys->second)
      for (const std::shared_ptr<ProjectPicture>& picture : Pictures(key))
        if (picture && picture->WriteSome(kWrittenAFrame)) return true;
  }
  return false;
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

PictureLoader& PictureStore::Loader() {
  if (!loader_) loader_ = std::make_unique<PictureLoader>();
  return *loader_;
}

void PictureStore::LendStorage(gfx::Texture& texture) {
  for (auto lender = lenders_.begin(); lender != lenders_.end(); ++lender) {
    const TextureRef held = (*lender)->Texture();
    if (held.texture && texture.TakeStorage(*held.texture.Get())) {
      lenders_.erase(lender);
      return;
    }
  }
}
