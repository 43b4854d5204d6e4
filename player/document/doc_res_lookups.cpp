// The pictures and GUID targets that scene objects ask of the document.
#include <bit>
#include <memory>

#include "core/archive/resource_buffer.h"
#include "platform/gfx/image/d3dx_texture.h"
#include "platform/res/data_modules.h"
#include "player/device/device_values.h"
#include "player/document/doc_res_manager.h"
#include "player/resources/module_resources.h"
#include "player/resources/picture_bytes.h"
#include "player/resources/picture_textures.h"

namespace {

// The smallest stored resource record: id, empty module, size 0, empty path.
constexpr uint64_t kMinResourceRecord = 16;

// Called once per picture, so a set of several pictures ends with the size and aspect of the last
// one made.
void TakeSize(ImageTextureSet& set, const TextureRef& made) {
  set.width = made.width;
  set.height = made.height;
  set.aspect = made.aspect;
}

}  // namespace

ResourceDataRecord LinkRecordOf(const DS_FileLink3& link) {
  ResourceDataRecord record;
  record.resourceId = static_cast<uint32_t>(link.id);
  record.module = link.name;
  return record;
}

ImageTextureSet& DS_DocResManager::GetImageTextures(const DS_FileLink3& link) {
  const LinkKey key = link.Key();
  ImageTextureSet& set = imageTextureSets[key];
  // A link read while there was no device still has empty slots; the first call that finds a
  // device fills them.
  if (unmadeSets_.contains(key)) MakeStoredSet(key, set);
  // This and the next call run even for a finished set, because the pictures may have been made
  // for an earlier slide and must now count for the one asking.
  storedPictures.Asked(key);
  AskedModulePictures(key);
  // The test counts slots, not textures: a link stored with three records has three slots even
  // while all are null, so it returns here and its module is not searched.
  if (!set.textures.empty()) return set;
  if (link.GetExtension() == u".dll" || link.name.empty()) {
    BuildTexturesFromRecords(set, link);
  } else {
    // A picture file gets textures only from the records the project stored for it.
    resourceRecords[key];
  }
  return set;
}

void DS_DocResManager::MakeStoredSet(const LinkKey& key, ImageTextureSet& set) {
  // Leaving before the erase keeps the key in unmadeSets_, so a later call tries again once a
  // device exists.
  if (CurrentDevice() == nullptr) return;
  unmadeSets_.erase(key);
  const std::vector<ResourceDataRecord>& records = resourceRecords[key];
  const auto& pictures = storedPictures.Pictures(key);
  set.textures.resize(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    // The store may hold fewer pictures than there are records, or null for some; those records
    // get their texture from the cache, at the same index.
    const bool stored = i < pictures.size() && pictures[i];
    const TextureRef made = stored ? pictures[i]->Texture() : Cache().GetLinkTexture(records[i]);
    set.textures[i] = made.texture;
    TakeSize(set, made);
  }
}

bool DS_DocResManager::BuildTexturesFromRecords(ImageTextureSet& set, const DS_FileLink3& link) {
  const ResourceDataRecord record = LinkRecordOf(link);
  std::vector<ResourceDataRecord>& records = resourceRecords[link.Key()];
  // Records already kept for the link stay as they are; the texture below is made from the link's
  // own record either way.
  if (records.empty()) records.push_back(record);
  const TextureRef made = Cache().GetLinkTexture(record);
  // The set gets one slot even when the texture is null, so GetImageTextures does not come back
  // here for this link.
  set.textures = {made.texture};
  TakeSize(set, made);
  set.lastSwitch = 0.0f;
  return true;
}

ImageTextureSet& DS_DocResManager::LoadModulePictures(const DS_FileLink3& link) {
  const LinkKey key = link.Key();
  ImageTextureSet& set = imageTextureSets[key];
  AskedModulePictures(key);
  // The failures below all return with the textures still empty, so the next call looks for the
  // pack again.
  if (!set.textures.empty()) return set;
  std::string unread;
  const res::Module* module = res::GetDataModule(link.name, &unread);
  const auto place =
      (module != nullptr ? *module : res::OwnModule()).Locate(u"DDS", ResourceIdOf(link.id));
  const std::string name = PictureName({}, uint32_t(link.id), link.name);
  if (!place && !link.name.empty())
    ReportPictureLeftOut(name, WhyNoModulePicture(unread, module, ResourceIdOf(link.id)));
  if (!place || place->Size() == 0) return set;
  // A pack is read within a picture's bound, and the module keeps nothing of it.
  if (place->Size() > kMaxPictureBytes) {
    ReportPictureLeftOut(name, WhyModulePictureRefused(*place));
    return set;
  }
  // The span below may point into this buffer, so it has to live until the records have been
  // parsed.
  std::vector<uint8_t> bytes;
  const std::span<const uint8_t> pack = PictureBytes(place->held, place->region).All(bytes);
  if (pack.empty()) return set;

  // Delays, a record count and the records; a pack that does not fit its bytes gives nothing.
  ResourceBuffer buffer;
  buffer.SetMemory(pack.data(), pack.size());
  std::vector<uint32_t> delayBits;
  buffer.ReadDwordVector(delayBits);
  uint32_t count = 0;
  buffer.ReadDword(count);
  // Checked before the vector is sized, so a damaged count cannot ask for huge memory. The product
  // is taken in 64 bits: a count of 268435456 times 16 is 4294967296, which would wrap to 0 in 32
  // bits and pass.
  if (buffer.Failed() || uint64_t{count} * kMinResourceRecord > buffer.Remaining()) return set;
  std::vector<ResourceDataRecord> records(count);
  for (ResourceDataRecord& record : records)
    buffer.ReadResourceRecord(record);
  if (buffer.Failed()) return set;

  // The set is changed only from here on, once the whole pack has been read without failure.
  set.delays.clear();
  // The delays are stored as the bit patterns of floats, so 0x3F800000 becomes 1.0; a numeric
  // conversion would give a huge number instead.
  for (uint32_t bits : delayBits)
    set.delays.push_back(std::bit_cast<float>(bits));
  // Kept under the link's key, replacing what was there, so that AskedModulePictures finds these
  // records when the set is asked for again.
  std::vector<ResourceDataRecord>& stored = resourceRecords[key];
  stored = std::move(records);
  set.textures.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const TextureRef made = Cache().GetLinkTexture(stored[i]);
    set.textures[i] = made.texture;
    TakeSize(set, made);
  }
  return set;
}

DS_ImageFileLink DS_DocResManager::RegisterModulePicture(ResourceDataRecord record) {
  DS_FileLink3 link;
  link.ConstructFromRecord(record);
  const LinkKey key = link.Key();
  // The texture must be made before the record is moved into the table below.
  const TextureRef made = Cache().GetLinkTexture(record);
  std::vector<ResourceDataRecord>& records = resourceRecords[key];
  if (records.empty()) records.push_back(std::move(record));
  ImageTextureSet& set = imageTextureSets[key];
  // Replaces the set's textures at every call, where RegisterFramePictures leaves a set that has
  // some alone.
  set.textures = {made.texture};
  TakeSize(set, made);
  set.lastSwitch = 0.0f;
  return DS_ImageFileLink(link.name, link.id);
}

DS_ImageFileLink DS_DocResManager::RegisterFramePictures(std::vector<ResourceDataRecord> records,
                                                         const std::vector<float>& delays) {
  if (records.empty()) return DS_ImageFileLink();
  DS_FileLink3 link;
  link.ConstructFromRecord(records.front());
  const LinkKey key = link.Key();
  ImageTextureSet& set = imageTextureSets[key];
  AskedModulePictures(key);
  // When the link already has textures, the records and delays passed in are dropped.
  if (set.textures.empty()) {
    std::vector<ResourceDataRecord>& stored = resourceRecords[key];
    for (ResourceDataRecord& record : records) {
      const TextureRef made = Cache().GetLinkTexture(record);
      set.textures.push_back(made.texture);
      TakeSize(set, made);
      // Moved only after its texture is made, since the cache reads the record. Records and
      // textures are added in the same order.
      stored.push_back(std::move(record));
    }
    set.delays = delays;
  }
  return DS_ImageFileLink(link.name, link.id);
}

void DS_DocResManager::AskedModulePictures(const LinkKey& key) {
  // Uses find, not operator[], so that asking about an unknown link does not leave an empty entry
  // in the table.
  const auto records = resourceRecords.find(key);
  if (records == resourceRecords.end()) return;
  for (const ResourceDataRecord& record : records->second)
    Cache().Asked(record);
}

void DS_DocResManager::MakeGuidTexture(const GuidPictureKey& key) {
  const auto unmade = unmadeGuids_.find(key);
  // Without a device the key stays in unmadeGuids_, and the next request tries again.
  if (unmade == unmadeGuids_.end() || CurrentDevice() == nullptr) return;
  // The stored key names the picture.
  const GuidPictureKey stored = *unmade;
  // Erasing destroys the element the iterator points to, which is why the key was copied first. It
  // goes before the attempt, so a picture that cannot be decoded is tried and reported here only
  // once.
  unmadeGuids_.erase(unmade);
  // GUID pictures share framesByLink with ordinary links, under a key derived from the GUID.
  const auto frames = framesByLink.find(GuidLinkKey(stored.guid));
  if (frames == framesByLink.end() || frames->second.size() != 1) return;
  std::string error;
  ComRef<gfx::Texture>& slot = guidTextures[stored];
  slot = CreateTextureFromBytes(frames->second.front().bytes.Bytes(), &error).texture;
  if (!slot && !error.empty())
    ReportPictureLeftOut(
        "the picture " + ToUtf8(stored.name.empty() ? stored.guid.ToString() : stored.name), error);
}

ComRef<gfx::Texture>& DS_DocResManager::GetGuidTexture(const GuidPictureKey& key) {
  MakeGuidTexture(key);
  ComRef<gfx::Texture>& slot = guidTextures[key];
  // A slot that is still null is tried again at each call, so a frame entered later is picked up.
  // The reference returned stays valid while other pictures are added, because map insertions do
  // not move entries.
  if (!slot) slot = TextureOfGuidPicture(key.guid);
  return slot;
}

ComRef<gfx::Texture> DS_DocResManager::TextureOfGuidPicture(const GUID& guid) {
  const auto found = framesByLink.find(GuidLinkKey(guid));
  gfx::Device* device = CurrentDevice();
  if (found == framesByLink.end() || found->second.size() != 1 || device == nullptr) return {};
  const SharedBytes& bytes = found->second.front().bytes;
  if (bytes.Count() == 0) return {};
  gfx::Texture* texture = nullptr;
  if (gfx::Succeeded(D3DXCreateTextureFromFileInMemoryEx(
          device, bytes.Data(), bytes.Count(), D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
          gfx::Format::Unknown, gfx::Pool::Managed, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr,
          &texture))) {
    return ComRef<gfx::Texture>(texture);
  }
  // No ComRef owns the pointer when the call fails, so a texture handed out all the same is
  // released by hand.
  if (texture != nullptr) texture->Release();
  return {};
}

RenderTargetSet* DS_DocResManager::GetGuidRenderTarget(const GuidPictureKey& key) {
  // A set found here is answered as it is, even an empty one, so creation is attempted once per
  // key.
  if (auto found = guidTargets.find(key); found != guidTargets.end()) return found->second.get();
  auto targets = std::make_unique<RenderTargetSet>();
  // A set that cannot be made stays empty and is kept: its users then draw without it.
  MakeGuidTexture(key);
  (void)targets->CreateFrom(guidTextures[key].Get(), 512, 512);
  // The table owns the set through a unique_ptr, so the raw pointer answered stays valid as
  // entries are added, but callers must not delete it.
  return guidTargets.emplace(key, std::move(targets)).first->second.get();
}
