// What the software renderer spends on a draw, against which the frame's draw budget's constants
// are set (platform/gfx/frame_draw_budget.h): on a headless device of 640 x 480, the time of
// - a pixel of the plainest fill (full-screen textured quads, blended): the budget's unit;
// - a fixed-function pixel in other states: untextured, written over, the nearest texel,
//   coordinates clamped, mirrored or at a border, two textures;
// - a small triangle (a batch of one-pixel quads), its pixel taken off;
// - a triangle's edges (batches of quads of 16, 25 and 64 pixels a side), its pixels and what a
//   small triangle costs taken off, a pixel of the length of its sides;
// - a draw call of a small quad, with a texture change between calls;
// - a pixel cleared, of a target cleared whole and of one cleared but for its edge;
// - a pixel of each technique of the player's built-in effects (full-screen quads with the
//   effect's defaults, its loops at their longest), against the plain pixel, beside the cost its
//   fragment code declares.
// Counters are processor time of the whole process per unit (ns_*), the least of the iterations
// (what other work on the machine added least to), and the ratio to the plain pixel (units). Run it
// on one core with one rasteriser thread, as the budget is set. The rasteriser's state, stored at
// every texture change, grows and trims the heap: where page faults are slow (a virtual machine
// that gives freed memory back to its host) the call row has measured ten to twenty times more.
//   LP_NUM_THREADS=1 taskset -c 2 draw_cost_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/effect/effect.h"
#include "platform/gfx/effect/effect_parser.h"
#include "platform/gfx/frame_draw_budget.h"
#include "platform/gfx/shader_program.h"
#include "platform/math/d3dx_math.h"
#include "platform/res/resource_table.h"
#include "process_time.h"

namespace {

using namespace gfx;

constexpr uint32_t kWidth = 640, kHeight = 480;
constexpr double kScreen = double(kWidth) * kHeight;

struct Vertex {  // XYZRHW | DIFFUSE | TEX1
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};
constexpr uint32_t kFvf = Fvf::XyzRhw | Fvf::Diffuse | Fvf::Tex1;

// Quads of side `side` pixels as triangle lists, spread over the target; one of `side` 0 is the
// whole target.
std::vector<Vertex> Quads(int count, float side) {
  std::vector<Vertex> v;
  for (int i = 0; i < count; ++i) {
    const float w = side > 0 ? side : float(kWidth), h = side > 0 ? side : float(kHeight);
    const float x = side > 0 ? float((i * 37) % int(kWidth - side)) : 0;
    const float y = side > 0 ? float((i * 53) % int(kHeight - side)) : 0;
    const Vertex a{x, y, 0.5f, 1, 0xC0FFFFFF, 0, 0}, b{x + w, y, 0.5f, 1, 0xC0FFFFFF, 1, 0},
        c{x, y + h, 0.5f, 1, 0xC0FFFFFF, 0, 1}, d{x + w, y + h, 0.5f, 1, 0xC0FFFFFF, 1, 1};
    for (const Vertex& corner : {a, b, c, c, b, d})
      v.push_back(corner);
  }
  return v;
}

struct Fixture {
  ComPtr<Device> device;
  ComPtr<Texture> textures[2];
  double plainPixel = 0;  // seconds
  double triangle = 0;    // seconds

  Fixture() {
    if (Failed(Device::CreateHeadless(kWidth, kHeight, device.Put()))) return;
    for (int t = 0; t < 2; ++t) {
      if (Failed(device->CreateTexture(256, 256, 1, 0, Format::A8R8G8B8, Pool::Managed,
                                       textures[t].Put())))
        return;
      LockedRect r{};
      if (Failed(textures[t]->LockRect(0, &r, nullptr, 0))) return;
      for (uint32_t i = 0; i < 256u * 256; ++i)
        static_cast<uint32_t*>(r.bits)[i] = 0x80000000u | ((i * 2654435761u >> 8) ^ uint32_t(t));
      textures[t]->UnlockRect(0);
    }
  }

  void PlainState() {
    device->SetShaderProgram(nullptr);
    device->SetRenderState(RenderState::Lighting, 0);
    device->SetRenderState(RenderState::ZEnable, 0);
    device->SetRenderState(RenderState::CullMode, Cull::None);
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(RenderState::SrcBlend, Blend::SrcAlpha);
    device->SetRenderState(RenderState::DestBlend, Blend::InvSrcAlpha);
    device->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::Modulate);
    device->SetTextureStageState(0, TextureStageState::AlphaOp, TextureOp::Modulate);
    device->SetSamplerState(0, SamplerState::MinFilter, TextureFilter::Linear);
    device->SetSamplerState(0, SamplerState::MagFilter, TextureFilter::Linear);
    device->SetSamplerState(0, SamplerState::AddressU, TextureAddress::Wrap);
    device->SetSamplerState(0, SamplerState::AddressV, TextureAddress::Wrap);
    device->SetTexture(0, textures[0].Get());
    device->SetFVF(kFvf);
  }

  ComPtr<VertexBuffer> Buffer(const std::vector<Vertex>& vertices) {
    ComPtr<VertexBuffer> buffer;
    void* p = nullptr;
    if (Failed(device->CreateVertexBuffer(uint32_t(vertices.size() * sizeof(Vertex)), 0, kFvf,
                                          Pool::Managed, buffer.Put())) ||
        Failed(buffer->Lock(0, 0, &p, 0)))
      return {};
    std::memcpy(p, vertices.data(), vertices.size() * sizeof(Vertex));
    buffer->Unlock();
    return buffer;
  }

  // The least processor seconds of `draw()` over the benchmark's iterations, its GL work
  // finished each time.
  template <class Draw>
  double Least(benchmark::State& state, Draw draw) {
    double least = 1e30;
    for (auto _ : state) {
      device->Clear(0, nullptr, ClearFlags::Target, 0, 1, 0);
      device->Gl().Finish();
      const double start = ProcessSeconds();
      draw();
      device->Gl().Finish();
      least = std::min(least, ProcessSeconds() - start);
    }
    return least;
  }
};

Fixture& F() {
  static Fixture fixture;
  return fixture;
}

constexpr int kScreens = 40;

// The plainest pixel: full-screen quads, textured and blended.
void BM_PlainPixel(benchmark::State& state) {
  Fixture& f = F();
  f.PlainState();
  const ComPtr<VertexBuffer> quads = f.Buffer(Quads(kScreens, 0));
  f.device->SetStreamSource(0, quads.Get(), 0, sizeof(Vertex));
  const double seconds = f.Least(
      state, [&] { f.device->DrawPrimitive(PrimitiveType::TriangleList, 0, 2 * kScreens); });
  f.plainPixel = seconds / (kScreens * kScreen);
  state.counters["ns_pixel"] = f.plainPixel * 1e9;
}

// A fixed-function pixel in another state than the plain one (`change` sets it): full-screen
// quads as the plain pixel's, against it, beside what the budget charges for it.
void BM_FixedPixel(benchmark::State& state, void (*change)(Fixture&)) {
  Fixture& f = F();
  f.PlainState();
  change(f);
  const ComPtr<VertexBuffer> quads = f.Buffer(Quads(kScreens, 0));
  f.device->SetStreamSource(0, quads.Get(), 0, sizeof(Vertex));
  uint64_t charged = 0;
  const double seconds = f.Least(state, [&] {
    const FrameDrawBudget::Frame frame;
    f.device->DrawPrimitive(PrimitiveType::TriangleList, 0, 2 * kScreens);
    charged = FrameDrawBudget::ThisFrame().pixels;
  });
  f.device->SetTexture(1, nullptr);
  f.device->SetTextureStageState(1, TextureStageState::ColorOp, TextureOp::Disable);
  const double pixel = seconds / (kScreens * kScreen);
  state.counters["ns_pixel"] = pixel * 1e9;
  state.counters["units"] = pixel / f.plainPixel;
  state.counters["budget_units"] = double(charged) / (kScreens * kScreen);
}

void Address(Fixture& f, uint32_t mode) {
  f.device->SetSamplerState(0, SamplerState::AddressU, mode);
  f.device->SetSamplerState(0, SamplerState::AddressV, mode);
}

// A small triangle: one-pixel quads in one call, their pixels taken off; or the same quads with
// every face dropped by the cull mode (`cull`), which fill nothing.
void BM_Triangle(benchmark::State& state, uint32_t cull) {
  Fixture& f = F();
  f.PlainState();
  f.device->SetRenderState(RenderState::CullMode, cull);
  constexpr int kQuads = 131072;
  const ComPtr<VertexBuffer> quads = f.Buffer(Quads(kQuads, 1));
  f.device->SetStreamSource(0, quads.Get(), 0, sizeof(Vertex));
  const double seconds =
      f.Least(state, [&] { f.device->DrawPrimitive(PrimitiveType::TriangleList, 0, 2 * kQuads); });
  f.device->SetRenderState(RenderState::CullMode, Cull::None);
  if (cull != Cull::None) {
    state.counters["ns_triangle"] = seconds / (2.0 * kQuads) * 1e9;
    state.counters["units"] = seconds / (2.0 * kQuads) / f.plainPixel;
    return;
  }
  const double triangle = (seconds - kQuads * f.plainPixel) / (2.0 * kQuads);
  f.triangle = triangle;
  state.counters["ns_triangle"] = triangle * 1e9;
  state.counters["units"] = triangle / f.plainPixel;
  state.counters["budget_units"] = double(FrameDrawBudget::kPerTriangle);
}

// A triangle's edges: quads of `side` pixels in one call, about 60 screens of them; what is left
// after their pixels and triangles, a pixel of the length of a triangle's sides.
void BM_Edge(benchmark::State& state, float side) {
  Fixture& f = F();
  f.PlainState();
  const int quads = int(60 * kScreen / (side * side));
  const ComPtr<VertexBuffer> buffer = f.Buffer(Quads(quads, side));
  f.device->SetStreamSource(0, buffer.Get(), 0, sizeof(Vertex));
  const double seconds =
      f.Least(state, [&] { f.device->DrawPrimitive(PrimitiveType::TriangleList, 0, 2 * quads); });
  const double pixels = double(quads) * side * side;
  const double edges = seconds - pixels * f.plainPixel - 2.0 * quads * f.triangle;
  const double sides = 2.0 * quads * (2 + std::sqrt(2.0)) * side;
  state.counters["units"] = edges / sides / f.plainPixel;
  state.counters["budget_units"] = FrameDrawBudget::kPerEdge;
}

// A triangle of a mesh as a model draws it: indexed, on vertices of position, normal and texture
// coordinates placed by the transforms, each about a pixel (a grid of 255 x 255 vertices over
// 256 x 256 pixels), its pixel taken off; drawn, or every face dropped by the cull mode.
void BM_MeshTriangle(benchmark::State& state, bool culled) {
  Fixture& f = F();
  f.PlainState();
  struct MeshVertex {
    float x, y, z, nx, ny, nz, u, v;
  };
  constexpr uint32_t kSide = 255;
  std::vector<MeshVertex> vertices;
  for (uint32_t row = 0; row < kSide; ++row)
    for (uint32_t column = 0; column < kSide; ++column)
      vertices.push_back(
          {float(column), float(row), 0.5f, 0, 0, -1, column / 254.0f, row / 254.0f});
  std::vector<uint16_t> indices;
  for (uint32_t row = 0; row + 1 < kSide; ++row) {
    for (uint32_t column = 0; column + 1 < kSide; ++column) {
      const uint16_t a = uint16_t(row * kSide + column), b = uint16_t(a + 1),
                     c = uint16_t(a + kSide), d = uint16_t(c + 1);
      for (const uint16_t i : {a, b, c, c, b, d})
        indices.push_back(i);
    }
  }
  const uint32_t fvf = Fvf::Xyz | Fvf::Normal | Fvf::Tex1;
  ComPtr<VertexBuffer> vb;
  ComPtr<IndexBuffer> ib;
  void* p = nullptr;
  if (Failed(f.device->CreateVertexBuffer(uint32_t(vertices.size() * sizeof(MeshVertex)), 0, fvf,
                                          Pool::Managed, vb.Put())) ||
      Failed(vb->Lock(0, 0, &p, 0)))
    return;
  std::memcpy(p, vertices.data(), vertices.size() * sizeof(MeshVertex));
  vb->Unlock();
  if (Failed(f.device->CreateIndexBuffer(uint32_t(indices.size() * 2), 0, Format::Index16,
                                         Pool::Managed, ib.Put())) ||
      Failed(ib->Lock(0, 0, &p, 0)))
    return;
  std::memcpy(p, indices.data(), indices.size() * 2);
  ib->Unlock();
  D3DXMATRIX identity, projection;
  D3DXMatrixIdentity(&identity);
  D3DXMatrixOrthoOffCenterLH(&projection, 0, float(kWidth), float(kHeight), 0, 0, 1);
  f.device->SetTransform(TransformState::World, &identity);
  f.device->SetTransform(TransformState::View, &identity);
  f.device->SetTransform(TransformState::Projection, &projection);
  f.device->SetFVF(fvf);
  f.device->SetStreamSource(0, vb.Get(), 0, sizeof(MeshVertex));
  f.device->SetIndices(ib.Get());
  const uint32_t triangles = uint32_t(indices.size() / 3);
  constexpr int kDraws = 8;
  // The grid's faces are clockwise on the target: counter-clockwise culling keeps them.
  f.device->SetRenderState(RenderState::CullMode, culled ? Cull::CW : Cull::CCW);
  const double seconds = f.Least(state, [&] {
    for (int i = 0; i < kDraws; ++i)
      f.device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, uint32_t(vertices.size()),
                                     0, triangles);
  });
  // Whether the faces were drawn: a culled draw leaves the cleared target as it was.
  ComPtr<Surface> back;
  std::vector<uint8_t> pixels;
  uint32_t pitch = 0;
  const bool drew = Succeeded(f.device->GetBackBuffer(0, 0, BackBufferType::Mono, back.Put())) &&
                    Succeeded(back->ReadPixels(&pixels, &pitch)) &&
                    std::any_of(pixels.begin(), pixels.end(), [](uint8_t b) { return b != 0; });
  const double filled = drew ? double(kDraws) * 254 * 254 : 0;
  const double triangle = (seconds - filled * f.plainPixel) / (double(kDraws) * triangles);
  state.counters["drawn"] = drew;
  state.counters["ns_triangle"] = triangle * 1e9;
  state.counters["units"] = triangle / f.plainPixel;
  f.device->SetRenderState(RenderState::CullMode, Cull::None);
  f.device->SetIndices(nullptr);
}

// A call: draws of one small quad each, the texture changed between them.
void BM_Call(benchmark::State& state) {
  Fixture& f = F();
  f.PlainState();
  constexpr int kCalls = 20000;
  const ComPtr<VertexBuffer> quads = f.Buffer(Quads(kCalls, 2));
  f.device->SetStreamSource(0, quads.Get(), 0, sizeof(Vertex));
  const double seconds = f.Least(state, [&] {
    for (int i = 0; i < kCalls; ++i) {
      f.device->SetTexture(0, f.textures[i % 2].Get());
      f.device->DrawPrimitive(PrimitiveType::TriangleList, 6 * uint32_t(i), 2);
    }
  });
  const double call =
      (seconds - kCalls * (4 + 2.0 * FrameDrawBudget::kPerTriangle) * f.plainPixel) / kCalls;
  state.counters["ns_call"] = call * 1e9;
  state.counters["units"] = call / f.plainPixel;
  state.counters["budget_units"] = double(FrameDrawBudget::kPerDraw);
}

// A cleared pixel: a target of the screen's size switched to, cleared whole or all but its edge
// (`part`), a small quad drawn on it and read by a small quad on the back buffer, as an object
// clears and composes its own target; against the same work without the clears.
void BM_ClearedPixel(benchmark::State& state, bool part) {
  Fixture& f = F();
  f.PlainState();
  ComPtr<Texture> target;
  ComPtr<Surface> surface, back;
  if (Failed(f.device->CreateTexture(kWidth, kHeight, 1, Usage::RenderTarget, Format::A8R8G8B8,
                                     Pool::Default, target.Put())) ||
      Failed(target->GetSurfaceLevel(0, surface.Put())) ||
      Failed(f.device->GetRenderTarget(0, back.Put())))
    return;
  target->SetCountedAsBackBuffer(1);
  constexpr int kClears = 40;
  const ComPtr<VertexBuffer> quads = f.Buffer(Quads(2, 2));
  f.device->SetStreamSource(0, quads.Get(), 0, sizeof(Vertex));
  const Rect inside{1, 1, int32_t(kWidth) - 1, int32_t(kHeight) - 1};
  const auto draws = [&](bool clear) {
    for (int i = 0; i < kClears; ++i) {
      f.device->SetRenderTarget(0, surface.Get());
      if (clear)
        f.device->Clear(part ? 1 : 0, part ? &inside : nullptr, ClearFlags::Target,
                        0xFF000000u | uint32_t(i * 0x010203), 1, 0);
      f.device->SetTexture(0, f.textures[0].Get());
      f.device->DrawPrimitive(PrimitiveType::TriangleList, 0, 2);
      f.device->SetRenderTarget(0, back.Get());
      f.device->SetTexture(0, target.Get());
      f.device->DrawPrimitive(PrimitiveType::TriangleList, 6, 2);
    }
  };
  double with = 1e30, without = 1e30;
  uint64_t charged[2] = {};  // pixel units, without and with the clears
  for (auto _ : state) {
    for (const bool clear : {false, true}) {
      f.device->Gl().Finish();
      const double start = ProcessSeconds();
      {
        const FrameDrawBudget::Frame frame;
        draws(clear);
        charged[clear] = FrameDrawBudget::ThisFrame().pixels;
      }
      f.device->Gl().Finish();
      double& least = clear ? with : without;
      least = std::min(least, ProcessSeconds() - start);
    }
  }
  f.device->SetTexture(0, f.textures[0].Get());
  const double pixel = (with - without) / (kClears * kScreen);
  state.counters["ns_pixel"] = pixel * 1e9;
  state.counters["units"] = pixel / f.plainPixel;
  state.counters["budget_units"] = double(charged[1] - charged[0]) / (kClears * kScreen);
}

// A pixel of one technique of a built-in effect, over the whole target, the quads bound.
void BM_Technique(benchmark::State& state, ComPtr<Effect> effect, std::string technique) {
  Fixture& f = F();
  f.PlainState();
  const ComPtr<VertexBuffer> quads = f.Buffer(Quads(8, 0));
  // The loops of the blurs at their longest: a reach far past their taps, along both axes.
  const float onePixel[2] = {1.0f / kWidth, 1.0f / kHeight};
  effect->SetFloatArray("PixelSize", onePixel, 2);
  effect->SetFloat("Radius", 64);
  effect->SetFloat("TexW", float(kWidth));
  effect->SetFloat("TexH", float(kHeight));
  // Vertex programs of their own place the quads' pixels through their matrix.
  D3DXMATRIX toClip;
  D3DXMatrixOrthoOffCenterLH(&toClip, 0, float(kWidth), float(kHeight), 0, 0, 1);
  effect->SetMatrix("WorldViewProj", &toClip);
  effect->SetMatrix("wvpMatrix", &toClip);
  effect->SetTechnique(technique.c_str());
  uint32_t cost = 1;
  const double seconds = f.Least(state, [&] {
    uint32_t passes = 0;
    effect->Begin(&passes, 0);
    for (uint32_t p = 0; p < passes; ++p) {
      effect->BeginPass(p);
      if (const ShaderProgram* program = f.device->GetShaderProgram()) cost = program->FillCost();
      f.device->SetFVF(kFvf);
      f.device->SetStreamSource(0, quads.Get(), 0, sizeof(Vertex));
      f.device->DrawPrimitive(PrimitiveType::TriangleList, 0, 16);
      effect->EndPass();
    }
    effect->End();
  });
  const double pixel = seconds / (8 * kScreen);
  state.counters["ns_pixel"] = pixel * 1e9;
  state.counters["units"] = pixel / f.plainPixel;
  state.counters["declared"] = cost;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Fixture& f = F();
  if (!f.device || !f.textures[1]) {
    std::fprintf(stderr, "%s: no headless device\n", argv[0]);
    return 1;
  }
  benchmark::RegisterBenchmark("plain pixel", BM_PlainPixel)->Unit(benchmark::kMillisecond);
  const struct {
    const char* name;
    void (*change)(Fixture&);
  } fixedPixels[] = {
      {"untextured, written over",
       [](Fixture& f) {
         f.device->SetTexture(0, nullptr);
         f.device->SetRenderState(RenderState::AlphaBlendEnable, 0);
       }},
      {"untextured", [](Fixture& f) { f.device->SetTexture(0, nullptr); }},
      {"written over",
       [](Fixture& f) { f.device->SetRenderState(RenderState::AlphaBlendEnable, 0); }},
      {"the nearest texel",
       [](Fixture& f) {
         f.device->SetSamplerState(0, SamplerState::MinFilter, TextureFilter::Point);
         f.device->SetSamplerState(0, SamplerState::MagFilter, TextureFilter::Point);
       }},
      {"clamped", [](Fixture& f) { Address(f, TextureAddress::Clamp); }},
      {"mirrored", [](Fixture& f) { Address(f, TextureAddress::Mirror); }},
      {"at a border", [](Fixture& f) { Address(f, TextureAddress::Border); }},
      {"two textures",
       [](Fixture& f) {
         f.device->SetTexture(1, f.textures[1].Get());
         f.device->SetTextureStageState(1, TextureStageState::ColorOp, TextureOp::Modulate);
       }},
  };
  for (const auto& pixel : fixedPixels)
    benchmark::RegisterBenchmark((std::string("pixel, ") + pixel.name).c_str(), BM_FixedPixel,
                                 pixel.change)
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("triangle", BM_Triangle, Cull::None)->Unit(benchmark::kMillisecond);
  for (const uint32_t cull : {Cull::CW, Cull::CCW})
    benchmark::RegisterBenchmark(("triangle, cull " + std::to_string(cull)).c_str(), BM_Triangle,
                                 cull)
        ->Unit(benchmark::kMillisecond);
  for (const float side : {16.0f, 25.0f, 64.0f})
    benchmark::RegisterBenchmark(("edges of " + std::to_string(int(side)) + "-pixel quads").c_str(),
                                 BM_Edge, side)
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("mesh triangle", BM_MeshTriangle, false)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("culled mesh triangle", BM_MeshTriangle, true)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("call", BM_Call)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("cleared pixel", BM_ClearedPixel, false)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("cleared pixel, all but the edge", BM_ClearedPixel, true)
      ->Unit(benchmark::kMillisecond);
  // Every technique of every built-in effect (RT_RCDATA resources in the effect format).
  const res::ResourceTable& table = res::OwnResourceTable();
  for (size_t i = 0; i < table.resourceCount; ++i) {
    const res::TableResource& r = table.resources[i];
    const std::span<const uint8_t> bytes(r.begin, r.end);
    if (r.typeName != nullptr || r.typeId != 10 || !IsEffectText(bytes)) continue;
    ComPtr<Effect> effect;
    std::string errors;
    const std::string name = "effect " + std::to_string(r.id);
    if (Failed(
            Effect::Create(f.device.Get(), name,
                           std::string_view(reinterpret_cast<const char*>(r.begin), bytes.size()),
                           effect.Put(), &errors)))
      continue;
    for (uint32_t t = 0; EffectHandle technique = effect->GetTechnique(t); ++t)
      benchmark::RegisterBenchmark((name + "/" + technique).c_str(), BM_Technique, effect,
                                   std::string(technique))
          ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
