#include "player/scene/ds_slide_container.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

#include "core/crt_rand.h"
#include "core/registry/read_by_name.h"
#include "core/scene/ds_abobj.h"
#include "core/scene/zkw_render_obj.h"
#include "platform/gfx/device.h"
#include "player/device/device_values.h"
#include "player/document/asking_slide.h"
#include "player/document/doc_res_manager.h"
#include "player/render/device_desc.h"
#include "player/render/quad_corners.h"
#include "renderers/light/ds_2d_light.h"

namespace {

// The period that slides before version 6 give the manual timelines, in hundredths of a second.
constexpr unsigned kDefaultPeriod = 1000;

void WriteDescriptions(DS_IOF_Archive& archive,
                       const std::vector<std::unique_ptr<DS_ABObj_Constructor>>& saved) {
  uint32_t count = 0;
  for (const auto& d : saved)
    if (d) ++count;
  archive.io().WriteDword(count);
  for (const auto& d : saved)
    if (d) d->Save(archive);
}

}  // namespace

DS_SlideContainer::DS_SlideContainer() : renderer(std::unique_ptr<DS_2D_Light>()) {}

DS_SlideContainer::~DS_SlideContainer() = default;

bool DS_SlideContainer::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"DS_SlideContainer", kVersion);
  DS_IOF_Virtual& io = archive.io();
  io.WriteInt32(mode.Value());
  io.WriteFloat(fadeIn.Value());
  io.WriteFloat(fadeOut.Value());
  io.WriteFloat(hold.Value());
  io.WriteInt32(slideSetting.Value());
  io.WriteWideString(name.Value());
  if (renderer) {
    renderer->Save(archive);
  } else {
    // No class reads this record: a reader stops here, as it did where this slide was read.
    WriteRecordHeader(archive, u"", 0);
  }
  WriteDescriptions(archive, savedObjects);
  WriteDescriptions(archive, savedExtraObjects);
  return true;
}

void DS_SlideContainer::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  DS_IOF_Virtual& io = archive.io();
  if (version >= 5) {
    io.ReadInt32(mode.RawValue());
    io.ReadFloat(fadeIn.RawValue());
    io.ReadFloat(fadeOut.RawValue());
    io.ReadFloat(hold.RawValue());
  } else {
    for (MediaParamT<float>* seconds : {&fadeIn, &fadeOut, &hold}) {
      uint32_t whole = static_cast<uint32_t>(seconds->Value());
      io.ReadUInt32(whole);
      seconds->RawValue() = static_cast<float>(whole);
    }
  }
  io.ReadInt32(slideSetting.RawValue());
  io.ReadWideString(name.RawValue());

  unsigned period = kDefaultPeriod;
  if (version >= 3 && version <= 5) {
    io.ReadUInt32(period);
    if (version == 3) period *= 100;
  }

  renderer = DS_SafePtr<DS_2D_Light>(ReadByName(archive, GetRendererRegistry()));
  const SlideTreesScope trees(treeParticles_);
  ReadObjectList(archive, savedObjects);
  if (version <= 5) {
    for (const auto& d : savedObjects)
      if (d && d->timing.Current()) d->timing.Current()->SetPeriod(period);
  }
  if (version >= 2) ReadObjectList(archive, savedExtraObjects);
}

namespace {

// The view a slide's objects are made in: its whole picture.
void ViewForMaking(DS_2D_Light& renderer) {
  QuadCorners unit;
  unit.SetRect(0.0f, 0.0f, 1.0f, 1.0f);
  renderer.SetViewQuad(unit);
}

}  // namespace

void PrepareSlideRenderer(DS_2D_Light& renderer) {
  renderer.Prepare();
  ViewForMaking(renderer);
}

void ViewBackBuffer(DS_2D_Light& renderer) {
  gfx::SurfaceDesc backBuffer;
  if (GetBackBufferDesc(backBuffer).width == 0) return;
  QuadCorners view;
  view.FromBackBuffer();
  renderer.SetViewQuad(view);
}

void ShowSlide(DS_2D_Light& renderer, const RuntimeObjectList& objects) {
  ViewBackBuffer(renderer);
  renderer.EnableCamera(true);
  const RuntimeObjectList walk = objects;
  for (const auto& object : walk)
    if (object) object->OnSlideRestart();
  renderer.ResetDeviceState();
}

void DrawSlidePass(DS_2D_Light& renderer, const RuntimeObjectList& objects) {
  renderer.DrawFrame(objects);
}

void DS_SlideContainer::Start() {
  StartSome(std::numeric_limits<double>::infinity());
}

bool DS_SlideContainer::StartSome(double seconds) {
  if (started_) return true;
  const auto end =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(std::min(seconds, 3600.0));
  // A slide made in steps draws its random numbers from a sequence of its own, which starts far
  // past the thread's where its making begins: what it makes does not depend on where its steps
  // end, nor what the slide that shows draws on its making, so that a show plays alike each time.
  // A slide made at once draws from the thread's sequence.
  const uint32_t thread = crt_rand_state();
  if (!makingRand_ && seconds < std::numeric_limits<double>::infinity()) {
    crt_rand_discard(kMakingRandOffset);
    makingRand_ = crt_rand_state();
  }
  if (makingRand_) crt_srand(*makingRand_);
  const auto backToTheThreadsSequence = [&] {
    if (!makingRand_) return;
    makingRand_ = crt_rand_state();
    crt_srand(thread);
  };
  const AskingSlide asking(this);
  const SlideBudgetScope budget(budget_);
  // The descriptions, then the extra ones: madeUpTo_ counts through both. A slide that fails half
  // way is not made at all.
  const size_t all = savedObjects.size() + savedExtraObjects.size();
  try {
    if (DS_SafePtr<DS_2D_Light> r = renderer; r && !rendererPrepared_) {
      PrepareSlideRenderer(*r);
      rendererPrepared_ = true;
    } else if (r) {
      // Each step makes its objects in the slide's own view, as the first did: the slide that
      // shows views its own between the steps, and what the objects fit to the picture (their
      // targets' size) would be its picture's.
      ViewForMaking(*r);
    }
    do {
      if (madeUpTo_ < savedObjects.size()) {
        if (const auto& d = savedObjects[madeUpTo_]) d->GetOrCreateRuntimeObject(objects, made_);
        // The objects' timings bind once they are all made.
        if (madeUpTo_ + 1 == savedObjects.size())
          for (const auto& object : objects)
            if (object) object->BindTiming();
      } else if (madeUpTo_ < all) {
        if (const auto& d = savedExtraObjects[madeUpTo_ - savedObjects.size()]) {
          DS_SafePtr<ZKW_RenderObj> object(d->CreateRuntimeObject());
          if (object) extraObjects.push_back(std::move(object));
        }
      }
      ++madeUpTo_;
    } while (madeUpTo_ < all && std::chrono::steady_clock::now() < end);
    backToTheThreadsSequence();
    if (madeUpTo_ < all) return false;
    started_ = true;
    made_.clear();
    makingRand_.reset();
  } catch (...) {
    backToTheThreadsSequence();
    Release();
    throw;
  }
  return true;
}

void DS_SlideContainer::AskAhead(std::vector<std::shared_ptr<const void>>& holds) const {
  const AskingSlide asking(this);
  if (DS_DocResManager* document = CurrentDocument(); document != nullptr && renderer)
    document->AskAhead(renderer->backgroundLink);
  for (const auto* saved : {&savedObjects, &savedExtraObjects})
    for (const auto& d : *saved)
      if (d) d->AskAhead(holds);
}

void DS_SlideContainer::Release() {
  started_ = false;
  madeUpTo_ = 0;
  made_.clear();
  makingRand_.reset();
  // Taken out first: an object that goes finds the slide's lists as they will be.
  const RuntimeObjectList gone = std::exchange(objects, {});
  const RuntimeObjectList extraGone = std::exchange(extraObjects, {});
}

void DS_SlideContainer::RenderPass(const RuntimeObjectList& list, int arg) {
  (void)arg;  // the renderer's passes take no context from the scene
  if (DS_SafePtr<DS_2D_Light> r = renderer) DrawSlidePass(*r, list);
}

void DS_SlideContainer::SetFitMode(int fitMode) {
  if (DS_SafePtr<DS_2D_Light> r = renderer) r->SetFitMode(fitMode);
}

void DS_SlideContainer::SetObjectsActive(bool active) {
  for (const RuntimeObjectList* list : {&extraObjects, &objects})
    for (const auto& object : *list)
      if (object) object->SetActive(active);
}

void DS_SlideContainer::FindItsOwnObjectsFirst() {
  for (const RuntimeObjectList* list : {&extraObjects, &objects})
    for (const auto& object : *list)
      if (auto* made = dynamic_cast<DS_ABObj*>(object.Get())) made->TakeEntryBack();
}

void DS_SlideContainer::OnLostDevice() {
  for (const auto& object : objects)
    if (object) object->ForwardLostDevice();
  if (DS_SafePtr<DS_2D_Light> r = renderer) r->ReleaseDeviceObjects();
}
