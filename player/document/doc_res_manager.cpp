#include "player/document/doc_res_manager.h"

#include "core/startup/thread_slots.h"
#include "player/document/zkw_losable_obj.h"

DS_DocResManager::DS_DocResManager() : textureCache_(std::make_unique<TextureCache>()) {}

DS_DocResManager::~DS_DocResManager() {
  ReleaseDeviceObjects();
  textureCache_.reset();
  for (auto& [key, targets] : guidTargets)
    targets->Release();
  guidTargets.clear();
}

TextureCache& DS_DocResManager::Cache() {
  TextureCache* current = TextureCache::Current();
  return current != nullptr ? *current : *textureCache_;
}

void DS_DocResManager::ShowSlides(const ComingSlides& coming) {
  // One budget for what is read ahead: the pictures the project stores, then those of modules
  // and files, then the meshes' .x data.
  Cache().ShowSlides(coming, storedPictures.Show(coming, PictureStore::AheadBytes()));
}

bool DS_DocResManager::ReadAheadFull() {
  return storedPictures.LeftOutAhead() || Cache().Pictures().LeftOutAhead() ||
         Cache().MeshesLeftOutAhead();
}

void DS_DocResManager::AskAhead(const DS_FileLink3& link) {
  const LinkKey key = link.Key();
  // Its textures, which hold nothing until written, take its pixels as they are decoded.
  if (unmadeSets_.contains(key)) MakeStoredSet(key, imageTextureSets[key]);
  storedPictures.Asked(key);
  if (const auto records = resourceRecords.find(key); records != resourceRecords.end())
    for (const ResourceDataRecord& record : records->second)
      Cache().AskAhead(record);
}

std::vector<std::string> DS_DocResManager::LateFiles(const void* slide) {
  std::vector<std::string> late = storedPictures.Late(slide);
  for (const auto& more : {Cache().Pictures().Late(slide), Cache().LateMeshes(slide)})
    late.insert(late.end(), more.begin(), more.end());
  return late;
}

void DS_DocResManager::FinishFiles() {
  storedPictures.FinishShowing();
  Cache().Pictures().FinishShowing();
  Cache().WaitForMeshes();
}

void DS_DocResManager::WriteAhead() {
  storedPictures.WriteDecoded();
  Cache().Pictures().WriteDecoded();
  Cache().MakeNearMeshBuffers();
}

void DS_DocResManager::ReleaseDeviceObjects() {
  for (const auto& [key, object] : losableRegistry.Entries())
    object->OnLostDevice();
  for (auto& [key, effect] : effectCache)
    if (effect) effect->OnLostDevice();
  for (auto& [key, targets] : guidTargets)
    targets->Release();
}

void DS_DocResManager::OnResetDevice() {
  for (const auto& [key, object] : losableRegistry.Entries())
    object->OnResetDevice();
  for (auto& [key, effect] : effectCache)
    if (effect) effect->OnResetDevice();
  // As when first made: a set that cannot be made again stays empty.
  for (auto& [key, targets] : guidTargets)
    (void)targets->CreateFrom(guidTextures[key].Get(), targets->width, targets->height);
}

DS_DocResManager* CurrentDocument() {
  return DocumentTlsSlot::Get();
}
