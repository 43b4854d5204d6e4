// Targets the renderer lends objects for passes of their own, and one object drawn alone into
// them for a linked background copy, outside the slide's object pass.
#include <utility>

#include "core/scene/zkw_render_obj.h"
#include "platform/gfx/device.h"
#include "platform/gfx/frame_draw_budget.h"
#include "player/device/device_values.h"
#include "player/render/fit_mode.h"
#include "renderers/light/ds_2d_light.h"

namespace {

// The index of the lent set's target that keeps the ground of an object drawn alone.
constexpr int kGroundIndex = 2;

void ClearToTransparent() {
  if (gfx::Device* device = CurrentDevice())
    device->Clear(0, nullptr, gfx::ClearFlags::Target, 0x00000000, 1.0f, 0);
}

}  // namespace

DS_2D_Light::TargetLoan::TargetLoan(TargetLoan&& other) noexcept
    : renderer_(std::exchange(other.renderer_, nullptr)),
      set_(std::exchange(other.set_, nullptr)) {}

DS_2D_Light::TargetLoan::~TargetLoan() {
  if (set_ == nullptr) return;
  if (set_->Begun()) End();
  --renderer_->loans_;
}

void DS_2D_Light::TargetLoan::Begin() {
  set_->Begin();
  set_->Select(0);
  renderer_->PushView(set_->width, set_->height, kFitWholeTarget);
  ClearToTransparent();
}

ComRef<gfx::Texture> DS_2D_Light::TargetLoan::Next() {
  const ComRef<gfx::Texture> drawn = set_->current;
  set_->Select(set_->OtherIndex());
  ClearToTransparent();
  return drawn;
}

ComRef<gfx::Texture> DS_2D_Light::TargetLoan::End() {
  const ComRef<gfx::Texture> drawn = *set_->End(false);
  renderer_->PopView();
  return drawn;
}

DS_2D_Light::TargetLoan DS_2D_Light::LendTargets() {
  if (loans_ >= kMostLoans || CurrentDevice() == nullptr) return {};
  if (lent_.size() <= loans_) lent_.push_back(std::make_unique<RenderTargetSet>());
  RenderTargetSet& set = *lent_[loans_];
  if (!set.current && !CreateAtBackBufferMultiple(set)) return {};
  ++loans_;
  return TargetLoan(this, &set);
}

DS_2D_Light::AloneDrawing DS_2D_Light::RenderAlone(ZKW_RenderObj* object, LinkedCopyDraw how,
                                                   const std::function<void()>& drawGround) {
  AloneDrawing out;
  // A copy priced before it is drawn does not draw its object: an object may make what it draws
  // with the first time it draws (a surface it draws into), which only a draw made makes. What
  // the object draws for the copy is charged to the copy, and bounded as any object's draws are
  // (below).
  if (gfx::FrameDrawBudget::Pricing()) return out;
  TargetLoan loan = LendTargets();
  if (!loan) return out;
  RenderTargetSet& set = *loan.set_;
  loan.Begin();
  if (object != nullptr) {
    const PassStep step = PlanAlone(PassNeeds::Of(*object), how);
    const CoverageWritten coverage(*this);
    // The slide's pass, its picture below and its blend are the slide's; the object drawn alone
    // sees none of them.
    PassState alone{&set, &step, 0, std::nullopt};
    const PassState outer = std::exchange(pass_, alone);
    const BelowAlpha below = std::exchange(belowAlpha_, BelowAlpha::kOpaque);
    const bool replacing = std::exchange(replacing_, false);
    const ComRef<gfx::Texture> picture = targetTexture_;
    if (how == LinkedCopyDraw::kOverGround && drawGround) {
      // The ground is drawn where it is kept and where the object draws; the object's switches
      // leave the first as it is.
      const int drawnInto = set.currentIndex;
      set.Select(kGroundIndex);
      drawGround();
      set.Select(drawnInto);
      drawGround();
      pass_.aside = kGroundIndex;
      out.ground = set.textures[kGroundIndex];
    }
    {
      // The copy was admitted whole at a price without the object's draws: those take only what
      // no object holds, and are left out where that is spent, as any object's draws are.
      const gfx::FrameDrawBudget::DrawsWhole notWhole(false);
      object->Render(*this, nullptr);
    }
    targetTexture_ = picture;
    replacing_ = replacing;
    belowAlpha_ = below;
    pass_ = outer;
  }
  out.drawn = loan.End();
  return out;
}
