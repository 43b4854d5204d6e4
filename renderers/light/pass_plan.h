#pragma once

#include <cstdint>
#include <span>
#include <vector>

class ZKW_RenderObj;

// The plan of a slide's object pass: the one place that decides, from what each object declares,
// which target each object draws into, what it reads as the picture below, how the alpha of that
// picture is to be read and how its draws blend. DS_2D_Light::RenderObjects carries the plan out
// and decides nothing of its own.
//
// What an object can declare (PassNeeds::Of asks the object):
//  - it reads the picture below by switching the target itself while it draws (glows that screen
//    or dodge the picture, multiply lines, brushes of mode 1): `readers` switches;
//  - it reads what was drawn right below it apart, through a target copy (brushes of mode 2):
//    the object right below such a reader is drawn on a layer of its own, cleared to transparent,
//    and the reader lays what it makes of that layer over the picture set aside below it;
//  - it keeps the target copy it was given (particle systems).
// How an object blends its draws (opaque, alpha, additive) changes no pass: a layer holds colour
// premultiplied by what covers it and alpha as that coverage, and added light, which covers
// nothing, stays in the colour beyond the alpha. The readers take such light as what it is, light
// laid over the picture below (Straight and Covering in effects/picture_below.part), so that an
// additive object is recoloured, lit or moved in a copy reader's mask as an opaque one is, and
// drawn back by addition. An object whose blend reads the picture below (screen, colour dodge,
// multiply) declares a reader, and lies on no layer of its own: a copy reader right above it
// reads the whole picture drawn so far.

// What the alpha of the picture an object reads below holds.
//  - kOpaque: nothing; the picture covers the whole target.
//  - kLayer: straight colour with its coverage in alpha. No pass reads it; a brush that keeps
//    such a picture in targets of its own (the blur) tells its effect so.
//  - kPremultiplied: a layer: what was drawn right below a copy reader on a target cleared to
//    transparent, colour premultiplied by its coverage, the coverage in alpha and added light in
//    the colour beyond it; or what a copy reader drew of a layer over a cleared target for the
//    next copy reader.
enum class BelowAlpha { kOpaque = 0, kLayer = 1, kPremultiplied = 2 };

// What one object of the pass declares.
struct PassNeeds {
  // Only objects that are drawn (active) take part; the others are still asked whether they read
  // through a target copy, as the pass looks past such objects only.
  bool drawn = true;
  // How many times it switches the target while drawn (NeedsPictureBelow): a reader through a
  // target copy counts the switch the pass makes for it.
  int readers = 0;
  // It reads the picture drawn right below it through a target copy (NeedsTargetCopy).
  bool readsCopy = false;
  // It keeps the target copy it was given (KeepsTargetCopy).
  bool keepsCopy = false;

  // The object's answers.
  static PassNeeds Of(const ZKW_RenderObj& object);
  friend bool operator==(const PassNeeds&, const PassNeeds&) = default;
};

// What the pass does for one object, in the order it does it.
struct PassStep {
  // Before the object is drawn.
  enum class Layer : uint8_t {
    kAsIs,
    // The picture drawn so far goes aside (the targets' spare) and the object draws on a target
    // cleared to transparent: the layer of the copy reader drawn right after it.
    kSplit,
    // The picture set aside comes back as the picture below: the copy reader over the layer lays
    // what it makes of the layer over it.
    kJoin,
  };
  // Which picture the objects after it read as the picture below.
  enum class PictureAfter : uint8_t {
    kSlidePicture,  // the slide's own picture: no reader through a copy comes next
    kBelowIt,       // what lay below it: it read the picture below and drew no layer
    kAsLeft,        // what its own switches left
  };

  Layer layer = Layer::kAsIs;
  // The pass switches the target for it once before it draws (it reads through a target copy).
  bool switchesForCopy = false;
  // That switch gives it a cleared target: it draws what it makes of the layer for the next copy
  // reader.
  bool clearsForNext = false;
  // That switch gives it a target that holds nothing of this frame (it reads no layer, and is
  // not the last reader, whose switch lays the picture below back on the frame): the picture
  // below is laid there first, so that what the reader leaves uncovered (an erase) shows the
  // picture below, not what the target held from before.
  bool laysPictureFirst = false;
  BelowAlpha readsAs = BelowAlpha::kOpaque;
  // Its draws write alpha as their coverage: it draws on a layer, or for the next copy reader.
  bool writesCoverage = false;
  // Its draws take source factor one: the object drawn before it kept its target copy.
  bool sourceOne = false;
  PictureAfter after = PictureAfter::kSlidePicture;

  friend bool operator==(const PassStep&, const PassStep&) = default;
};

// The steps of `drawOrder` (the first object drawn first). `targetsBegun`: the pass draws into
// the renderer's offscreen targets; without them there is nothing to set a picture aside in, and
// no layer is made.
std::vector<PassStep> PlanObjectPass(std::span<const PassNeeds> drawOrder, bool targetsBegun);

// How a linked copy (a background copy linked to a live object) shows that object. It draws the
// object alone into targets of its own (DS_2D_Light::RenderAlone) every frame.
enum class LinkedCopyDraw : uint8_t {
  // The object alone over a target cleared to transparent, laid over the picture by what it
  // covers (technique "Linked"). The copy reads no picture below. So too when no live object has
  // the link: the copy then shows nothing.
  kByCoverage,
  // The object reads the picture below it where it is drawn (a glow that screens or dodges it):
  // the copy reads the picture below too (its run-time object switches for it), draws the object
  // alone over the picture drawn so far taken from where the copy lands (technique "Landing", also
  // kept in the copy's spare target), and redraws the picture with what the object changed of that
  // ground added (technique "LinkedFX"), so that screen and dodge act on the picture where the copy
  // lands. A brush is no such object: drawn alone it redraws the picture as it stands.
  kOverGround,
};
LinkedCopyDraw PlanLinkedCopy(const ZKW_RenderObj* linked);
