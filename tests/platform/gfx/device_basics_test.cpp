/*
 * Checks the device's basic behaviour, mostly by clearing or drawing on a small target and reading
 * pixels back: clears and when they are carried out, where geometry lands, culling, depth, default
 * state, the frame log and the decoding of vertex formats. A clear of the back buffer may wait, so
 * two records matter: the frame log lists the calls, while the observer sees the GL work as it is
 * done. State and render targets stay set within a test, and later steps often build on what
 * earlier ones left.
 */
#include <functional>
#include <utility>
#include <vector>

#include "gfx_fixture.h"

namespace gfx_test {
namespace {

// The mask leaves alpha out, yet the first clear must write alpha 0x80, which shows that the mask
// is ignored. Neither clear passes rectangles, so the viewport alone bounds the second.
TEST_F(GfxTest, ClearFillsTheViewportAndIgnoresTheWriteMask) {
  device_->SetRenderState(RenderState::ColorWriteEnable,
                          ColorWrite::Red | ColorWrite::Green | ColorWrite::Blue);
  ASSERT_EQ(device_->Clear(0, nullptr, ClearFlags::Target, 0x80336699, 1.0f, 0), kOk);
  for (uint32_t p : BackBufferPixels())
    EXPECT_EQ(p, 0x80336699u);

  // Left 2, top 3, width 4, height 2: the next clear may touch columns 2 to 5 of rows 3 and 4,
  // eight pixels, and the rest keeps the first colour.
  const Viewport v{2, 3, 4, 2, 0, 1};
  ASSERT_EQ(device_->SetViewport(&v), kOk);
  ASSERT_EQ(device_->Clear(0, nullptr, ClearFlags::Target, 0xFF000000, 1.0f, 0), kOk);
  const auto pixels = BackBufferPixels();
  for (uint32_t y = 0; y < kSize; ++y)
    for (uint32_t x = 0; x < kSize; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 3 && y < 5;
      EXPECT_EQ(pixels[y * kSize + x], inside ? 0xFF000000u : 0x80336699u) << x << "," << y;
    }
}

// Unlit, depth-free drawing, a render-target texture of `size` with its level, and the back
// buffer: two targets to clear and draw on in turn.
struct TwoTargets {
  ComPtr<Texture> target;
  ComPtr<Surface> back, level;
};
// Returns nothing and fills `out`, since GoogleTest's ASSERT macros need a void function. A failed
// one leaves only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as
// well.
void MakeTwoTargets(Device& device, uint32_t size, TwoTargets& out) {
  device.SetRenderState(RenderState::Lighting, 0);
  device.SetRenderState(RenderState::ZEnable, 0);
  ASSERT_EQ(device.CreateTexture(size, size, 1, Usage::RenderTarget, Format::A8R8G8B8,
                                 Pool::Default, out.target.Put()),
            kOk);
  ASSERT_EQ(device.GetBackBuffer(0, 0, BackBufferType::Mono, out.back.Put()), kOk);
  ASSERT_EQ(out.target->GetSurfaceLevel(0, out.level.Put()), kOk);
}

// A clear repeated with nothing drawn since does no GL work; anything that wrote to the target
// in between makes it clear again.
TEST_F(GfxTest, ARepeatedClearStillClearsWhatWasWrittenSince) {
  TwoTargets t;
  ASSERT_NO_FATAL_FAILURE(MakeTwoTargets(*device_, kSize, t));
  const ComPtr<Texture>& target = t.target;
  const ComPtr<Surface>& back = t.back;
  const ComPtr<Surface>& level = t.level;
  const std::vector<uint32_t> green(kSize * kSize, 0xFF00FF00);
  // Two ways for the texture to change: the draw goes through the device's current target, the
  // upload through the texture itself. After either, the next clear has to be a real one.
  const std::pair<const char*, std::function<void()>> writes[] = {
      {"a draw", [&] { DrawScreenQuad(0, 0, kSize, kSize, 0xFF00FF00); }},
      {"an upload", [&] { ASSERT_EQ(target->WriteLevel(0, green.data(), kSize * 4), kOk); }},
  };
  for (const auto& [what, write] : writes) {
    SCOPED_TRACE(what);
    ASSERT_EQ(device_->SetRenderTarget(0, level.Get()), kOk);
    device_->Clear(0, nullptr, ClearFlags::Target, 0xFFFF0000, 1.0f, 0);
    write();
    // Same colour and target as the clear before the write; if it were skipped as a repeat, the
    // pixel read next would still be green.
    device_->Clear(0, nullptr, ClearFlags::Target, 0xFFFF0000, 1.0f, 0);
    EXPECT_EQ(Pixels(level.Get())[kSize * kSize / 2 + 3], 0xFFFF0000u);
  }
  // The same clear of another target is another clear.
  ASSERT_EQ(device_->SetRenderTarget(0, back.Get()), kOk);
  // Makes the back buffer green, then the texture red, then the back buffer red. The last two
  // clears have the same arguments, so a comparison of those alone would skip the second and leave
  // green.
  device_->Clear(0, nullptr, ClearFlags::Target, 0xFF00FF00, 1.0f, 0);
  ASSERT_EQ(device_->SetRenderTarget(0, level.Get()), kOk);
  device_->Clear(0, nullptr, ClearFlags::Target, 0xFFFF0000, 1.0f, 0);
  ASSERT_EQ(device_->SetRenderTarget(0, back.Get()), kOk);
  device_->Clear(0, nullptr, ClearFlags::Target, 0xFFFF0000, 1.0f, 0);
  EXPECT_EQ(Pixel(3, 3), 0xFFFF0000u);
}

// A clear of the whole back buffer waits until the back buffer is drawn on, read or shown, so
// that the clears a frame makes before it draws there cost one: the last one counts, also across
// work on other targets, and a clear that cannot wait does the waiting one first.
TEST_F(GfxTest, TheLastClearOfTheBackBufferBeforeItIsUsedIsTheOneThatCounts) {
  TwoTargets t;
  ASSERT_NO_FATAL_FAILURE(MakeTwoTargets(*device_, kSize, t));
  const ComPtr<Surface>& back = t.back;
  const ComPtr<Surface>& level = t.level;
  std::vector<FrameLogEntry::Kind> done;
  device_->EnableFrameLog(true);
  // The observer is called when GL work is done, while the log gets its entry when the call is
  // made; the test compares the two. `done` is captured by reference, so the observer must be
  // removed before `done` goes out of scope.
  device_->SetFrameLogObserver([&](const FrameLogEntry& e) { done.push_back(e.kind); });

  // Cleared twice, then other work elsewhere, then cleared again and drawn on in part.
  device_->Clear(0, nullptr, ClearFlags::Target, 0xFFFF0000, 1.0f, 0);
  device_->Clear(0, nullptr, ClearFlags::Target, 0xFF0000FF, 1.0f, 0);
  ASSERT_EQ(device_->SetRenderTarget(0, level.Get()), kOk);
  device_->Clear(0, nullptr, ClearFlags::Target, 0xFF00FF00, 1.0f, 0);
  DrawScreenQuad(0, 0, kSize, kSize, 0xFF00FF00);
  ASSERT_EQ(device_->SetRenderTarget(0, back.Get()), kOk);
  device_->Clear(0, nullptr, ClearFlags::Target, 0xFFFFFF00, 1.0f, 0);
  // Covers only the 2 x 2 corner, so (5, 5) still shows what the clear left: yellow from the last
  // one, not red or blue.
  DrawScreenQuad(0, 0, 2, 2, 0xFFFFFFFF);
  EXPECT_EQ(Pixel(1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(5, 5), 0xFFFFFF00u);
  const auto& log = device_->CurrentFrameLog();
  // Four clears and two draws; a change of render target adds no entry. Entries 0, 1 and 4 are the
  // back buffer's clears, entry 2 the texture's.
  ASSERT_EQ(log.size(), 6u) << "every call is logged in its place";
  EXPECT_TRUE(log[0].deferred && log[1].deferred && log[4].deferred);
  EXPECT_FALSE(log[2].deferred) << "a clear of a texture is done at once";
  // The texture's clear and draw come first, then the back buffer's. The red and blue clears never
  // reach GL, as yellow replaced them before the back buffer was drawn on.
  const std::vector<FrameLogEntry::Kind> gl = {
      FrameLogEntry::Kind::Clear, FrameLogEntry::Kind::Draw, FrameLogEntry::Kind::Clear,
      FrameLogEntry::Kind::Draw};
  EXPECT_EQ(done, gl) << "one GL clear of the back buffer, just before its draw";
  device_->SetFrameLogObserver(nullptr);

  // Read without a draw; a clear of part of it after a waiting whole clear.
  device_->Clear(0, nullptr, ClearFlags::Target, 0xFF808080, 1.0f, 0);
  EXPECT_EQ(Pixel(6, 6), 0xFF808080u);
  device_->Clear(0, nullptr, ClearFlags::Target, 0xFF000000, 1.0f, 0);
  const Rect corner{0, 0, 2, 2};
  // The waiting black clear has to come before the white corner: dropped, it would leave 0x808080
  // at (6, 6); done late, it would paint over (1, 1).
  device_->Clear(1, &corner, ClearFlags::Target, 0xFFFFFFFF, 1.0f, 0);
  EXPECT_EQ(Pixel(1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(6, 6), 0xFF000000u);
}

}  // namespace
}  // namespace gfx_test

namespace gfx_test {
namespace {

// Half-open, as in Direct3D's fill rule: a quad from (2, 1) to (6, 5) fills columns 2 to 5 and
// rows 1 to 4. Those rows are off centre among eight, so an upside-down picture, on rows 3 to 6,
// would fail.
bool Inside(uint32_t x, uint32_t y) {
  return x >= 2 && x < 6 && y >= 1 && y < 5;
}

// Pre-transformed positions are pixels from the top-left; transformed geometry through a
// y-down orthographic projection lands on the same pixels.
TEST_F(GfxTest, QuadsLandOnTheirPixelsTopRowFirst) {
  device_->Clear(0, nullptr, ClearFlags::Target, 0xFF000000, 1.0f, 0);
  DrawScreenQuad(2, 1, 6, 5, 0xFFFF0000);
  auto pixels = BackBufferPixels();
  for (uint32_t y = 0; y < kSize; ++y)
    for (uint32_t x = 0; x < kSize; ++x)
      EXPECT_EQ(pixels[y * kSize + x], Inside(x, y) ? 0xFFFF0000u : 0xFF000000u) << x << "," << y;

  device_->Clear(0, nullptr, ClearFlags::Target, 0xFF000000, 1.0f, 0);
  D3DXMATRIX projection;
  // Bottom is 8 and top is 0, which makes y grow downwards.
  D3DXMatrixOrthoOffCenterLH(&projection, 0, 8, 8, 0, 0, 1);
  device_->SetTransform(TransformState::Projection, &projection);
  // The strip starts bottom left, top left, bottom right, which is clockwise on the target, so
  // Direct3D's default culling of counter-clockwise faces keeps it.
  auto vb = MakeVertices<ColorVertex>({{2, 5, 0.5f, 0xFF00FF00},
                                       {2, 1, 0.5f, 0xFF00FF00},
                                       {6, 5, 0.5f, 0xFF00FF00},
                                       {6, 1, 0.5f, 0xFF00FF00}},
                                      kColorFvf);
  DrawStrip(vb.Get(), kColorFvf, sizeof(ColorVertex));
  pixels = BackBufferPixels();
  for (uint32_t y = 0; y < kSize; ++y)
    for (uint32_t x = 0; x < kSize; ++x)
      EXPECT_EQ(pixels[y * kSize + x], Inside(x, y) ? 0xFF00FF00u : 0xFF000000u) << x << "," << y;
}

// One triangle covering the top-left half, listed clockwise or counter-clockwise as seen on
// the target (y downwards).
TEST_F(GfxTest, CullingKeepsTheDirect3DMeaningOfWinding) {
  struct Case {
    uint32_t cull;
    bool clockwise;
    bool yUpProjection;
    bool visible;
  };
  const Case cases[] = {
      {Cull::CCW, true, false, true},
      {Cull::CCW, false, false, false},
      {Cull::CW, true, false, false},
      {Cull::CW, false, false, true},
      {Cull::None, true, false, true},
      {Cull::None, false, false, true},
      // Through a y-up projection the same list turns the other way on the target.
      {Cull::CCW, true, true, false},
      {Cull::CW, true, true, true},
  };
  for (const Case& c : cases) {
    // Each case starts from black, so a culled triangle does not show the white of the case
    // before.
    device_->Clear(0, nullptr, ClearFlags::Target, 0xFF000000, 1.0f, 0);
    device_->SetRenderState(RenderState::CullMode, c.cull);
    D3DXMATRIX projection;
    if (c.yUpProjection)
      D3DXMatrixOrthoOffCenterLH(&projection, 0, 8, 0, 8, 0, 1);
    else
      D3DXMatrixOrthoOffCenterLH(&projection, 0, 8, 8, 0, 0, 1);
    device_->SetTransform(TransformState::Projection, &projection);
    // With y downwards a, b, d run top left, top right, bottom left: clockwise. With y upwards
    // they run bottom left, bottom right, top left: counter-clockwise.
    const ColorVertex a{0, 0, 0.5f, 0xFFFFFFFF}, b{8, 0, 0.5f, 0xFFFFFFFF},
        d{0, 8, 0.5f, 0xFFFFFFFF};
    auto vb = c.clockwise ? MakeVertices<ColorVertex>({a, b, d}, kColorFvf)
                          : MakeVertices<ColorVertex>({a, d, b}, kColorFvf);
    DrawStrip(vb.Get(), kColorFvf, sizeof(ColorVertex), 1);
    // The y-up triangle fills the lower left half, where row 6 has its centre 1.5 above the
    // bottom. At row 1 the centre would sit on the slanted edge: 1.5 + 6.5 = 8.
    const int row = c.yUpProjection ? 6 : 1;  // a pixel inside the triangle
    EXPECT_EQ(Pixel(1, row), c.visible ? 0xFFFFFFFFu : 0xFF000000u)
        << "cull " << c.cull << " clockwise " << c.clockwise << " y-up " << c.yUpProjection;
  }
}

TEST_F(GfxTest, DepthTestUsesTheAutomaticDepthSurface) {
  device_->SetRenderState(RenderState::ZEnable, ZBuffer::True);
  // Depth starts at 1.0, the far end, so the first quad passes with 0.3 <= 1.0 and stores 0.3.
  device_->Clear(0, nullptr, ClearFlags::Target | ClearFlags::ZBuffer, 0xFF000000, 1.0f, 0);
  auto quad = [&](float z, uint32_t color) {
    auto vb = MakeVertices<ScreenVertex>({{0, 8, z, 1, color, 0, 0},
                                          {0, 0, z, 1, color, 0, 0},
                                          {8, 8, z, 1, color, 0, 0},
                                          {8, 0, z, 1, color, 0, 0}},
                                         kScreenFvf);
    DrawStrip(vb.Get(), kScreenFvf, sizeof(ScreenVertex));
  };
  quad(0.3f, 0xFFFF0000);
  quad(0.6f, 0xFF00FF00);  // behind: LESSEQUAL keeps red
  EXPECT_EQ(Pixel(4, 4), 0xFFFF0000u);
  device_->SetRenderState(RenderState::ZWriteEnable, 0);
  quad(0.1f, 0xFF0000FF);  // in front, drawn, but not written
  // Passes against the stored 0.3; had the quad before written its 0.1, this one would fail and
  // blue would stay.
  quad(0.2f, 0xFFFFFF00);
  EXPECT_EQ(Pixel(4, 4), 0xFFFFFF00u);
  device_->SetRenderState(RenderState::ZFunc, Cmp::Greater);
  quad(0.2f, 0xFF00FFFF);  // 0.2 is not beyond the stored 0.3
  EXPECT_EQ(Pixel(4, 4), 0xFFFFFF00u);

  // Without a depth surface nothing is tested, and clearing depth is refused.
  device_->SetDepthStencilSurface(nullptr);
  quad(0.9f, 0xFF808080);
  EXPECT_EQ(Pixel(4, 4), 0xFF808080u);
  EXPECT_EQ(device_->Clear(0, nullptr, ClearFlags::ZBuffer, 0, 1.0f, 0), kInvalidCall);
}

TEST_F(GfxTest, StateStartsAtTheDirect3DDefaultsAndReadsBack) {
  ComPtr<Device> fresh;
  // A device of its own, so that state the fixture may have set on device_ is not taken for a
  // default.
  ASSERT_EQ(Device::CreateHeadless(4, 4, fresh.Put()), kOk);
  const struct {
    RenderState state;
    uint32_t value;
  } defaults[] = {
      {RenderState::ZEnable, ZBuffer::True},        {RenderState::ZWriteEnable, 1},
      {RenderState::ZFunc, Cmp::LessEqual},         {RenderState::Lighting, 1},
      {RenderState::CullMode, Cull::CCW},           {RenderState::SrcBlend, Blend::One},
      {RenderState::DestBlend, Blend::Zero},        {RenderState::BlendOp, BlendOp::Add},
      {RenderState::ColorWriteEnable, 15},          {RenderState::AlphaBlendEnable, 0},
      {RenderState::ShadeMode, ShadeMode::Gouraud}, {RenderState::SeparateAlphaBlendEnable, 0},
      {RenderState::SrcBlendAlpha, Blend::One},     {RenderState::DestBlendAlpha, Blend::Zero},
      {RenderState::BlendOpAlpha, BlendOp::Add}};
  for (const auto& d : defaults) {
    // None of the defaults has this value, so a getter that reports success without writing fails
    // the comparison.
    uint32_t v = 0xDEAD;
    ASSERT_EQ(fresh->GetRenderState(d.state, &v), kOk);
    EXPECT_EQ(v, d.value) << uint32_t(d.state);
  }
  uint32_t v = 0;
  EXPECT_EQ(fresh->GetTextureStageState(0, TextureStageState::ColorOp, &v), kOk);
  EXPECT_EQ(v, TextureOp::Modulate);
  EXPECT_EQ(fresh->GetTextureStageState(1, TextureStageState::ColorOp, &v), kOk);
  EXPECT_EQ(v, TextureOp::Disable);
  // By default a stage reads the texture coordinate set of its own number, hence 1 for stage 1.
  EXPECT_EQ(fresh->GetTextureStageState(1, TextureStageState::TexCoordIndex, &v), kOk);
  EXPECT_EQ(v, 1u);
  EXPECT_EQ(fresh->GetSamplerState(0, SamplerState::AddressU, &v), kOk);
  EXPECT_EQ(v, TextureAddress::Wrap);

  // Stage states are 32-bit words, so a float travels as its bit pattern; nothing is rounded and
  // the exact comparison below holds.
  fresh->SetTextureStageState(0, TextureStageState::BumpEnvMat01, FloatBits(-0.04f));
  EXPECT_EQ(fresh->GetTextureStageState(0, TextureStageState::BumpEnvMat01, &v), kOk);
  EXPECT_EQ(BitsFloat(v), -0.04f);
  D3DXMATRIX m, back;
  D3DXMatrixTranslation(&m, 1, 2, 3);
  fresh->SetTransform(TransformState::Texture1, &m);
  EXPECT_EQ(fresh->GetTransform(TransformState::Texture1, &back), kOk);
  EXPECT_EQ(back, m);
  // Stages count from 0, so kMaxTextureStages is the first index out of range.
  EXPECT_EQ(fresh->SetTextureStageState(kMaxTextureStages, TextureStageState::ColorOp, 1),
            kInvalidCall);
  // Target 0 cannot be unset, unlike the depth surface, which the depth test above removes with
  // null.
  EXPECT_EQ(fresh->SetRenderTarget(0, nullptr), kInvalidCall);
}

TEST_F(GfxTest, FrameLogRecordsDrawsWithTheirState) {
  device_->EnableFrameLog(true);
  auto texture = MakeTexture(1, 1, {0xFFFFFFFF});
  device_->SetTexture(0, texture.Get());
  device_->SetRenderState(RenderState::AlphaBlendEnable, 1);
  device_->SetTechniqueLabel("BlendNormal");
  // The observer sees the GL work of each entry as it is done, with its state still bound.
  std::vector<std::pair<FrameLogEntry::Kind, GLint>> observed;
  // Asks GL itself which program is bound: a program unbound before the observer's call would read
  // as 0 and fail the check on the draw below.
  device_->SetFrameLogObserver([&](const FrameLogEntry& e) {
    GLint program = 0;
    device_->Gl().GetIntegerv(GL_CURRENT_PROGRAM, &program);
    observed.emplace_back(e.kind, program);
  });
  EXPECT_EQ(device_->BeginScene(), kOk);
  device_->Clear(0, nullptr, ClearFlags::Target, 0xFF000000, 1.0f, 0);
  // Repeats the clear with nothing in between: the log gets a second entry, marked redundant, but
  // GL does a single clear.
  device_->Clear(0, nullptr, ClearFlags::Target, 0xFF000000, 1.0f, 0);
  DrawScreenQuad(0, 0, 8, 8, 0xFFFFFFFF);
  device_->EndScene();
  device_->SetFrameLogObserver(nullptr);

  const auto& log = device_->CurrentFrameLog();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].kind, FrameLogEntry::Kind::Clear);
  EXPECT_EQ(log[0].clearColor, 0xFF000000u);
  EXPECT_FALSE(log[0].redundant);
  EXPECT_TRUE(log[1].redundant) << "the same clear again changes no pixel";
  // The GL work: the clear (done just before the draw) and the draw.
  ASSERT_EQ(observed.size(), 2u);
  EXPECT_EQ(observed[0].first, FrameLogEntry::Kind::Clear);
  EXPECT_EQ(observed[1].first, FrameLogEntry::Kind::Draw);
  EXPECT_NE(observed[1].second, 0) << "the draw's program is still bound";
  // `log` and `draw` refer to the device's current log, so they have to be read before Present,
  // which empties it.
  const FrameLogEntry& draw = log[2];
  EXPECT_EQ(draw.kind, FrameLogEntry::Kind::Draw);
  EXPECT_EQ(draw.technique, "BlendNormal");
  EXPECT_EQ(draw.primitiveType, PrimitiveType::TriangleStrip);
  EXPECT_EQ(draw.primitiveCount, 2u);
  EXPECT_EQ(draw.vertexCount, 4u);
  EXPECT_EQ(draw.textures[0], texture->Id());
  EXPECT_EQ(draw.textures[1], 0u);
  EXPECT_EQ(draw.state.Get(RenderState::AlphaBlendEnable), 1u);
  EXPECT_EQ(draw.state.fvf, kScreenFvf);
  ComPtr<Surface> bb;
  EXPECT_EQ(device_->GetBackBuffer(0, 0, BackBufferType::Mono, bb.Put()), kOk);
  EXPECT_EQ(draw.target, bb->Id());
  EXPECT_EQ(draw.targetWidth, kSize);
  EXPECT_TRUE(draw.effect.empty()) << "fixed function";

  // Present ends the frame: its three entries are then found in LastFrameLog.
  ASSERT_EQ(device_->Present(), kOk);
  EXPECT_TRUE(device_->CurrentFrameLog().empty());
  EXPECT_EQ(device_->LastFrameLog().size(), 3u);
}

TEST(FvfLayout, DecodesTheFormatsInUse) {
  struct Case {
    uint32_t fvf;
    int size, normal, diffuse, sets;
    bool pretransformed;
  };
  // Sizes and offsets are in bytes, with -1 for an absent part. 0x152 is position 12, normal 12,
  // diffuse 4 and one coordinate pair 8: 36 in all, with the normal at 12 and diffuse at 24. 0x144
  // is pre-transformed, so its position takes 16 bytes and diffuse starts there.
  const Case cases[] = {
      {0x002, 12, -1, -1, 0, false}, {0x042, 16, -1, 12, 0, false}, {0x044, 20, -1, 16, 0, true},
      {0x102, 20, -1, -1, 1, false}, {0x112, 32, 12, -1, 1, false}, {0x142, 24, -1, 12, 1, false},
      {0x144, 28, -1, 16, 1, true},  {0x152, 36, 12, 24, 1, false}, {0x202, 28, -1, -1, 2, false},
      {0x242, 32, -1, 12, 2, false}, {0x302, 36, -1, -1, 3, false},
  };
  for (const Case& c : cases) {
    const FvfLayout l = FvfLayout::Decode(c.fvf);
    ASSERT_TRUE(l.valid) << std::hex << c.fvf;
    EXPECT_EQ(l.size, c.size) << std::hex << c.fvf;
    EXPECT_EQ(l.normal, c.normal) << std::hex << c.fvf;
    EXPECT_EQ(l.diffuse, c.diffuse) << std::hex << c.fvf;
    EXPECT_EQ(l.texCoordSets, c.sets) << std::hex << c.fvf;
    EXPECT_EQ(l.pretransformed, c.pretransformed) << std::hex << c.fvf;
  }
  // Set 0 has three floats instead of two: position 12 + 12 puts set 1 at 24, and its two floats
  // end at 32.
  const FvfLayout sized = FvfLayout::Decode(Fvf::Xyz | Fvf::Tex2 | FvfTexCoordSize3(0));
  EXPECT_EQ(sized.texCoord[1], 24);
  EXPECT_EQ(sized.size, 32);
  EXPECT_FALSE(FvfLayout::Decode(0x006).valid);                           // blend weights
  EXPECT_FALSE(FvfLayout::Decode(0x040).valid);                           // no position
  EXPECT_FALSE(FvfLayout::Decode(Fvf::Xyz | FvfTexCoordSize3(2)).valid);  // size of a missing set
}

}  // namespace
}  // namespace gfx_test
