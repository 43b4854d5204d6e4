// The frame's draw budget on the player's shared ways of drawing many pieces in one draw: quad
// batches and ribbon meshes draw their first pieces at the budget; and every draw of a slide's
// frame, the renderer's last pass too, takes from the one budget.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/effect/effect.h"
#include "platform/gfx/frame_draw_budget.h"
#include "platform/gfx/lowered_budget.h"
#include "player/render/quad_blocks.h"
#include "player/render/sprite_array.h"
#include "player/support/scene_fixture.h"
#include "render_fixture.h"
#include "renderers/matrix_code/ds_matrix_code_light.h"

namespace render_test {
namespace {

using Budget = gfx::FrameDrawBudget;

// A quad batch of three blocks (16,384, 16,384 and 7,232 quads, all at one point: they fill no
// pixel) bound to the device, and the device's frame log of its draws.
class FrameDrawBudgetQuads : public RenderTest {
 protected:
  static constexpr uint32_t kQuads = 40000;

  void SetUp() override {
    RenderTest::SetUp();
    batch_.Reserve(kQuads);
    device_->EnableFrameLog(true);
  }

  // The draws the device was given since the last call.
  std::vector<gfx::FrameLogEntry> Draws() {
    std::vector<gfx::FrameLogEntry> draws;
    for (const gfx::FrameLogEntry& entry : device_->CurrentFrameLog())
      if (entry.kind == gfx::FrameLogEntry::Kind::Draw) draws.push_back(entry);
    device_->EnableFrameLog(false);
    device_->EnableFrameLog(true);
    return draws;
  }

  // Every quad of the batch as one object draws them; the draws the device was given.
  std::vector<gfx::FrameLogEntry> DrawAllQuads() {
    device_->SetIndices(batch_.indices.Get());
    device_->SetFVF(DX_V::PCT::kFvf);
    device_->SetStreamSource(0, batch_.vertices.buffer.Get(), 0, PCTSpriteArray::kStride);
    EXPECT_EQ(
        DrawIndexedQuads(*device_, batch_.primitiveType, batch_.vertices.count, 0, 2 * kQuads),
        gfx::kOk);
    return Draws();
  }

  PCTSpriteArray batch_;
};

// Three objects of the batch's quads in a frame whose budget holds the first whole and the first
// block and 1,000 quads of the second: the second object draws its first quads, block after
// block from the batch's start, the third none.
TEST_F(FrameDrawBudgetQuads, AnObjectAtTheBudgetDrawsItsFirstQuads) {
  // Quads that fill no pixel cost what dropped triangles do.
  const uint64_t whole = 3 * Budget::kPerDraw + 2 * kQuads * Budget::kPerDroppedTriangle;
  const LoweredBudget lowered(whole + Budget::CallCost(2 * 16384) + Budget::CallCost(2 * 1000));
  const Budget::Frame frame;
  const auto objectDraws = [&](Budget::ObjectId object) {
    const Budget::ObjectDraws by(object);
    return DrawAllQuads();
  };
  EXPECT_EQ(objectDraws(1).size(), 3u);
  const std::vector<gfx::FrameLogEntry> second = objectDraws(2);
  ASSERT_EQ(second.size(), 2u);
  for (size_t block = 0; block < 2; ++block) {
    EXPECT_EQ(second[block].baseVertex, int32_t(block * 65536)) << block;
    EXPECT_EQ(second[block].first, block * 6 * 16384) << block;
  }
  EXPECT_EQ(second[0].primitiveCount, 2u * 16384);
  EXPECT_EQ(second[1].primitiveCount, 2u * 1000);
  EXPECT_TRUE(objectDraws(3).empty()) << "the third object draws nothing";
  EXPECT_EQ(Budget::Left(), 0u);
}

// A ribbon (a batch that holds a mesh, drawn by the mesh's triangles through an effect) at the
// budget draws its first triangles: in each pass what the passes before it left.
TEST_F(FrameDrawBudgetQuads, ARibbonAtTheBudgetDrawsItsFirstTriangles) {
  gfx::ComPtr<gfx::Effect> effect;
  std::string errors;
  ASSERT_EQ(gfx::Effect::Create(device_.Get(), "two passes",
                                "#vornview effect 1\ntechnique Main { pass { } pass { } }\n",
                                effect.Put(), &errors),
            gfx::kOk)
      << errors;
  const LoweredBudget lowered(Budget::CallCost(150) + Budget::CallCost(7));
  const Budget::Frame frame;
  batch_.DrawMesh(effect.Get(), "Main", 150, false);
  const std::vector<gfx::FrameLogEntry> draws = Draws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].primitiveCount, 150u);
  EXPECT_EQ(draws[1].primitiveCount, 7u);
  for (const gfx::FrameLogEntry& draw : draws)
    EXPECT_EQ(draw.first, 0u) << "from the mesh's first triangle";
}

// A slide on the matrix code renderer whose glyphs lie over the objects, drawn by the renderer's
// last pass (Compose) after the objects' pass: the slide show's frame charges them with the
// rest, and at the budget they are the draws that are cut.
class SlideFrameBudget : public scene_test::SceneTest {};

TEST_F(SlideFrameBudget, TheRenderersLastPassTakesFromTheFramesBudget) {
  ProjectBuilder project;
  DS_SlideContainer& slide = project.AddSlide(0.0f, 60.0f, 1.0f, u"DS_MatrixCodeLight");
  auto* renderer = dynamic_cast<DS_MatrixCodeLight*>(ProjectBuilder::RendererOf(slide));
  ASSERT_NE(renderer, nullptr);
  renderer->backgroundLink =
      project.StorePicture(u"slide.png", scene_test::SolidPng(0xFF000080, 64, 32));
  renderer->glyphLink =
      project.StorePicture(u"glyphs.png", scene_test::SolidPng(0xFFFFFFFF, 8, 32));
  renderer->layer.SetValue(1);
  renderer->cellSize.SetValue(4);
  renderer->density.SetValue(100);
  DS_SlideShow_Light& scene = Play(project.Write());
  device_->EnableFrameLog(true);
  const auto glyphDraws = [&] {
    std::vector<gfx::FrameLogEntry> glyphs;
    for (const gfx::FrameLogEntry& entry : device_->CurrentFrameLog())
      if (entry.kind == gfx::FrameLogEntry::Kind::Draw && entry.indexed && entry.stride == 24)
        glyphs.push_back(entry);
    return glyphs;
  };
  const auto frame = [&](double t) {
    device_->EnableFrameLog(false);
    device_->EnableFrameLog(true);
    Frame(t);
    uint64_t charged = 0;
    for (const gfx::FrameLogEntry& entry : device_->CurrentFrameLog())
      charged += entry.cost;
    EXPECT_EQ(charged, Budget::LastFrame().cost) << "every draw of the frame charged";
    return glyphDraws();
  };
  // Drops of glyphs run down the grid until most cells show one.
  double t = 0;
  for (int k = 0; k < 60; ++k)
    (void)frame(t += 1.0 / 30);
  const std::vector<gfx::FrameLogEntry> whole = frame(t += 1.0 / 30);
  ASSERT_EQ(whole.size(), 1u);
  ASSERT_GE(whole[0].primitiveCount, 8u);
  ASSERT_GT(whole[0].cost, Budget::CallCost(whole[0].primitiveCount)) << "glyphs that show";
  // What the frame spent before the glyphs, and room for about half of them, from the slide's
  // start: what the glyphs held of the budget is theirs for the rest of the slide.
  const uint64_t before = Budget::LastFrame().cost - whole[0].cost;
  const LoweredBudget lowered(before + whole[0].cost / 2);
  scene.currentSlide->renderer->BudgetSlide().Restart("again");
  const std::vector<gfx::FrameLogEntry> cut = frame(t += 1.0 / 30);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_LT(cut[0].primitiveCount, whole[0].primitiveCount) << "the glyphs past the budget";
  EXPECT_GE(cut[0].primitiveCount, 2u);
  EXPECT_EQ(cut[0].primitiveCount % 2, 0u) << "whole glyphs";
  EXPECT_TRUE(Budget::LastFrame().cut);
}

}  // namespace
}  // namespace render_test
