#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/ds_safe_ptr.h"
#include "core/object/ds_iof_item.h"
#include "core/param/media_param_t.h"
#include "core/scene/ds_abobj_constructor.h"
#include "core/scene/slide_tree_budget.h"
#include "core/zkw_string.h"

class DS_2D_Light;

// One slide of a scene: its timing (fade-in, hold, fade-out, whether it ends by itself), its
// renderer, made by class name, through which everything on the slide draws, and its scene
// objects. A slide is read in its saved form (object descriptions), which it keeps; Start makes
// the run-time objects from them when the slide is about to show, and Release lets them go when
// no coming slide needs it, so that what the objects hold for their copies follows the slides on
// screen and next. The scene root decides when the slide shows.
class DS_SlideContainer : public DS_IOF_Item {
 public:
  static constexpr uint32_t kVersion = 6;
  // The value of `mode` with which a slide stays until a jump leaves it.
  static constexpr int kStays = 1;

  DS_SlideContainer();
  ~DS_SlideContainer() override;
  DS_SlideContainer(const DS_SlideContainer&) = delete;
  DS_SlideContainer& operator=(const DS_SlideContainer&) = delete;

  // "DS_SlideContainer" version 6: timing, setting, name, the renderer's record, the object
  // descriptions and the extra ones, as read, whether the slide is made or not.
  bool Save(DS_IOF_Archive& archive) const override;
  // The device was lost: the objects' descriptions and the renderer drop their device objects.
  virtual void OnLostDevice();

  // Any version: 1 to 4 store whole seconds as UInt32 and no mode, 1 has no extra list, 3 to 5
  // carry a period (version 3 in seconds) that the objects' timelines take; a newer version
  // reads as 6. The node trees of the objects read share the slide's particle budget.
  void ReadBody(DS_IOF_Archive& archive, uint32_t version);

  // Makes the slide ready to show; nothing when it is: the renderer makes its device objects (the
  // first time only), and the saved descriptions make the run-time objects (those with the same
  // GUID share one), which take what they hold for their copies from the slide's budget
  // (slide_budget.h). The descriptions stay. What the objects ask of the document is the
  // slide's (AskingSlide).
  void Start();
  // Start in steps: makes the renderer, then the objects described and the extra objects, one
  // after the other, until `seconds` have passed (one at least); answers whether the slide is
  // made. A slide made so is as one that Start made; Start finishes one made in part.
  bool StartSome(double seconds);
  // Gives back what Start made of the objects: the run-time objects and extra objects go, with
  // every copy they hold; the descriptions and the renderer stay, and Start makes them again.
  void Release();
  // Whether Start has made the run-time objects and Release has not let them go.
  bool Started() const { return started_; }
  // Asks the document for what the renderer's picture and the objects will ask of it that takes
  // long to read, for this slide, without making them (DS_ABObj_Constructor::AskAhead); `holds`
  // keep it asked.
  void AskAhead(std::vector<std::shared_ptr<const void>>& holds) const;
  // Background, then `objects` from the last to the first, through the renderer.
  void RenderPass(const RuntimeObjectList& objects, int arg);
  void SetFitMode(int mode);
  // The extra objects, then the objects.
  void SetObjectsActive(bool active);
  // Its objects take their GUIDs' entries in the run-time object map back from those of a slide
  // made after it (DS_ABObj::TakeEntryBack): what the slide that shows finds by a GUID (a linked
  // copy's object, a group, a timeline's master) is its own, not the next slide's.
  void FindItsOwnObjectsFirst();

  // Whether the scene can show the slide: it has a renderer.
  bool Playable() const { return renderer.Get() != nullptr; }
  // What the slide's objects hold for their copies (slide_budget.h): all of it goes back when
  // the slide is released.
  const SlideBudget& Budget() const { return *budget_; }

  MediaParamT<int> mode{0};
  MediaParamT<float> fadeIn{1.0f};
  MediaParamT<float> fadeOut{1.0f};
  MediaParamT<float> hold{10.0f};
  // Kept and written back; the player gives it no meaning.
  MediaParamT<int> slideSetting{0};
  MediaParamTB<zkw_string> name;
  DS_SafePtr<DS_2D_Light> renderer;
  // Drawn, updated and asked on hover and click; empty while the slide is not made.
  RuntimeObjectList objects;
  // Updated and activated with the slide, never drawn by it; empty while the slide is not made.
  RuntimeObjectList extraObjects;
  std::vector<std::unique_ptr<DS_ABObj_Constructor>> savedObjects;
  std::vector<std::unique_ptr<DS_ABObj_Constructor>> savedExtraObjects;

 private:
  std::shared_ptr<SlideBudget> budget_ = std::make_shared<SlideBudget>();
  // The particles the node trees read for the slide hold together (slide_tree_budget.h), in
  // bytes taken from the slide's budget.
  std::shared_ptr<TreeParticleCount> treeParticles_ = std::make_shared<TreeParticleCount>(budget_);
  bool rendererPrepared_ = false;
  bool started_ = false;
  // Of a slide made in steps (StartSome): the descriptions made so far and the objects they made
  // by GUID, which the ones after them share.
  size_t madeUpTo_ = 0;
  RuntimeObjectsByGuid made_;
  // Its random sequence's state between steps (StartSome), and how far past the thread's it
  // starts.
  std::optional<uint32_t> makingRand_;
  static constexpr uint64_t kMakingRandOffset = uint64_t(1) << 31;
};

// The renderer's part of a slide's life, which the scene root and the slide do through these, and
// tests that draw as a slide draws call too.
// Once, at the slide's start: the renderer's device objects and picture, viewing a unit quad.
void PrepareSlideRenderer(DS_2D_Light& renderer);
// The renderer views the back buffer whole (nothing before the device has one).
void ViewBackBuffer(DS_2D_Light& renderer);
// Each time the slide comes to show: the back buffer viewed, the camera on, the slide's `objects`
// restarted as each asks (OnSlideRestart), the device state and the targets made anew.
void ShowSlide(DS_2D_Light& renderer, const RuntimeObjectList& objects);
// The slide's pass: the renderer's frame of `objects` (DS_2D_Light::DrawFrame), the background,
// then `objects` from the last to the first, as the frame's plan says.
void DrawSlidePass(DS_2D_Light& renderer, const RuntimeObjectList& objects);
