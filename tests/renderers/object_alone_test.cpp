// An object drawn alone into render targets the renderer lends: how its draws blend alpha there.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/frame_draw_budget.h"
#include "platform/gfx/lowered_budget.h"
#include "player/render/fit_mode.h"
#include "renderer_fixture.h"

namespace renderer_test {
namespace {

using gfx::RenderState;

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
    GetDeviceValues().targetScaleLimit = 1;  // lent targets of the frame's size
    StartSlideOn(renderer_, 64, 64, kBlue);
  }

  // An effect of one pass that adds a half-transparent white to the target; `writes` none
  // writes nothing.
  ComRef<gfx::Effect> AddingEffect(const char* writes = "Red | Green | Blue | Alpha") {
    return EffectFromText(
        std::string("#vornview effect 1\ntechnique Add {\n  pass { AlphaBlendEnable = True; "
                    "SrcBlend = SrcAlpha; DestBlend = One; ColorWriteEnable = ") +
        writes +
        "; Fragment = Half; }\n}\ncode fragment Half\nout vec4 color;\n"
        "void main() { color = vec4(1.0, 1.0, 1.0, 0.5); }\nendcode\n");
  }

  DS_2D_Light renderer_;
};

// In the target it is drawn into, what the object lays on covers it (alpha as coverage) and light
// it adds covers nothing, draw by draw and whatever way it draws (the renderer's draws or an
// effect's own passes); views it pushes for surfaces of its own blend alpha as the device's own.
// After it the device's alpha blend and the picture below are as they were.
TEST_F(ObjectAloneTest, LaidOnCoversAndAddedLightCoversNothing) {
  const ComRef<gfx::Effect> adding = AddingEffect(), unseen = AddingEffect("0");
  ScriptedSquare object;
  object.script = [&](DS_2D_Light& r) {
    // Half a white added over the whole picture, the red square laid on, then a draw that writes
    // nothing in a view of its own.
    r.DrawTexWithEffect(r.GetBackgroundNode(), adding.Get());
    r.DrawSpriteLayer(object.layer);
    r.PushView(8, 8, kFitWholeTarget);
    r.DrawTexWithEffect(r.GetBackgroundNode(), unseen.Get());
    r.PopView();
  };
  const ComRef<gfx::Texture> below = *renderer_.GetTargetTextureSlot();
  ClearLog();
  const DS_2D_Light::AloneDrawing alone =
      renderer_.RenderAlone(&object, LinkedCopyDraw::kByCoverage);
  ASSERT_TRUE(alone.drawn);
  EXPECT_FALSE(alone.ground) << "drawn by coverage, over no ground";

  std::vector<uint32_t> coverage;
  for (const gfx::FrameLogEntry& e : Log())
    if (e.kind == gfx::FrameLogEntry::Kind::Draw)
      coverage.push_back(e.state.Get(RenderState::CoverageAlpha));
  EXPECT_EQ(coverage, (std::vector<uint32_t>{1, 1, 0})) << "coverage in its own view only";
  const std::vector<uint32_t> drawn = Pixels(alone.drawn.Get());
  const uint32_t inside = drawn[32 * 64 + 32], outside = drawn[4 * 64 + 4];
  EXPECT_EQ(inside >> 24, 0xFFu) << std::hex << inside;
  EXPECT_EQ(inside & 0xFFFFFF, 0xFF0000u) << std::hex << inside;
  EXPECT_EQ(outside >> 24, 0u) << "added light covers nothing: " << std::hex << outside;
  EXPECT_NEAR(double(Channel(outside, 8)), 128.0, 2.0)
      << "the light, added: " << std::hex << outside;

  EXPECT_EQ(device_->State().Get(RenderState::CoverageAlpha), 0u);
  EXPECT_EQ(device_->State().Get(RenderState::SeparateAlphaBlendEnable), 0u);
  EXPECT_EQ(renderer_.GetTargetTextureSlot()->Get(), below.Get());
}

// A linked copy is admitted whole at a price its object's draws are not part of: what the object
// draws for the copy takes only what the frame's budget has left, and the rest is left out, as
// any object's draws are; the copy's own clears and passes are made.
TEST_F(ObjectAloneTest, WhatTheObjectDrawsForACopyTakesOnlyWhatTheBudgetHasLeft) {
  constexpr int kDraws = 100, kRoom = 20;
  // Draws made whole where they are made (not in pieces, as a sprite layer's quads are).
  const ComRef<gfx::Effect> adding = AddingEffect();
  ScriptedSquare object;
  int draws = 0;
  object.script = [&](DS_2D_Light& r) {
    for (int i = 0; i < draws; ++i)
      r.DrawTexWithEffect(r.GetBackgroundNode(), adding.Get());
  };
  const auto drawnAlone = [&](uint64_t level) {
    const LoweredBudget lowered(level);
    gfx::FrameDrawBudget::Slide slide;
    slide.Restart("slide");
    const gfx::FrameDrawBudget::Frame frame(&slide);
    const gfx::FrameDrawBudget::ObjectDraws copy(7);
    const gfx::FrameDrawBudget::DrawsWhole whole;
    ClearLog();
    EXPECT_TRUE(renderer_.RenderAlone(&object, LinkedCopyDraw::kByCoverage).drawn);
    size_t made = 0;
    for (const gfx::FrameLogEntry& e : Log())
      made += e.kind == gfx::FrameLogEntry::Kind::Draw;
    return std::pair{made, gfx::FrameDrawBudget::ThisFrame().cost};
  };
  // What the copy costs without its object's draws, and what one of those costs.
  const uint64_t bare = drawnAlone(gfx::FrameDrawBudget::kPerFrame).second;
  draws = 1;
  const uint64_t one = drawnAlone(gfx::FrameDrawBudget::kPerFrame).second - bare;
  draws = kDraws;
  const auto [made, cost] = drawnAlone(bare + kRoom * one);
  EXPECT_GE(made, size_t(kRoom - 1));
  EXPECT_LE(made, size_t(kRoom)) << "of " << kDraws << " draws";
  EXPECT_LE(cost, bare + kRoom * one);
}

// Loans inside loans (a blur inside a linked copy's object, a copy of a copy) are made up to
// kMostLoans deep, each a set of targets of its own; past it none is made, and a copy's object is
// not drawn, until a loan ends.
TEST_F(ObjectAloneTest, LoansInsideLoansAreMadeKMostLoansDeep) {
  RedSquare object;
  std::vector<DS_2D_Light::TargetLoan> loans;
  loans.reserve(DS_2D_Light::kMostLoans);
  for (size_t depth = 1; depth <= DS_2D_Light::kMostLoans; ++depth) {
    ASSERT_TRUE(renderer_.RenderAlone(&object, LinkedCopyDraw::kByCoverage).drawn) << depth;
    loans.push_back(renderer_.LendTargets());
    ASSERT_TRUE(loans.back()) << depth;
  }
  EXPECT_FALSE(renderer_.LendTargets());
  EXPECT_FALSE(renderer_.RenderAlone(&object, LinkedCopyDraw::kByCoverage).drawn);
  loans.pop_back();
  EXPECT_TRUE(renderer_.RenderAlone(&object, LinkedCopyDraw::kByCoverage).drawn);
}

}  // namespace
}  // namespace renderer_test
