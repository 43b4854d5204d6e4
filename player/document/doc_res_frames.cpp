// The frames of picture links and their textures.
#include "platform/res/data_modules.h"
#include "player/document/doc_res_manager.h"
#include "player/resources/frame_textures.h"
#include "player/resources/module_resources.h"
#include "player/resources/picture_bytes.h"
#include "player/resources/picture_textures.h"

namespace {

// The pictures `document` stores for `link` as pictures, not as frame lists (what
// GetImageTextures shows), as the link's frames with their delays; none without bytes.
std::vector<PictureFrame> StoredPictureFrames(const DS_DocResManager& document,
                                              const DS_FileLink3& link) {
  std::vector<PictureFrame> frames;
  const LinkKey key = link.Key();
  const auto records = document.resourceRecords.find(key);
  if (records == document.resourceRecords.end()) return frames;
  const auto set = document.imageTextureSets.find(key);
  const std::vector<float>* delays =
      set != document.imageTextureSets.end() ? &set->second.delays : nullptr;
  for (size_t i = 0; i < records->second.size(); ++i) {
    const ResourceDataRecord& record = records->second[i];
    std::vector<uint8_t> buffer;
    const std::span<const uint8_t> bytes = PictureBytes(record).All(buffer);
    if (bytes.empty()) continue;
    const float delay = delays != nullptr && i < delays->size() ? (*delays)[i] : 0.0f;
    frames.push_back({SharedBytes::CopyOf(bytes), delay, link.GetFileName()});
  }
  return frames;
}

}  // namespace

bool ZKW_DocResManagerTmp::LoadLinkFrames(const DS_FileLink3&, std::vector<PictureFrame>&) {
  return false;
}

LinkTextureSet& ZKW_DocResManagerTmp::BuildLinkTextures(const DS_FileLink3& link, uint32_t filter) {
  const LinkKey key = link.Key();
  LinkTextureSet& set = linkTextureSets[key];
  if (!set.textures.empty()) return set;
  std::vector<PictureFrame>& frames = framesByLink[key];
  if (frames.empty()) LoadLinkFrames(link, frames);
  const std::string name = link.IsFileLink() ? PictureName(link.name, 0, {})
                                             : PictureName({}, uint32_t(link.id), link.name);
  CreateFrameTextures(set, frames, link.GetExtension() == u".gif", filter, name);
  return set;
}

bool DS_DocResManager::LoadLinkFrames(const DS_FileLink3& link, std::vector<PictureFrame>& frames) {
  if (link.IsFileLink()) {
    // GIF animations come only from the project's stored frames.
    if (link.GetExtension() == u".gif") return true;
    // A picture the project stores for the link (rather than as its frames) is the link's
    // picture wherever the file is not.
    if (std::vector<PictureFrame> stored = StoredPictureFrames(*this, link); !stored.empty()) {
      frames = std::move(stored);
      return true;
    }
    SharedBytes bytes;
    if (!bytes.ReadFile(link.name) || bytes.Count() <= sizeof kFrameContainerTag) return true;
    if (StartsWithContainerTag(bytes.Bytes())) {
      // A damaged container leaves no frames: the link shows nothing.
      (void)ReadFrameContainer(bytes.Bytes(), frames);
    } else {
      frames = {PictureFrame{bytes, 0.0f, link.GetFileName()}};
    }
    return true;
  }
  std::string unread;
  const res::Module* module = res::GetDataModule(link.name, &unread);
  const std::string name = PictureName({}, uint32_t(link.id), link.name);
  const auto place =
      (module != nullptr ? *module : res::OwnModule()).Locate(u"DDS", ResourceIdOf(link.id));
  if (!place) {
    ReportPictureLeftOut(name, WhyNoModulePicture(unread, module, ResourceIdOf(link.id)));
    return true;
  }
  // A container of frames, or one picture: either is read within a picture's bound, and a
  // picture only once its first bytes start one. The module keeps nothing of it.
  const PictureBytes bytes(place->held, place->region);
  std::vector<uint8_t> buffer;
  if (StartsWithContainerTag(bytes.Head(sizeof kFrameContainerTag, buffer))) {
    if (place->Size() > kMaxPictureBytes) {
      ReportPictureLeftOut(name, WhyModulePictureRefused(*place));
      return true;
    }
    (void)ReadFrameContainer(bytes.All(buffer), frames);  // as above: damaged, no frames
    return true;
  }
  if (const std::string why = WhyModulePictureRefused(*place); !why.empty()) {
    ReportPictureLeftOut(name, why);
    return true;
  }
  const std::span<const uint8_t> all = bytes.All(buffer);
  if (all.empty()) {
    ReportPictureLeftOut(name, "the resource cannot be read");
    return true;
  }
  // Bytes read from the module's file are taken as they are; the player's own are copied.
  SharedBytes frame =
      place->region.Empty() ? SharedBytes::CopyOf(all) : SharedBytes::Adopt(std::move(buffer));
  frames = {PictureFrame{std::move(frame), 0.0f, link.GetFileName()}};
  return true;
}
