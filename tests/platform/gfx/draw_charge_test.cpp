// What the device charges the frame's draw budget for each draw: the call, its primitives, their
// edges and the pixels it fills, those the rasteriser fills.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gfx_fixture.h"
#include "platform/gfx/effect/effect.h"
#include "platform/gfx/frame_draw_budget.h"
#include "platform/gfx/lowered_budget.h"
#include "platform/math/d3dx_math.h"

namespace gfx_test {
namespace {

using Budget = FrameDrawBudget;

constexpr uint32_t kTarget = 64;
// A pixel of the back buffer counts its share of the budget's screen: 75 units here; in a length
// its width counts 10 and its height 7.5 (the target spread over 640 x 480).
constexpr double kUnitsPerPixel = double(Budget::kScreen) / (kTarget * kTarget);
constexpr double kWidthUnits = double(Budget::kScreenWidth) / kTarget,
                 kHeightUnits = double(Budget::kScreenHeight) / kTarget;

// The length of a side `dx` pixels across and `dy` down, counted so.
double Length(double dx, double dy) {
  return std::hypot(dx * kWidthUnits, dy * kHeightUnits);
}

// The plainest fill, what a unit of the budget is: blended, one white texture read bilinearly at
// wrapping coordinates.
ComPtr<Texture> UsePlainFill(Device& device) {
  device.SetRenderState(RenderState::AlphaBlendEnable, 1);
  device.SetRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
  device.SetRenderState(RenderState::DestBlend, Blend::InvSrcAlpha);
  device.SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::Modulate);
  device.SetTextureStageState(0, TextureStageState::AlphaOp, TextureOp::Modulate);
  device.SetSamplerState(0, SamplerState::MinFilter, TextureFilter::Linear);
  device.SetSamplerState(0, SamplerState::MagFilter, TextureFilter::Linear);
  device.SetSamplerState(0, SamplerState::AddressU, TextureAddress::Wrap);
  device.SetSamplerState(0, SamplerState::AddressV, TextureAddress::Wrap);
  ComPtr<Texture> white = TextureFromTexels(&device, 2, 2, std::vector<uint32_t>(4, kWhite));
  device.SetTexture(0, white.Get());
  return white;
}

class DrawCharge : public GfxTest {
 protected:
  void SetUp() override {
    UseHeadlessSdl();
    ASSERT_EQ(Device::CreateHeadless(kTarget, kTarget, device_.Put(), Format::A8R8G8B8), kOk);
    device_->SetRenderState(RenderState::Lighting, 0);
    device_->SetRenderState(RenderState::CullMode, Cull::None);
    device_->SetRenderState(RenderState::ZEnable, 0);
    white_ = UsePlainFill(*device_);
    device_->EnableFrameLog(true);
  }

  // Pixels of the back buffer that are not black.
  size_t Lit() {
    size_t lit = 0;
    for (const uint32_t pixel : BackBufferPixels())
      lit += (pixel & 0xFFFFFF) != 0;
    return lit;
  }

  // Vertices of a white quad at pixels [x0, x1) x [y0, y1), in strip order.
  ComPtr<VertexBuffer> Quad(float x0, float y0, float x1, float y1) {
    return MakeVertices<ScreenVertex>({{x0, y1, 0.5f, 1, kWhite, 0, 1},
                                       {x0, y0, 0.5f, 1, kWhite, 0, 0},
                                       {x1, y1, 0.5f, 1, kWhite, 1, 1},
                                       {x1, y0, 0.5f, 1, kWhite, 1, 0}},
                                      kScreenFvf);
  }

  ComPtr<Texture> white_;
};

// Draws in every way a draw can place its pixels, each alone on a black target: what the device
// says it fills is what the rasteriser lit, within the pixels along the edges; what it charges is
// the call (2,500), 48 a primitive (4 one that fills nothing), their edges and those pixels in the
// budget's units; the frame spent what its draws were charged. The edges cost 3 a pixel of the
// length of the primitives' sides as they lie on the target, counted at the budget's screen: where
// the shapes are not plain, no less than the sides of one round shape of their area, no more than
// the target's sides each.
TEST_F(DrawCharge, EachDrawIsChargedThePixelsItFills) {
  D3DXMATRIX perspective, identity;
  D3DXMatrixPerspectiveFovLH(&perspective, 1.5707964f, 1.0f, 1.0f, 100.0f);
  D3DXMatrixIdentity(&identity);
  ComPtr<VertexBuffer> inside = Quad(8, 8, 40, 24), across = Quad(-16, 0, 16, 16),
                       whole = Quad(0, 0, 64, 64);
  // A floor just below the eye from behind it to far ahead (what lies before the near plane
  // would cover the lower half of the target), and a fan of four triangles.
  ComPtr<VertexBuffer> floor = MakeVertices<ColorVertex>({{-2, -0.25f, -5, kWhite},
                                                          {-2, -0.25f, 20, kWhite},
                                                          {2, -0.25f, -5, kWhite},
                                                          {2, -0.25f, 20, kWhite}},
                                                         kColorFvf);
  ComPtr<VertexBuffer> fan = MakeVertices<ScreenVertex>({{32, 32, 0.5f, 1, kWhite, 0, 0},
                                                         {10, 10, 0.5f, 1, kWhite, 0, 0},
                                                         {54, 10, 0.5f, 1, kWhite, 0, 0},
                                                         {54, 54, 0.5f, 1, kWhite, 0, 0},
                                                         {10, 54, 0.5f, 1, kWhite, 0, 0},
                                                         {10, 10, 0.5f, 1, kWhite, 0, 0}},
                                                        kScreenFvf);
  // Two quads far apart in a buffer, drawn through indices with a base vertex.
  ComPtr<VertexBuffer> apart = MakeVertices<ScreenVertex>({{0, 0, 0.5f, 1, kWhite, 0, 0},
                                                           {0, 0, 0.5f, 1, kWhite, 0, 0},
                                                           {0, 0, 0.5f, 1, kWhite, 0, 0},
                                                           {0, 0, 0.5f, 1, kWhite, 0, 0},
                                                           {4, 40, 0.5f, 1, kWhite, 0, 0},
                                                           {4, 60, 0.5f, 1, kWhite, 0, 0},
                                                           {60, 40, 0.5f, 1, kWhite, 0, 0},
                                                           {60, 60, 0.5f, 1, kWhite, 0, 0}},
                                                          kScreenFvf);
  ComPtr<IndexBuffer> indices;
  ASSERT_EQ(device_->CreateIndexBuffer(12, Usage::WriteOnly, Format::Index16, Pool::Managed,
                                       indices.Put()),
            kOk);
  void* p = nullptr;
  ASSERT_EQ(indices->Lock(0, 0, &p, 0), kOk);
  const uint16_t quadIndices[6] = {0, 1, 2, 2, 1, 3};
  std::memcpy(p, quadIndices, sizeof quadIndices);
  indices->Unlock();

  // The two triangles of the quad inside, 32 x 16 pixels.
  const double quadSides = 2 * (Length(32, 0) + Length(0, 16) + Length(32, 16));
  const auto strip = [&](VertexBuffer* vb) {
    device_->SetFVF(kScreenFvf);
    device_->SetStreamSource(0, vb, 0, sizeof(ScreenVertex));
    device_->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
  };
  const struct {
    const char* name;
    std::function<void()> draw;
    uint32_t primitives;
    uint32_t dropped = 0;  // of them, those that fill no pixel
    double sides = 0;      // the length of their sides on the target, where it is plain
  } cases[] = {
      {"a quad inside the target", [&] { strip(inside.Get()); }, 2, 0, quadSides},
      {"a quad half past the left edge", [&] { strip(across.Get()); }, 2},
      {"the target through a viewport of a quarter of it",
       [&] {
         const Viewport quarter{16, 16, 32, 32, 0, 1};
         device_->SetViewport(&quarter);
         strip(whole.Get());
         const Viewport all{0, 0, kTarget, kTarget, 0, 1};
         device_->SetViewport(&all);
       },
       2, 0, 2 * (Length(32, 0) + Length(0, 32) + Length(32, 32))},
      {"faces that run clockwise, culled",
       [&] {
         device_->SetRenderState(RenderState::CullMode, Cull::CW);
         strip(inside.Get());
       },
       2, 2},
      {"faces that run clockwise, kept",
       [&] {
         device_->SetRenderState(RenderState::CullMode, Cull::CCW);
         strip(inside.Get());
       },
       2, 0, quadSides},
      {"a floor cut by the near plane, in perspective",
       [&] {
         device_->SetRenderState(RenderState::CullMode, Cull::None);
         device_->SetTransform(TransformState::Projection, &perspective);
         device_->SetFVF(kColorFvf);
         device_->SetStreamSource(0, floor.Get(), 0, sizeof(ColorVertex));
         device_->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
         device_->SetTransform(TransformState::Projection, &identity);
       },
       2},
      {"a fan",
       [&] {
         device_->SetFVF(kScreenFvf);
         device_->SetStreamSource(0, fan.Get(), 0, sizeof(ScreenVertex));
         device_->DrawPrimitive(PrimitiveType::TriangleFan, 0, 4);
       },
       4, 0, 2 * Length(44, 0) + 2 * Length(0, 44) + 8 * Length(22, 22)},
      {"an indexed list past its base vertex",
       [&] {
         device_->SetFVF(kScreenFvf);
         device_->SetStreamSource(0, apart.Get(), 0, sizeof(ScreenVertex));
         device_->SetIndices(indices.Get());
         device_->DrawIndexedPrimitive(PrimitiveType::TriangleList, 4, 0, 4, 0, 2);
       },
       2, 0, 2 * (Length(56, 0) + Length(0, 20) + Length(56, 20))},
  };
  // The figures, not the constants: a test that read them would follow a changed one.
  constexpr double kPerEdge = 3;
  constexpr uint64_t kPerDraw = 2500, kPerTriangle = 48, kPerDroppedTriangle = 4;
  const Budget::Frame frame;
  uint64_t charged = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t beforeClear = Budget::ThisFrame().cost;
    device_->Clear(0, nullptr, ClearFlags::Target, kBlack, 1.0f, 0);
    charged += Budget::ThisFrame().cost - beforeClear;
    const Budget::Spending before = Budget::ThisFrame();
    c.draw();
    const std::vector<FrameLogEntry>& log = device_->CurrentFrameLog();
    ASSERT_FALSE(log.empty());
    const FrameLogEntry& drawn = log.back();
    ASSERT_EQ(drawn.kind, FrameLogEntry::Kind::Draw);
    EXPECT_EQ(drawn.primitiveCount, c.primitives);
    const double lit = double(Lit());
    EXPECT_NEAR(drawn.pixels, lit, 0.02 * lit + 24) << "filled as the rasteriser fills";
    const Budget::Spending after = Budget::ThisFrame();
    const uint64_t units = after.pixels - before.pixels;
    EXPECT_NEAR(double(units), drawn.pixels * kUnitsPerPixel, c.primitives);
    const double edges = double(after.edges - before.edges);
    if (c.sides > 0) {
      EXPECT_NEAR(edges, kPerEdge * c.sides, c.primitives);
    } else {
      const double lit = c.primitives - c.dropped;
      EXPECT_GE(edges + lit, kPerEdge * 2 * std::sqrt(M_PI * double(units)));
      EXPECT_LE(edges, kPerEdge * lit * (Length(2 * kTarget, 0) + Length(0, 2 * kTarget)) + lit);
    }
    const uint64_t triangles =
        kPerTriangle * (c.primitives - c.dropped) + kPerDroppedTriangle * c.dropped;
    EXPECT_EQ(drawn.cost, kPerDraw + triangles + after.edges - before.edges + units);
    EXPECT_EQ(after.cost - before.cost, drawn.cost);
    charged += drawn.cost;
  }
  EXPECT_EQ(Budget::ThisFrame().cost, charged);
  EXPECT_EQ(Budget::ThisFrame().draws, 2 * std::size(cases)) << "each draw and each clear";
}

// A clear is charged as a draw of one primitive that fills no triangle: the call (2,500), 4, and
// for each pixel of each buffer it writes, within the viewport and each of its rectangles,
// counted at the budget's screen, 0.4, or 0.05 where it clears the whole target. One that does not
// fit what its object has left is not made, nor is anything its object draws after it in the frame;
// one of the frame's ground is made whatever it costs; one priced is charged and not made.
TEST_F(DrawCharge, AClearIsChargedThePixelsItWritesAndLeftOutWhereItDoesNotFit) {
  // The figures, not the constants.
  constexpr uint64_t kCall = 2500 + 4;
  constexpr double kPerPixel = 0.4, kPerWholePixel = 0.05;
  const Rect inside{8, 8, 40, 24}, across{-16, 0, 16, 16}, beyond{70, 0, 90, 10};
  const struct {
    const char* name;
    std::vector<Rect> rects;
    Viewport viewport;
    double pixels, perPixel;
  } cases[] = {
      {"the whole target", {}, {0, 0, kTarget, kTarget, 0, 1}, kTarget * kTarget, kPerWholePixel},
      {"its viewport", {}, {16, 16, 32, 16, 0, 1}, 32 * 16, kPerPixel},
      {"a rectangle", {inside}, {0, 0, kTarget, kTarget, 0, 1}, 32 * 16, kPerPixel},
      {"a rectangle of the whole target",
       {{0, 0, kTarget, kTarget}},
       {0, 0, kTarget, kTarget, 0, 1},
       kTarget * kTarget,
       kPerPixel},
      {"rectangles across the viewport's sides",
       {inside, across, beyond},
       {0, 0, kTarget, kTarget, 0, 1},
       32 * 16 + 16 * 16,
       kPerPixel},
  };
  {
    const Budget::Frame frame;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      device_->SetViewport(&c.viewport);
      const uint64_t before = Budget::ThisFrame().cost;
      device_->Clear(uint32_t(c.rects.size()), c.rects.empty() ? nullptr : c.rects.data(),
                     ClearFlags::Target, 0xFF000000u | uint32_t(&c - cases + 1), 1.0f, 0);
      EXPECT_NEAR(double(Budget::ThisFrame().cost - before),
                  kCall + c.perPixel * c.pixels * kUnitsPerPixel, 1);
    }
  }
  const Viewport wholeTarget{0, 0, kTarget, kTarget, 0, 1};
  device_->SetViewport(&wholeTarget);

  // An object of a slide whose budget holds its quad and no more than half a clear of the target.
  const double clear = kCall + kPerWholePixel * kTarget * kTarget * kUnitsPerPixel;
  ComPtr<VertexBuffer> quad = Quad(0, 0, 8, 8);
  device_->SetFVF(kScreenFvf);
  device_->SetStreamSource(0, quad.Get(), 0, sizeof(ScreenVertex));
  const uint64_t quadCost =
      Budget::Price([&] { device_->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2); });
  {
    const Budget::Frame frame;
    device_->Clear(0, nullptr, ClearFlags::Target, kBlack, 1.0f, 0);
    device_->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
    const uint64_t priced =
        Budget::Price([&] { device_->Clear(0, nullptr, ClearFlags::Target, kBlack, 1.0f, 0); });
    EXPECT_NEAR(double(priced), clear, 1);
    EXPECT_EQ(Lit(), 64u) << "a clear priced is not made";
  }
  const LoweredBudget lowered(quadCost + uint64_t(clear / 2));
  Budget::Slide slide;
  for (const bool ground : {false, true}) {
    SCOPED_TRACE(ground ? "the ground" : "an object");
    device_->Clear(0, nullptr, ClearFlags::Target, kBlack, 1.0f, 0);
    slide.Restart("slide");
    const Budget::Frame frame(&slide);
    const Budget::ObjectDraws draws(ground ? Budget::kGround : 1);
    const Budget::DrawsWhole whole(ground);
    device_->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
    EXPECT_EQ(Lit(), 64u) << "the quad fits";
    device_->Clear(0, nullptr, ClearFlags::Target, 0xFF102030, 1.0f, 0);
    device_->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
    const std::vector<uint32_t> pixels = BackBufferPixels();
    if (ground) {
      EXPECT_EQ(pixels[kTarget * kTarget - 1], 0xFF102030u) << "the ground's clear is made";
      EXPECT_EQ(pixels[0], kWhite) << "and so is the quad after it";
    } else {
      EXPECT_EQ(pixels[kTarget * kTarget - 1], kBlack) << "the clear is left out";
      EXPECT_EQ(Lit(), 64u) << "and the quad after it";
      EXPECT_GT(Budget::Refusals(), 0u);
    }
  }
}

// A fixed-function pixel is charged what its state makes the rasteriser do, against the plain
// one (blended, one texture read bilinearly at wrapping coordinates): 0.3 untextured and written
// over, 0.5 blended; a texture 0.5, its nearest texel 0.55 of that, 1.15 times at coordinates
// that stop at the edge, 1.55 where they mirror or meet a border colour; a further texture 0.25.
TEST_F(DrawCharge, FixedFunctionPixelsCostWhatTheirStateMakesTheRasteriserDo) {
  ComPtr<VertexBuffer> quad = Quad(8, 8, 40, 24);
  const Budget::Frame frame;
  const auto perPixel = [&](const std::function<void()>& change) {
    UsePlainFill(*device_);
    change();
    device_->SetFVF(kScreenFvf);
    device_->SetStreamSource(0, quad.Get(), 0, sizeof(ScreenVertex));
    const uint64_t before = Budget::ThisFrame().pixels;
    device_->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
    device_->SetTexture(1, nullptr);
    device_->SetTextureStageState(1, TextureStageState::ColorOp, TextureOp::Disable);
    return double(Budget::ThisFrame().pixels - before) / (512 * kUnitsPerPixel);
  };
  const auto address = [&](uint32_t mode) {
    return [&, mode] {
      device_->SetSamplerState(0, SamplerState::AddressU, mode);
      device_->SetSamplerState(0, SamplerState::AddressV, mode);
    };
  };
  const auto writtenOver = [&] { device_->SetRenderState(RenderState::AlphaBlendEnable, 0); };
  const struct {
    const char* name;
    std::function<void()> change;
    double cost;
  } cases[] = {
      {"untextured, written over",
       [&] {
         device_->SetTexture(0, nullptr);
         writtenOver();
       },
       0.3},
      {"untextured, blended", [&] { device_->SetTexture(0, nullptr); }, 0.5},
      {"textured, written over", writtenOver, 0.8},
      {"the nearest texel",
       [&] {
         device_->SetSamplerState(0, SamplerState::MinFilter, TextureFilter::Point);
         device_->SetSamplerState(0, SamplerState::MagFilter, TextureFilter::Point);
       },
       0.775},
      {"plain", [] {}, 1.0},
      {"clamped", address(TextureAddress::Clamp), 1.075},
      {"mirrored", address(TextureAddress::Mirror), 1.275},
      {"at a border colour", address(TextureAddress::Border), 1.275},
      {"mirrored, and a second texture",
       [&] {
         address(TextureAddress::Mirror)();
         device_->SetTexture(1, white_.Get());
         device_->SetSamplerState(1, SamplerState::MinFilter, TextureFilter::Linear);
         device_->SetSamplerState(1, SamplerState::MagFilter, TextureFilter::Linear);
         device_->SetTextureStageState(1, TextureStageState::ColorOp, TextureOp::Modulate);
       },
       1.525},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(perPixel(c.change), c.cost, 0.005) << c.name;
}

// An effect whose fragment code costs three plain pixels a pixel is charged three times its
// pixels; a program that places the vertices itself, where the device cannot see, is charged its
// whole viewport.
TEST_F(DrawCharge, ProgramsAreChargedWhatTheirPixelsCost) {
  ComPtr<Effect> heavy;
  std::string errors;
  ASSERT_EQ(Effect::Create(device_.Get(), "heavy", R"(#vornview effect 1
technique T { pass { Fragment = Heavy; } }
code fragment Heavy cost 3
out vec4 color;
void main() { color = vec4(1.0); }
endcode
)",
                           heavy.Put(), &errors),
            kOk)
      << errors;
  ComPtr<ShaderProgram> placing;
  ASSERT_EQ(ShaderProgram::Create(device_.Get(), "Placing", R"(#version 330 core
void main() { gl_Position = vec4(gfx_Vertex.xy * 0.0, 0.5, 1.0); }
)",
                                  R"(#version 330 core
out vec4 color;
void main() { color = vec4(1.0); }
)",
                                  placing.Put(), &errors),
            kOk)
      << errors;
  ComPtr<VertexBuffer> quad = Quad(8, 8, 40, 24);
  const Budget::Frame frame;
  const auto units = [&](const std::function<void()>& draw) {
    device_->SetFVF(kScreenFvf);
    device_->SetStreamSource(0, quad.Get(), 0, sizeof(ScreenVertex));
    const uint64_t before = Budget::ThisFrame().pixels;
    draw();
    return double(Budget::ThisFrame().pixels - before);
  };
  const auto strip = [&] { device_->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2); };
  EXPECT_NEAR(units(strip), 512 * kUnitsPerPixel, 2);
  EXPECT_NEAR(units([&] {
                uint32_t passes = 0;
                heavy->Begin(&passes, 0);
                heavy->BeginPass(0);
                strip();
                heavy->EndPass();
                heavy->End();
              }),
              3 * 512 * kUnitsPerPixel, 3);
  EXPECT_NEAR(units([&] {
                device_->SetShaderProgram(placing.Get());
                strip();
                device_->SetShaderProgram(nullptr);
              }),
              kTarget * kTarget * kUnitsPerPixel, 1);
}

// A white quad of pre-transformed vertices over [x0, x1) across the whole height of a 960 pixel
// high back buffer.
ComPtr<VertexBuffer> MakeScreenQuad(Device& device, float x0, float x1) {
  ComPtr<VertexBuffer> vb;
  EXPECT_EQ(device.CreateVertexBuffer(4 * sizeof(ScreenVertex), Usage::WriteOnly, kScreenFvf,
                                      Pool::Managed, vb.Put()),
            kOk);
  void* p = nullptr;
  EXPECT_EQ(vb->Lock(0, 0, &p, 0), kOk);
  const ScreenVertex quad[4] = {{x0, 960, 0.5f, 1, kWhite, 0, 1},
                                {x0, 0, 0.5f, 1, kWhite, 0, 0},
                                {x1, 960, 0.5f, 1, kWhite, 1, 1},
                                {x1, 0, 0.5f, 1, kWhite, 1, 0}};
  if (p != nullptr) std::memcpy(p, quad, sizeof quad);
  vb->Unlock();
  return vb;
}

// On a back buffer of twice the budget's screen each way, a pixel counts a quarter and a length a
// half: the whole back buffer counts one screen, as it does at 640 x 480, its edges too (two
// triangles of 640, 480 and 800 pixels' sides). A target made at a multiple of the window counts
// as the windows it says it is; one that says nothing its own pixels, whatever the window's size.
TEST(DrawChargeOnALargeScreen, APixelCountsItsShareOfTheBudgetsScreen) {
  UseHeadlessSdl();
  ComPtr<Device> device;
  ASSERT_EQ(Device::CreateHeadless(1280, 960, device.Put()), kOk);
  device->SetRenderState(RenderState::Lighting, 0);
  device->SetRenderState(RenderState::ZEnable, 0);
  ComPtr<VertexBuffer> vb = MakeScreenQuad(*device, 0, 1280);
  device->SetFVF(kScreenFvf);
  device->SetStreamSource(0, vb.Get(), 0, sizeof(ScreenVertex));
  const ComPtr<Texture> white = UsePlainFill(*device);
  const Budget::Frame frame;
  device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
  EXPECT_NEAR(double(Budget::ThisFrame().pixels), double(Budget::kScreen), 2);
  EXPECT_NEAR(double(Budget::ThisFrame().edges), 2 * Budget::kPerEdge * (640 + 480 + 800), 2);

  // The frame of a project fitted into the window: its part of the back buffer counts one screen,
  // the bars nothing; a frame narrower than three quarters of the window counts as if it were
  // that wide.
  const struct {
    float left, width;     // of the frame, its full height
    double whole, middle;  // what the whole back buffer and its middle third count, in screens
  } frames[] = {{0, 0, 1.0, 1.0 / 3}, {160, 960, 1.0, 4.0 / 9}, {480, 320, 1.0, 4.0 / 9}};
  ComPtr<VertexBuffer> third = MakeScreenQuad(*device, 1280.0f / 3, 2 * 1280.0f / 3);
  for (const auto& f : frames) {
    SCOPED_TRACE(f.width);
    device->SetBudgetScreen(f.left, 0, f.width, 960);
    for (const auto& [quad, screens] : {std::pair{vb.Get(), f.whole}, {third.Get(), f.middle}}) {
      device->SetStreamSource(0, quad, 0, sizeof(ScreenVertex));
      const uint64_t before = Budget::ThisFrame().pixels;
      device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
      EXPECT_NEAR(double(Budget::ThisFrame().pixels - before), screens * Budget::kScreen, 4);
    }
  }
  device->SetBudgetScreen(0, 0, 0, 0);
  device->SetStreamSource(0, vb.Get(), 0, sizeof(ScreenVertex));

  // A target of the window's size counted as three windows each way: nine screens.
  for (const double windows : {0.0, 3.0}) {
    SCOPED_TRACE(windows);
    ComPtr<Texture> target;
    ASSERT_EQ(device->CreateTexture(1280, 960, 1, Usage::RenderTarget, Format::A8R8G8B8,
                                    Pool::Default, target.Put()),
              kOk);
    target->SetCountedAsBackBuffer(windows);
    ComPtr<Surface> surface;
    ASSERT_EQ(target->GetSurfaceLevel(0, surface.Put()), kOk);
    ComPtr<Surface> backBuffer;
    ASSERT_EQ(device->GetRenderTarget(0, backBuffer.Put()), kOk);
    ASSERT_EQ(device->SetRenderTarget(0, surface.Get()), kOk);
    const uint64_t before = Budget::ThisFrame().pixels;
    device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
    EXPECT_NEAR(double(Budget::ThisFrame().pixels - before),
                windows > 0 ? 9.0 * Budget::kScreen : 1280.0 * 960, 4);
    ASSERT_EQ(device->SetRenderTarget(0, backBuffer.Get()), kOk);
  }
}

// A model's triangles drawn a second time from the same buffer contents are priced from their
// summary, within a tenth of what pricing each triangle charged, whatever their transform; once a
// buffer is written, its first draw in that frame is priced one by one again, and its first draw
// in a later frame, or once the buffers are uploaded ahead (a model read ahead), from its summary.
TEST_F(DrawCharge, AModelDrawnAgainIsPricedFromItsSummary) {
  // A ring of 64 x 24 quads, 3,072 triangles.
  constexpr int kAround = 64, kAcross = 24;
  std::vector<ColorVertex> vertices;
  for (int i = 0; i < kAround; ++i) {
    for (int j = 0; j < kAcross; ++j) {
      const float u = float(2 * M_PI * i / kAround), v = float(2 * M_PI * j / kAcross);
      const float r = 1.0f + 0.35f * std::cos(v);
      vertices.push_back({r * std::cos(u), r * std::sin(u), 0.35f * std::sin(v), kWhite});
    }
  }
  std::vector<uint16_t> triangles;
  const auto at = [&](int i, int j) { return uint16_t((i % kAround) * kAcross + j % kAcross); };
  for (int i = 0; i < kAround; ++i)
    for (int j = 0; j < kAcross; ++j)
      triangles.insert(triangles.end(), {at(i, j), at(i + 1, j), at(i, j + 1), at(i + 1, j),
                                         at(i + 1, j + 1), at(i, j + 1)});
  const uint32_t count = uint32_t(triangles.size() / 3);
  ComPtr<VertexBuffer> vb;
  ASSERT_EQ(device_->CreateVertexBuffer(uint32_t(vertices.size() * sizeof(ColorVertex)), 0,
                                        kColorFvf, Pool::Managed, vb.Put()),
            kOk);
  ComPtr<IndexBuffer> ib;
  ASSERT_EQ(device_->CreateIndexBuffer(uint32_t(triangles.size() * 2), 0, Format::Index16,
                                       Pool::Managed, ib.Put()),
            kOk);
  const auto write = [&] {
    void* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), kOk);
    std::memcpy(p, vertices.data(), vertices.size() * sizeof(ColorVertex));
    vb->Unlock();
    ASSERT_EQ(ib->Lock(0, 0, &p, 0), kOk);
    std::memcpy(p, triangles.data(), triangles.size() * 2);
    ib->Unlock();
  };
  write();
  device_->SetFVF(kColorFvf);
  device_->SetStreamSource(0, vb.Get(), 0, sizeof(ColorVertex));
  device_->SetIndices(ib.Get());
  device_->SetRenderState(RenderState::CullMode, Cull::CCW);
  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovLH(&projection, 0.8f, 1.0f, 0.5f, 100.0f);
  device_->SetTransform(TransformState::Projection, &projection);
  // What a draw at `distance`, turned by `turn`, was charged, and how many of its triangles were
  // priced from a summary.
  const Budget::Frame frame;
  const auto draw = [&](float distance, float turn) {
    D3DXMATRIX world, moved;
    D3DXMatrixRotationX(&world, turn);
    D3DXMatrixTranslation(&moved, 0, 0, distance);
    D3DXMatrixMultiply(&world, &world, &moved);
    device_->SetTransform(TransformState::World, &world);
    const Budget::Spending before = Budget::ThisFrame();
    device_->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, uint32_t(vertices.size()), 0,
                                  count);
    const Budget::Spending after = Budget::ThisFrame();
    return std::pair{after.cost - before.cost, after.summed - before.summed};
  };
  for (const auto& [distance, turn] : {std::pair{16.0f, 0.3f}, {20.0f, 1.2f}, {30.0f, 2.5f}}) {
    SCOPED_TRACE(distance);
    write();
    const auto [once, onceSummed] = draw(distance, turn);
    const auto [again, againSummed] = draw(distance, turn);
    EXPECT_EQ(onceSummed, 0u);
    EXPECT_EQ(againSummed, count);
    EXPECT_NEAR(double(again), double(once), 0.1 * double(once));
  }
  write();
  EXPECT_EQ(device_->Present(), kOk);
  const auto [later, laterSummed] = draw(16.0f, 0.3f);
  EXPECT_EQ(laterSummed, count);
  // Uploaded ahead of its draws, as a model's buffers are, also its first draw in that frame.
  write();
  EXPECT_GT(vb->PreLoad(UINT32_MAX), 0u);
  EXPECT_GT(ib->PreLoad(UINT32_MAX), 0u);
  const auto [preLoaded, preLoadedSummed] = draw(16.0f, 0.3f);
  EXPECT_EQ(preLoadedSummed, count);
  // Written again in the frame, it is a batch written for its draw until it is uploaded ahead.
  write();
  const auto [rewritten, rewrittenSummed] = draw(16.0f, 0.3f);
  EXPECT_EQ(rewrittenSummed, 0u);
  // A summary made elsewhere of what the buffers hold (as a model's reading makes it) prices even
  // their first draw after that write, and only while they hold it.
  write();
  DrawArea::Source contents;
  contents.vertices = {reinterpret_cast<const uint8_t*>(vertices.data()),
                       vertices.size() * sizeof(ColorVertex)};
  contents.stride = sizeof(ColorVertex);
  contents.indices = {reinterpret_cast<const uint8_t*>(triangles.data()), triangles.size() * 2};
  contents.indexSize = 2;
  device_->KeepTriangleSummary(*vb.Get(), sizeof(ColorVertex), *ib.Get(), count,
                               TriangleSummary::Of(contents, count));
  const auto [kept, keptSummed] = draw(16.0f, 0.3f);
  EXPECT_EQ(keptSummed, count);
  EXPECT_NEAR(double(kept), double(later), 1e-6 * double(later)) << "the device's own summary";
  write();
  EXPECT_EQ(draw(16.0f, 0.3f).second, 0u);
}

}  // namespace
}  // namespace gfx_test
