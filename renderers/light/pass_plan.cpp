#include "renderers/light/pass_plan.h"

#include "core/scene/ds_abobj.h"
#include "core/scene/zkw_render_obj.h"

PassNeeds PassNeeds::Of(const ZKW_RenderObj& object) {
  return {object.IsActive(), object.NeedsPictureBelow(), object.NeedsTargetCopy(),
          object.RedrawsPictureBelow()};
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

// A switch an object makes itself: it redraws the whole picture it reads, so a target of the set
// it is given is cleared (laying the picture there first would cost a draw of the whole target
// for every glow), and a brush's redraw replaces what it is given. On the frame, the picture it
// reads is laid first for a reader whose draws blend over it: what it leaves undrawn (a glow
// without its effect) shows that picture, not a cleared frame.
TargetSwitch OwnSwitch(const PassNeeds& object, TargetSwitch::To to) {
  const bool laid = to == TargetSwitch::To::kFrame && !object.redrawsWhole;
  return {to, laid ? TargetSwitch::Holds::kPictureRead : TargetSwitch::Holds::kCleared,
          object.redrawsWhole};
}

}  // namespace

FramePlan PlanFrame(std::span<const PassNeeds> drawOrder, RendererNeeds renderer,
                    const std::function<bool()>& makeTargets) {
  FramePlan plan;
  plan.ground =
      renderer.showsPicture ? FramePlan::Ground::kPicture : FramePlan::Ground::kTransparent;
  for (const PassNeeds& object : drawOrder)
    plan.readers += object.readers;
  if (renderer.offscreenPass) ++plan.readers;
  plan.beginsTargets = plan.readers > 0 && makeTargets && makeTargets();
  if (plan.beginsTargets)
    plan.ending =
        renderer.offscreenPass ? FramePlan::Ending::kLaidBack : FramePlan::Ending::kLastReader;
  const bool targets = plan.beginsTargets;

  plan.steps.resize(drawOrder.size());
  // The frame's switches so far: the last of the objects' ends the targets when the renderer
  // does not lay them back itself.
  int switches = 0;
  const int lastReader = plan.ending == FramePlan::Ending::kLastReader ? plan.readers : -1;
  // A layer is being drawn for the copy reader that comes next.
  bool layer = false;
  // The copy reader drawn last drew what it made of its layer on a cleared target, for the next.
  bool chained = false;
  // A picture is set aside for the copy readers that come next.
  bool aside = false;
  for (size_t k = 0; k < drawOrder.size(); ++k) {
    const PassNeeds& object = drawOrder[k];
    PassStep& step = plan.steps[k];
    const bool next = NextReadsCopy(drawOrder, k);
    const bool copy = object.readsCopy;
    if (object.readers == 0 && next && !copy && targets) {
      // An object that reads nothing below lies on a layer of its own under a copy reader. One
      // that reads the picture below lies on none: the reader reads the whole picture.
      step.splitsLayer = true;
      layer = true;
      aside = true;
    }
    if (!object.drawn) continue;
    // A reader with copy readers right after it and nothing aside for them: the picture below it
    // is what they lay what they make over.
    if (object.readers > 0 && next && !aside && targets) {
      step.setsPictureBelowAside = true;
      aside = true;
    }
    // A copy reader reads the layer below it, or what the copy reader before it drew of one.
    const bool readsLayer = copy && (layer || chained);
    step.readsAs = readsLayer ? BelowAlpha::kPremultiplied : BelowAlpha::kOpaque;
    // An object on a layer writes its coverage; a copy reader writes it when it draws for the
    // next, and the last lays what it makes over the picture aside.
    step.writesCoverage = copy ? next : layer;
    for (int i = 0; i < object.readers; ++i) {
      ++switches;
      const TargetSwitch::To to = !targets                 ? TargetSwitch::To::kStays
                                  : switches == lastReader ? TargetSwitch::To::kFrame
                                                           : TargetSwitch::To::kNextTarget;
      if (!copy || i > 0) {
        step.switches.push_back(OwnSwitch(object, to));
      } else if (next) {
        // What it makes of what it reads is the next copy reader's layer: on a cleared target.
        step.switches.push_back({to, TargetSwitch::Holds::kCleared, false});
      } else {
        // The last of the copy readers lays what it makes over the picture set aside below what
        // they read; without one, over what it reads (the picture alone lies below).
        step.switches.push_back(
            {to, aside ? TargetSwitch::Holds::kPictureAside : TargetSwitch::Holds::kPictureRead,
             false});
      }
    }
    if (copy) {
      layer = false;
      chained = next;
      if (!next) aside = false;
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

PassStep PlanAlone(const PassNeeds& object, LinkedCopyDraw how) {
  PassStep step;
  step.writesCoverage = true;
  if (how == LinkedCopyDraw::kOverGround && object.drawn) {
    for (int i = 0; i < object.readers; ++i)
      step.switches.push_back(OwnSwitch(object, TargetSwitch::To::kNextTarget));
  }
  return step;
}
