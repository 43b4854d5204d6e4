#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/com_ref.h"
#include "core/link/builtin_pictures.h"
#include "core/link/ds_file_link.h"
#include "core/object/ds_iof_item.h"
#include "core/param/media_param.h"
#include "core/scene/ds_abobj_constructor.h"
#include "platform/gfx/effect/effect.h"
#include "platform/gfx/frame_draw_budget.h"
#include "player/device/drawing_state.h"
#include "player/render/color_quad_mesh.h"
#include "player/render/fit_mode.h"
#include "player/render/mesh_geometry.h"
#include "player/render/quad_corners.h"
#include "player/render/render_meshes.h"
#include "player/render/render_target_set.h"
#include "player/render/textured_screen_quad.h"
#include "player/resources/texture_ref.h"
#include "renderers/camera/dsm_camera.h"
#include "renderers/light/drawables.h"
#include "renderers/light/pass_plan.h"

// Marks the renderer role.
class DS_ABRender {};

// The slide renderer: every slide owns one, and every object of the slide draws through it. It
// draws the background picture, walks the objects last to first, owns the ping-pong render
// targets through which an object reads the picture drawn below it, keeps the view (the quad of
// the target into which the picture is fitted) and embeds the slide camera. Kinds post-process
// the whole picture by overriding a few operations and chaining to these.
class DS_2D_Light : public DS_ABRender, public DS_IOF_Item {
 public:
  static constexpr uint32_t kVersion = 3;

  // The background quad: four XYZ|TEX1 strip vertices with the picture's texture.
  struct BackgroundQuad : SimpleMesh {
    ComRef<gfx::Texture> texture;
  };

  DS_2D_Light();
  ~DS_2D_Light() override;
  DS_2D_Light(const DS_2D_Light&) = delete;
  DS_2D_Light& operator=(const DS_2D_Light&) = delete;

  // "DS_2D_Light" version 3: the background picture link, then the camera's record.
  bool Save(DS_IOF_Archive& archive) const override;
  // Version 1 stores nothing more, 2 the picture link, 3 also the camera (whatever class name
  // its record carries).
  void ReadBody(DS_IOF_Archive& archive, uint32_t version);

  // ---- views ----
  // Saves the render context's fit mode, the view quad and the pushed-view flag, then views
  // (0, 0)-(width, height) with `fitMode` until the matching PopView.
  virtual void PushView(uint32_t width, uint32_t height, int fitMode);
  // Restores what the last PushView saved; nothing when nothing is saved.
  virtual void PopView();

  // ---- draws (each sets the render context's view and projection and the drawable's world)
  // An effect given as null draws nothing.
  virtual void DrawIndexedTex(const IndexedMesh& mesh, gfx::Effect* effect);
  virtual void DrawTexWithEffect(const SimpleMesh& mesh, gfx::Effect* effect);
  // Quads first..first + count of a quad batch; without an effect, fixed-function blending of
  // texture and vertex colour.
  virtual void DrawIndexedMesh(const IndexedMesh& mesh, gfx::Effect* effect, uint32_t firstQuad,
                               uint32_t quadCount);
  virtual void DrawIndexedColorTex(const IndexedMesh& mesh, gfx::Effect* effect);
  // The part at each of its nodes, culled by the node's winding flag; a two-sided part twice.
  virtual void DrawFrameList(const MeshPart& part);
  // What DrawFrameList takes of the frame's draw budget, given node by node (twice for a node of
  // a two-sided part) to `priced`; nothing is drawn.
  using NodePrices = std::function<void(const TransformNode& node, uint64_t cost)>;
  void PriceFrameList(const MeshPart& part, const NodePrices& priced);
  virtual void DrawSpriteLayer(const SpriteLayer& layer);
  // The mesh at each child of its root, front faces then back faces.
  virtual void DrawFrameTree(const MeshGeometry& mesh);
  virtual void DrawCustom(CustomDrawable& drawable, void* argument);
  // A reader of the picture below calls it before it draws, once for each reader it announced
  // (NeedsPictureBelow): the picture drawn so far becomes the one GetTargetTextureSlot holds, and
  // drawing goes on where the frame's plan says (pass_plan.h), counting `readerCount` down.
  // Without a count the object is drawn alone (RenderAlone) and switches as that pass plans.
  virtual void SwitchTarget(int* readerCount);
  virtual void DrawIndexedColorTexBlend(const IndexedMesh& mesh, gfx::Effect* effect,
                                        gfx::EffectHandle technique, uint32_t primitiveCount);
  virtual void DrawWithEffect(const SimpleMesh& mesh, gfx::Effect* effect);

  // ---- what objects read ----
  // The slot of the picture below the object being drawn; the same address for the renderer's
  // life. Only the frame's pass changes what it holds.
  const ComRef<gfx::Texture>* GetTargetTextureSlot() const { return &targetTexture_; }
  virtual BackgroundQuad& GetBackgroundNode() { return background; }
  // Whether the target slot holds a picture below for glows to be laid on: every renderer has
  // one.
  virtual bool HasPictureBelow() const { return true; }
  // What the alpha of the picture the object being drawn reads (the target slot) holds, as the
  // frame's plan says (pass_plan.h).
  using BelowAlpha = ::BelowAlpha;
  BelowAlpha ReadsBelowAlpha() const { return belowAlpha_; }
  virtual uint32_t GetPictureWidth() const { return picture.width; }
  virtual uint32_t GetPictureHeight() const { return picture.height; }

  // ---- what the renderer declares of its frame (pass_plan.h) ----
  // It draws the whole frame off screen and lays the finished picture on the frame in Compose
  // (TakeOffscreenPicture).
  virtual bool NeedsOffscreenPass() const { return false; }
  // It shows its picture under the objects; one that does not starts its frame transparent.
  virtual bool ShowsPicture() const { return true; }
  // Its last pass works the finished offscreen picture over once more before it is laid on the
  // frame (ReworkOffscreenPicture).
  virtual bool ReworksOffscreenPicture() const { return false; }

  // ---- slide life ----
  // The device objects of the slide start: the background quad, the picture, the border bars.
  virtual void Prepare();
  // Default device state and the render targets after a device reset.
  virtual void ResetDeviceState();
  // Releases the render targets and the target texture and empties the view stacks.
  virtual void ReleaseDeviceObjects();
  // The frame: planned from what the renderer and `objects` declare (PlanFrame), then the
  // background and the objects from the last to the first, each as its step says.
  void DrawFrame(const RuntimeObjectList& objects);
  // What the frame's budget decided for the objects of the slide that shows: the slide show
  // starts it again when a slide starts.
  gfx::FrameDrawBudget::Slide& BudgetSlide() { return budgetSlide_; }
  // The final screen pass: the border bars. A renderer that draws off screen lays the finished
  // picture first.
  virtual void Compose(void* context);
  // Draws the background picture over what the frame's plan laid (the ground).
  virtual void DrawBackground(void* context);
  // The camera's frame at slide time t.
  virtual void Update(float t);
  // Stores the view (unless a pushed view is in force), applies it and publishes the
  // document's scene view.
  virtual void SetViewQuad(const QuadCorners& quad);
  virtual void SetFitMode(int mode);
  virtual bool IsCameraEnabled() const { return camera.IsEnabled(); }
  // Draws a screen-space colour quad over everything; nothing without one.
  virtual void DrawFadeOverlay(const ColorQuadMesh* overlay);
  virtual void DrawScreenQuad(const TexturedScreenQuad& quad);
  // The object pass of a planned frame: the objects of `drawOrder` (the first drawn first), as
  // `needs` planned them, with `readerCount` readers, each as its step of `plan` says. The
  // picture-below contract of each object is checked (picture_below_check.h).
  void RenderObjects(const std::vector<ZKW_RenderObj*>& drawOrder,
                     const std::vector<PassNeeds>& needs, const FramePlan& plan, int readerCount);

  // What a linked copy's object drawn alone left: the object premultiplied by what it covers,
  // that coverage as alpha, and the ground it was drawn over (none by coverage). Both empty when
  // no targets could be lent.
  struct AloneDrawing {
    ComRef<gfx::Texture> drawn;
    ComRef<gfx::Texture> ground;
  };
  // Draws `object` (none: nothing) alone into targets the renderer lends, cleared to transparent
  // black and viewed whole with fit mode 3, as PlanAlone plans it for `how`. Over the ground
  // (kOverGround) `drawGround` first draws what the object lies on where the copy lands, into
  // the target that keeps the ground and into the one the object draws into, so that an object
  // that reads the picture below it (a glow that screens or dodges it) is drawn over the picture
  // its copy lands on. The slide's targets, its picture below and its blend are left as they are.
  AloneDrawing RenderAlone(ZKW_RenderObj* object, LinkedCopyDraw how,
                           const std::function<void()>& drawGround = nullptr);

  // Targets of the frame's offscreen size that the renderer lends an object for passes of its
  // own while it draws (the blur's, a linked copy's object drawn alone): drawing goes into them
  // between Begin and End, each pass on a target cleared to transparent and viewed whole. A loan
  // inside a loan takes a set of its own. Empty when no set can be made.
  class TargetLoan {
   public:
    TargetLoan() = default;
    TargetLoan(TargetLoan&& other) noexcept;
    TargetLoan& operator=(TargetLoan&&) = delete;
    TargetLoan(const TargetLoan&) = delete;
    ~TargetLoan();
    explicit operator bool() const { return set_ != nullptr; }
    uint32_t Width() const { return set_->width; }
    uint32_t Height() const { return set_->height; }
    // Drawing goes into the first target, cleared.
    void Begin();
    // Drawing goes on in the next target, cleared; answers the one drawn before.
    ComRef<gfx::Texture> Next();
    // Drawing goes back where it went before Begin, in the view it had; answers the target drawn
    // last.
    ComRef<gfx::Texture> End();

   private:
    friend class DS_2D_Light;
    TargetLoan(DS_2D_Light* renderer, RenderTargetSet* set) : renderer_(renderer), set_(set) {}
    DS_2D_Light* renderer_ = nullptr;
    RenderTargetSet* set_ = nullptr;
  };
  // A set of targets to draw in, or none when kMostLoans are in force already (each holds
  // targets of the frame's offscreen size) or no set can be made.
  TargetLoan LendTargets();
  // Loans inside loans (a blur inside a linked copy's object, a copy of a copy) past this many
  // are refused.
  static constexpr size_t kMostLoans = 4;

  // The plain renderer covers no rectangle of its own.
  virtual bool AppendScreenRects(std::vector<ScreenRect>& rects) {
    (void)rects;
    return false;
  }
  virtual bool EnableCamera(bool on);
  // Reloads the picture, rebuilds the background quad, resizes the camera frame, re-sets the
  // view.
  virtual void RefreshView();
  // The background picture's texture (what lies below before any object has drawn).
  virtual ComRef<gfx::Texture> GetTargetTexture();

  // A world-space colour quad with the transforms in force.
  void DrawColorQuad(const ColorQuadMesh& quad);
  // Drops the targets after a reset: the next frame with readers makes them (MakeTargets).
  void CreateTargets();
  // Makes the offscreen targets at n, n - 1, ... 1 times the back buffer's size, the first that
  // can be made, when there are none; whether they are there.
  bool MakeTargets();
  // Releases the render targets, those it lends and the target texture (not while a pass draws
  // into them): a slide that stops showing holds no full-screen targets.
  void ReleaseTargets();
  // The slide's offscreen targets, for looking at.
  const RenderTargetSet& Targets() const { return targets_; }
  // The plan of the last frame drawn.
  const FramePlan& LastPlan() const { return frame_; }
  // Whether the draws of the object being drawn replace what the target holds, as its switch
  // planned (a brush given a cleared target draws the picture there whole).
  bool DrawsReplacing() const { return replacing_; }

  Size PictureSize() const { return {picture.width, picture.height}; }

  DS_ImageFileLink backgroundLink = BuiltinPicture(kDefaultBackgroundPicture);
  DSM_Camera camera;
  BackgroundQuad background;
  TextureRef picture;
  int fitMode = kFitInside;
  std::vector<std::unique_ptr<MediaControl>> ownedControls;
  QuadCorners viewQuad;
  uint8_t pushedView = 0;
  // What PushView saved, popped by PopView.
  std::vector<uint8_t> savedFlags;
  std::vector<int> savedFits;
  std::vector<QuadCorners> savedViews;
  // What BeginTargets saved, popped by EndTargets: a nesting of its own, so that each pass ends
  // in the view it began in whatever views were pushed meanwhile. A view pushed inside the pass
  // and still open when it ends is popped back into the frame's view and fit mode.
  struct SavedTargetView {
    QuadCorners view;
    size_t pushDepth;  // the views pushed when the pass began
  };
  std::vector<SavedTargetView> savedTargetViews;

 protected:
  // The finished picture of a frame drawn off screen, taken off the targets as the frame's plan
  // says (reworked first when the renderer asks for it), and the picture below from then on;
  // none when the frame was not drawn off screen. Offscreen renderers lay it in their Compose.
  ComRef<gfx::Texture> TakeOffscreenPicture();
  // Works `drawn`, the finished offscreen picture, over into a cleared target of the set
  // (ReworksOffscreenPicture). Nothing in the base.
  virtual void ReworkOffscreenPicture(const ComRef<gfx::Texture>& drawn) { (void)drawn; }
  // The draws that honour the pass's blend take source ONE, destination ZERO while the object
  // being drawn replaces what its target holds.
  void ApplyBlendOverrides();
  // Sets view and projection of the render context.
  void SetViewProjection();
  // Draws `texture` with the background quad over the current target, at the picture's depth,
  // with the blend in force.
  void DrawWithBackgroundQuad(gfx::Texture* texture);
  // Takes the first frame of the background picture from the document and places the
  // background quad on it.
  void LoadPicture();
  // Redirects drawing into the offscreen targets, viewed whole with fit mode 3; nothing when
  // there are no targets.
  void BeginTargets();
  // Back to the frame and its view (cleared to 0x00FFFFFF when asked); nothing but the answer
  // when no targets are begun.
  ComRef<gfx::Texture>* EndTargets(bool clear);

 private:
  // Where the pass in progress draws: the set it switches in (none: everything on the frame),
  // the object's step and its next switch, and the index of the target whose picture is set
  // aside.
  struct PassState {
    RenderTargetSet* set = nullptr;
    const PassStep* step = nullptr;
    size_t nextSwitch = 0;
    std::optional<int> aside;
  };
  // Carries out one switch of the pass in progress; what the target drawn on from then holds,
  // none when nothing was redirected.
  std::optional<TargetSwitch::Holds> CarryOut(const TargetSwitch& change);
  // Decides, for each object drawn whole or not at all (a brush) that the slide has not decided
  // on yet, whether the frame's budget takes it in the slide, from what it will draw; plans out
  // of the frame each one it leaves out, its switches and layers with it.
  void AdmitWholeObjects(const std::vector<ZKW_RenderObj*>& drawOrder,
                         std::vector<PassNeeds>& needs);
  // What the ground of a frame planned as `plan` costs: the picture, and the targets laid on the
  // frame when it draws off screen.
  uint64_t PriceGround(const FramePlan& plan);
  // What `object`'s draws cost as `step` of the frame draws it, the pass's redraws for it
  // included, priced on the offscreen targets when they are begun (`onTargets`).
  uint64_t PriceWhole(ZKW_RenderObj& object, const PassNeeds& needs, const PassStep& step,
                      bool onTargets);
  // Writes the line of what the frame's budget took from `object` (at `place` of the slide's
  // objects) the first time it does in the slide.
  void TellWhatTheBudgetTook(const ZKW_RenderObj& object, size_t place);
  // The picture drawn so far goes aside and drawing goes on in another target: cleared for a
  // layer, or holding that picture.
  void SetPictureAside(bool layer);
  // `texture` drawn whole over the current target, replacing what it holds, or `over` it by its
  // alpha (premultiplied colour).
  void LayWhole(gfx::Texture* texture, bool over = false);
  // The targets are still begun after an object pass whose last reader never switched: they
  // are ended and the picture drawn off screen is shown.
  void FinishTargets();
  // The targets of `set` other than `a` and `b`: the first of them.
  static int FreeIndex(int a, std::optional<int> b);

  // While it lives, what is drawn in the renderer's view as it stands writes alpha as its
  // coverage (AlphaBlend::kCoverage): a layer split off for a copy, the set an object is drawn
  // alone into. Views an object pushes inside it for surfaces of their own blend alpha as the
  // device's own; the states it found come back when it ends.
  class CoverageWritten {
   public:
    explicit CoverageWritten(DS_2D_Light& renderer);
    ~CoverageWritten();
    CoverageWritten(const CoverageWritten&) = delete;
    CoverageWritten& operator=(const CoverageWritten&) = delete;

   private:
    DS_2D_Light& renderer_;
    AlphaWritten alpha_;
    std::optional<size_t> outerDepth_;
  };
  // Coverage alpha at the view depth of the innermost CoverageWritten, the device's own in views
  // pushed inside it; nothing without one.
  void ApplyCoverageAlpha();

  RenderTargetSet targets_;
  FramePlan frame_;
  PassState pass_;
  ComRef<gfx::Texture> targetTexture_;
  BelowAlpha belowAlpha_ = BelowAlpha::kOpaque;
  bool replacing_ = false;
  // The sets lent, by the depth of the loan, and the loans in force.
  std::vector<std::unique_ptr<RenderTargetSet>> lent_;
  size_t loans_ = 0;
  // The depth of the saved views at which drawing writes coverage (CoverageWritten).
  std::optional<size_t> coverageDepth_;
  // While PriceFrameList runs: where DrawFrameList gives its prices instead of drawing.
  const NodePrices* pricedNodes_ = nullptr;
  // What the frame's budget decided for the objects of the slide that shows.
  gfx::FrameDrawBudget::Slide budgetSlide_;
};

// Installs the renderer's entries of the scene services (SwitchTarget).
void InstallRendererServices();
