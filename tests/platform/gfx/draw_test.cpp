#include <algorithm>
#include <cstring>
#include <vector>

#include "gfx_fixture.h"

namespace gfx_test {
namespace {

// Indices are 16-bit, the base vertex is added after they are read, so a batch reaches
// vertices past 65,535.
TEST_F(GfxTest, IndexedDrawsReachPastSixteenBitsThroughTheBaseVertex) {
  constexpr uint32_t kBase = 70000;
  ComPtr<VertexBuffer> vb;
  ASSERT_EQ(device_->CreateVertexBuffer((kBase + 4) * sizeof(ScreenVertex), Usage::WriteOnly,
                                        kScreenFvf, Pool::Managed, vb.Put()),
            kOk);
  void* p = nullptr;
  ASSERT_EQ(vb->Lock(kBase * sizeof(ScreenVertex), 4 * sizeof(ScreenVertex), &p, 0), kOk);
  const ScreenVertex quad[4] = {{0, 0, 0.5f, 1, 0xFF0000FF, 0, 0},
                                {8, 0, 0.5f, 1, 0xFF0000FF, 0, 0},
                                {0, 8, 0.5f, 1, 0xFF0000FF, 0, 0},
                                {8, 8, 0.5f, 1, 0xFF0000FF, 0, 0}};
  std::memcpy(p, quad, sizeof quad);
  vb->Unlock();
  ComPtr<IndexBuffer> ib;
  ASSERT_EQ(
      device_->CreateIndexBuffer(12, Usage::WriteOnly, Format::Index16, Pool::Managed, ib.Put()),
      kOk);
  EXPECT_EQ(ib->Lock(0, 0, &p, 0), kOk);
  const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
  std::memcpy(p, indices, sizeof indices);
  ib->Unlock();

  device_->SetFVF(kScreenFvf);
  device_->SetStreamSource(0, vb.Get(), 0, sizeof(ScreenVertex));
  device_->SetIndices(ib.Get());
  ASSERT_EQ(device_->DrawIndexedPrimitive(PrimitiveType::TriangleList, kBase, 0, 4, 0, 2), kOk);
  EXPECT_EQ(Pixel(1, 6), 0xFF0000FFu);
  EXPECT_EQ(Pixel(6, 1), 0xFF0000FFu);

  // Draws that would read outside the buffers are refused.
  EXPECT_EQ(device_->DrawIndexedPrimitive(PrimitiveType::TriangleList, kBase + 1, 0, 4, 0, 2),
            kInvalidCall);
  EXPECT_EQ(device_->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 3, 2),
            kInvalidCall);
  EXPECT_EQ(device_->DrawPrimitive(PrimitiveType::TriangleStrip, kBase + 1, 2), kInvalidCall);
  device_->SetStreamSource(0, vb.Get(), 0, 12);  // too short for the position
  EXPECT_EQ(device_->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2), kInvalidCall);
  device_->SetStreamSource(0, vb.Get(), 0, sizeof(ScreenVertex));
  device_->SetFVF(0x006);  // a format the device cannot read
  EXPECT_EQ(device_->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2), kInvalidCall);
}

// Indices uploaded ahead of their draws a few bytes at a time, as a frame's writes allow, are
// checked whole: a draw whose indices stay within the vertex buffer draws, one whose last index
// passes it is refused. That last index lies across two of the pieces.
TEST_F(GfxTest, IndicesUploadedAheadInPiecesAreCheckedWhole) {
  auto vb = ScreenQuad(0, 0, 8, 8, 0xFF0000FF);
  device_->SetFVF(kScreenFvf);
  device_->SetStreamSource(0, vb.Get(), 0, sizeof(ScreenVertex));
  std::vector<uint32_t> quads, far(48, 0);
  for (int i = 0; i < 8; ++i)
    quads.insert(quads.end(), {0, 1, 2, 2, 1, 3});
  far.back() = 0x400;
  for (const Format format : {Format::Index16, Format::Index32}) {
    for (const std::vector<uint32_t>* values : {&quads, &far}) {
      const bool within = values == &quads;
      SCOPED_TRACE(testing::Message() << (format == Format::Index16 ? 16 : 32) << "-bit, "
                                      << (within ? "within" : "past the vertices"));
      const uint32_t size = format == Format::Index16 ? 2 : 4;
      ComPtr<IndexBuffer> ib;
      ASSERT_EQ(device_->CreateIndexBuffer(uint32_t(values->size()) * size, Usage::WriteOnly,
                                           format, Pool::Managed, ib.Put()),
                kOk);
      void* p = nullptr;
      ASSERT_EQ(ib->Lock(0, 0, &p, 0), kOk);
      for (size_t i = 0; i < values->size(); ++i)  // little-endian
        std::memcpy(static_cast<uint8_t*>(p) + i * size, &(*values)[i], size);
      ib->Unlock();
      for (int piece = 0; piece < 1000 && ib->PreLoad(5) > 0; ++piece) {
      }
      device_->SetIndices(ib.Get());
      device_->Clear(0, nullptr, ClearFlags::Target, 0xFF000000, 1.0f, 0);
      EXPECT_EQ(device_->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0,
                                              uint32_t(values->size() / 3)),
                within ? kOk : kInvalidCall);
      if (within) {
        EXPECT_EQ(Pixel(1, 6), 0xFF0000FFu);
      }
    }
  }
}

// A format that names more coordinate sets than the stride holds (XYZ|TEX3 over 28-byte
// XYZ|TEX2 vertices) draws with the sets that are there.
TEST_F(GfxTest, ElementsPastTheStrideAreNotRead) {
  struct Vertex {
    float x, y, z, u0, v0, u1, v1;
  };
  auto vb = MakeVertices<Vertex>({{0, 8, 0.5f, 0, 1, 0, 1},
                                  {0, 0, 0.5f, 0, 0, 0, 0},
                                  {8, 8, 0.5f, 1, 1, 1, 1},
                                  {8, 0, 0.5f, 1, 0, 1, 0}},
                                 Fvf::Xyz | Fvf::Tex2);
  D3DXMATRIX projection;
  D3DXMatrixOrthoOffCenterLH(&projection, 0, 8, 8, 0, 0, 1);
  device_->SetTransform(TransformState::Projection, &projection);
  auto texture = MakeTexture(2, 1, {0xFF0000FF, 0xFF00FF00});
  device_->SetTexture(1, texture.Get());
  device_->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::SelectArg1);
  device_->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Current);
  device_->SetTextureStageState(1, TextureStageState::ColorOp, TextureOp::SelectArg1);
  DrawStrip(vb.Get(), Fvf::Xyz | Fvf::Tex3, sizeof(Vertex));
  EXPECT_EQ(Pixel(1, 4), 0xFF0000FFu);
  EXPECT_EQ(Pixel(6, 4), 0xFF00FF00u);
}

TEST_F(GfxTest, ShaderProgramOnTheFixedFunctionVertexStage) {
  const char* fragment = R"(#version 330 core
in vec4 gfx_Diffuse;
in vec4 gfx_TexCoord0;
uniform vec4 tint;
uniform float weights[3];
out vec4 color;
void main() { color = gfx_Diffuse * tint * weights[2]; }
)";
  ComPtr<ShaderProgram> program;
  std::string errors;
  ASSERT_EQ(ShaderProgram::Create(device_.Get(), "Tint", "", fragment, program.Put(), &errors), kOk)
      << errors;
  const int tint = program->UniformHandle("tint"), weights = program->UniformHandle("weights");
  ASSERT_GE(tint, 0);
  ASSERT_GE(weights, 0);
  EXPECT_EQ(program->UniformHandle("missing"), -1);
  const float all[4] = {1, 0.5f, 0.25f, 1};
  program->SetFloats(tint, all, 4);
  const float ones[3] = {1, 1, 1};
  program->SetFloats(weights, ones, 3);
  device_->SetShaderProgram(program.Get());
  DrawScreenQuad(0, 0, 8, 8, 0xFFFFFFFF);
  EXPECT_TRUE(ColorNear(Pixel(4, 4), 0xFFFF8040));

  // Fewer values set the leading ones and keep the rest.
  const float two[2] = {0, 1};
  program->SetFloats(tint, two, 2);
  const float half[1] = {0.5f};
  program->SetFloats(weights, half, 1);  // weights[2] stays 1
  DrawScreenQuad(0, 0, 8, 8, 0xFFFFFFFF);
  EXPECT_TRUE(ColorNear(Pixel(4, 4), 0xFF00FF40));

  // Flat shading does not change what the program's inputs are.
  device_->SetRenderState(RenderState::ShadeMode, ShadeMode::Flat);
  DrawScreenQuad(0, 0, 8, 8, 0xFFFFFFFF);
  EXPECT_TRUE(ColorNear(Pixel(4, 4), 0xFF00FF40));
  device_->SetRenderState(RenderState::ShadeMode, ShadeMode::Gouraud);

  device_->SetShaderProgram(nullptr);
  DrawScreenQuad(0, 0, 8, 8, 0xFF123456);
  EXPECT_EQ(Pixel(4, 4), 0xFF123456u);
}

TEST_F(GfxTest, ShaderProgramWithItsOwnVertexStage) {
  // Clip space as Direct3D has it: y up, z from 0 to w. The quad covers the top-left quarter.
  const char* vertex = R"(#version 330 core
void main() { gl_Position = vec4(gfx_Vertex.xy, 0.5, 1.0); }
)";
  const char* fragment = R"(#version 330 core
uniform sampler2D picture;
out vec4 color;
void main() { color = texture(picture, vec2(0.5)); }
)";
  ComPtr<ShaderProgram> program;
  std::string errors;
  ASSERT_EQ(
      ShaderProgram::Create(device_.Get(), "Corner", vertex, fragment, program.Put(), &errors), kOk)
      << errors;
  auto texture = MakeTexture(1, 1, {0xFF00FF00});
  device_->SetTexture(2, texture.Get());
  const int32_t stage = 2;
  program->SetInts(program->UniformHandle("picture"), &stage, 1);
  device_->Clear(0, nullptr, ClearFlags::Target, 0xFF000000, 1.0f, 0);
  device_->SetShaderProgram(program.Get());
  auto vb = MakeVertices<ColorVertex>({{-1, 0, 0, 0}, {-1, 1, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 0}},
                                      kColorFvf);
  DrawStrip(vb.Get(), kColorFvf, sizeof(ColorVertex));
  EXPECT_EQ(Pixel(1, 1), 0xFF00FF00u);
  EXPECT_EQ(Pixel(5, 1), 0xFF000000u);
  EXPECT_EQ(Pixel(1, 5), 0xFF000000u);
}

TEST_F(GfxTest, ShaderProgramErrorsNameTheProgramAndLine) {
  ComPtr<ShaderProgram> program;
  std::string errors;
  EXPECT_EQ(ShaderProgram::Create(device_.Get(), "Broken", "",
                                  "#version 330 core\nout vec4 c;\nvoid main() { c = nope; }\n",
                                  program.Put(), &errors),
            kFail);
  EXPECT_EQ(program.Get(), nullptr);
  EXPECT_NE(errors.find("Broken"), std::string::npos) << errors;
  EXPECT_NE(errors.find("3"), std::string::npos) << errors;
}

// Draws of many triangles, sent one after the other without a frame's end, leave at most
// kMostFences fences unpassed: the device waits for the driver's oldest before it sends more, so
// that what the driver holds binned stays bounded. What they draw is unchanged.
TEST_F(GfxTest, DrawingSentAheadOfTheDriverStaysBounded) {
  constexpr uint32_t kTriangles = 40000;
  // A strip of kTriangles triangles over the left half of the back buffer.
  std::vector<ScreenVertex> strip;
  for (uint32_t v = 0; v < kTriangles + 2; ++v)
    strip.push_back(
        {v % 2 == 0 ? 0.0f : 4.0f, float(8 * v) / (kTriangles + 2), 0.5f, 1, kRed, 0, 0});
  ComPtr<VertexBuffer> vb;
  ASSERT_EQ(device_->CreateVertexBuffer(uint32_t(strip.size() * sizeof(ScreenVertex)),
                                        Usage::WriteOnly, kScreenFvf, Pool::Managed, vb.Put()),
            kOk);
  void* p = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &p, 0), kOk);
  std::memcpy(p, strip.data(), strip.size() * sizeof(ScreenVertex));
  vb->Unlock();

  ASSERT_EQ(device_->BeginScene(), kOk);
  device_->Clear(0, nullptr, ClearFlags::Target, kBlack, 1.0f, 0);
  size_t most = 0;
  for (int draw = 0; draw < 20; ++draw) {
    DrawStrip(vb.Get(), kScreenFvf, sizeof(ScreenVertex), kTriangles);
    most = std::max(most, device_->FencesInFlight());
  }
  device_->EndScene();
  EXPECT_EQ(most, WorkInFlight::kMostFences) << "fenced, and waited for";
  EXPECT_TRUE(ColorNear(Pixel(1, 4), kRed));
  EXPECT_TRUE(ColorNear(Pixel(6, 4), kBlack));
}

// Many draws of two triangles are fenced too, by their count: the driver bins each call's state.
TEST_F(GfxTest, ManySmallDrawsSentAheadOfTheDriverStayBounded) {
  const ComPtr<VertexBuffer> vb = ScreenQuad(0, 0, 4, 8, kRed);
  ASSERT_EQ(device_->BeginScene(), kOk);
  size_t most = 0;
  for (uint64_t draw = 0; draw < 4 * WorkInFlight::kFenceTriangles / WorkInFlight::kCallTriangles;
       ++draw) {
    DrawStrip(vb.Get(), kScreenFvf, sizeof(ScreenVertex));
    most = std::max(most, device_->FencesInFlight());
  }
  device_->EndScene();
  EXPECT_EQ(most, WorkInFlight::kMostFences) << "fenced, and waited for";
  EXPECT_TRUE(ColorNear(Pixel(1, 4), kRed));
}

// One indexed list of more triangles than a part goes in fenced parts, each from its place in
// the indices: the first part's quad (right half, green) and the last part's (left half, red)
// both land; the triangles between have no area.
TEST_F(GfxTest, ALargeListIsSentInFencedParts) {
  constexpr uint32_t kTriangles = 2 * WorkInFlight::kPartTriangles + 2;
  const ComPtr<VertexBuffer> vb = MakeVertices<ScreenVertex>({{4, 8, 0.5f, 1, kGreen, 0, 0},
                                                              {4, 0, 0.5f, 1, kGreen, 0, 0},
                                                              {8, 8, 0.5f, 1, kGreen, 0, 0},
                                                              {8, 0, 0.5f, 1, kGreen, 0, 0},
                                                              {0, 8, 0.5f, 1, kRed, 0, 0},
                                                              {0, 0, 0.5f, 1, kRed, 0, 0},
                                                              {4, 8, 0.5f, 1, kRed, 0, 0},
                                                              {4, 0, 0.5f, 1, kRed, 0, 0}},
                                                             kScreenFvf);
  std::vector<uint32_t> indices(size_t(kTriangles) * 3, 0);
  const uint32_t quad[6] = {0, 1, 2, 2, 1, 3};
  std::copy(quad, quad + 6, indices.begin());
  for (int i = 0; i < 6; ++i)
    indices[indices.size() - 6 + i] = quad[i] + 4;
  ComPtr<IndexBuffer> ib;
  ASSERT_EQ(device_->CreateIndexBuffer(uint32_t(indices.size() * 4), Usage::WriteOnly,
                                       Format::Index32, Pool::Managed, ib.Put()),
            kOk);
  void* p = nullptr;
  ASSERT_EQ(ib->Lock(0, 0, &p, 0), kOk);
  std::memcpy(p, indices.data(), indices.size() * 4);
  ib->Unlock();

  ASSERT_EQ(device_->BeginScene(), kOk);
  device_->Clear(0, nullptr, ClearFlags::Target, kBlack, 1.0f, 0);
  device_->SetFVF(kScreenFvf);
  device_->SetStreamSource(0, vb.Get(), 0, sizeof(ScreenVertex));
  device_->SetIndices(ib.Get());
  ASSERT_EQ(device_->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 8, 0, kTriangles),
            kOk);
  EXPECT_EQ(device_->FencesInFlight(), WorkInFlight::kMostFences) << "three parts, three fences";
  device_->EndScene();
  EXPECT_TRUE(ColorNear(Pixel(6, 4), kGreen));
  EXPECT_TRUE(ColorNear(Pixel(1, 4), kRed));
}

}  // namespace
}  // namespace gfx_test
