#include <optional>
#include <string>

#include "core/crt_rand.h"
#include "core/float_to_int.h"
#include "core/scene/ds_abobj.h"
#include "core/startup/thread_slots.h"
#include "core/text_helpers.h"
#include "platform/gfx/device.h"
#include "platform/gfx/frame_draw_budget.h"
#include "player/device/device_values.h"
#include "player/device/drawing_state.h"
#include "player/document/scene_view.h"
#include "player/render/device_desc.h"
#include "player/render/fit_mode.h"
#include "player/render/matrix_values.h"
#include "player/render/render_context.h"
#include "player/shell/error_report.h"
#include "renderers/light/ds_2d_light.h"
#include "renderers/light/pass_plan.h"
#include "renderers/light/picture_below_check.h"

namespace {

int ContextFitMode() {
  const RenderContext* context = RenderContextTlsSlot::Get();
  return context != nullptr ? context->fitMode : kFitInside;
}

void ClearTarget(uint32_t colour) {
  if (gfx::Device* d = CurrentDevice())
    d->Clear(0, nullptr, gfx::ClearFlags::Target, colour, 1.0f, 0);
}

// The depth of an object's description in percent; 100 (the picture's) without one.
float DepthOf(const ZKW_RenderObj& object) {
  if (const auto* abObject = dynamic_cast<const DS_ABObj*>(&object)) {
    if (const DS_ABObj_Constructor* description = abObject->Description())
      return static_cast<float>(description->depth.Value());
  }
  return 100.0f;
}

}  // namespace

void DS_2D_Light::PushView(uint32_t width, uint32_t height, int mode) {
  savedFits.push_back(ContextFitMode());
  savedViews.push_back(viewQuad);
  savedFlags.push_back(pushedView);
  pushedView = 1;
  viewQuad.SetRect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
  camera.ApplyView(viewQuad, PictureSize(), mode, true);
  ApplyCoverageAlpha();
}

void DS_2D_Light::PopView() {
  if (savedViews.empty() || savedFits.empty() || savedFlags.empty()) return;
  viewQuad = savedViews.back();
  const int mode = savedFits.back();
  pushedView = savedFlags.back();
  savedViews.pop_back();
  savedFits.pop_back();
  savedFlags.pop_back();
  camera.ApplyView(viewQuad, PictureSize(), mode, pushedView != 0);
  ApplyCoverageAlpha();
}

void DS_2D_Light::BeginTargets() {
  fitMode = ContextFitMode();
  targets_.Begin();
  // Without targets the pass draws on the frame as it is, in the frame's view.
  if (!targets_.Begun()) return;
  savedTargetViews.push_back({viewQuad, savedViews.size()});
  viewQuad.SetRect(0.0f, 0.0f, static_cast<float>(targets_.width),
                   static_cast<float>(targets_.height));
  camera.ApplyView(viewQuad, PictureSize(), kFitWholeTarget, false);
}

ComRef<gfx::Texture>* DS_2D_Light::EndTargets(bool clear) {
  // Only what BeginTargets redirected is ended; the frame and the view stay otherwise.
  if (!targets_.Begun()) return &targets_.current;
  targets_.End(clear);
  pass_.aside.reset();
  if (!savedTargetViews.empty()) {
    const SavedTargetView saved = savedTargetViews.back();
    savedTargetViews.pop_back();
    viewQuad = saved.view;
    // Views pushed inside the pass would pop back into the targets' view.
    for (size_t i = saved.pushDepth; i < savedViews.size() && i < savedFits.size(); ++i) {
      savedViews[i] = saved.view;
      savedFits[i] = fitMode;
    }
  }
  camera.ApplyView(viewQuad, PictureSize(), fitMode, false);
  return &targets_.current;
}

void DS_2D_Light::DrawWithBackgroundQuad(gfx::Texture* texture) {
  gfx::Device* d = CurrentDevice();
  if (d == nullptr || !background.vertices.buffer) return;
  SetViewProjection();
  RenderContext* context = RenderContextTlsSlot::Get();
  const WithoutParallax atPictureDepth(context);
  if (context != nullptr) context->SetWorldTransform(background.node.world);
  d->SetTexture(0, texture);
  d->SetFVF(gfx::Fvf::Xyz | gfx::Fvf::Tex1);
  d->SetStreamSource(0, background.vertices.buffer.Get(), 0, 20);
  d->DrawPrimitive(background.primitiveType, 0, background.primitiveCount);
}

void DS_2D_Light::LayWhole(gfx::Texture* texture, bool over) {
  gfx::Device* d = CurrentDevice();
  if (d == nullptr) return;
  // Laid whole, texel for texel, whatever the blend and the texture stages the renderer or the
  // last object left (a lake's bump map, a second stage): the picture replaces what was there,
  // or, laid over it, covers it by its alpha (premultiplied).
  using gfx::TextureStageState, gfx::TextureOp, gfx::TextureArg;
  struct Stage {
    uint32_t stage;
    TextureStageState state;
    uint32_t value;
  };
  const Stage laid[] = {
      {0, TextureStageState::ColorOp, TextureOp::SelectArg1},
      {0, TextureStageState::ColorArg1, TextureArg::Texture},
      {0, TextureStageState::AlphaOp, TextureOp::SelectArg1},
      {0, TextureStageState::AlphaArg1, TextureArg::Texture},
      {0, TextureStageState::TexCoordIndex, 0},
      {0, TextureStageState::TextureTransformFlags, gfx::TextureTransform::Disable},
      {1, TextureStageState::ColorOp, TextureOp::Disable},
      {1, TextureStageState::AlphaOp, TextureOp::Disable},
  };
  const gfx::DeviceState before = d->State();
  for (const Stage& s : laid)
    d->SetTextureStageState(s.stage, s.state, s.value);
  d->SetRenderState(gfx::RenderState::AlphaBlendEnable, over ? 1 : 0);
  if (over) {
    d->SetRenderState(gfx::RenderState::SrcBlend, gfx::Blend::One);
    d->SetRenderState(gfx::RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
  }
  DrawWithBackgroundQuad(texture);
  for (const gfx::RenderState state : {gfx::RenderState::AlphaBlendEnable,
                                       gfx::RenderState::SrcBlend, gfx::RenderState::DestBlend})
    d->SetRenderState(state, before.Get(state));
  for (const Stage& s : laid)
    d->SetTextureStageState(s.stage, s.state, before.Get(int(s.stage), s.state));
}

int DS_2D_Light::FreeIndex(int a, std::optional<int> b) {
  for (int index = 0; index < 3; ++index)
    if (index != a && index != b) return index;
  return 0;
}

void DS_2D_Light::SwitchTarget(int* readerCount) {
  if (readerCount != nullptr) --*readerCount;
  const PassStep* step = pass_.step;
  // A switch the plan does not hold (the object switches more often than it announced) changes
  // nothing: the picture-below check reports it.
  if (step == nullptr || pass_.nextSwitch >= step->switches.size()) return;
  (void)CarryOut(step->switches[pass_.nextSwitch++]);
}

std::optional<TargetSwitch::Holds> DS_2D_Light::CarryOut(const TargetSwitch& change) {
  replacing_ = change.replaces;
  RenderTargetSet* set = pass_.set;
  // Nothing was redirected: the reader draws on the frame and reads what it has.
  if (change.to == TargetSwitch::To::kStays || set == nullptr || !set->Begun()) return std::nullopt;
  const int read = set->currentIndex;
  const ComRef<gfx::Texture> picture = set->textures[size_t(read)];
  const ComRef<gfx::Texture> aside =
      pass_.aside ? set->textures[size_t(*pass_.aside)] : ComRef<gfx::Texture>();
  const TargetSwitch::Holds holds = change.holds == TargetSwitch::Holds::kPictureAside && !aside
                                        ? TargetSwitch::Holds::kPictureRead
                                        : change.holds;
  if (change.to == TargetSwitch::To::kFrame && set == &targets_) {
    EndTargets(holds == TargetSwitch::Holds::kCleared);
    if (holds == TargetSwitch::Holds::kPictureRead) LayWhole(picture.Get());
    if (holds == TargetSwitch::Holds::kPictureAside) LayWhole(aside.Get());
  } else if (holds == TargetSwitch::Holds::kPictureAside) {
    // The picture aside is drawn over where it lies.
    set->Select(*pass_.aside);
    pass_.aside.reset();
  } else {
    set->Select(FreeIndex(read, pass_.aside));
    if (holds == TargetSwitch::Holds::kCleared) {
      ClearTarget(0x00000000);
    } else {
      LayWhole(picture.Get());
    }
  }
  targetTexture_ = picture;
  return holds;
}

void DS_2D_Light::SetPictureAside(bool layer) {
  if (!targets_.Begun()) return;
  const int drawn = targets_.currentIndex;
  pass_.aside = drawn;
  targets_.Select(FreeIndex(drawn, std::nullopt));
  if (layer) {
    ClearTarget(0x00000000);
  } else {
    LayWhole(targets_.textures[size_t(drawn)].Get());
  }
}

void DS_2D_Light::FinishTargets() {
  if (!targets_.Begun() || frame_.ending == FramePlan::Ending::kLaidBack) return;
  EndTargets(true);
  targetTexture_ = targets_.current;
  DrawWithBackgroundQuad(targets_.current.Get());
}

ComRef<gfx::Texture> DS_2D_Light::TakeOffscreenPicture() {
  if (frame_.ending != FramePlan::Ending::kLaidBack || !targets_.Begun()) return {};
  if (ReworksOffscreenPicture()) {
    const ComRef<gfx::Texture> drawn = targets_.current;
    targets_.Select(FreeIndex(targets_.currentIndex, std::nullopt));
    ClearTarget(0x00000000);
    ReworkOffscreenPicture(drawn);
  }
  targetTexture_ = *EndTargets(false);
  return targetTexture_;
}

void DS_2D_Light::SetViewQuad(const QuadCorners& quad) {
  if (pushedView == 0) viewQuad = quad;
  camera.ApplyView(viewQuad, PictureSize(), ContextFitMode(), pushedView != 0);
  const int w = SaturatingTruncate<int>(viewQuad.corners[3].x - viewQuad.corners[0].x);
  const int h = SaturatingTruncate<int>(viewQuad.corners[2].y - viewQuad.corners[1].y);
  QuadCorners fitted;
  FitQuadToTarget(fitted, PictureSize(), w, h);
  fitted.ScaleToBackBuffer(w, h);
  gfx::SurfaceDesc backBuffer;
  GetBackBufferDesc(backBuffer);
  SceneView& view = *GetSceneView();
  view.scaleX = w > 0 ? static_cast<float>(backBuffer.width) / static_cast<float>(w) : 0.0f;
  view.scaleY = h > 0 ? static_cast<float>(backBuffer.height) / static_cast<float>(h) : 0.0f;
  view.quad = fitted;
  view.pictureWidth = picture.width;
  view.pictureHeight = picture.height;
}

void DS_2D_Light::SetFitMode(int mode) {
  fitMode = mode;
  camera.ApplyView(viewQuad, PictureSize(), mode, pushedView != 0);
  DS_2D_Light::SetViewQuad(viewQuad);
}

void DS_2D_Light::DrawBackground(void*) {
  gfx::Device* d = CurrentDevice();
  if (d == nullptr) return;
  SetViewProjection();
  if (RenderContext* context = RenderContextTlsSlot::Get()) {
    context->cameraOffsetTranslation = IdentityMatrix();
    context->SetWorldTransform(background.node.world);
  }
  d->SetTexture(0, background.texture.Get());
  if (!background.vertices.buffer) return;
  d->SetFVF(gfx::Fvf::Xyz | gfx::Fvf::Tex1);
  d->SetStreamSource(0, background.vertices.buffer.Get(), 0, 20);
  d->DrawPrimitive(background.primitiveType, 0, background.primitiveCount);
}

void DS_2D_Light::DrawFrame(const RuntimeObjectList& objects) {
  // The frame's draws take from one budget with the decisions of the slide (the slide show's
  // frame when it draws this one): the ground and the targets' switches are made whole, each
  // object's draws take what is left to them.
  const gfx::FrameDrawBudget::Frame budget(&budgetSlide_);
  const gfx::FrameDrawBudget::DrawsWhole ground;
  RuntimeObjectList walk;
  for (const DS_SafePtr<ZKW_RenderObj>& handle : objects) {
    auto* abObject = dynamic_cast<DS_ABObj*>(handle.Get());
    if (abObject != nullptr && abObject->ExpandForRender(&walk)) continue;
    walk.push_back(handle);
  }
  // The walk's last object is drawn first.
  std::vector<ZKW_RenderObj*> drawOrder;
  std::vector<PassNeeds> needs;
  for (size_t i = walk.size(); i-- > 0;) {
    if (ZKW_RenderObj* object = walk[i].Get()) {
      drawOrder.push_back(object);
      needs.push_back(PassNeeds::Of(*object));
    }
  }
  // Objects gone from the slide hold nothing of its budget.
  std::vector<gfx::FrameDrawBudget::ObjectId> ids;
  for (const ZKW_RenderObj* object : drawOrder)
    ids.push_back(object->Serial());
  budgetSlide_.KeepOnly(ids);
  AdmitWholeObjects(drawOrder, needs);
  // The targets are made only once a frame has readers. Without any size the renderer draws on
  // the frame; its readers read the picture itself.
  FramePlan plan =
      PlanFrame(needs, {NeedsOffscreenPass(), ShowsPicture()}, [this] { return MakeTargets(); });
  if (plan.beginsTargets) {
    ClearTarget(0x00000000);
    BeginTargets();
  }
  ClearTarget(plan.ground == FramePlan::Ground::kPicture ? 0xFF000000 : 0x00000000);
  DrawBackground(nullptr);
  frame_ = std::move(plan);
  RenderObjects(drawOrder, needs, frame_, frame_.readers);
}

void DS_2D_Light::AdmitWholeObjects(const std::vector<ZKW_RenderObj*>& drawOrder,
                                    std::vector<PassNeeds>& needs) {
  // Each is priced on the targets it will draw on, those of a frame in which all of them are
  // drawn, planned once for the first one the slide has not decided yet.
  std::optional<FramePlan> whole;
  for (size_t k = 0; k < drawOrder.size() && k < needs.size(); ++k) {
    ZKW_RenderObj& object = *drawOrder[k];
    if (!needs[k].drawn || !object.DrawnWholeOrNotAtAll()) continue;
    const bool admitted = gfx::FrameDrawBudget::Admits(object.Serial(), [&] {
      if (!whole) {
        whole = PlanFrame(needs, {NeedsOffscreenPass(), ShowsPicture()},
                          [this] { return MakeTargets(); });
        // What the frame's ground will take (the picture, and the targets laid on the frame)
        // is held first: the objects get what is left of the budget after it.
        gfx::FrameDrawBudget::Hold(gfx::FrameDrawBudget::kGround, PriceGround(*whole));
      }
      return PriceWhole(object, needs[k], whole->steps.at(k), whole->beginsTargets);
    });
    TellWhatTheBudgetTook(object, drawOrder.size() - k);
    if (admitted) continue;
    needs[k].drawn = false;
    needs[k].readers = 0;
  }
}

uint64_t DS_2D_Light::PriceGround(const FramePlan& plan) {
  if (plan.beginsTargets) BeginTargets();
  // The picture as every renderer lays it: a renderer's own ground may step as it draws (the
  // matrix code's glyphs), which a price must not do.
  const uint64_t price = gfx::FrameDrawBudget::Price([&] {
    DS_2D_Light::DrawBackground(nullptr);
    if (plan.beginsTargets) LayWhole(GetTargetTexture().Get());
  });
  if (plan.beginsTargets) EndTargets(false);
  return price;
}

uint64_t DS_2D_Light::PriceWhole(ZKW_RenderObj& object, const PassNeeds& needs,
                                 const PassStep& step, bool onTargets) {
  // Priced, the object draws as it will, and leaves the show as it was: what it draws of the
  // random sequence (an object a linked copy draws alone) is drawn again when it is drawn.
  const uint32_t random = crt_rand_state();
  if (onTargets) BeginTargets();
  const uint64_t price = gfx::FrameDrawBudget::Price([&] {
    object.Draw(*this);
    // The pass's own redraws for it: the picture it reads set aside, and what the switch made
    // for a reader through a copy lays on the target it leads to.
    const bool asideLaid = step.setsPictureBelowAside && !needs.readsCopy;
    const bool switchLaid = needs.readsCopy && !step.switches.empty() &&
                            step.switches.front().holds != TargetSwitch::Holds::kCleared;
    for (int laid = int(asideLaid) + int(switchLaid); laid > 0; --laid)
      LayWhole(GetTargetTexture().Get());
  });
  if (onTargets) EndTargets(false);
  crt_srand(random);
  return price;
}

void DS_2D_Light::TellWhatTheBudgetTook(const ZKW_RenderObj& object, size_t place) {
  using Cut = gfx::FrameDrawBudget::Cut;
  const std::optional<Cut> cut = gfx::FrameDrawBudget::TakeCut(object.Serial());
  gfx::FrameDrawBudget::Slide* slide = gfx::FrameDrawBudget::CurrentSlide();
  if (!cut || slide == nullptr) return;
  // Said once for the slide, however often it comes: its description outlives the object.
  const auto* abObject = dynamic_cast<const DS_ABObj*>(&object);
  const DS_ABObj_Constructor* description = abObject ? abObject->Description() : nullptr;
  if (!slide->FirstTelling(description != nullptr ? static_cast<const void*>(description)
                                                  : static_cast<const void*>(&object)))
    return;
  const bool brush =
      abObject != nullptr && abObject->GetObjectKind() == DS_ABObj_Constructor::kBrushKind;
  std::string line = slide->Name().empty() ? std::string() : slide->Name() + ": ";
  line += brush ? "the brush " : "the object ";
  line += description != nullptr && !description->name.empty()
              ? QuoteForLog(description->name)
              : "at place " + std::to_string(place) + " of the slide";
  const std::string budget =
      "the frame's budget of " + std::to_string(gfx::FrameDrawBudget::PerFrame()) + " units";
  switch (cut->kind) {
    case Cut::Kind::kLeftOut:
      line += " is left out: drawing it would cost " + std::to_string(cut->price) +
              " units a frame, and " + budget + " has " + std::to_string(cut->room) +
              " left for it";
      break;
    case Cut::Kind::kPieces:
      line += " draws only its first " + std::to_string(cut->made) +
              " triangles a frame: " + budget + " has no room for more";
      break;
    case Cut::Kind::kCopies:
      line += " draws " + (cut->made == 0 ? std::string("none") : std::to_string(cut->made)) +
              " of its " + std::to_string(cut->of) + " copies: " + budget + " has no room for more";
      break;
  }
  ReportError(line);
}

bool DS_2D_Light::MakeTargets() {
  if (!targets_.current) (void)CreateAtBackBufferMultiple(targets_);
  return static_cast<bool>(targets_.current);
}

void DS_2D_Light::RenderObjects(const std::vector<ZKW_RenderObj*>& drawOrder,
                                const std::vector<PassNeeds>& planned, const FramePlan& plan,
                                int count) {
  targetTexture_ = GetTargetTexture();
  replacing_ = false;
  pass_ = PassState{targets_.Begun() ? &targets_ : nullptr, nullptr, 0, std::nullopt};
  RenderContext* context = RenderContextTlsSlot::Get();
  gfx::Device* d = CurrentDevice();
  for (size_t k = 0; k < drawOrder.size() && k < plan.steps.size() && k < planned.size(); ++k) {
    ZKW_RenderObj& object = *drawOrder[k];
    const PassStep& step = plan.steps[k];
    const PassNeeds& needs = planned[k];
    const int readersBefore = count;
    if (step.splitsLayer) {
      SetPictureAside(true);
    } else if (step.setsPictureBelowAside) {
      // A reader through a copy switches before it draws: what it reads is what lies aside.
      if (needs.readsCopy) {
        if (targets_.Begun()) pass_.aside = targets_.currentIndex;
      } else {
        SetPictureAside(false);
      }
    }
    belowAlpha_ = step.readsAs;
    if (needs.drawn) {
      pass_.step = &step;
      pass_.nextSwitch = 0;
      // The object's draws take its share of the slide's budget. One drawn whole or not at all
      // (a brush) was admitted before the frame was planned, and its draws are made whole; so
      // are those of an object that reads the picture below, decided for the slide from its
      // first frame that reads: where a redraw were not made, its target would stay cleared.
      const gfx::FrameDrawBudget::ObjectDraws draws(object.Serial());
      const bool reads = gfx::FrameDrawBudget::ReadsBelow(object.Serial(), needs.readers > 0);
      const gfx::FrameDrawBudget::DrawsWhole whole(object.DrawnWholeOrNotAtAll() || reads);
      // The pass makes the switch of a reader through a copy.
      if (needs.readsCopy) SwitchTarget(&count);
      if (context != nullptr)
        context->cameraOffsetTranslation = context->ParallaxAt(DepthOf(object));
      {
        std::optional<CoverageWritten> coverage;
        if (step.writesCoverage) coverage.emplace(*this);
        object.Render(*this, &count);
      }
      TellWhatTheBudgetTook(object, drawOrder.size() - k);
      pass_.step = nullptr;
      replacing_ = false;
    }
    belowAlpha_ = BelowAlpha::kOpaque;
    CheckPictureBelowContract(object, needs.drawn, needs.readers, readersBefore - count);
    // Between objects the picture below is the slide's own.
    targetTexture_ = GetTargetTexture();
    if (d != nullptr) {
      d->SetRenderState(gfx::RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
      d->SetRenderState(gfx::RenderState::SrcBlend, gfx::Blend::SrcAlpha);
    }
  }
  pass_ = PassState{};
  // A reader that never switched must not leave the frame off screen.
  FinishTargets();
}
