/*
 * Checks the renderer's single draw operations by the draws they leave in the device's log and,
 * for some, by pixels of the back buffer. The fixture maps one picture unit to one pixel of a 64 x
 * 16 target, so a quad's coordinates say directly which pixels it covers. Meshes come from
 * MakeQuadBatch, and the log is cleared just before the call under test so that entries can be
 * counted and indexed. Each entry holds the state at the time of its draw, while the device's own
 * state shows what was put back afterwards. Blend overrides depend on the object being drawn, so
 * those tests run inside a whole frame through DrawingReader.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "player/render/fit_mode.h"
#include "player/render/matrix_values.h"
#include "player/render/warp_grid_mesh.h"
#include "renderer_fixture.h"

namespace renderer_test {
namespace {

using gfx::Blend, gfx::Cull, gfx::RenderState, gfx::TextureOp, gfx::TextureStageState;

// Three floats, a packed colour and two floats make 24 bytes. Order and size must match the format
// 0x142 given to the vertex buffer, and the tests expect this stride in the log.
struct ColorTexVertex {  // XYZ | DIFFUSE | TEX1
  float x, y, z;
  uint32_t colour;
  float u, v;
};

class DrawOperations : public RendererTest {
 protected:
  DrawOperations() : RendererTest(64, 16) {}

  void SetUp() override {
    RendererTest::SetUp();
    // Pixels are picture units: the view is the identity on a 64 x 16 picture.
    QuadCorners view;
    view.FromBackBuffer();
    Context().SetTargetView(view, {64, 16}, {64, 16}, kFitStretch, true);
  }

  // `quads` side by side, quad i covering x in [8i, 8i + 8), y in [0, 16), white (as
  // XYZ|DIFFUSE|TEX1 vertices in a buffer of `bytesPerVertex` bytes a vertex).
  void MakeQuadBatch(IndexedMesh& mesh, uint32_t quads, uint32_t bytesPerVertex = 24) {
    // The vertices are always written 24 bytes apart; a larger `bytesPerVertex` only makes the
    // buffer big enough for draws with a wider stride. Tests that pass 32 therefore look at logged
    // states and not at pixels.
    gfx::VertexBuffer* vb = nullptr;
    gfx::IndexBuffer* ib = nullptr;
    // A failed ASSERT in a helper leaves only the helper, not the test that called it, so the mesh
    // would then stay as it was.
    ASSERT_EQ(
        device_->CreateVertexBuffer(quads * 4 * bytesPerVertex, 0, 0x142, gfx::Pool::Managed, &vb),
        gfx::kOk);
    ASSERT_EQ(
        device_->CreateIndexBuffer(quads * 12, 0, gfx::Format::Index16, gfx::Pool::Managed, &ib),
        gfx::kOk);
    void* data = nullptr;
    EXPECT_EQ(vb->Lock(0, 0, &data, 0), gfx::kOk);
    auto* v = static_cast<ColorTexVertex*>(data);
    for (uint32_t q = 0; q < quads; ++q) {
      const float x0 = 8.0f * q, x1 = x0 + 8;
      // Vertices 0 and 1 are the left edge, 2 and 3 the right one, each with y = 16 before y = 0.
      v[4 * q + 0] = {x0, 16, 0, 0xFFFFFFFF, 0, 1};
      v[4 * q + 1] = {x0, 0, 0, 0xFFFFFFFF, 0, 0};
      v[4 * q + 2] = {x1, 16, 0, 0xFFFFFFFF, 1, 1};
      v[4 * q + 3] = {x1, 0, 0, 0xFFFFFFFF, 1, 0};
    }
    vb->Unlock();
    EXPECT_EQ(ib->Lock(0, 0, &data, 0), gfx::kOk);
    auto* index = static_cast<uint16_t*>(data);
    for (uint32_t q = 0; q < quads; ++q) {
      const uint16_t b = uint16_t(4 * q);
      // The triangles 0, 1, 2 and 2, 1, 3 share the edge between 1 and 2 and wind the same way, so
      // culling treats both alike. The casts are needed because b + 1 is an int, which a braced
      // uint16_t list rejects as narrowing.
      const uint16_t six[6] = {
          b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3)};
      std::memcpy(index + 6 * q, six, sizeof six);
    }
    ib->Unlock();
    mesh.vertices.buffer.Reset(vb);
    mesh.vertices.count = quads * 4;
    mesh.indices.Reset(ib);
    mesh.primitiveType = gfx::PrimitiveType::TriangleList;
    mesh.primitiveCount = quads * 2;
  }

  // One opaque white texel: modulating with it leaves the vertex colour unchanged.
  gfx::ComPtr<gfx::Texture> White() {
    gfx::ComPtr<gfx::Texture> t;
    EXPECT_EQ(
        device_->CreateTexture(1, 1, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, t.Put()),
        gfx::kOk);
    const uint32_t white = 0xFFFFFFFF;
    EXPECT_EQ(t->WriteLevel(0, &white, 4), gfx::kOk);
    return t;
  }

  DS_2D_Light renderer_;
};

TEST_F(DrawOperations, IndexedMeshDrawsTheGivenQuadsOnly) {
  IndexedMesh batch;
  MakeQuadBatch(batch, 6);
  auto white = White();
  device_->SetTexture(0, white.Get());
  device_->Clear(0, nullptr, gfx::ClearFlags::Target, 0xFF000000, 1, 0);
  // The last two arguments are the first quad and the number of quads. Starting at 3 and drawing 2
  // must light quads 3 and 4 alone and log 4 triangles; an offset counted in triangles or indices
  // would light others.
  renderer_.DrawIndexedMesh(batch, nullptr, 3, 2);
  const auto px = BackBufferPixels();
  for (int q = 0; q < 6; ++q)
    EXPECT_EQ(px[8 * 64 + 8 * q + 4], q == 3 || q == 4 ? 0xFFFFFFFFu : 0xFF000000u) << q;
  ASSERT_EQ(Log().size(), 2u);  // the clear and one draw
  EXPECT_EQ(Log()[1].primitiveCount, 4u);
  EXPECT_TRUE(Log()[1].indexed);
  EXPECT_EQ(Log()[1].state.Get(RenderState::AlphaBlendEnable), 1u);
  EXPECT_EQ(Log()[1].state.Get(0, TextureStageState::ColorOp), TextureOp::Modulate);

  // With an effect: one draw per pass, from the same first index.
  auto effect = MakeEffect(2);
  ClearLog();
  device_->Clear(0, nullptr, gfx::ClearFlags::Target, 0xFF000000, 1, 0);
  effect->SetTexture("Texture", white.Get());
  renderer_.DrawIndexedMesh(batch, effect.Get(), 0, 1);
  // The clear is entry 0 and the two passes of the technique are entries 1 and 2.
  ASSERT_EQ(Log().size(), 3u);
  EXPECT_EQ(Log()[2].technique, "First");
  EXPECT_EQ(BackBufferPixels()[8 * 64 + 4], 0xFFFFFFFFu);
  EXPECT_EQ(BackBufferPixels()[8 * 64 + 12], 0xFF000000u);
}

// A reader of the picture below whose draw is the test's, drawn in a frame of its own after its
// switch: a brush's redraw replaces what its target holds, any other reader's draws blend.
class DrawingReader : public ZKW_RenderObj {
 public:
  // The callback runs when the renderer reaches the object within its frame, the point at which
  // the blend overrides are in force. Calling the draw operation directly from a test would miss
  // them.
  DrawingReader(bool replaces, std::function<void(DS_2D_Light&)> draw)
      : ZKW_RenderObj(nullptr), replaces_(replaces), draw_(std::move(draw)) {}
  void Update(float) override {}
  int NeedsPictureBelow() const override { return 1; }
  bool RedrawsPictureBelow() const override { return replaces_; }
  void Draw(DS_2D_Light& renderer) override { draw_(renderer); }

 private:
  bool replaces_;
  std::function<void(DS_2D_Light&)> draw_;
};

TEST_F(DrawOperations, BlendOverridesFollowWhatTheReaderDeclares) {
  SimpleMesh quad;
  quad.vertices.CreateGrid(4);
  quad.primitiveCount = 2;
  auto effect = MakeEffect(2);
  struct Case {
    bool replaces;
    uint32_t src, dest;
  } cases[] = {{false, Blend::SrcAlpha, Blend::InvSrcAlpha}, {true, Blend::One, Blend::Zero}};
  // A reader that does not replace blends by source alpha; one that does writes One and Zero, so
  // the target's old content drops out entirely.
  for (const Case& c : cases) {
    DS_2D_Light reader;
    StartSlide(reader);
    // The callback holds references to locals of the test. That works because Frame draws at once
    // and the object is gone at the end of the loop's turn.
    const DS_SafePtr<ZKW_RenderObj> object(
        std::make_unique<DrawingReader>(c.replaces, [&](DS_2D_Light& r) {
          // Clearing here drops what the frame logged before this object. The frame may log more
          // after it, so the draws are picked out by technique name below instead of by index.
          ClearLog();
          r.DrawWithEffect(quad, effect.Get());
        }));
    Frame(reader, {object});
    std::vector<gfx::FrameLogEntry> passes;
    for (const auto& entry : Log())
      if (entry.technique == "First") passes.push_back(entry);
    ASSERT_EQ(passes.size(), 2u) << "one draw per pass";
    for (const auto& entry : passes) {
      EXPECT_EQ(entry.state.Get(RenderState::SrcBlend), c.src) << c.replaces;
      EXPECT_EQ(entry.state.Get(RenderState::DestBlend), c.dest) << c.replaces;
      EXPECT_EQ(entry.stride, 20u);
    }
  }
  // A missing effect draws nothing.
  ClearLog();
  renderer_.DrawTexWithEffect(quad, nullptr);
  renderer_.DrawIndexedTex(IndexedMesh{}, nullptr);
  EXPECT_TRUE(Log().empty());
}

TEST_F(DrawOperations, SpriteLayerDrawsOnceOrTwice) {
  TestLayer layer;
  MakeQuadBatch(layer.mesh, 3);
  // Fewer than the 3 quads in the mesh, so the 4 triangles expected show that the layer's count
  // decides and not the mesh's.
  layer.quads = 2;
  auto frame = White();
  auto second = White();
  layer.frame = frame.Get();
  layer.blendMode = 1;
  renderer_.DrawSpriteLayer(layer);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].primitiveCount, 4u);
  EXPECT_EQ(Log()[0].state.Get(RenderState::DestBlend), Blend::One) << "additive";
  EXPECT_EQ(Log()[0].stride, 24u);

  // With a second texture the layer is drawn twice: the first draw blends by alpha and modulates,
  // although the blend mode is still 1, and the additive draw is left to the second texture.
  layer.second = second.Get();
  ClearLog();
  renderer_.DrawSpriteLayer(layer);
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[0].state.Get(RenderState::DestBlend), Blend::InvSrcAlpha);
  EXPECT_EQ(Log()[0].state.Get(0, TextureStageState::ColorOp), TextureOp::Modulate);
  EXPECT_EQ(Log()[1].state.Get(RenderState::DestBlend), Blend::One);
  EXPECT_EQ(Log()[1].state.Get(0, TextureStageState::ColorOp), TextureOp::SelectArg1);
  EXPECT_NE(Log()[1].textures[0], Log()[0].textures[0]);
  // Blending must be off and the destination factor back at InvSrcAlpha afterwards, or the
  // additive factor would carry over into later draws.
  EXPECT_EQ(device_->State().Get(RenderState::AlphaBlendEnable), 0u);
  EXPECT_EQ(device_->State().Get(RenderState::DestBlend), Blend::InvSrcAlpha);
}

TEST_F(DrawOperations, FrameListsAndTreesCullPerPlacement) {
  MeshPart part;
  MakeQuadBatch(part, 1, 32);
  TransformNode plain, mirrored;
  plain.flag = 0;
  // The flag marks a placement whose culling is reversed: with 0 the list culls CW, with 1 CCW.
  mirrored.flag = 1;
  part.placements = {&plain, &mirrored};
  renderer_.DrawFrameList(part);
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[0].state.Get(RenderState::CullMode), Cull::CW);
  EXPECT_EQ(Log()[1].state.Get(RenderState::CullMode), Cull::CCW);
  EXPECT_EQ(Log()[0].state.Get(RenderState::AlphaBlendEnable), 0u);

  // Two-sided parts go through the placements twice, 2 x 2 = 4 draws. The second round swaps the
  // cull modes, CCW then CW, and has blending on, so the other faces are drawn over the first.
  part.twoSided = true;
  ClearLog();
  renderer_.DrawFrameList(part);
  ASSERT_EQ(Log().size(), 4u);
  EXPECT_EQ(Log()[2].state.Get(RenderState::CullMode), Cull::CCW);
  EXPECT_EQ(Log()[3].state.Get(RenderState::CullMode), Cull::CW);
  EXPECT_EQ(Log()[3].state.Get(RenderState::AlphaBlendEnable), 1u);
  EXPECT_EQ(device_->State().Get(RenderState::CullMode), Cull::None);
  EXPECT_EQ(device_->State().Get(RenderState::AlphaBlendEnable), 0u);

  MeshGeometry tree;
  MakeQuadBatch(tree, 1, 32);
  ClearLog();
  renderer_.DrawFrameTree(tree);
  EXPECT_TRUE(Log().empty()) << "no children, no draw";
  tree.node.children = {&plain, &mirrored};
  renderer_.DrawFrameTree(tree);
  ASSERT_EQ(Log().size(), 4u);
  // A tree uses the opposite modes from a list's first round: CCW for the plain node and CW for
  // the mirrored one.
  EXPECT_EQ(Log()[0].state.Get(RenderState::CullMode), Cull::CCW);
  EXPECT_EQ(Log()[1].state.Get(RenderState::CullMode), Cull::CW);
  EXPECT_EQ(Log()[0].state.Get(0, TextureStageState::AlphaOp), TextureOp::SelectArg1);
  // The children are locals of the test and not the tree's own, so they are unhooked before the
  // tree is destroyed.
  tree.node.children.clear();
}

// A drawable that places itself: the renderer sets no world of its own for it.
class SelfPlaced : public CustomDrawable {
 public:
  void Prepare(void* argument) override {
    // Kept so that the test can check that DrawCustom hands its argument through unchanged.
    argument_ = argument;
    const D3DXMATRIX world = TranslationMatrix(8, 0, 0);
    CurrentDevice()->SetTransform(gfx::TransformState::World, &world);
  }
  const IndexedMesh& Mesh() const override { return mesh; }
  gfx::Texture* Texture() const override { return texture; }

  IndexedMesh mesh;
  gfx::Texture* texture = nullptr;
  void* argument_ = nullptr;
};

TEST_F(DrawOperations, CustomAndTechniqueDraws) {
  SelfPlaced custom;
  WarpGridMesh grid;  // one cell over x in [0, 8), y in [0, 16)
  grid.Resize(1, 1);
  // Each corner is x, y, z, u, v. The cell covers x from 0 to 8, and the world set in Prepare
  // moves it to 8 to 16: pixel 12 turns white and pixel 4 stays black.
  grid.Fill({0, 0, 0, 0, 0}, {8, 0, 0, 1, 0}, {0, 16, 0, 0, 1}, {8, 16, 0, 1, 1});
  custom.mesh = grid;
  auto white = White();
  // The drawable keeps a plain pointer, so `white` has to live until the draw is done.
  custom.texture = white.Get();
  int argument = 0;
  device_->Clear(0, nullptr, gfx::ClearFlags::Target, 0xFF000000, 1, 0);
  ClearLog();
  renderer_.DrawCustom(custom, &argument);
  EXPECT_EQ(custom.argument_, &argument);
  ASSERT_EQ(Log().size(), 1u);
  const gfx::FrameLogEntry& draw = Log()[0];
  EXPECT_EQ(draw.state.world, TranslationMatrix(8, 0, 0));
  EXPECT_EQ(draw.state.Get(0, gfx::SamplerState::AddressU), gfx::TextureAddress::Mirror);
  EXPECT_EQ(draw.state.Get(RenderState::ZEnable), 0u);
  EXPECT_EQ(draw.state.Get(RenderState::AlphaBlendEnable), 1u);
  EXPECT_EQ(draw.stride, 20u);
  EXPECT_EQ(BackBufferPixels()[8 * 64 + 12], 0xFFFFFFFFu) << "drawn where it placed itself";
  EXPECT_EQ(BackBufferPixels()[8 * 64 + 4], 0xFF000000u);
  EXPECT_EQ(device_->State().Get(RenderState::AlphaBlendEnable), 0u);
  EXPECT_EQ(device_->State().Get(0, TextureStageState::TextureTransformFlags),
            gfx::TextureTransform::Disable);

  // A technique chosen by the caller, the caller's primitive count, the overrides in each pass.
  IndexedMesh batch;
  MakeQuadBatch(batch, 3);
  auto effect = MakeEffect(2);
  DS_2D_Light reader;
  StartSlide(reader);
  Frame(reader,
        {DS_SafePtr<ZKW_RenderObj>(std::make_unique<DrawingReader>(true, [&](DS_2D_Light& r) {
          ClearLog();
          // The batch holds 6 triangles; the 2 passed here must win over the mesh's own count.
          r.DrawIndexedColorTexBlend(batch, effect.Get(), "Second", 2);
        }))});
  std::vector<gfx::FrameLogEntry> second;
  for (const auto& entry : Log())
    if (entry.technique == "Second") second.push_back(entry);
  ASSERT_EQ(second.size(), 1u) << "the second technique has one pass";
  EXPECT_EQ(second[0].primitiveCount, 2u);
  EXPECT_EQ(second[0].state.Get(RenderState::SrcBlend), Blend::One);
  EXPECT_EQ(second[0].state.Get(RenderState::DestBlend), Blend::Zero);
}

TEST_F(DrawOperations, ScreenSpaceOverlays) {
  // A copy taken before the call, as the state on the device may change under it. With no overlay,
  // neither render states nor stage states may differ from it.
  const gfx::DeviceState before = device_->State();
  renderer_.DrawFadeOverlay(nullptr);
  EXPECT_EQ(device_->State().renderStates, before.renderStates);
  EXPECT_EQ(device_->State().stageStates, before.stageStates);
  EXPECT_TRUE(Log().empty());

  // Half-transparent red over white.
  device_->Clear(0, nullptr, gfx::ClearFlags::Target, 0xFFFFFFFF, 1, 0);
  device_->SetRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
  device_->SetRenderState(RenderState::DestBlend, Blend::InvSrcAlpha);
  device_->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::SelectArg1);
  // SelectArg1 is set so that the end of the test can tell restored from changed: DrawScreenQuad
  // draws with Modulate and must leave SelectArg1 behind.
  device_->SetTextureStageState(0, TextureStageState::AlphaOp, TextureOp::SelectArg1);
  QuadCorners screen;
  screen.FromBackBuffer();
  ColorQuadMesh overlay;
  overlay.InitScreen(screen, 0x80FF0000);
  renderer_.DrawFadeOverlay(&overlay);
  // An alpha of 0x80 is 128 / 255, about 0.502. Red stays 255 in both colours, while green falls
  // to 255 x 0.498, about 127; the tolerance allows for rounding.
  const uint32_t px = BackBufferPixels()[5 * 64 + 5];
  EXPECT_NEAR(int((px >> 16) & 0xFF), 255, 1);
  EXPECT_NEAR(int((px >> 8) & 0xFF), 127, 2);
  EXPECT_EQ(device_->State().Get(0, TextureStageState::ColorArg1), gfx::TextureArg::Texture);

  TexturedScreenQuad quad;
  auto white = White();
  quad.SetTexture(white.Get(), screen);
  ClearLog();
  renderer_.DrawScreenQuad(quad);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].state.Get(0, TextureStageState::AlphaOp), TextureOp::Modulate);
  EXPECT_EQ(Log()[0].stride, 28u);
  EXPECT_EQ(device_->State().Get(0, TextureStageState::AlphaOp), TextureOp::SelectArg1);
}

}  // namespace
}  // namespace renderer_test
