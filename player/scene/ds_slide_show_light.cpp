#include "player/scene/ds_slide_show_light.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "core/chrono/chrono_clock.h"
#include "core/clock_step.h"
#include "core/registry/read_by_name.h"
#include "core/scene/zkw_render_obj.h"
#include "core/startup/thread_slots.h"
#include "core/text_helpers.h"
#include "platform/gfx/device.h"
#include "platform/gfx/frame_draw_budget.h"
#include "platform/sys/background_work.h"
#include "player/device/device_values.h"
#include "player/document/doc_res_manager.h"
#include "player/music/ds_audio_file.h"
#include "player/render/color_quad_mesh.h"
#include "player/render/device_desc.h"
#include "player/render/fit_mode.h"
#include "player/render/render_context.h"
#include "player/scene/ds_slide_container.h"
#include "player/shell/error_report.h"
#include "player/shell/process_memory.h"
#include "renderers/light/ds_2d_light.h"

DS_SlideShow_Light::DS_SlideShow_Light() : renderContext(std::unique_ptr<RenderContext>()) {}

DS_SlideShow_Light::~DS_SlideShow_Light() {
  fadeOverlay.reset();
  // The thread must not keep pointing at a context that goes with this scene.
  if (renderContext.Count() == 1 && RenderContextTlsSlot::Get() == renderContext.Get())
    RenderContextTlsSlot::Set(nullptr);
  renderContext.Release();
}

bool DS_SlideShow_Light::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"DS_SlideShow_Light", kVersion);
  DS_IOF_Virtual& io = archive.io();
  uint32_t count = 0;
  for (const auto& slide : slides)
    if (slide) ++count;
  io.WriteDword(count);
  for (const auto& slide : slides)
    if (slide) slide->Save(archive);
  count = 0;
  for (const auto& track : playlist)
    if (track) ++count;
  io.WriteDword(count);
  for (const auto& track : playlist)
    if (track) track->Save(archive);
  io.WriteInt32(setting.Value());
  return true;
}

size_t DS_SlideShow_Light::NextPlayable(size_t from) const {
  const size_t n = slides.size();
  for (size_t i = 0; i < n; ++i) {
    const size_t at = (from + i) % n;
    if (slides[at] && slides[at]->Playable()) return at;
  }
  return n;
}

size_t DS_SlideShow_Light::PlayableCount() const {
  size_t count = 0;
  for (const auto& slide : slides)
    if (slide && slide->Playable()) ++count;
  return count;
}

void DS_SlideShow_Light::SetFade(float alpha) {
  fadeAlpha_ = alpha;
  if (fadeOverlay) fadeOverlay->SetCornerAlphas(alpha, alpha, alpha, alpha);
}

void DS_SlideShow_Light::StartSlideTimeWhenShown(double time) {
  if (!firstFrameAt_) return;
  const double took = time - *firstFrameAt_;
  if (took > kMaxClockStep) slideStart += took - kMaxClockStep;
  firstFrameAt_.reset();
}

void DS_SlideShow_Light::Update(double time) {
  // The frame before was not drawn (the show held): nothing to spare.
  if (!drewSinceUpdate_) GiveBackFreedMemory();
  drewSinceUpdate_ = false;
  TickChronoClock(ChronoTlsSlot::Get(), time);
  currentTime = time;
  StartSlideTimeWhenShown(time);
  // Until its first frame is drawn, the slide's time stays at its start.
  if (firstFrameDue_) slideStart = time - firstFrameOffset_;

  if (currentSlide && fadeOverlay) {
    if (PlayableCount() >= 2) {
      const DS_SlideContainer* slide = currentSlide.Get();
      int mode = slide->mode.Value();
      float fadeIn = slide->fadeIn.Value();
      float hold = slide->hold.Value();
      float fadeOut = slide->fadeOut.Value();
      // While the next slide's files are late, the slide's time stays at its fade-out's start.
      if (mode != DS_SlideContainer::kStays && time - slideStart > fadeIn + hold &&
          WaitsForNext(time))
        slideStart = time - double(fadeIn + hold);
      if (mode != DS_SlideContainer::kStays && time - slideStart > (fadeOut + hold) + fadeIn) {
        if (DS_SafePtr<DS_2D_Light> r = currentSlide->renderer) r->PopView();
        currentSlide->SetObjectsActive(false);
        const size_t next = NextPlayable(nextSlide);
        currentSlide = slides[next];
        firstFrameOffset_ = 0;
        nextSlide = next + 1 < slides.size() ? static_cast<unsigned>(next + 1) : 0;
        RestartSlide();
        slide = currentSlide.Get();
        mode = slide->mode.Value();
        fadeIn = slide->fadeIn.Value();
        hold = slide->hold.Value();
        fadeOut = slide->fadeOut.Value();
      }
      const double e = time - slideStart;
      if (mode != DS_SlideContainer::kStays && !waitingForNext_ &&
          fadeIn + hold + fadeOut - e <= kFreshPagesAhead)
        WriteFreshPagesForTheFollower();
      float alpha = 0.0f;
      if (fadeIn > e) {
        alpha = static_cast<float>((fadeIn - e) / fadeIn);
      } else if (mode != DS_SlideContainer::kStays && e > fadeIn + hold && !waitingForNext_) {
        alpha = static_cast<float>((e - (fadeIn + hold)) / fadeOut);
      }
      SetFade(alpha);
    }
  } else {
    if (currentSlide) {
      if (DS_SafePtr<DS_2D_Light> r = currentSlide->renderer) r->PopView();
    }
    const size_t first = NextPlayable(0);
    if (first == slides.size()) {
      currentSlide = DS_SafePtr<DS_SlideContainer>();
      return;
    }
    currentSlide = slides[first];
    firstFrameOffset_ = currentSlide->fadeIn.Value();
    nextSlide = first + 1 < slides.size() ? static_cast<unsigned>(first + 1) : 0;
    RestartSlide();
    fadeOverlay = std::make_unique<ColorQuadMesh>();
    QuadCorners screen;
    fadeOverlay->InitScreen(GetScreenQuad(screen), 0x00000000);
    fadeAlpha_ = 0.0f;
  }

  MakeFollowerSome();
  const float e = static_cast<float>(time - slideStart);
  DS_SafePtr<DS_SlideContainer> slide = currentSlide;
  if (DS_SafePtr<DS_2D_Light> r = slide->renderer) r->Update(e);
  for (const RuntimeObjectList* list : {&slide->objects, &slide->extraObjects}) {
    const RuntimeObjectList walk = *list;
    for (const auto& object : walk)
      if (object) object->AdvanceTime(e);
  }
  objectsBehindFiles_ = MeshesLate();
}

bool DS_SlideShow_Light::WaitsForNext(double time) {
  waitingForNext_ = false;
  if (fadingOut_) return false;
  const DS_SlideContainer* next = slides[NextPlayable(nextSlide)].Get();
  DS_DocResManager* document = CurrentDocument();
  if (next != currentSlide.Get() && document != nullptr && !document->LateFiles(next).empty()) {
    if (!nextWaitFrom_) {
      nextWaitFrom_ = time;
      // A wait that reading further ahead might have spared is said once in a show.
      if (!saidReadAheadFull_ && document->ReadAheadFull()) {
        saidReadAheadFull_ = true;
        ReportError("the show waits for the files of " + SlideName(*next) +
                    ": it reads no more pictures and models ahead than fit in " +
                    std::to_string(PictureStore::AheadBytes() >> 20) + " MiB");
      }
    }
    waitingForNext_ = time - *nextWaitFrom_ < kLongestHold;
  }
  fadingOut_ = !waitingForNext_;
  return waitingForNext_;
}

bool DS_SlideShow_Light::MeshesLate() {
  if (!firstFrameDue_ || holdOver_ || !currentSlide) return false;
  DS_DocResManager* document = CurrentDocument();
  return document != nullptr && !document->Cache().LateMeshes(currentSlide.Get()).empty();
}

bool DS_SlideShow_Light::Holding() {
  if (waitingForNext_) return true;
  if (!firstFrameDue_ || holdOver_ || !currentSlide) return false;
  DS_DocResManager* document = CurrentDocument();
  if (document == nullptr) return false;
  const std::vector<std::string> late = document->LateFiles(currentSlide.Get());
  if (late.empty()) return objectsBehindFiles_;
  if (currentTime - restartedAt_ < kLongestHold) return true;
  holdOver_ = true;
  std::string names;
  for (const std::string& name : late)
    names += (names.empty() ? "" : ", ") + name;
  ReportError(SlideName(*currentSlide) + " shows without what was not ready after " +
              std::to_string(int(kLongestHold)) + " s: " + names);
  return false;
}

bool DS_SlideShow_Light::WritesAhead() {
  return !InChangeFrames() || Holding();
}

void DS_SlideShow_Light::Render(int arg) {
  DS_SafePtr<DS_SlideContainer> slide = currentSlide;
  if (!slide) return;
  DS_SafePtr<DS_2D_Light> r = slide->renderer;
  if (!r || Holding()) return;
  // The frames of a change, which the viewer watches for the show to move: the work done ahead
  // for the slides after it waits for them, and so does the give-back of freed memory.
  const bool changeFrame = InChangeFrames();
  if (changeFrame) sys::HoldBackgroundWorkForTheWholeFrame();
  if (changeFramesDue_ > 0) --changeFramesDue_;
  if (firstFrameDue_) {
    firstFrameDue_ = false;
    firstFrameAt_ = currentTime;
  }
  // The whole frame's draws take from one budget: the renderer's own (its Compose, the fade) are
  // made whole, and its objects take what fits (DS_2D_Light::DrawFrame). Its screen is the slide's
  // picture as the window shows it, so that the slide costs the same at every window size.
  if (gfx::Device* device = CurrentDevice()) {
    gfx::SurfaceDesc window;
    GetBackBufferDesc(window);
    const Size picture = r->PictureSize();
    const float width = float(window.width), height = float(window.height);
    const FittedSize screen =
        FitFrame(width, height, float(picture.width), float(picture.height), r->fitMode);
    device->SetBudgetScreen(0.5 * (width - screen.width), 0.5 * (height - screen.height),
                            screen.width, screen.height);
  }
  const gfx::FrameDrawBudget::Frame budget(&r->BudgetSlide());
  const gfx::FrameDrawBudget::DrawsWhole ground;
  slide->RenderPass(slide->objects, arg);
  r->Compose(nullptr);
  // A clear overlay changes no pixel: it is drawn only while the slide fades.
  if (fadeOverlay && fadeAlpha_ > 0.0f) r->DrawFadeOverlay(fadeOverlay.get());
  if (gfx::Device* device = CurrentDevice())
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 0);
  drewSinceUpdate_ = true;
  if (followerMade_ && !changeFrame) GiveBackFreedMemory();
}

void DS_SlideShow_Light::WriteFreshPagesForTheFollower() {
  if (freshPagesWritten_ || !followerMade_) return;
  freshPagesWritten_ = true;
  gfx::Device* device = CurrentDevice();
  DS_DocResManager* document = CurrentDocument();
  if (device == nullptr || document == nullptr) return;
  // The targets not drawn into yet are mostly the follower's; some are drawn into only by effects
  // that may not show. What is written is held while it is written, so the read-ahead budget
  // bounds it.
  freshPages_.Write(std::min(device->UnwrittenTargetBytes(), document->ReadAheadLeft()));
}

void DS_SlideShow_Light::GiveBackFreedMemory() {
  if (!giveBackDue_) return;
  giveBackDue_ = false;
  ReturnFreedMemoryToTheSystem();
}

void DS_SlideShow_Light::OnLostDevice() {
  for (const auto& slide : slides)
    if (slide) slide->OnLostDevice();
}

void DS_SlideShow_Light::ResetRenderer(unsigned) {
  if (DS_2D_Light* r = ViewTheBackBuffer()) r->ResetDeviceState();
}

DS_2D_Light* DS_SlideShow_Light::ViewTheBackBuffer() {
  if (!currentSlide) return nullptr;
  DS_2D_Light* r = currentSlide->renderer.Get();
  if (r == nullptr) return nullptr;
  // The back buffer may have changed its size (going full screen does): the slide's view and
  // the fade follow it.
  ViewBackBuffer(*r);
  if (fadeOverlay) {
    QuadCorners screen;
    fadeOverlay->InitScreen(GetScreenQuad(screen), 0x00000000);
    fadeOverlay->SetCornerAlphas(fadeAlpha_, fadeAlpha_, fadeAlpha_, fadeAlpha_);
  }
  return r;
}

void DS_SlideShow_Light::RestartSlide() {
  DS_SafePtr<DS_SlideContainer> slide = currentSlide;
  if (!slide) return;
  firstFrameDue_ = true;
  changeFramesDue_ = kChangeFrames;
  firstFrameAt_.reset();
  // What is read and decoded for the slides after this one from here on waits for its first
  // frame (Render).
  sys::HoldBackgroundWorkForTheWholeFrame();
  // The wait of the slide before for this one's files counts in its wait.
  restartedAt_ = nextWaitFrom_.value_or(currentTime);
  holdOver_ = false;
  objectsBehindFiles_ = false;
  followerMade_ = false;
  freshPagesWritten_ = false;
  nextWaitFrom_.reset();
  waitingForNext_ = false;
  fadingOut_ = false;
  slideStart = currentTime - firstFrameOffset_;
  const ComingSlides coming = Coming();
  MakeComingSlides(coming);
  slide->FindItsOwnObjectsFirst();
  AskAhead(coming);
  if (DS_DocResManager* document = CurrentDocument()) document->ShowSlides(coming);
  // Only the showing slide draws: the others' render targets go until they show again.
  for (const auto& other : slides)
    if (other && other != slide && other->renderer && other->renderer != slide->renderer)
      other->renderer->ReleaseTargets();
  DS_SafePtr<DS_2D_Light> r = slide->renderer;
  if (!r) return;
  // What the frame's budget decides for the slide holds from this first frame to its last.
  r->BudgetSlide().Restart(SlideName(*slide));
  ShowSlide(*r, slide->objects);
  slide->SetObjectsActive(true);
  objectsBehindFiles_ = MeshesLate();
}

std::string DS_SlideShow_Light::SlideName(const DS_SlideContainer& slide) const {
  const auto at = std::find_if(slides.begin(), slides.end(),
                               [&slide](const auto& each) { return each.Get() == &slide; });
  return "slide " + std::to_string(at - slides.begin()) + " " + QuoteForLog(slide.name.Value());
}

ComingSlides DS_SlideShow_Light::Coming() const {
  if (!currentSlide) return {};
  return ComingFrom(currentSlide.Get(), nextSlide);
}

ComingSlides DS_SlideShow_Light::ComingFrom(const DS_SlideContainer* showing, size_t next) const {
  ComingSlides coming{{showing, 0}};
  if (PlayableCount() < 2) return coming;
  // The slide that shows goes when its time is over, as Update tells.
  const auto length = [](const DS_SlideContainer& slide) {
    return double(slide.fadeIn.Value()) + double(slide.hold.Value()) +
           double(slide.fadeOut.Value());
  };
  const auto stays = [](const DS_SlideContainer& slide) {
    return slide.mode.Value() == DS_SlideContainer::kStays;
  };
  if (!stays(*showing))
    coming.back().goesIn =
        std::max(0.0, length(*showing) - std::max(0.0, currentTime - slideStart));
  // Each slide but one that stays gives way to the next playable one; the show then comes back
  // to the slide that shows.
  const DS_SlideContainer* last = showing;
  while (!stays(*last)) {
    const size_t at = NextPlayable(next);
    if (slides[at].Get() == showing) break;
    last = slides[at].Get();
    const double shows = coming.back().goesIn;
    coming.emplace_back(last, shows, stays(*last) ? ComingSlide::kNever : shows + length(*last));
    next = at + 1 < slides.size() ? at + 1 : 0;
  }
  return coming;
}

void DS_SlideShow_Light::MakeFirstSlides() {
  const size_t first = NextPlayable(0);
  if (first == slides.size()) return;
  const ComingSlides coming =
      ComingFrom(slides[first].Get(), first + 1 < slides.size() ? first + 1 : 0);
  MakeComingSlides(coming);
  for (auto at = coming.begin();
       at != coming.begin() + ptrdiff_t(std::min(coming.size(), kMadeSlides)); ++at)
    for (const auto& slide : slides)
      if (slide.Get() == at->slide) slide->Start();
}

void DS_SlideShow_Light::MakeComingSlides(const ComingSlides& coming) {
  const auto made = coming.begin() + ptrdiff_t(std::min(coming.size(), kMadeSlides));
  const auto needed = [&](const DS_SlideContainer* slide) {
    return std::any_of(coming.begin(), made,
                       [slide](const ComingSlide& each) { return each.slide == slide; });
  };
  // The others go first, so that what they held is free for the ones made, and goes back to the
  // system where it is much.
  bool released = false;
  const size_t freeBefore = FreeHeapBytes();
  for (const auto& slide : slides) {
    if (!slide || needed(slide.Get())) continue;
    released = released || slide->Started();
    slide->Release();
  }
  if (released) {
    // The effects only they used give back their programs too.
    if (DS_DocResManager* document = CurrentDocument()) document->DropUnusedEffectPrograms();
    const size_t freeAfter = FreeHeapBytes();
    const size_t freed = freeAfter > freeBefore ? freeAfter - freeBefore : 0;
    giveBackDue_ = giveBackDue_ || freed >= kGiveBackFrom;
  }
  // The slide that shows is made now; the one that follows it is made in steps once this one's
  // first frame has shown (MakeFollowerSome).
  for (const auto& slide : slides)
    if (!coming.empty() && slide.Get() == coming.front().slide) slide->Start();
}

void DS_SlideShow_Light::MakeFollowerSome() {
  // Not in the change's frames, which the viewer watches for the show to move.
  if (followerMade_ || firstFrameDue_ || changeFramesDue_ > 0 || !currentSlide) return;
  const ComingSlides coming = Coming();
  followerMade_ = true;
  if (coming.size() < kMadeSlides) return;
  for (const auto& slide : slides)
    if (slide && slide.Get() == coming[kMadeSlides - 1].slide && !slide->Started()) {
      gfx::Device* device = CurrentDevice();
      std::optional<gfx::Device::StateBlock> state;
      if (device != nullptr) state = device->CaptureStateBlock();
      followerMade_ = slide->StartSome(kMakingStep);
      // Made, it holds what its objects asked for themselves.
      if (followerMade_) askedAhead_.erase(slide.Get());
      // What the slide that shows finds by a GUID stays its own, and it draws in its own view
      // and device state, which the making of the other's renderer and objects set. Its render
      // targets and its objects' stay: making them again (the renderer's ResetDeviceState) would
      // clear what they hold and cost the frame their first writes.
      currentSlide->FindItsOwnObjectsFirst();
      (void)ViewTheBackBuffer();
      if (device != nullptr && state) device->ApplyStateBlock(*state);
    }
}

void DS_SlideShow_Light::AskAhead(const ComingSlides& coming) {
  std::map<const void*, std::vector<std::shared_ptr<const void>>> asked;
  for (size_t at = 1; at < coming.size() && coming[at].showsIn <= kAskAheadSeconds; ++at) {
    const void* comingSlide = coming[at].slide;
    // A slide made holds what its objects asked for themselves; the one that follows asks ahead
    // until it is made.
    if (static_cast<const DS_SlideContainer*>(comingSlide)->Started()) continue;
    if (auto kept = askedAhead_.find(comingSlide); kept != askedAhead_.end()) {
      asked.insert(askedAhead_.extract(kept));
      continue;
    }
    // The coming slides are this show's own.
    static_cast<const DS_SlideContainer*>(comingSlide)->AskAhead(asked[comingSlide]);
  }
  // Those made hold what they asked for themselves.
  askedAhead_ = std::move(asked);
}

QuadCorners& DS_SlideShow_Light::GetScreenQuad(QuadCorners& out) {
  out.FromBackBuffer();
  return out;
}

void DS_SlideShow_Light::AttachRenderContext(std::unique_ptr<RenderContext> context) {
  if (context) renderContext = DS_SafePtr<RenderContext>(std::move(context));
  if (renderContext) RenderContextTlsSlot::Set(renderContext.Get());
}

bool DS_SlideShow_Light::CanJumpTo(unsigned index) const {
  return index < slides.size() && slides[index] && slides[index]->Playable();
}

void DS_SlideShow_Light::JumpTo(unsigned index) {
  if (!CanJumpTo(index)) return;
  if (currentSlide) currentSlide->SetObjectsActive(false);
  currentSlide = slides[index];
  nextSlide = index + 1 < slides.size() ? index + 1 : 0;
  firstFrameOffset_ = 0;
  // A wait for the files of the slide that was next does not count for the slide jumped to.
  nextWaitFrom_.reset();
  RestartSlide();
}

void ReadSlides(DS_IOF_Archive& archive, std::vector<DS_SafePtr<DS_SlideContainer>>& slides) {
  // An empty class name and a version: the least a slide record takes.
  constexpr uint64_t kMinRecordBytes = 8;
  uint32_t count = 0;
  archive.io().ReadDword(count);
  if (!archive.io().CountFits(count, kMinRecordBytes)) {
    return;
  }
  for (uint32_t i = 0; i < count && !archive.Failed(); ++i)
    slides.emplace_back(ReadByName(archive, GetSlideReaderRegistry()));
}
