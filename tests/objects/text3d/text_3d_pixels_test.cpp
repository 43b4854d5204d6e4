// The 3D text drawn with the fixed-function pipeline on a headless device.
#include <gtest/gtest.h>

#include "objects/text3d/glyph_fixture.h"
#include "objects/text3d/text3d_fixture.h"
#include "objects/text3d/zkw_3d_tex.h"
#include "platform/gfx/frame_draw_budget.h"
#include "platform/gfx/lowered_budget.h"
#include "platform/math/d3dx_math.h"

namespace text3d_test {
namespace {

// Renders 3D text on a 64 x 64 back buffer and checks the pixels, the device state and the frame
// log. A test builds a description with MakeText, turns it into a run-time object, steps that
// object once by zero seconds and reads the picture Draw returns. The object draws a clone, so
// changes made after MakeObject go through DrawnAs and not through the description. Draw empties
// the log first, so what Log() reports afterwards belongs to the latest frame alone.
class Text3dPixelsTest : public Text3dTest {
 protected:
  void SetUp() override {
    Text3dTest::SetUp();
    StartSlideOn(renderer_, 64, 64, kBlack);
  }

  // Two green boxes ten units wide, the first on (17, 27)-(27, 37) and the second on
  // (37, 27)-(47, 37), lit straight from the front without ambient light.
  std::unique_ptr<ZKW_3DTex> MakeText(const GlyphSet& glyphs = Boxes(2)) {
    auto text = std::make_unique<ZKW_3DTex>();
    text->SetGlyphs(glyphs);
    text->text.font.size.SetValue(10);
    text->text.font.color.SetValue(0x00FF00);
    // The position is the centre of the whole text: the boxes span x 17 to 47, so x = 32 falls in
    // the gap between them.
    text->position.SetValue(D3DXVECTOR3(32, 32, 0));
    text->objectSpeed.SetValue(0);
    return text;
  }

  std::vector<uint32_t> Draw(const DS_SafePtr<ZKW_RenderObj>& object) {
    // Cleared before the frame, or the draw counts of a test with two frames would add up.
    ClearLog();
    Frame(renderer_, RuntimeObjectList{object});
    return BackBufferPixels();
  }

  static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) {
    // Rows of 64 pixels from the top, without a range check: x and y must lie in 0..63.
    return pixels[size_t(y) * 64 + x];
  }

  DS_2D_Light renderer_;
};

TEST_F(Text3dPixelsTest, GlyphsAreLitInTheFontColourAndMovedByTheirOwnMatrix) {
  auto text = MakeText();
  DS_SafePtr<ZKW_RenderObj> object = MakeObject(*text);
  object->AdvanceTime(0.0f);
  const auto still = Draw(object);
  EXPECT_TRUE(gfx_test::ColorNear(At(still, 22, 32), kGreen, 3)) << "glyph 1, lit from the front";
  EXPECT_TRUE(gfx_test::ColorNear(At(still, 42, 32), kGreen, 3)) << "glyph 2";
  EXPECT_TRUE(gfx_test::ColorNear(At(still, 32, 32), kBlack)) << "the gap between them";
  EXPECT_TRUE(gfx_test::ColorNear(At(still, 42, 22), kBlack));

  // Glyph 2 lifted by one unit of the mesh: ten units up the picture; glyph 1 stays.
  ZKW_3DTex& drawn = DrawnAs<ZKW_3DTex>(object);
  // Set after the time step and with no further step before Draw, so that this matrix is the one
  // drawn. One mesh unit times font size 10 moves the box from y 27-37 to y 17-27, which puts (42,
  // 22) inside it and (42, 32) outside.
  D3DXMatrixTranslation(&drawn.glyphMatrices[1], 0, 1, 0);
  const auto lifted = Draw(object);
  EXPECT_TRUE(gfx_test::ColorNear(At(lifted, 42, 22), kGreen, 3));
  EXPECT_TRUE(gfx_test::ColorNear(At(lifted, 42, 32), kBlack));
  EXPECT_TRUE(gfx_test::ColorNear(At(lifted, 22, 32), kGreen, 3));

  // The draw of each glyph is its subset: one draw per glyph.
  int draws = 0;
  // Lighting is on only for the text's own draws here, which keeps other draws of the frame out of
  // the count.
  for (const gfx::FrameLogEntry& entry : Log())
    draws += entry.kind == gfx::FrameLogEntry::Kind::Draw && entry.indexed &&
             entry.state.Get(gfx::RenderState::Lighting) != 0;
  EXPECT_EQ(draws, 2);
}

TEST_F(Text3dPixelsTest, TheDrawSetsLightMaterialAndAmbientAndLeavesLightingOff) {
  auto text = MakeText();
  text->ambient.SetValue(0x1234);
  // With angle A at 0 the light points along +x whatever angle B is, so the 30 below must not show
  // in the direction.
  text->lightAngleA.SetValue(0);
  text->lightAngleB.SetValue(30);
  text->text.font.color.SetValue(0x336699);
  DS_SafePtr<ZKW_RenderObj> object = MakeObject(*text);
  object->AdvanceTime(0.0f);
  Draw(object);

  gfx::Light light;
  ASSERT_EQ(device_->GetLight(0, &light), gfx::kOk);
  EXPECT_EQ(light.type, gfx::LightType::Directional);
  EXPECT_NEAR(light.direction.x, 1.0f, 1e-6f);
  EXPECT_NEAR(light.direction.y, 0.0f, 1e-6f);
  EXPECT_NEAR(light.direction.z, 0.0f, 1e-6f);
  EXPECT_EQ(light.diffuse, (gfx::ColorValue{1, 1, 1, 0}));
  gfx::Material material;
  ASSERT_EQ(device_->GetMaterial(&material), gfx::kOk);
  // The font colour keeps red in its low byte: 0x336699 gives red 0x99, green 0x66 and blue 0x33.
  const gfx::ColorValue tint{0x99 / 255.0f, 0x66 / 255.0f, 0x33 / 255.0f, 1};
  EXPECT_EQ(material.diffuse, tint);
  EXPECT_EQ(material.ambient, tint);
  EXPECT_EQ(material.specular, (gfx::ColorValue{}));

  // Guards the loop below, which would pass without checking anything if no indexed draw were
  // logged.
  bool drewGlyph = false;
  for (const gfx::FrameLogEntry& entry : Log()) {
    if (entry.kind != gfx::FrameLogEntry::Kind::Draw || !entry.indexed) continue;
    drewGlyph = true;
    EXPECT_EQ(entry.state.Get(gfx::RenderState::Ambient), 0x34343434u) << "the low byte";
    EXPECT_EQ(entry.state.Get(gfx::RenderState::CullMode), gfx::Cull::CW);
    EXPECT_EQ(entry.state.Get(gfx::RenderState::ZEnable), 1u);
  }
  EXPECT_TRUE(drewGlyph);
  // Read from the device after the frame, unlike the logged states above, which are those at the
  // moment of each draw.
  uint32_t value = 0;
  ASSERT_EQ(device_->GetRenderState(gfx::RenderState::Lighting, &value), gfx::kOk);
  EXPECT_EQ(value, 0u);
  ASSERT_EQ(device_->GetRenderState(gfx::RenderState::CullMode, &value), gfx::kOk);
  EXPECT_EQ(value, gfx::Cull::None);
  ASSERT_EQ(device_->GetRenderState(gfx::RenderState::ZEnable, &value), gfx::kOk);
  EXPECT_EQ(value, 0u);
}

TEST_F(Text3dPixelsTest, ADamagedBlockDrawsNothing) {
  GlyphSet glyphs = Boxes(2);
  // One index past the last vertex is enough for SetGlyphs to make no mesh; the object must still
  // be created, stepped and drawn without one.
  glyphs.mesh.indices[0] = uint16_t(glyphs.mesh.vertexCount + 5);
  auto text = MakeText(glyphs);
  ASSERT_FALSE(text->mesh);
  DS_SafePtr<ZKW_RenderObj> object = MakeObject(*text);
  object->AdvanceTime(0.0f);
  const auto pixels = Draw(object);
  EXPECT_TRUE(gfx_test::ColorNear(At(pixels, 22, 32), kBlack));
  EXPECT_TRUE(gfx_test::ColorNear(At(pixels, 42, 32), kBlack));
}

TEST_F(Text3dPixelsTest, ItDrawsWhateverItsTimelineSays) {
  auto text = MakeText();
  DS_SafePtr<ZKW_RenderObj> object = MakeObject(*text);
  // Held on the drawn clone, since the object already has its own copy of the description.
  Hold(DrawnAs<ZKW_3DTex>(object), TimingState::Hidden, 0.0f);
  object->AdvanceTime(0.0f);
  EXPECT_TRUE(gfx_test::ColorNear(At(Draw(object), 22, 32), kGreen, 3));
}

// Three glyphs, the second twice the size of the others, at a budget that holds the first and
// the third but not the second: the first alone is drawn, as the budget takes the first glyphs.
TEST_F(Text3dPixelsTest, AtTheBudgetTheFirstGlyphsAreDrawn) {
  auto text = MakeText(Boxes(3));
  DS_SafePtr<ZKW_RenderObj> object = MakeObject(*text);
  object->AdvanceTime(0.0f);
  D3DXMatrixScaling(&DrawnAs<ZKW_3DTex>(object).glyphMatrices[1], 2, 2, 2);
  const auto glyphDraws = [&] {
    std::vector<gfx::FrameLogEntry> glyphs;
    for (const gfx::FrameLogEntry& entry : Log())
      if (entry.kind == gfx::FrameLogEntry::Kind::Draw && entry.indexed &&
          entry.state.Get(gfx::RenderState::Lighting) != 0)
        glyphs.push_back(entry);
    return glyphs;
  };
  Draw(object);
  // A copy of the entries, because the next Draw clears the log they come from.
  const std::vector<gfx::FrameLogEntry> all = glyphDraws();
  ASSERT_EQ(all.size(), 3u);
  // The test rests on this: with glyph costs of, say, 1, 4 and 1 the budget below leaves 1 after
  // the first glyph, too little for the second but enough for the third.
  ASSERT_GT(all[1].cost, all[2].cost) << "the second glyph costs more than the third";
  std::vector<uint32_t> atTheBudget;
  {
    // The slide again: what the text held of the budget goes.
    renderer_.BudgetSlide().Restart("again");
    // LastFrame still describes the full frame here, so the cost must be read before the next
    // Draw.
    const LoweredBudget lowered(gfx::FrameDrawBudget::LastFrame().cost - all[1].cost);
    atTheBudget = Draw(object);
  }
  const std::vector<gfx::FrameLogEntry> drawn = glyphDraws();
  ASSERT_EQ(drawn.size(), 1u);
  // The world matrix tells which glyph was drawn, as each has its own place.
  EXPECT_EQ(drawn[0].state.world, all[0].state.world);
  EXPECT_TRUE(gfx_test::ColorNear(At(atTheBudget, 12, 32), kGreen, 3)) << "the first glyph";
  EXPECT_TRUE(gfx_test::ColorNear(At(atTheBudget, 52, 32), kBlack)) << "not the third";
}

}  // namespace
}  // namespace text3d_test
