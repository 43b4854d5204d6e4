#pragma once

#include <cstdint>
#include <memory>

#include "core/guid.h"
#include "core/param/media_param_t.h"
#include "core/param/media_rectangle.h"
#include "renderers/brush/ds_fx_constructor.h"
#include "renderers/light/pass_plan.h"

// A shifted or mirrored copy of a picture through the mask: of the picture drawn so far, or,
// linked by GUID, of another live run-time object alone, drawn every frame into render targets
// the renderer lends (DS_2D_Light::RenderAlone). The offset is the rectangle's two further values
// in pixels; each flag adds a whole picture, which the effect's mirrored addressing turns into a
// mirror image.
//
// A linked copy shows only its object, not the picture below: drawn over a target cleared for it
// (modes 1 and 2) it would lose the slide. In every mode it lays its copy over the picture by what
// the object covers (technique "Linked"): the object is rendered alone, premultiplied, with its
// coverage in alpha. A copy of an object that reads the picture below it (a glow that screens or
// dodges the picture) reads it too, whatever its mode, as a brush of mode 1 (PlanLinkedCopy): its
// object is drawn alone over the picture drawn so far, taken from where the copy lands (the
// ground), so that the copy shows there what the object would show there; the copy then redraws
// the picture with what the object changed of the ground added ("LinkedFX"), so that the picture
// keeps its own sharpness where the object changes nothing. A copy that is already drawing its
// linked object (linked to itself, or to a copy that links back) draws nothing when it is reached
// again.
class DS_BackgroundCopy : public DS_FX_Constructor {
 public:
  static constexpr uint32_t kVersion = 2;

  // Effect glimres.dll #75.
  DS_BackgroundCopy();
  DS_BackgroundCopy(const DS_BackgroundCopy& other) = default;

  // "DS_BackgroundCopy" version 2: the rectangle, the vertical and horizontal flags, the source
  // GUID, then the "DS_FX_Constructor" record.
  bool Save(DS_IOF_Archive& archive) const override;
  // Version 1 holds no source: it copies the picture drawn so far.
  bool ReadBody(DS_IOF_Archive& archive, uint32_t version);

  // The source picture (for a link, its object drawn alone first), then "offset", the technique,
  // "mask_position", "Scale", "Mask", "Background" and one pass over the whole picture.
  void Draw(DS_2D_Light& canvas) override;
  // A copy of the picture drawn so far reads it as its mode says; a linked copy, whatever its mode,
  // by a switch when it shows its object over the ground where it lands (PlanLinkedCopy), else
  // not at all.
  BelowRead ReadsBelow() const override;
  bool KindFlag() const override { return true; }
  std::unique_ptr<DS_FX_Constructor> Clone() const override {
    return std::make_unique<DS_BackgroundCopy>(*this);
  }

  bool IsLinked() const { return !source.Value().IsNull(); }
  // How the linked copy shows its live object (pass_plan.h); by coverage when not linked.
  LinkedCopyDraw LinkedDraw() const;

  // Bounds stored only; the two further values are the offset in pixels (x, y).
  MediaRectangle rectangle;
  MediaParamT<int> verticalFlag{0};
  MediaParamT<int> horizontalFlag{0};
  // The run-time object copied; the null GUID copies the picture drawn so far.
  MediaParamT<GUID> source;

 private:
  bool drawing_ = false;
};
