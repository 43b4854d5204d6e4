#include "renderers/light/pass_plan.h"

#include "core/scene/ds_abobj.h"
#include "core/scene/zkw_render_obj.h"

PassNeeds PassNeeds::Of(const ZKW_RenderObj& object) {
  return {object.IsActive(), object.NeedsPictureBelow(), object.NeedsTargetCopy(),
          object.KeepsTargetCopy()};
}

namespace {

// Whether the object drawn next after `k` reads through a target copy: objects that are not
// drawn and would read through one are looked past, as they make no copy.
bool NextReadsCopy(std::span<const PassNeeds> drawOrder, size_t k) {
  for (size_t j = k + 1; j < drawOrder.size(); ++j) {
    const PassNeeds& next = drawOrder[j];
    if (!next.drawn && next.readsCopy) continue;
    return next.readsCopy;
  }
  return false;
}

}  // namespace

std::vector<PassStep> PlanObjectPass(std::span<const PassNeeds> drawOrder, bool targetsBegun) {
  std::vector<PassStep> plan(drawOrder.size());
  // A layer is being drawn for the copy reader that comes next.
  bool layer = false;
  // The copy reader drawn last drew what it made of its layer on a cleared target, for the next.
  bool chained = false;
  // The object drawn last keeps its target copy for the copy reader that comes next.
  bool kept = false;
  for (size_t k = 0; k < drawOrder.size(); ++k) {
    const PassNeeds& object = drawOrder[k];
    PassStep& step = plan[k];
    const bool next = NextReadsCopy(drawOrder, k);
    const bool copy = object.readsCopy;
    // A copy reader reads the layer below it, or what the copy reader before it drew of one.
    const bool readsLayer = copy && (layer || chained);
    if (object.readers == 0 && next && !copy) {
      // An object that reads nothing below lies on a layer of its own under a copy reader. One
      // that reads the picture below lies on none: the reader reads the whole picture.
      if (targetsBegun) {
        step.layer = PassStep::Layer::kSplit;
        layer = true;
      }
    } else if (layer && !next && copy) {
      step.layer = PassStep::Layer::kJoin;
      layer = false;
    }
    if (object.drawn) {
      step.readsAs = readsLayer ? BelowAlpha::kPremultiplied : BelowAlpha::kOpaque;
      step.switchesForCopy = copy;
      step.clearsForNext = copy && next;
      step.laysPictureFirst = targetsBegun && copy && !next && !readsLayer;
      step.sourceOne = copy && kept;
      step.writesCoverage = layer || (copy && next);
      chained = copy && next;
      kept = next && (copy || object.keepsCopy);
    }
    if (!next) {
      step.after = PassStep::PictureAfter::kSlidePicture;
    } else if (object.readers != 0 && !copy && !layer) {
      step.after = PassStep::PictureAfter::kBelowIt;
    } else {
      step.after = PassStep::PictureAfter::kAsLeft;
    }
  }
  return plan;
}

LinkedCopyDraw PlanLinkedCopy(const ZKW_RenderObj* linked) {
  if (linked == nullptr) return LinkedCopyDraw::kByCoverage;
  // A brush is asked nothing: copies linked to each other would ask each other without end.
  const auto* object = dynamic_cast<const DS_ABObj*>(linked);
  if (object != nullptr && object->GetObjectKind() == DS_ABObj_Constructor::kBrushKind)
    return LinkedCopyDraw::kByCoverage;
  return linked->NeedsPictureBelow() != 0 ? LinkedCopyDraw::kOverGround
                                          : LinkedCopyDraw::kByCoverage;
}
