/*
 * Issues the draw calls for textured grids, coloured quad batches, placed mesh copies, sprite
 * layers, custom drawables and plain quads. The mesh draws share one path: take the current device
 * and give up without one, load view and projection, load a world matrix where the method has one,
 * bind the streams and draw, either inside an effect's passes or with fixed-function states set
 * here. The three quad draws at the end load no matrices. Device state outlives each call, so a
 * fixed-function method sets what it depends on and puts back part of it, while the rest reaches
 * the next draw as it was left.
 */
#include "core/startup/thread_slots.h"
#include "platform/gfx/device.h"
#include "platform/gfx/frame_draw_budget.h"
#include "player/device/device_values.h"
#include "player/render/quad_blocks.h"
#include "player/render/render_context.h"
#include "renderers/light/ds_2d_light.h"

namespace {

using gfx::RenderState, gfx::TextureStageState, gfx::TextureArg, gfx::TextureOp;

// The position takes 12 bytes and the coordinate pair 8, which gives the stride of 20 used with
// this format. A stride that disagrees makes the device read each later vertex from the wrong
// offset.
constexpr uint32_t kTexFvf = gfx::Fvf::Xyz | gfx::Fvf::Tex1;                           // 0x102
// The packed colour adds 4 bytes: 12 + 4 + 8 = 24.
constexpr uint32_t kColorTexFvf = gfx::Fvf::Xyz | gfx::Fvf::Diffuse | gfx::Fvf::Tex1;  // 0x142
constexpr uint32_t kNormalTexFvf = gfx::Fvf::Xyz | gfx::Fvf::Normal | gfx::Fvf::Tex1;  // 0x112

// Without a render context on this thread the previous world matrix stays, and the caller still
// draws.
void SetWorld(const TransformNode& node) {
  if (RenderContext* context = RenderContextTlsSlot::Get()) context->SetWorldTransform(node.world);
}

// Streams of an indexed mesh; false when it has no buffers to draw.
bool BindIndexed(gfx::Device* d, const IndexedMesh& mesh, uint32_t fvf, uint32_t stride) {
  // Tested before any state is touched, so a false return leaves the device's streams, indices and
  // format as they were.
  if (!mesh.vertices.buffer || !mesh.indices) return false;
  d->SetIndices(mesh.indices.Get());
  d->SetFVF(fvf);
  d->SetStreamSource(0, mesh.vertices.buffer.Get(), 0, stride);
  return true;
}

// A mesh's triangles in one draw (grids and loaded meshes fit 16-bit indices).
void DrawIndexed(gfx::Device* d, const IndexedMesh& mesh, uint32_t startIndex,
                 uint32_t primitiveCount) {
  // The vertex range is the whole buffer from 0. The start counts indices, not triangles or
  // vertices.
  d->DrawIndexedPrimitive(mesh.primitiveType, 0, 0, mesh.vertices.count, startIndex,
                          primitiveCount);
}

// A quad batch's triangles, block by block, so that batches past 16,384 quads draw whole.
void DrawQuads(gfx::Device* d, const IndexedMesh& mesh, uint32_t startIndex,
               uint32_t primitiveCount) {
  // At four vertices a quad, 16,384 quads use 65,536 vertices, the full reach of a 16-bit index;
  // later quads need a new base vertex.
  DrawIndexedQuads(*d, mesh.primitiveType, mesh.vertices.count, startIndex, primitiveCount);
}

// Begin, every pass with `draw` inside it, End.
template <class Draw>
void ForEachPass(gfx::Effect* effect, Draw draw) {
  // Starts at zero, so a Begin that reports no count draws nothing.
  uint32_t passes = 0;
  effect->Begin(&passes, 0);
  for (uint32_t i = 0; i < passes; ++i) {
    effect->BeginPass(i);
    // Runs after BeginPass, so a state set inside `draw` replaces the one the pass has just set.
    draw();
    effect->EndPass();
  }
  effect->End();
}

}  // namespace

void DS_2D_Light::SetViewProjection() {
  if (const RenderContext* context = RenderContextTlsSlot::Get()) context->ApplyViewProjection();
}

void DS_2D_Light::ApplyBlendOverrides() {
  gfx::Device* d = CurrentDevice();
  if (d == nullptr) return;
  // A brush given a cleared target draws the picture there whole. Every other object's draws
  // blend as their passes say, each over the ones before it: replaced, a reader's particles over
  // its glow, or a layer's glow, overlapping quads and added light, would each take the place of
  // what was drawn before.
  if (!replacing_) return;
  // One and Zero make the result source x 1 + target x 0: a source of 0.5 over 0.8 leaves 0.5,
  // whatever its alpha.
  d->SetRenderState(RenderState::DestBlend, gfx::Blend::Zero);
  d->SetRenderState(RenderState::SrcBlend, gfx::Blend::One);
}

void DS_2D_Light::DrawIndexedTex(const IndexedMesh& mesh, gfx::Effect* effect) {
  gfx::Device* d = CurrentDevice();
  if (d == nullptr || effect == nullptr) return;
  SetViewProjection();
  SetWorld(mesh.node);
  if (!BindIndexed(d, mesh, kTexFvf, 20)) return;
  // A grid lies flat in the picture, wound as its corners are given: both faces show.
  d->SetRenderState(RenderState::CullMode, gfx::Cull::None);
  // The technique and parameters must already be set on the effect. The cull mode above was set
  // before the passes begin, so a pass that names its own takes precedence.
  ForEachPass(effect, [&] { DrawIndexed(d, mesh, 0, mesh.primitiveCount); });
}

void DS_2D_Light::DrawTexWithEffect(const SimpleMesh& mesh, gfx::Effect* effect) {
  gfx::Device* d = CurrentDevice();
  if (d == nullptr || effect == nullptr || !mesh.vertices.buffer) return;
  SetViewProjection();
  SetWorld(mesh.node);
  d->SetFVF(kTexFvf);
  d->SetStreamSource(0, mesh.vertices.buffer.Get(), 0, 20);
  ForEachPass(effect, [&] {
    // Called in each pass, not once before them, because BeginPass would put the pass's own blend
    // factors back.
    ApplyBlendOverrides();
    d->DrawPrimitive(mesh.primitiveType, 0, mesh.primitiveCount);
  });
}

void DS_2D_Light::DrawWithEffect(const SimpleMesh& mesh, gfx::Effect* effect) {
  // The mesh must therefore hold 20-byte position and texture vertices, just as for the other
  // method.
  DrawTexWithEffect(mesh, effect);
}

void DS_2D_Light::DrawIndexedColorTex(const IndexedMesh& mesh, gfx::Effect* effect) {
  gfx::Device* d = CurrentDevice();
  if (d == nullptr || effect == nullptr) return;
  SetViewProjection();
  SetWorld(mesh.node);
  // The streams are bound once and serve all the passes, so the effect must leave them alone.
  if (!BindIndexed(d, mesh, kColorTexFvf, 24)) return;
  ForEachPass(effect, [&] { DrawQuads(d, mesh, 0, mesh.primitiveCount); });
}

// The caller's count is in triangles and may be lower than the mesh's own, to draw just the first
// quads of a batch: 10 quads need 20. The technique stays selected on the effect afterwards.
void DS_2D_Light::DrawIndexedColorTexBlend(const IndexedMesh& mesh, gfx::Effect* effect,
                                           gfx::EffectHandle technique, uint32_t primitiveCount) {
  gfx::Device* d = CurrentDevice();
  if (d == nullptr || effect == nullptr || !mesh.vertices.buffer || !mesh.indices) return;
  SetViewProjection();
  SetWorld(mesh.node);
  effect->SetTechnique(technique);
  ForEachPass(effect, [&] {
    ApplyBlendOverrides();
    // The result can be ignored, as both buffers were checked at the top.
    BindIndexed(d, mesh, kColorTexFvf, 24);
    DrawQuads(d, mesh, 0, primitiveCount);
  });
}

// Draws a range of quads from a batch, with the effect's passes or, when the effect is null, with
// fixed-function blending. No texture is bound on either path, so the caller has to provide it.
void DS_2D_Light::DrawIndexedMesh(const IndexedMesh& mesh, gfx::Effect* effect, uint32_t firstQuad,
                                  uint32_t quadCount) {
  gfx::Device* d = CurrentDevice();
  if (d == nullptr) return;
  SetViewProjection();
  SetWorld(mesh.node);
  // A quad has six indices and two triangles: firstQuad 3 with quadCount 5 starts at index 18 and
  // draws 10 triangles.
  const uint32_t start = 6 * firstQuad, primitives = 2 * quadCount;
  if (effect != nullptr) {
    if (!BindIndexed(d, mesh, kColorTexFvf, 24)) return;
    ForEachPass(effect, [&] { DrawQuads(d, mesh, start, primitives); });
    return;
  }
  d->SetRenderState(RenderState::AlphaBlendEnable, 1);
  d->SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
  d->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
  // Multiplies the texture by the vertex colour: 0.5 x 0.5 gives 0.25. These operations and the
  // blending stay on after the return.
  d->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::Modulate);
  d->SetTextureStageState(0, TextureStageState::AlphaOp, TextureOp::Modulate);
  d->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Texture);
  d->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::Diffuse);
  if (!BindIndexed(d, mesh, kColorTexFvf, 24)) return;
  DrawQuads(d, mesh, start, primitives);
}

// Draws one mesh at each of its placements. A two-sided part is walked twice, so one side of all
// the placements is finished before the other side of the first, which matters because the sides
// are blended.
void DS_2D_Light::DrawFrameList(const MeshPart& part) {
  gfx::Device* d = CurrentDevice();
  if (d == nullptr) return;
  SetViewProjection();
  if (part.twoSided) d->SetRenderState(RenderState::AlphaBlendEnable, 1);
  d->SetTexture(0, part.picture.Get());
  if (BindIndexed(d, part, kNormalTexFvf, MeshGeometry::kStride)) {
    const int walks = part.twoSided ? 2 : 1;
    for (int walk = 0; walk < walks; ++walk) {
      for (const TransformNode* node : part.placements) {
        if (node == nullptr) continue;
        SetWorld(*node);
        // The winding flag marks mirrored placements; the second walk draws the other faces.
        const bool mirrored = node->flag != 0;
        // Mirroring reverses the winding on screen, so the cull mode flips with it. A plain
        // placement culls CW in the first walk and CCW in the second; a mirrored one does the
        // opposite. Both thus show the same side of the mesh in the same walk.
        d->SetRenderState(RenderState::CullMode,
                          mirrored != (walk == 1) ? gfx::Cull::CCW : gfx::Cull::CW);
        // Set just while PriceFrameList runs. The callback gets one price per draw, so a two-sided
        // part reports each placement twice.
        if (pricedNodes_ != nullptr) {
          (*pricedNodes_)(*node, gfx::FrameDrawBudget::Price(
                                     [&] { DrawIndexed(d, part, 0, part.primitiveCount); }));
        } else {
          DrawIndexed(d, part, 0, part.primitiveCount);
        }
      }
    }
  }
  d->SetRenderState(RenderState::CullMode, gfx::Cull::None);
  d->SetRenderState(RenderState::AlphaBlendEnable, 0);
}

void DS_2D_Light::PriceFrameList(const MeshPart& part, const NodePrices& priced) {
  // Pricing goes through the ordinary draw path, so walks, culling and matrices are those of a
  // real frame. The pointer refers to the caller's object and is cleared before the return.
  pricedNodes_ = &priced;
  DrawFrameList(part);
  pricedNodes_ = nullptr;
}

void DS_2D_Light::DrawFrameTree(const MeshGeometry& mesh) {
  gfx::Device* d = CurrentDevice();
  if (d == nullptr) return;
  SetViewProjection();
  d->SetRenderState(RenderState::AlphaBlendEnable, 1);
  d->SetTextureStageState(0, TextureStageState::AlphaOp, TextureOp::SelectArg1);
  d->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::SelectArg1);
  d->SetTexture(0, mesh.picture.Get());
  if (BindIndexed(d, mesh, kNormalTexFvf, MeshGeometry::kStride)) {
    // A flat list gives the pricing and the drawing below the same index for the same child. Null
    // children keep their place in it and count as copies.
    const std::vector<const TransformNode*> copies(mesh.node.children.begin(),
                                                   mesh.node.children.end());
    const auto drawCopy = [&](size_t i) {
      if (copies[i] == nullptr) return;
      SetWorld(*copies[i]);
      // Both windings of one copy are drawn before the next copy starts, unlike DrawFrameList,
      // which completes one side of all placements first.
      d->SetRenderState(RenderState::CullMode, gfx::Cull::CCW);
      DrawIndexed(d, mesh, 0, mesh.primitiveCount);
      d->SetRenderState(RenderState::CullMode, gfx::Cull::CW);
      DrawIndexed(d, mesh, 0, mesh.primitiveCount);
    };
    // The frame's budget takes whole copies, the first children, as many in every frame.
    const size_t taken = gfx::FrameDrawBudget::Copies(
        copies.size(), [&](size_t i) { return gfx::FrameDrawBudget::Price([&] { drawCopy(i); }); });
    const gfx::FrameDrawBudget::DrawsWhole whole;
    // A null child uses up its turn: with three taken and the second null, two copies appear.
    for (size_t i = 0; i < taken; ++i)
      drawCopy(i);
  }
  d->SetRenderState(RenderState::CullMode, gfx::Cull::None);
  d->SetRenderState(RenderState::AlphaBlendEnable, 0);
}

void DS_2D_Light::DrawSpriteLayer(const SpriteLayer& layer) {
  gfx::Device* d = CurrentDevice();
  if (d == nullptr) return;
  const IndexedMesh& mesh = layer.LayerMesh();
  SetViewProjection();
  SetWorld(mesh.node);
  d->SetRenderState(RenderState::CullMode, gfx::Cull::None);
  d->SetRenderState(RenderState::AlphaBlendEnable, 1);
  d->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::Modulate);
  d->SetTextureStageState(0, TextureStageState::AlphaOp, TextureOp::Modulate);
  d->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Texture);
  d->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::Diffuse);
  gfx::Texture* second = layer.SecondTexture();
  const int blendMode = layer.BlendMode();
  // With a second texture the first draw blends normally whatever the mode, and the mode then
  // applies to the second draw. Without one, any mode but 0 adds light at once.
  d->SetRenderState(RenderState::DestBlend, second != nullptr || blendMode == 0
                                                ? gfx::Blend::InvSrcAlpha
                                                : gfx::Blend::One);
  // Has to follow the line above, or the layer's own factor would undo the replacement.
  ApplyBlendOverrides();
  d->SetTexture(0, layer.FrameTexture());
  if (BindIndexed(d, mesh, kColorTexFvf, 24)) {
    const uint32_t primitives = 2 * layer.QuadCount();
    DrawQuads(d, mesh, 0, primitives);
    if (second != nullptr) {
      // The second draw takes its colour from the second texture alone, without the vertex colour.
      // The alpha operation remains a modulate.
      d->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::SelectArg1);
      d->SetTexture(0, second);
      // Just mode 1 turns the second draw additive; other modes keep the factor of the first.
      if (blendMode == 1) d->SetRenderState(RenderState::DestBlend, gfx::Blend::One);
      DrawQuads(d, mesh, 0, primitives);
    }
  }
  d->SetRenderState(RenderState::AlphaBlendEnable, 0);
  d->SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
}

void DS_2D_Light::DrawCustom(CustomDrawable& drawable, void* argument) {
  gfx::Device* d = CurrentDevice();
  if (d == nullptr) return;
  SetViewProjection();
  // Comes before the texture and mesh are read, so the drawable can still change them, and before
  // the states below, which override its own. No world matrix is loaded here: the one in force
  // after this call is used.
  drawable.Prepare(argument);
  d->SetSamplerState(0, gfx::SamplerState::AddressU, gfx::TextureAddress::Mirror);
  d->SetSamplerState(0, gfx::SamplerState::AddressV, gfx::TextureAddress::Mirror);
  d->SetRenderState(RenderState::AlphaBlendEnable, 1);
  d->SetRenderState(RenderState::CullMode, gfx::Cull::None);
  d->SetRenderState(RenderState::ZEnable, 0);
  d->SetTexture(0, drawable.Texture());
  const IndexedMesh& mesh = drawable.Mesh();
  if (BindIndexed(d, mesh, kTexFvf, 20)) DrawIndexed(d, mesh, 0, mesh.primitiveCount);
  d->SetRenderState(RenderState::AlphaBlendEnable, 0);
  // Ends any texture transform the drawable set up, which would otherwise shift the coordinates of
  // later draws.
  d->SetTextureStageState(0, TextureStageState::TextureTransformFlags,
                          gfx::TextureTransform::Disable);
}

namespace {

// A colour quad of `fvf` and `stride` drawn with its vertex colour and alpha alone, blended. The
// operations of stage 0 are set for the draw and put back after: left as an object left them (a
// modulate), the quad's colour and alpha would be squared, and it would look different from frame
// to frame.
void DrawDiffuseQuad(gfx::Device& d, const ColorQuadMesh& quad, uint32_t fvf, uint32_t stride) {
  const uint32_t colourOp = d.State().Get(0, TextureStageState::ColorOp);
  const uint32_t alphaOp = d.State().Get(0, TextureStageState::AlphaOp);
  d.SetRenderState(RenderState::AlphaBlendEnable, 1);
  d.SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::SelectArg1);
  d.SetTextureStageState(0, TextureStageState::AlphaOp, TextureOp::SelectArg1);
  d.SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Diffuse);
  d.SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::Diffuse);
  d.SetFVF(fvf);
  d.SetStreamSource(0, quad.vertices.buffer.Get(), 0, stride);
  d.DrawPrimitive(quad.primitiveType, 0, quad.primitiveCount);
  // The arguments return to Texture, a fixed choice, whereas the operations return to the values
  // read at the start.
  d.SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Texture);
  d.SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::Texture);
  d.SetTextureStageState(0, TextureStageState::ColorOp, colourOp);
  d.SetTextureStageState(0, TextureStageState::AlphaOp, alphaOp);
}

}  // namespace

void DS_2D_Light::DrawFadeOverlay(const ColorQuadMesh* overlay) {
  gfx::Device* d = CurrentDevice();
  // A null overlay is accepted and draws nothing.
  if (d == nullptr || overlay == nullptr || !overlay->vertices.buffer) return;
  DrawDiffuseQuad(*d, *overlay, ColorQuadMesh::kScreenFvf, 20);
}

void DS_2D_Light::DrawColorQuad(const ColorQuadMesh& quad) {
  gfx::Device* d = CurrentDevice();
  if (d == nullptr || !quad.vertices.buffer) return;
  // The quad is placed by the matrices loaded last, so the caller must have set view, projection
  // and world.
  DrawDiffuseQuad(*d, quad, ColorQuadMesh::kWorldFvf, 16);
}

void DS_2D_Light::DrawScreenQuad(const TexturedScreenQuad& quad) {
  gfx::Device* d = CurrentDevice();
  if (d == nullptr || !quad.vertices.buffer) return;
  d->SetRenderState(RenderState::AlphaBlendEnable, 1);
  d->SetRenderState(RenderState::SrcBlend, gfx::Blend::SrcAlpha);
  d->SetRenderState(RenderState::DestBlend, gfx::Blend::InvSrcAlpha);
  d->SetRenderState(RenderState::ZEnable, 0);
  d->SetTextureStageState(0, TextureStageState::AlphaOp, TextureOp::Modulate);
  d->SetTexture(0, quad.texture.Get());
  d->SetFVF(TexturedScreenQuad::kFvf);
  d->SetStreamSource(0, quad.vertices.buffer.Get(), 0, 28);
  d->DrawPrimitive(quad.primitiveType, 0, quad.primitiveCount);
  // Just the alpha operation is put back; blending, its factors and the disabled depth test stay
  // as set here.
  d->SetTextureStageState(0, TextureStageState::AlphaOp, TextureOp::SelectArg1);
}
