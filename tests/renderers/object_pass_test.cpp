#include <gtest/gtest.h>

#include "core/link/builtin_pictures.h"
#include "core/scene/ds_abobj.h"
#include "platform/gfx/frame_draw_budget.h"
#include "platform/gfx/lowered_budget.h"
#include "player/render/fit_mode.h"
#include "player/render/matrix_values.h"
#include "renderer_fixture.h"
#include "renderers/light/picture_below_check.h"

namespace renderer_test {
namespace {

constexpr uint32_t kPicture = 0xFF336699;

// A fake object that only counts: it reports readers and copies as told, switches through the
// base Render (unless told not to), and notes what it found when drawn.
class CountingObject : public ZKW_RenderObj {
 public:
  CountingObject(int below, bool copy = false, bool switches = true)
      : ZKW_RenderObj(nullptr), below_(below), copy_(copy), switches_(switches) {}

  void Update(float) override {}
  int NeedsPictureBelow() const override { return IsActive() ? below_ : 0; }
  bool NeedsTargetCopy() const override { return copy_; }
  void Render(DS_2D_Light& renderer, int* count) override {
    // Copy-needing objects are switched by the pass; readers switch through the base.
    if (switches_ && !copy_) {
      ZKW_RenderObj::Render(renderer, count);
    } else {
      Draw(renderer);
    }
    countAfter = *count;
  }
  void Draw(DS_2D_Light& renderer) override {
    ++draws;
    replacing = renderer.DrawsReplacing();
    below = renderer.ReadsBelowAlpha();
    read = renderer.GetTargetTextureSlot()->Get();
    gfx::Device* device = CurrentDevice();
    gfx::ComPtr<gfx::Surface> surface;
    EXPECT_EQ(device->GetRenderTarget(0, surface.Put()), gfx::kOk);
    target = surface.Get();
    targetTexture = surface->Container();
    if (fill != 0) device->Clear(0, nullptr, gfx::ClearFlags::Target, fill, 1, 0);
    device->SetRenderState(gfx::RenderState::SrcBlend, gfx::Blend::One);
  }

  uint32_t fill = 0;
  int draws = 0;
  int countAfter = -1;
  bool replacing = false;
  BelowAlpha below = BelowAlpha::kOpaque;
  gfx::Texture* read = nullptr;
  gfx::Surface* target = nullptr;
  gfx::Texture* targetTexture = nullptr;

 private:
  int below_;
  bool copy_;
  bool switches_;
};

class PlainDescription : public DS_ABObj_Constructor {
 public:
  std::unique_ptr<ZKW_RenderObj> CreateRuntimeObject() override { return nullptr; }
};

// A run-time object at a depth that notes the camera-offset translation it is drawn with.
class DepthObject : public DS_ABObj {
 public:
  explicit DepthObject(unsigned depth) : DS_ABObj(std::make_unique<PlainDescription>()) {
    Description()->depth.SetValue(depth);
  }
  void Update(float) override {}
  void Draw(DS_2D_Light&) override { seen = RenderContextTlsSlot::Get()->cameraOffsetTranslation; }
  D3DXMATRIX seen;
};

template <class T>
DS_SafePtr<ZKW_RenderObj> Handle(T*& out, T* object) {
  out = object;
  return DS_SafePtr<ZKW_RenderObj>(std::unique_ptr<ZKW_RenderObj>(object));
}

// A renderer kind with an offscreen pass of its own, whose picture it lays on the frame in
// Compose.
class OffscreenKind : public DS_2D_Light {
 public:
  bool NeedsOffscreenPass() const override { return true; }
  void Compose(void* context) override {
    if (const ComRef<gfx::Texture> finished = TakeOffscreenPicture())
      DrawWithBackgroundQuad(finished.Get());
    DS_2D_Light::Compose(context);
  }
};

// The renderer's own target passes, for the tests of their views.
class TargetPasses : public DS_2D_Light {
 public:
  using DS_2D_Light::BeginTargets;
  using DS_2D_Light::EndTargets;
};

class ObjectPass : public RendererTest {
 protected:
  ObjectPass() : RendererTest(32, 32) {}

  void SetUp() override {
    RendererTest::SetUp();
    picture_ = ProvidePicture(BuiltinPicture(kDefaultBackgroundPicture), 32, 32, kPicture);
  }

  uint32_t Centre(gfx::Texture* texture) { return Pixels(texture)[16 * 32 + 16]; }

  gfx::Texture* picture_ = nullptr;
};

// Breaches of the picture-below contract, caught instead of ending the test program.
struct CapturedBreaches {
  CapturedBreaches() {
    previous = SetPictureBelowBreachHandler(
        [this](const std::string& message) { messages.push_back(message); });
  }
  ~CapturedBreaches() { SetPictureBelowBreachHandler(std::move(previous)); }
  std::vector<std::string> messages;
  PictureBelowBreachHandler previous;
};

TEST_F(ObjectPass, WithoutReadersEverythingDrawsOnTheBackBuffer) {
  DS_2D_Light renderer;
  StartSlide(renderer);
  CountingObject *a, *b;
  RuntimeObjectList objects{Handle(a, new CountingObject(0)), Handle(b, new CountingObject(0))};
  Frame(renderer, objects);
  EXPECT_EQ(b->target, BackBuffer());
  EXPECT_EQ(a->read, picture_);
  EXPECT_EQ(renderer.GetTargetTextureSlot()->Get(), picture_);
  EXPECT_EQ(BackBufferPixels()[16 * 32 + 16], kPicture);
  EXPECT_FALSE(renderer.DrawsReplacing());
  EXPECT_EQ(device_->State().Get(gfx::RenderState::SrcBlend), gfx::Blend::SrcAlpha)
      << "the pass resets the blend after every object";
}

TEST_F(ObjectPass, OneReaderReadsTheBackgroundDrawnOffScreen) {
  DS_2D_Light renderer;
  StartSlide(renderer);
  gfx::Texture* texture0 = renderer.Targets().textures[0].Get();
  CountingObject* reader;
  RuntimeObjectList objects{Handle(reader, new CountingObject(1))};
  Frame(renderer, objects);
  EXPECT_EQ(reader->target, BackBuffer());
  EXPECT_EQ(reader->read, texture0);
  EXPECT_EQ(reader->countAfter, 0);
  EXPECT_FALSE(reader->replacing) << "only a brush's redraw replaces what it is drawn over";
  EXPECT_EQ(Centre(texture0), kPicture);
  EXPECT_EQ(BackBufferPixels()[16 * 32 + 16], kPicture)
      << "restored, with the picture it reads laid for the reader to draw over";
  EXPECT_FALSE(renderer.Targets().Begun());
  EXPECT_TRUE(renderer.savedViews.empty());
}

TEST_F(ObjectPass, TwoReadersPingPong) {
  DS_2D_Light renderer;
  StartSlide(renderer);
  gfx::Texture* texture0 = renderer.Targets().textures[0].Get();
  gfx::Texture* texture1 = renderer.Targets().textures[1].Get();
  CountingObject *upper, *lower;
  RuntimeObjectList objects{Handle(upper, new CountingObject(1)),
                            Handle(lower, new CountingObject(1))};
  Frame(renderer, objects);
  EXPECT_EQ(lower->targetTexture, texture1);
  EXPECT_EQ(lower->read, texture0);
  EXPECT_EQ(lower->countAfter, 1);
  EXPECT_EQ(upper->target, BackBuffer());
  EXPECT_EQ(upper->read, texture1);
  EXPECT_EQ(upper->countAfter, 0);
}

TEST_F(ObjectPass, AKindWithItsOwnPassEndsTheTargetsInCompose) {
  OffscreenKind renderer;
  StartSlide(renderer);
  CountingObject* reader;
  RuntimeObjectList objects{Handle(reader, new CountingObject(1))};
  Frame(renderer, objects);
  EXPECT_EQ(reader->countAfter, 1) << "the reader only ping-pongs";
  EXPECT_EQ(reader->targetTexture, renderer.Targets().textures[1].Get());
  EXPECT_FALSE(renderer.Targets().Begun());
  EXPECT_TRUE(renderer.savedViews.empty());
}

TEST_F(ObjectPass, ACopyNeedingObjectGetsThePictureBelowItsLayer) {
  DS_2D_Light renderer;
  StartSlide(renderer);
  CountingObject *copier, *plain;
  RuntimeObjectList objects{Handle(copier, new CountingObject(1, true)),
                            Handle(plain, new CountingObject(0))};
  plain->fill = 0xFF00FF00;
  Frame(renderer, objects);
  EXPECT_NE(plain->target, BackBuffer());
  EXPECT_EQ(plain->below, BelowAlpha::kOpaque);
  EXPECT_EQ(copier->target, BackBuffer());
  ASSERT_NE(copier->read, nullptr);
  EXPECT_EQ(Centre(copier->read), 0xFF00FF00u) << "the copier reads the layer";
  EXPECT_EQ(copier->below, BelowAlpha::kPremultiplied) << "premultiplied, with its coverage";
  EXPECT_EQ(BackBufferPixels()[16 * 32 + 16], kPicture) << "the picture below the layer";
}

// Two readers that redraw the picture they read, in a frame whose budget the picture itself takes:
// their redraws are made all the same, as a reader's cleared target would show where one is not.
TEST_F(ObjectPass, ReadersRedrawThePictureWhateverTheBudgetLeaves) {
  DS_2D_Light renderer;
  StartSlide(renderer);
  const ComRef<gfx::Effect> effect = MakeEffect();
  const RuntimeObjectList objects{
      DS_SafePtr<ZKW_RenderObj>(std::make_unique<PictureReader>(effect.Get())),
      DS_SafePtr<ZKW_RenderObj>(std::make_unique<PictureReader>(effect.Get()))};
  {
    const LoweredBudget lowered(1);
    Frame(renderer, objects);
  }
  EXPECT_EQ(BackBufferPixels()[16 * 32 + 16], kPicture);
}

TEST_F(ObjectPass, DepthGivesParallax) {
  DS_2D_Light renderer;
  StartSlide(renderer);
  Context().cameraOffset = D3DXVECTOR3(10, 20, 0);
  struct Case {
    unsigned depth;
    float f;
  } cases[] = {{50, 1}, {100, 0}, {200, -0.5f}, {0, 0}};
  for (const Case& c : cases) {
    DepthObject* object;
    RuntimeObjectList objects{Handle(object, new DepthObject(c.depth))};
    Frame(renderer, objects);
    EXPECT_EQ(object->seen, TranslationMatrix(10 * c.f, 20 * c.f, 0)) << c.depth;
  }
}

// The picture below a layer is the whole frame drawn so far: the last reader puts it back
// unmoved, whatever depth the object drawn before it had while the camera moves.
TEST_F(ObjectPass, ThePictureBelowALayerComesBackWithoutParallax) {
  DS_2D_Light renderer;
  StartSlide(renderer);
  Context().cameraActive = true;  // a camera that looks at the picture's centre
  Context().cameraOffset = D3DXVECTOR3(8, 0, 0);
  CountingObject* copier;
  DepthObject* near;
  RuntimeObjectList objects{Handle(copier, new CountingObject(1, true)),
                            Handle(near, new DepthObject(50))};
  Frame(renderer, objects);
  EXPECT_EQ(near->seen, TranslationMatrix(8, 0, 0));
  const auto px = BackBufferPixels();
  for (int x : {1, 16, 30})
    EXPECT_EQ(px[16 * 32 + x], kPicture) << x;
}

TEST_F(ObjectPass, AReaderThatNeverSwitchesDoesNotLoseTheFrame) {
  DS_2D_Light renderer;
  StartSlide(renderer);
  CountingObject* silent;
  RuntimeObjectList objects{Handle(silent, new CountingObject(1, false, false))};
  CapturedBreaches breaches;
  Frame(renderer, objects);
  EXPECT_EQ(breaches.messages.size(), 1u);
  EXPECT_FALSE(renderer.Targets().Begun());
  EXPECT_EQ(CurrentTarget(), BackBuffer());
  EXPECT_EQ(BackBufferPixels()[16 * 32 + 16], kPicture);

  // A switch outside a frame's pass only counts.
  int count = 1;
  renderer.SwitchTarget(&count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(CurrentTarget(), BackBuffer());
  EXPECT_EQ(BackBufferPixels()[16 * 32 + 16], kPicture);
}

// Without targets (none could be made) the pass draws straight on the frame: readers read the
// background picture, and the view, its stack and the fit mode are those of the frame, frame
// after frame.
TEST_F(ObjectPass, WithoutTargetsReadersDrawOnTheFrame) {
  for (bool offscreenKind : {false, true}) {
    SCOPED_TRACE(offscreenKind ? "kind with its own pass" : "plain renderer");
    std::unique_ptr<DS_2D_Light> renderer =
        offscreenKind ? std::make_unique<OffscreenKind>() : std::make_unique<DS_2D_Light>();
    GetDeviceValues().targetScaleLimit = 0;  // no size to make them at
    StartSlide(*renderer);
    ASSERT_FALSE(renderer->Targets().current);
    const float right = renderer->viewQuad.Right();
    for (int frame = 0; frame < 2; ++frame) {
      CountingObject *upper, *lower;
      RuntimeObjectList objects{Handle(upper, new CountingObject(1)),
                                Handle(lower, new CountingObject(1))};
      Frame(*renderer, objects);
      EXPECT_EQ(lower->target, BackBuffer());
      EXPECT_EQ(upper->target, BackBuffer());
      EXPECT_EQ(lower->read, picture_);
      EXPECT_TRUE(renderer->savedViews.empty());
      EXPECT_TRUE(renderer->savedTargetViews.empty());
      EXPECT_FLOAT_EQ(renderer->viewQuad.Right(), right);
      EXPECT_EQ(Context().fitMode, kFitInside);
      EXPECT_EQ(BackBufferPixels()[16 * 32 + 16], kPicture);
    }
    GetDeviceValues().targetScaleLimit = 3;
  }
}

TEST_F(ObjectPass, ViewsPushAndPop) {
  DS_2D_Light renderer;
  const QuadCorners before = renderer.viewQuad;
  renderer.PopView();
  EXPECT_EQ(renderer.viewQuad.Right(), before.Right());
  EXPECT_EQ(renderer.pushedView, 0);

  StartSlide(renderer);
  // The document's scene view follows the view.
  EXPECT_FLOAT_EQ(Doc().sceneView.scaleX, 1.0f);
  EXPECT_EQ(Doc().sceneView.pictureWidth, 32u);
  EXPECT_FLOAT_EQ(Doc().sceneView.quad.Right(), 32);

  const float right = renderer.viewQuad.Right();
  renderer.PushView(16, 8, kFitWholeTarget);
  EXPECT_EQ(renderer.pushedView, 1);
  EXPECT_FLOAT_EQ(renderer.viewQuad.Right(), 16);
  EXPECT_EQ(Context().fitMode, kFitWholeTarget);
  renderer.SetViewQuad(QuadCorners{});  // ignored while a view is pushed
  EXPECT_FLOAT_EQ(renderer.viewQuad.Right(), 16);
  renderer.PopView();
  EXPECT_EQ(renderer.pushedView, 0);
  EXPECT_FLOAT_EQ(renderer.viewQuad.Right(), right);
  EXPECT_EQ(Context().fitMode, kFitInside);
  EXPECT_TRUE(renderer.savedViews.empty());
}

// Target passes and pushed views keep their saved views apart: each restores its own, however
// the two nest.
TEST_F(ObjectPass, TargetPassesAndPushedViewsSaveTheirViewsApart) {
  TargetPasses renderer;
  StartSlide(renderer);
  const float frame = renderer.viewQuad.Right();
  const float targets = float(renderer.Targets().width);

  // A view pushed inside a target pass.
  renderer.BeginTargets();
  EXPECT_FLOAT_EQ(renderer.viewQuad.Right(), targets);
  renderer.PushView(16, 8, kFitWholeTarget);
  EXPECT_EQ(renderer.savedViews.size(), 1u);
  EXPECT_EQ(renderer.savedTargetViews.size(), 1u);
  renderer.PopView();
  EXPECT_FLOAT_EQ(renderer.viewQuad.Right(), targets);
  renderer.EndTargets(false);
  EXPECT_FLOAT_EQ(renderer.viewQuad.Right(), frame);

  // A target pass ended while a view is pushed goes back to the frame's view, not to the view
  // the push saved; the push, popped later, stays in the frame's view and fit.
  renderer.BeginTargets();
  renderer.PushView(16, 8, kFitWholeTarget);
  renderer.EndTargets(false);
  EXPECT_FLOAT_EQ(renderer.viewQuad.Right(), frame);
  EXPECT_TRUE(renderer.savedTargetViews.empty());
  EXPECT_EQ(renderer.savedViews.size(), 1u) << "the push is still open";
  renderer.PopView();
  EXPECT_TRUE(renderer.savedViews.empty());
  EXPECT_FLOAT_EQ(renderer.viewQuad.Right(), frame);
  EXPECT_EQ(Context().fitMode, kFitInside);

  // A pop with nothing pushed inside a target pass leaves the targets' view.
  renderer.BeginTargets();
  renderer.PopView();
  EXPECT_FLOAT_EQ(renderer.viewQuad.Right(), targets);
  renderer.EndTargets(false);
  EXPECT_FLOAT_EQ(renderer.viewQuad.Right(), frame);
}

// A run-time object with a named description that switches the target `switches` times
// while it announces `announced` readers.
class MiscountingObject : public DS_ABObj {
 public:
  MiscountingObject(int announced, int switches)
      : DS_ABObj(std::make_unique<PlainDescription>()), announced_(announced), switches_(switches) {
    Description()->name = u"Sparkles";
  }
  void Update(float) override {}
  int NeedsPictureBelow() const override { return announced_; }
  void Render(DS_2D_Light& renderer, int* count) override {
    for (int i = 0; i < switches_; ++i)
      renderer.SwitchTarget(count);
  }

 private:
  int announced_, switches_;
};

TEST_F(ObjectPass, ThePictureBelowCheckNamesAnObjectThatSwitchesOnceTooOften) {
  DS_2D_Light renderer;
  StartSlide(renderer);
  CapturedBreaches breaches;
  MiscountingObject *greedy, *fair;
  CountingObject* copier;
  RuntimeObjectList objects{Handle(greedy, new MiscountingObject(1, 2)),
                            Handle(fair, new MiscountingObject(1, 1)),
                            Handle(copier, new CountingObject(1, true))};
  Frame(renderer, objects);
  ASSERT_EQ(breaches.messages.size(), 1u) << "the pass's switch counts for the copier";
  const std::string& message = breaches.messages[0];
  EXPECT_NE(message.find("\"Sparkles\" (renderer_test::(anonymous namespace)::MiscountingObject)"),
            std::string::npos)
      << message;
  EXPECT_NE(message.find("announced 1 reader(s)"), std::string::npos) << message;
  EXPECT_NE(message.find("switched the target 2 time(s)"), std::string::npos) << message;

  // An object that is not drawn must announce nothing.
  breaches.messages.clear();
  MiscountingObject* hidden;
  RuntimeObjectList inactive{Handle(hidden, new MiscountingObject(1, 1))};
  hidden->SetActive(false);
  Frame(renderer, inactive);
  ASSERT_EQ(breaches.messages.size(), 1u);
  EXPECT_NE(breaches.messages[0].find("is not drawn but announced 1"), std::string::npos)
      << breaches.messages[0];
}

TEST_F(ObjectPass, ChangingThePictureLinkRefreshesTheView) {
  DS_2D_Light renderer;
  StartSlide(renderer);
  const ComRef<gfx::Texture>* slot = renderer.GetTargetTextureSlot();
  const DS_ImageFileLink wide(u"wide.dll", 7);
  ProvidePicture(wide, 64, 16, 0xFFFFFFFF);
  renderer.backgroundLink = wide;
  renderer.backgroundLink.NotifyChanged(nullptr);
  EXPECT_EQ(renderer.GetPictureWidth(), 64u);
  EXPECT_EQ(renderer.camera.frameWidth.Value(), 51u);
  EXPECT_EQ(Doc().sceneView.pictureWidth, 64u);
  EXPECT_FLOAT_EQ(Doc().sceneView.quad.Top(), 12);  // 64 x 16 fitted into 32 x 32
  EXPECT_EQ(renderer.GetTargetTextureSlot(), slot);
}

TEST_F(ObjectPass, TargetsAreMadeByAPassWithReadersAtTheLargestScaleThatCanBeMade) {
  DS_2D_Light renderer;
  StartSlide(renderer);
  renderer.ResetDeviceState();
  EXPECT_FALSE(renderer.Targets().current) << "a reset drops them; nothing has read since";
  CountingObject* reader;
  const RuntimeObjectList objects{Handle(reader, new CountingObject(1))};
  auto pass = [&] { Frame(renderer, objects); };
  pass();
  EXPECT_EQ(renderer.Targets().width, 96u) << "three times the back buffer";
  gfx::Caps caps;
  EXPECT_EQ(device_->GetDeviceCaps(&caps), gfx::kOk);
  // Twice this width is past the device's largest texture; once is not.
  const uint32_t wide = caps.maxTextureWidth / 2 + 1;
  GetDeviceValues().backBufferWidth = wide;
  GetDeviceValues().backBufferHeight = 1;
  renderer.ResetDeviceState();
  EXPECT_FALSE(renderer.Targets().current) << "the old size went with the reset";
  pass();
  EXPECT_EQ(renderer.Targets().width, wide);
  EXPECT_EQ(renderer.Targets().height, 1u);
  renderer.ReleaseDeviceObjects();
  EXPECT_FALSE(renderer.Targets().current);
  EXPECT_FALSE(*renderer.GetTargetTextureSlot());
}

}  // namespace
}  // namespace renderer_test
