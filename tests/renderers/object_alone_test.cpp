// An object drawn alone into render targets of its caller's: how its draws blend alpha there.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "player/render/fit_mode.h"
#include "renderer_fixture.h"

namespace renderer_test {
namespace {

using gfx::Blend, gfx::RenderState;

// For this test only: an object whose drawing is the script it is given, with a one-quad sprite
// layer to draw.
class ScriptedSquare : public RedSquare {
 public:
  void Draw(DS_2D_Light& renderer) override { script(renderer); }
  std::function<void(DS_2D_Light&)> script;
};

class ObjectAloneTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    StartSlideOn(renderer_, 64, 64, kBlue);
    ASSERT_TRUE(into_.Create(64, 64));
  }

  // An effect of one pass that adds a half-transparent white to the target.
  ComRef<gfx::Effect> AddingEffect() {
    return EffectFromText(
        "#vornview effect 1\ntechnique Add {\n  pass { AlphaBlendEnable = True; SrcBlend = "
        "SrcAlpha; DestBlend = One; Fragment = Half; }\n}\ncode fragment Half\nout vec4 color;\n"
        "void main() { color = vec4(1.0, 1.0, 1.0, 0.5); }\nendcode\n");
  }

  DS_2D_Light renderer_;
  RenderTargetSet into_;
};

// In the target it is drawn into, what the object lays on becomes alpha as coverage and light it
// adds keeps the alpha below it, draw by draw, whatever came before; views it pushes for passes
// of its own draw by the device's own alpha blend. After it the device's alpha blend, the pass's
// render flags and the picture below are as they were.
TEST_F(ObjectAloneTest, LaidOnCoversAndAddedLightKeepsTheAlphaBelow) {
  const ComRef<gfx::Effect> adding = AddingEffect();
  const ComRef<gfx::Texture> second = MakeTexture(1, 1, {0xFFFFFFFF});
  ScriptedSquare object;
  object.script = [&](DS_2D_Light& r) {
    auto layer = [&](int blendMode) {
      object.layer.blendMode = blendMode;
      r.DrawSpriteLayer(object.layer);
    };
    r.DrawTexWithEffect(r.GetBackgroundNode(), adding.Get());
    layer(0);
    r.DrawIndexedColorTexBlend(object.layer.mesh, adding.Get(), "Add", 2);
    layer(0);
    layer(1);
    layer(0);
    // With a second picture the sprites are laid on, then that picture is added over them.
    object.layer.second = second.Get();
    layer(1);
    object.layer.second = nullptr;
    r.PushView(8, 8, kFitWholeTarget);
    layer(0);
    r.PopView();
    layer(0);
  };
  renderer_.renderFlags = DS_2D_Light::kLayerSplit;
  const ComRef<gfx::Texture> below = *renderer_.GetTargetTextureSlot();
  ClearLog();
  EXPECT_EQ(renderer_.RenderAlone(&object, into_), &into_.current);

  struct Alpha {
    uint32_t separate, source, destination;
  };
  const Alpha covers{1, Blend::One, Blend::InvSrcAlpha}, keeps{1, Blend::Zero, Blend::One};
  const std::vector<Alpha> expected = {keeps,  covers, keeps, covers,    keeps,
                                       covers, covers, keeps, {0, 0, 0}, covers};
  std::vector<Alpha> drawn;
  for (const gfx::FrameLogEntry& e : Log()) {
    if (e.kind != gfx::FrameLogEntry::Kind::Draw) continue;
    const uint32_t separate = e.state.Get(RenderState::SeparateAlphaBlendEnable);
    drawn.push_back({separate, separate != 0 ? e.state.Get(RenderState::SrcBlendAlpha) : 0,
                     separate != 0 ? e.state.Get(RenderState::DestBlendAlpha) : 0});
  }
  ASSERT_EQ(drawn.size(), expected.size());
  for (size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_EQ(drawn[i].separate, expected[i].separate) << "draw " << i;
    EXPECT_EQ(drawn[i].source, expected[i].source) << "draw " << i;
    EXPECT_EQ(drawn[i].destination, expected[i].destination) << "draw " << i;
  }

  EXPECT_EQ(device_->State().Get(RenderState::SeparateAlphaBlendEnable), 0u);
  EXPECT_EQ(device_->State().Get(RenderState::SrcBlendAlpha), Blend::One);
  EXPECT_EQ(device_->State().Get(RenderState::DestBlendAlpha), Blend::Zero);
  EXPECT_EQ(renderer_.renderFlags, DS_2D_Light::kLayerSplit);
  EXPECT_EQ(renderer_.GetTargetTextureSlot()->Get(), below.Get());
}

}  // namespace
}  // namespace renderer_test
