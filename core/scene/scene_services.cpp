/*
 * Lets the scene code call into the renderer, render context and document through a table of
 * function pointers that those layers fill in. Each wrapper fetches its entry at call time and
 * throws if it is null. The wrappers that need a current document or render context look for it
 * first and return quietly without one, so a missing entry shows only when there is something to
 * act on.
 */
#include "core/scene/scene_services.h"

#include <stdexcept>

#include "core/startup/thread_slots.h"

SceneServices& GetSceneServices() {
  // Built on the first call, so it is ready for whichever library installs its entries first.
  static SceneServices services;
  return services;
}

void SwitchRendererTarget(DS_2D_Light& renderer, int* readerCount) {
  auto fn = GetSceneServices().switchTarget;
  if (fn == nullptr) throw std::logic_error("no slide renderer library installed SwitchTarget");
  fn(renderer, readerCount);
}

void SaveDocumentRecord(const DS_DocResManager& document, DS_IOF_Archive& archive) {
  auto fn = GetSceneServices().saveDocument;
  if (fn == nullptr) throw std::logic_error("no document library installed its record writer");
  fn(document, archive);
}

void RegisterSavedLinkWithDocument(const DS_FileLink3& link) {
  DS_DocResManager* document = DocumentTlsSlot::Get();
  if (document == nullptr) return;
  auto fn = GetSceneServices().registerSavedLink;
  if (fn == nullptr) throw std::logic_error("no document library installed RegisterSavedLink");
  fn(*document, link);
}

void StageLinkRecordsForSave(const DS_FileLink3& link) {
  DS_DocResManager* document = DocumentTlsSlot::Get();
  if (document == nullptr) return;
  auto fn = GetSceneServices().stageLinkRecords;
  if (fn == nullptr) throw std::logic_error("no document library installed its link staging");
  fn(*document, link);
}

void CurrentTargetSize(float& width, float& height) {
  // Cleared first, so the caller has defined values on the early return too.
  width = 0.0f;
  height = 0.0f;
  const RenderContext* context = RenderContextTlsSlot::Get();
  if (context == nullptr) return;
  auto fn = GetSceneServices().targetSize;
  if (fn == nullptr) throw std::logic_error("no render-context library installed targetSize");
  fn(*context, width, height);
}
