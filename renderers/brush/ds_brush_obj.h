#pragma once

#include <memory>

#include "core/scene/ds_abobj.h"
#include "renderers/brush/ds_fx_constructor.h"

// The run-time object of every brush: it owns the prepared copy of the brush that
// DS_FX_Constructor::CreateRuntimeObject made, hands it the object's time and its draws, and
// declares to the renderer's frame plan how the brush reads the picture below it (ReadsBelow): by
// a switch of the canvas's target that its Render makes before drawing, after which it redraws
// the whole picture, or through a target copy the pass sets aside for it. A brush that is not ready
// (it lacks its effect, or the device objects of its kind) draws nothing, so it reads nothing (it
// would leave the slide on a cleared target).
class DS_BrushObj : public DS_ABObj {
 public:
  explicit DS_BrushObj(std::unique_ptr<DS_FX_Constructor> brush);

  // The brush's Draw (which draws nothing while the brush is not ready).
  void Draw(DS_2D_Light& canvas) override;
  // A brush that reads by a switch first switches the canvas's target, counting `readerCount`
  // down; then Draw.
  void Render(DS_2D_Light& canvas, int* readerCount) override;
  // 1 for an active brush that reads the picture below, else 0.
  int NeedsPictureBelow() const override;
  // A ready brush that reads through a target copy, active or not.
  bool NeedsTargetCopy() const override;
  // A brush that reads by a switch redraws the whole picture it reads.
  bool RedrawsPictureBelow() const override;
  // A brush's passes make its picture only all together.
  bool DrawnWholeOrNotAtAll() const override { return true; }
  void SetTargetPoint(float x, float y, float z) override { brush_->SetTargetPoint(x, y, z); }
  // The brush's Tick with the object's local time.
  void Update(float localTime) override { brush_->Tick(localTime); }
  void ObjectHint(int hint, int /*extra*/) override { brush_->ObjectHint(hint); }
  int GetObjectKind() const override { return DS_ABObj_Constructor::kBrushKind; }
  bool KindFlag() const override { return brush_->KindFlag(); }

  DS_FX_Constructor& Brush() const { return *brush_; }

 private:
  // How the brush reads the picture below it, active or not: not at all while it is not ready.
  DS_FX_Constructor::BelowRead Reads() const;

  DS_FX_Constructor* brush_;  // the description, owned by DS_ABObj
};
