#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class ZKW_RenderObj;

// The plan of a slide's frame: the one place that decides, from what the renderer and each object
// declare, whether the frame is drawn off screen, what the background lays first, which target
// each object draws into and what that target holds, what each object reads as the picture below
// and how the alpha of that picture is to be read, how its draws blend, and how the frame leaves
// the targets. DS_2D_Light carries the plan out and decides nothing of its own; no object chooses
// a clear, a target or a blend of the pass.
//
// What an object can declare (PassNeeds::Of asks the object):
//  - it reads the picture below by switching the target itself while it draws (glows that screen
//    or dodge the picture, multiply lines, brushes of mode 1): `readers` switches, after each of
//    which it redraws the whole picture it reads;
//  - such a redraw replaces what the target holds (brushes): `redrawsWhole`;
//  - it reads what was drawn right below it apart, through a target copy (brushes of mode 2):
//    the object right below such a reader is drawn on a layer of its own, cleared to transparent,
//    and the reader lays what it makes of that layer over the picture set aside below it.
// How an object blends its draws (opaque, alpha, additive) changes no pass: a layer holds colour
// premultiplied by what covers it and alpha as that coverage, and added light, which covers
// nothing, stays in the colour beyond the alpha. The readers take such light as what it is, light
// laid over the picture below (Straight and Covering in effects/picture_below.part), so that an
// additive object is recoloured, lit or moved in a copy reader's mask as an opaque one is, and
// drawn back by addition. An object whose blend reads the picture below (screen, colour dodge,
// multiply) declares a reader, and lies on no layer of its own: a copy reader right above it
// reads the whole picture drawn so far, and the picture below that object is set aside for it.

// What the alpha of the picture an object reads below holds.
//  - kOpaque: nothing; the picture covers the whole target.
//  - kLayer: straight colour with its coverage in alpha. No pass reads it; a brush that keeps
//    such a picture in targets it is lent (the blur) tells its effect so.
//  - kPremultiplied: a layer: what was drawn right below a copy reader on a target cleared to
//    transparent, colour premultiplied by its coverage, the coverage in alpha and added light in
//    the colour beyond it; or what a copy reader drew of a layer over a cleared target for the
//    next copy reader.
enum class BelowAlpha { kOpaque = 0, kLayer = 1, kPremultiplied = 2 };

// What one object of the frame declares.
struct PassNeeds {
  // Only objects that are drawn (active) take part; the others are still asked whether they read
  // through a target copy, as the pass looks past such objects only.
  bool drawn = true;
  // How many times it switches the target while drawn (NeedsPictureBelow): a reader through a
  // target copy counts the switch the pass makes for it.
  int readers = 0;
  // It reads the picture drawn right below it through a target copy (NeedsTargetCopy).
  bool readsCopy = false;
  // What it draws after a switch of its own replaces what the target holds (RedrawsPictureBelow).
  bool redrawsWhole = false;

  // The object's answers.
  static PassNeeds Of(const ZKW_RenderObj& object);
  friend bool operator==(const PassNeeds&, const PassNeeds&) = default;
};

// One switch of the target, which a reader makes itself or the pass makes for a reader through a
// copy: what was drawn so far becomes the picture the reader reads below, and drawing goes on
// where `to` says, in a target that holds what `holds` says.
struct TargetSwitch {
  enum class To : uint8_t {
    kNextTarget,  // another of the offscreen targets
    kFrame,       // the frame: the targets end (the frame's last reader)
    kStays,       // nowhere else: there are no targets, the reader reads the frame as it is
  };
  enum class Holds : uint8_t {
    kCleared,       // nothing: transparent (the frame: cleared too), the reader draws it all
    kPictureRead,   // the picture the reader reads, laid whole
    kPictureAside,  // the picture set aside below what the reader reads
  };
  To to = To::kStays;
  Holds holds = Holds::kCleared;
  // The reader's draws replace what the target holds (source one, destination zero).
  bool replaces = false;

  friend bool operator==(const TargetSwitch&, const TargetSwitch&) = default;
};

// What the pass does for one object, in the order it does it.
struct PassStep {
  // Before the object is drawn, the picture drawn so far goes aside and the object draws on a
  // target cleared to transparent: the layer of the copy reader drawn right after it.
  bool splitsLayer = false;
  // Its switches, in the order it makes them (the pass's own for a reader through a copy first).
  std::vector<TargetSwitch> switches;
  // Before it is drawn, the picture drawn so far goes aside, for the last of the readers through
  // a copy that come right after it to lay what they make over: the picture below this object
  // when it reads the picture below itself (it draws on on a copy of that picture), or the
  // picture the chain of copy readers it starts reads whole (no layer lies below it).
  bool setsPictureBelowAside = false;
  BelowAlpha readsAs = BelowAlpha::kOpaque;
  // Its draws write alpha as their coverage: it draws on a layer, or for the next copy reader.
  bool writesCoverage = false;

  friend bool operator==(const PassStep&, const PassStep&) = default;
};

// The whole frame.
struct FramePlan {
  // What the frame lays before the objects: the picture on opaque black, or nothing on
  // transparent black (a renderer that shows no picture).
  enum class Ground : uint8_t { kPicture, kTransparent };
  // How the frame leaves the offscreen targets.
  enum class Ending : uint8_t {
    kOnFrame,     // it never used them: everything was drawn on the frame
    kLastReader,  // the last reader's switch ends them and draws on the frame
    kLaidBack,    // the renderer lays the finished picture on the frame in its last pass
  };

  // The frame's reader count: the objects' switches, and one for a renderer's own offscreen pass.
  int readers = 0;
  // Drawing goes into the offscreen targets from the background on (the frame cleared first).
  bool beginsTargets = false;
  Ground ground = Ground::kPicture;
  Ending ending = Ending::kOnFrame;
  // One for each object of the draw order.
  std::vector<PassStep> steps;
};

// What the renderer declares of its frame.
struct RendererNeeds {
  // It draws the whole frame off screen and lays it on the frame itself (NeedsOffscreenPass).
  bool offscreenPass = false;
  // It shows its picture under the objects (ShowsPicture).
  bool showsPicture = true;
};

// The frame of `drawOrder` (the first object drawn first) on a renderer of `renderer`.
// `makeTargets` is asked only when the frame needs the offscreen targets, and answers whether
// they are there: without them nothing can be set aside, no layer is made and every reader reads
// the frame as it is.
FramePlan PlanFrame(std::span<const PassNeeds> drawOrder, RendererNeeds renderer,
                    const std::function<bool()>& makeTargets);

// How a linked copy (a background copy linked to a live object) shows that object. It draws the
// object alone into targets the renderer lends it (DS_2D_Light::RenderAlone) every frame.
enum class LinkedCopyDraw : uint8_t {
  // The object alone over a target cleared to transparent, laid over the picture by what it
  // covers (technique "Linked"). The copy reads no picture below. So too when no live object has
  // the link: the copy then shows nothing.
  kByCoverage,
  // The object reads the picture below it where it is drawn (a glow that screens or dodges it):
  // the copy reads the picture below too (its run-time object switches for it), draws the object
  // alone over the picture drawn so far taken from where the copy lands (technique "Landing"),
  // and redraws the picture with what the object changed of that ground added (technique
  // "LinkedFX"), so that screen and dodge act on the picture where the copy lands. A brush is no
  // such object: drawn alone it redraws the picture as it stands.
  kOverGround,
};
LinkedCopyDraw PlanLinkedCopy(const ZKW_RenderObj* linked);

// The pass of one object drawn alone for a linked copy, into a set of targets of which one keeps
// the ground where the copy lands: the object's switches (none when the copy shows it by
// coverage: it reads nothing below) each go to the set's other target, which is cleared. The
// object reads what it drew so far, laid over the ground or the cleared target.
PassStep PlanAlone(const PassNeeds& object, LinkedCopyDraw how);
