/*
 * Finds where the picture or mesh of a stored record lies and hands back a texture or a mesh
 * request. A picture either is decoded on the spot, or goes through HeldPicture into the picture
 * store, under a key that records naming the same source share. The private lookups pass the
 * reason of a failure up in a string, and the public getters turn it into one reported line. A
 * mesh is not read here: LoadModelForLink picks its sources and a matching key and leaves the
 * reading to MeshReading. ShowSlides shares one allowance of bytes between the two, pictures
 * first.
 */
#include "player/resources/texture_cache.h"

#include "player/device/device_values.h"

#include <algorithm>
#include <vector>

#include "platform/res/data_modules.h"
#include "platform/sys/file_paths.h"
#include "player/resources/mesh_loading.h"
#include "player/resources/mesh_sources.h"
#include "player/resources/module_resources.h"
#include "player/resources/picture_bytes.h"
#include "player/resources/picture_textures.h"
#include "player/shell/error_report.h"

namespace {

// How a line names the picture of a record.
std::string RecordPictureName(const ResourceDataRecord& record) {
  return PictureName(record.path, record.resourceId, record.module);
}

// How lines call a module's mesh (the player's own with no module named).
std::string ModuleMeshName(const ResourceDataRecord& record) {
  return "the .x mesh " + std::to_string(record.resourceId) + " of " +
         (record.module.empty() ? std::string("the player") : ToUtf8(record.module));
}

// One line for a module's mesh that is left out, as the lines of .x meshes read.
void ReportModuleMeshLeftOut(const ResourceDataRecord& record, const std::string& why) {
  ReportErrorOnce(ModuleMeshName(record) + " cannot be loaded: " + why);
}

// The key of a record's module picture: its module's file name, as modules are kept, and the
// resource's id.
LinkKey ModulePictureKey(const ResourceDataRecord& record) {
  // The folder plays no part, so records that name the same module file through different folders
  // share one picture and one kept refusal.
  return {zkw_string(sys::FileNamePart(record.module)), ResourceIdOf(record.resourceId)};
}

// The key of the picture file a record names: its path, and an id no module's picture has.
LinkKey FilePictureKey(const ResourceDataRecord& record) {
  return {record.path, TextureCache::kFilePictureId};
}

// Live caches in the order they were made; the last one is current.
std::vector<TextureCache*>& LiveCaches() {
  // The list is first built inside the constructor of the first cache, so it is complete before
  // that cache is and outlives even a cache with static lifetime, whose destructor still needs it.
  static std::vector<TextureCache*> caches;
  return caches;
}

}  // namespace

TextureCache::TextureCache() {
  LiveCaches().push_back(this);
}

TextureCache::~TextureCache() {
  auto& caches = LiveCaches();
  // Takes the cache out wherever it stands, so caches may end in any order; if the last one goes,
  // the one made before it that still lives becomes current again.
  caches.erase(std::remove(caches.begin(), caches.end(), this), caches.end());
}

TextureCache* TextureCache::Current() {
  const auto& caches = LiveCaches();
  return caches.empty() ? nullptr : caches.back();
}

ComRef<gfx::Texture> TextureCache::GetBuiltinTexture() {
  ComRef<gfx::Texture>& slot = builtinTextures_[2];
  // A slot left empty by a load that failed is tried again at the next call.
  if (!slot) LoadBuiltinTexture(2, slot, true);
  return slot;
}

TextureRef TextureCache::GetLinkTexture(const ResourceDataRecord& record) {
  std::string error;
  TextureRef made = LinkTexture(record, error);
  // A failure along the way that something else stood in for leaves a texture, so no line is
  // written for it.
  if (!made.texture && !error.empty()) ReportPictureLeftOut(RecordPictureName(record), error);
  return made;
}

TextureRef TextureCache::LinkTexture(const ResourceDataRecord& record, std::string& error) {
  // The record's own bytes, in memory or in the project file.
  std::vector<uint8_t> buffer;
  const auto own = [&] { return CreateTextureFromBytes(PictureBytes(record).All(buffer), &error); };
  if (!record.path.empty()) return record.Carries() ? own() : FileTexture(record, error);
  const res::Module* module = nullptr;
  std::string unread;
  const bool readable = GetModule(record.module, module, &unread);
  if (readable && module != nullptr) {
    // The module's picture goes before the record's own bytes. ModuleTexture is told whether the
    // record carries bytes, so a refusal by the module does not reach the error when they are
    // there to be tried.
    TextureRef made = ModuleTexture(*module, record, error);
    if (!made.texture && record.Carries()) made = own();
    return made;
  }
  if (readable) {
    // The player's own resources, in memory: decoded at once, once.
    TextureRef& entry = ownTextures_[record.resourceId];
    // Just an entry with a texture counts as an answer; one that failed is looked up and decoded
    // again at the next call.
    if (entry.texture) return entry;
    TextureRef made;
    if (const auto bytes = res::FindResource(nullptr, u"DDS", ResourceIdOf(record.resourceId)))
      made = CreateTextureFromBytes(*bytes, &error);
    if (!made.texture) made = own();
    entry = made;
    return entry;
  }
  // Keyed by the module's name as the record gives it. GetModule keeps no failure, so should the
  // module become readable later, the branch above takes over and this entry is no longer
  // consulted.
  TextureRef& entry = namedModuleTextures_[{record.module, record.resourceId}];
  if (entry.texture) return entry;
  entry = own();
  // The player carries substitutes of the shared library's pictures under the library's ids:
  // with the library absent and nothing stored in the project, they stand in.
  if (!entry.texture) {
    if (auto own = res::FindResource(nullptr, u"DDS", ResourceIdOf(record.resourceId))) {
      // Decoded without the error string, so a broken substitute does not replace the reason the
      // record's own bytes failed.
      TextureRef substitute = CreateTextureFromBytes(*own);
      if (substitute.texture) entry = substitute;
    }
  }
  // With no bytes stored, the useful reason is why the module could not be read, not that an empty
  // picture does not decode.
  if (!entry.texture && !record.Carries()) error = WhyNotInModule(unread, "picture");
  return entry;
}

// Looks in three places in order: the kept refusals, the store, then find, which runs just when
// neither knows the key. The name is used when the picture is added, so a later record with the
// same key gets the picture under the name its first asker gave.
std::shared_ptr<ProjectPicture> TextureCache::HeldPicture(const LinkKey& key, std::string name,
                                                          bool standsIn,
                                                          const std::function<PictureFound()>& find,
                                                          std::string& error) {
  if (const auto refused = refusedPictures_.find(key); refused != refusedPictures_.end()) {
    if (!standsIn) error = refused->second;
    return nullptr;
  }
  const auto& pictures = pictures_.Pictures(key);
  if (!pictures.empty() && pictures.front()) return pictures.front();
  PictureFound found = find();
  if (!found.bytes) {
    if (!standsIn) error = found.why;
    // Kept even when the record's own bytes stand in: a later record with the same key and no
    // bytes is then given the reason without the module being searched again. The copy into the
    // error above has to come before this move.
    if (found.keepRefusal) refusedPictures_.emplace(key, std::move(found.why));
    return nullptr;
  }
  return pictures_.AddPicture(key, std::move(*found.bytes), std::move(name));
}

TextureRef TextureCache::StoredPicture(const LinkKey& key, std::string name, bool standsIn,
                                       const std::function<PictureFound()>& find,
                                       std::string& error) {
  const std::shared_ptr<ProjectPicture> picture =
      HeldPicture(key, std::move(name), standsIn, find, error);
  if (!picture) return CreateTextureFromBytes({});
  pictures_.Asked(key);
  return picture->Texture(&error);
}

TextureCache::PictureFound TextureCache::FindModulePicture(const res::Module& module,
                                                           const ResourceDataRecord& record) {
  const auto place = module.Locate(u"DDS", ResourceIdOf(record.resourceId));
  if (!place)
    return {std::nullopt, WhyNoModulePicture({}, &module, ResourceIdOf(record.resourceId))};
  // Judged from the place found, before the picture is added, so a refused one never enters the
  // store.
  if (std::string why = WhyModulePictureRefused(*place); !why.empty())
    return {std::nullopt, std::move(why)};
  return {PictureBytes(place->held, place->region), {}};
}

TextureCache::PictureFound TextureCache::FindPictureFile(const ResourceDataRecord& record) {
  const std::filesystem::path path = sys::ToPath(record.path);
  std::string why;
  const FileRegion file = FileRegion::WholeFile(path, &why);
  if (why.empty()) why = WhyNoPicture(PictureBytes({}, file), "file");
  // The false keeps this refusal out of refusedPictures_, so a file that is missing now and
  // present at the next ask is found then.
  if (!why.empty()) return {std::nullopt, std::move(why), false};
  // The answer carries the path and the size found now, not the region the checks used.
  return {PictureBytes::File(path, file.Size()), {}};
}

TextureRef TextureCache::ModuleTexture(const res::Module& module, const ResourceDataRecord& record,
                                       std::string& error) {
  return StoredPicture(
      ModulePictureKey(record), RecordPictureName(record), record.Carries(),
      [&] { return FindModulePicture(module, record); }, error);
}

// Takes the same keys and the same HeldPicture as the real ask, so that ask finds the picture
// already in the store. Reasons are dropped here without a line; a module's refusal is kept and
// comes out when GetLinkTexture asks for a record without bytes of its own.
void TextureCache::AskAhead(const ResourceDataRecord& record) {
  std::string unused;
  if (!record.path.empty()) {
    // Such a record is decoded from its own bytes at each ask and has no picture in the store to
    // prepare.
    if (record.Carries()) return;
    const LinkKey key = FilePictureKey(record);
    if (const auto picture = HeldPicture(
            key, RecordPictureName(record), false, [&] { return FindPictureFile(record); },
            unused)) {
      (void)picture->Texture(&unused);
      pictures_.Asked(key);
    }
    return;
  }
  const res::Module* module = nullptr;
  // The player's own pictures and those of modules that cannot be read are kept outside the store,
  // so there is nothing to ask ahead.
  if (record.module.empty() || !GetModule(record.module, module) || module == nullptr) return;
  const LinkKey key = ModulePictureKey(record);
  if (const auto picture = HeldPicture(
          key, RecordPictureName(record), true, [&] { return FindModulePicture(*module, record); },
          unused)) {
    (void)picture->Texture(&unused);
    pictures_.Asked(key);
  }
}

// At most one of the two conditions holds, and they choose keys as LinkTexture does. Nothing
// checks that the picture was accepted, so the store can be told of a key it holds no picture for.
void TextureCache::Asked(const ResourceDataRecord& record) {
  if (record.path.empty() && !record.module.empty()) pictures_.Asked(ModulePictureKey(record));
  if (!record.path.empty() && !record.Carries()) pictures_.Asked(FilePictureKey(record));
}

void TextureCache::ShowSlides(const ComingSlides& coming, size_t ahead) {
  // The pictures must be settled first: what they leave is the upper bound of what the meshes may
  // take ahead.
  picturesLeft_ = pictures_.Show(coming, ahead);
  meshReading_.ShowSlides(coming, std::min<uint64_t>(picturesLeft_, MeshReading::kAheadBytes));
}

size_t TextureCache::AheadBytesLeft() const {
  // Taking the smaller value keeps the unsigned subtraction from wrapping: with 10 bytes left and
  // 4 taken the answer is 6, with 15 taken it is 0.
  return picturesLeft_ - size_t(std::min<uint64_t>(picturesLeft_, meshReading_.AheadBytesTaken()));
}

// Goes to the file at the path even when the record carries bytes, unlike GetLinkTexture.
TextureRef TextureCache::GetFileTexture(const ResourceDataRecord& record) {
  std::string error;
  TextureRef made = FileTexture(record, error);
  if (!made.texture && !error.empty()) ReportPictureLeftOut(RecordPictureName(record), error);
  return made;
}

TextureRef TextureCache::FileTexture(const ResourceDataRecord& record, std::string& error) {
  return StoredPicture(
      FilePictureKey(record), RecordPictureName(record), false,
      [&] { return FindPictureFile(record); }, error);
}

bool TextureCache::GetModule(const zkw_string& name, const res::Module*& out, std::string* why) {
  if (auto it = modules_.find(name); it != modules_.end()) {
    out = it->second;
    return true;
  }
  out = nullptr;
  if (!name.empty()) {
    out = res::GetDataModule(name, why);
    // Returns before the name is kept, so a module that could not be read is tried again at the
    // next ask.
    if (out == nullptr) return false;
  }
  modules_.emplace(name, out);
  return true;
}

MeshRequest TextureCache::LoadModelForLink(const ResourceDataRecord& record, uint32_t stride) {
  // Without a device there are no buffers to fill: no reader is run for nothing.
  if (CurrentDevice() == nullptr && !deviceComing_) return MeshReading::Done(std::nullopt, stride);
  InflatedMeshBudget& budget = meshInflation_;
  // This and the resource lambda below refer to the record and to locals of this call, so Ask must
  // run them before it returns and must not keep them.
  const auto stored = [&record, &budget] { return RecordMeshSource(record, budget); };
  if (!record.path.empty()) return meshReading_.Ask(RecordMeshKey(record), stride, stored);
  const res::Module* module = nullptr;
  std::string unread;
  const bool readable = GetModule(record.module, module, &unread);
  const uint16_t id = ResourceIdOf(record.resourceId);
  // The module's mesh, else the record's own bytes; with a module that cannot be read, the
  // record's own bytes, else the player's own substitute of the library's mesh (the library's
  // search would find pictures among the player's own "DDS" resources).
  const auto found =
      readable ? res::FindResource(module, u"DDS", id) : res::FindResource(nullptr, u"XMESH", id);
  if (!found) {
    if (!record.Carries()) {
      // A mesh missing from the player's own resources gets no line; one missing from a named
      // module, or from a module that cannot be read, does.
      if (!readable || module != nullptr)
        ReportModuleMeshLeftOut(record, WhyNotInModule(unread, ".x mesh"));
      return MeshReading::Done(std::nullopt, stride);
    }
    return meshReading_.Ask(RecordMeshKey(record), stride, stored);
  }
  const std::string key =
      readable ? ModuleMeshKey(record.module, record.resourceId) : OwnMeshKey(id);
  const auto resource = [&found, &budget, &record] {
    // The source gets its own copy of the bytes, made when the lambda runs, so a mesh that needs
    // no new source costs no copy.
    return MemoryMeshSource(ModuleMeshName(record),
                            std::vector<uint8_t>(found->begin(), found->end()), budget);
  };
  if (!record.Carries()) return meshReading_.Ask(key, stride, resource);
  // The order in the key must match the order of the sources, since the first source is preferred:
  // module then record when the module is readable, record then substitute when it is not.
  // Swapping one alone would let two different choices share a mesh.
  if (readable) {
    return meshReading_.Ask(FirstOfKey(key, RecordMeshKey(record)), stride,
                            [&] { return FirstOf(resource(), stored()); });
  }
  return meshReading_.Ask(FirstOfKey(RecordMeshKey(record), key), stride,
                          [&] { return FirstOf(stored(), resource()); });
}
