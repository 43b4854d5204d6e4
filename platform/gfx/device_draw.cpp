// Drawing: checks a draw against the bound buffers, turns the device state into GL state and a
// program, and issues the GL draw.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>

#include "platform/gfx/device.h"
#include "platform/gfx/draw_area.h"
#include "platform/gfx/fill_cost.h"
#include "platform/gfx/fixed_function.h"
#include "platform/gfx/frame_draw_budget.h"
#include "platform/gfx/gl_cache.h"
#include "platform/gfx/shader_program.h"
#include "platform/math/d3dx_math.h"

namespace gfx {

namespace {

// Room for ten characters and the terminator is enough here, since a 32-bit value prints at most
// "0x" and eight digits; 16 leaves slack.
std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

// Turns a primitive count into the vertices, or indices, that it reads. Four triangles take 12 as
// a list but 6 as a strip or fan, since a strip or fan shares two vertices with the triangle
// before.
uint32_t VertexCount(PrimitiveType type, uint32_t primitives) {
  switch (type) {
    case PrimitiveType::PointList:
      return primitives;
    case PrimitiveType::LineList:
      return primitives * 2;
    case PrimitiveType::LineStrip:
      return primitives + 1;
    case PrimitiveType::TriangleList:
      return primitives * 3;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan:
      return primitives + 2;
  }
  // A type outside the enum gives 0, which Draw refuses as using no vertices.
  return 0;
}

GLenum Mode(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::PointList:
      return GL_POINTS;
    case PrimitiveType::LineList:
      return GL_LINES;
    case PrimitiveType::LineStrip:
      return GL_LINE_STRIP;
    case PrimitiveType::TriangleList:
      return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip:
      return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan:
      return GL_TRIANGLE_FAN;
  }
  // Draw does not get here with an unlisted type, because VertexCount has already given it 0
  // vertices; the return closes the function for the compiler.
  return GL_TRIANGLES;
}

GLenum BlendFactor(uint32_t blend) {
  switch (blend) {
    case Blend::Zero:
      return GL_ZERO;
    case Blend::SrcColor:
      return GL_SRC_COLOR;
    case Blend::InvSrcColor:
      return GL_ONE_MINUS_SRC_COLOR;
    case Blend::SrcAlpha:
      return GL_SRC_ALPHA;
    case Blend::InvSrcAlpha:
      return GL_ONE_MINUS_SRC_ALPHA;
    case Blend::DestAlpha:
      return GL_DST_ALPHA;
    case Blend::InvDestAlpha:
      return GL_ONE_MINUS_DST_ALPHA;
    case Blend::DestColor:
      return GL_DST_COLOR;
    case Blend::InvDestColor:
      return GL_ONE_MINUS_DST_COLOR;
    case Blend::SrcAlphaSat:
      return GL_SRC_ALPHA_SATURATE;
    case Blend::BlendFactor:
      return GL_CONSTANT_COLOR;
    case Blend::InvBlendFactor:
      return GL_ONE_MINUS_CONSTANT_COLOR;
    // Covers Blend::One and any value not listed. The BOTH values are meant to be replaced in
    // Factors before they reach this switch.
    default:
      return GL_ONE;
  }
}

// The GL factors of a source and destination blend; the BOTH values set the pair.
std::pair<GLenum, GLenum> Factors(uint32_t src, uint32_t dst) {
  // The destination passed in is overwritten: BothSrcAlpha with a destination of Zero still gives
  // GL_SRC_ALPHA and GL_ONE_MINUS_SRC_ALPHA. The next test cannot match afterwards, as src is by
  // then a plain factor.
  if (src == Blend::BothSrcAlpha) src = Blend::SrcAlpha, dst = Blend::InvSrcAlpha;
  if (src == Blend::BothInvSrcAlpha) src = Blend::InvSrcAlpha, dst = Blend::SrcAlpha;
  return {BlendFactor(src), BlendFactor(dst)};
}

GLenum Equation(uint32_t op) {
  switch (op) {
    case BlendOp::Subtract:
      return GL_FUNC_SUBTRACT;
    case BlendOp::RevSubtract:
      return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOp::Min:
      return GL_MIN;
    case BlendOp::Max:
      return GL_MAX;
    // Add and any unlisted operation end here.
    default:
      return GL_FUNC_ADD;
  }
}

GLenum DepthFunc(uint32_t cmp) {
  switch (cmp) {
    case Cmp::Never:
      return GL_NEVER;
    case Cmp::Less:
      return GL_LESS;
    case Cmp::Equal:
      return GL_EQUAL;
    case Cmp::Greater:
      return GL_GREATER;
    case Cmp::NotEqual:
      return GL_NOTEQUAL;
    case Cmp::GreaterEqual:
      return GL_GEQUAL;
    case Cmp::Always:
      return GL_ALWAYS;
    // LessEqual and any unlisted comparison end here.
    default:
      return GL_LEQUAL;
  }
}

// Where the draw goes: whether a depth surface is attached, whether the target is the window
// (whose rows run upwards) and whether the target stores alpha that the format has (-1), stores
// none (0), or stores alpha that the format lacks (1).
struct TargetTraits {
  bool hasDepth = false;
  bool inWindow = false;
  int alpha = -1;
};

// Builds the whole GL pipeline state from the render states without touching GL; Draw hands the
// result to the cache. Later steps override earlier ones, so the order of the alpha blocks
// matters.
PipelineState Pipeline(const DeviceState& s, const TargetTraits& target) {
  const bool hasDepth = target.hasDepth;
  PipelineState p;
  p.blend = s.Get(RenderState::AlphaBlendEnable) != 0;
  const auto [src, dst] = Factors(s.Get(RenderState::SrcBlend), s.Get(RenderState::DestBlend));
  // Alpha follows the colour factors unless one of the two blocks below replaces it.
  p.srcColor = p.srcAlpha = src;
  p.dstColor = p.dstAlpha = dst;
  p.equation = p.equationAlpha = Equation(s.Get(RenderState::BlendOp));
  if (s.Get(RenderState::SeparateAlphaBlendEnable) != 0) {
    std::tie(p.srcAlpha, p.dstAlpha) =
        Factors(s.Get(RenderState::SrcBlendAlpha), s.Get(RenderState::DestBlendAlpha));
    p.equationAlpha = Equation(s.Get(RenderState::BlendOpAlpha));
  }
  // Comes after the separate alpha block so that it wins over it. Alpha then gathers how much of
  // the pixel has been covered, whatever alpha factors were set.
  if (s.Get(RenderState::CoverageAlpha) != 0) {
    p.equationAlpha = GL_FUNC_ADD;
    // An additive draw (destination colour factor GL_ONE) leaves the stored alpha as it was: 0
    // times the source plus 1 times the destination.
    p.srcAlpha = p.dstColor == GL_ONE ? GL_ZERO : GL_ONE;
    // A draw that replaces the colour also replaces alpha; the others lay their alpha over what is
    // there. Source 0.5 over stored 0.5 gives 0.5 + 0.5 * (1 - 0.5) = 0.75.
    p.dstAlpha = p.dstColor == GL_ONE    ? GL_ONE
                 : p.dstColor == GL_ZERO ? GL_ZERO
                                         : GL_ONE_MINUS_SRC_ALPHA;
  }
  p.blendColor = s.Get(RenderState::BlendFactor);
  p.depthTest = hasDepth && s.Get(RenderState::ZEnable) != ZBuffer::False;
  // Needs no test of hasDepth, since GL writes no depth while the depth test is off.
  p.depthWrite = s.Get(RenderState::ZWriteEnable) != 0;
  p.depthFunc = DepthFunc(s.Get(RenderState::ZFunc));
  // Targets are stored top row first, so GL sees the winding the scene sees with y downwards:
  // clockwise there is counter-clockwise (front-facing) to GL.
  const uint32_t cull = s.Get(RenderState::CullMode);
  p.cull = cull == Cull::CW || cull == Cull::CCW;
  // Drawing to the window flips y and with it the winding, so the face changes: CW culls GL_FRONT
  // in a target but GL_BACK in the window, and CCW the reverse. With culling off the value has no
  // effect.
  p.cullFace = (cull == Cull::CW) != target.inWindow ? GL_FRONT : GL_BACK;
  p.colorMask = s.Get(RenderState::ColorWriteEnable) & 15;
  // Alpha the format lacks stays 1; where nothing stores it, its mask bit changes no pixel but
  // a partial mask makes every draw read the target back.
  if (target.alpha == 1) p.colorMask &= 7;
  // For example, a colour-only mask of 7 becomes the full 15, while a mask of 3 becomes 11 and
  // stays partial.
  if (target.alpha == 0) p.colorMask |= 8;
  return p;
}

}  // namespace

// Sets the part of the window that the draw budget measures against, in back buffer pixels. An
// empty, infinite or NaN rectangle stores the default one instead; TargetBudgetScale reads it at
// the next priced draw.
void Device::SetBudgetScreen(double left, double top, double width, double height) {
  const bool area = width > 0 && height > 0 && std::isfinite(left) && std::isfinite(top) &&
                    std::isfinite(width) && std::isfinite(height);
  budgetScreen_ = area ? DrawArea::Source::Counted{left, top, left + width, top + height}
                       : DrawArea::Source::Counted{};
}

void Device::KeepTriangleSummary(const VertexBuffer& vertices, uint32_t stride,
                                 const IndexBuffer& indices, uint32_t triangles,
                                 std::shared_ptr<const TriangleSummary> summary) {
  // The zeros are the stream offset, first index and base vertex, in the order of the key Draw
  // builds. Only a draw that starts at zero in all three, with the same stride, triangle count and
  // buffer stamps, can find this summary.
  summaries_.Keep({vertices.storage_.Stamp(), indices.storage_.Stamp(), 0, stride, 0, triangles, 0},
                  std::move(summary));
}

// Works out how lengths in the current target convert to the budget's screen, and which rectangle
// of the target counts. The default BudgetScale is returned when there is no target, when the
// texture is not counted as a back buffer, or when a size is not positive.
Device::BudgetScale Device::TargetBudgetScale() const {
  if (!renderTarget_) return {};
  const double windowWidth = backBuffer_->Width(), windowHeight = backBuffer_->Height();
  double scale = 1, multiple = 1;
  if (renderTarget_.Get() != backBuffer_.Get()) {
    const Texture* texture = renderTarget_->Container();
    scale = texture != nullptr ? texture->CountedAsBackBuffer() : 0;
    // Written as negated comparisons so that a NaN also returns here; it also keeps the division
    // below from a zero width.
    if (!(scale > 0) || !(windowWidth > 0)) return {};
    // Ratio of target pixels to window pixels, used for both axes: a 640 wide texture for a 1280
    // wide window gives 0.5, so a counted right edge of 1280 becomes 640.
    multiple = texture->Width() / windowWidth;
  }
  // The budget's screen, at least three quarters of the back buffer each way, centred on it.
  DrawArea::Source::Counted screen = budgetScreen_;
  // A rectangle without area falls back to the whole back buffer.
  if (!(screen.right > screen.left) || !(screen.bottom > screen.top))
    screen = {0, 0, windowWidth, windowHeight};
  // Grows a side that is too short to three quarters of the whole, which keeps a tiny screen from
  // giving a huge scale.
  const auto widen = [](double& low, double& high, double whole) {
    const double least = 0.75 * whole;
    if (high - low >= least) return;
    // The clamp keeps the widened side inside the window. With a whole of 1000, a side from 0 to
    // 200 has its centre moved from 100 to 375 and becomes 0 to 750; one from 400 to 600 keeps
    // centre 500 and becomes 125 to 875.
    const double centre = std::clamp(0.5 * (low + high), 0.5 * least, whole - 0.5 * least);
    low = centre - 0.5 * least, high = centre + 0.5 * least;
  };
  widen(screen.left, screen.right, windowWidth);
  widen(screen.top, screen.bottom, windowHeight);
  const double width = screen.right - screen.left, height = screen.bottom - screen.top;
  if (!(width > 0) || !(height > 0)) return {};
  return {FrameDrawBudget::kScreenWidth * scale / width,
          FrameDrawBudget::kScreenHeight * scale / height,
          DrawArea::Source::Counted{screen.left * multiple, screen.top * multiple,
                                    screen.right * multiple, screen.bottom * multiple}};
}

// Describes the draw's geometry for pricing on the CPU. The source may keep a pointer to toClip,
// which the caller owns, so the matrix must outlive the source. Needs a stream, and an index
// buffer when indexed.
DrawArea::Source Device::AreaSource(PrimitiveType type, bool indexed, int32_t baseVertex,
                                    uint32_t first, const FvfLayout& layout,
                                    D3DXMATRIX& toClip) const {
  DrawArea::Source source;
  source.type = type;
  // Draw has refused a stream offset past the end of the buffer before it calls this, so the
  // subspan stays in range.
  source.vertices = stream_->storage_.Data().subspan(streamOffset_);
  source.stride = streamStride_;
  source.positionComponents = layout.positionComponents;
  if (indexed) {
    source.indices = indices_->storage_.Data();
    source.indexSize = indices_->IndexSize();
    source.baseVertex = baseVertex;
  }
  source.first = first;
  // A vertex program of the effect's own places the vertices where the device cannot see.
  if (!program_ || fixedVertexStage_ || !program_->HasVertexStage()) {
    source.pretransformed = layout.pretransformed;
    // Row vectors: world comes first, then view, then projection. The second call uses toClip as
    // both input and output.
    D3DXMatrixMultiply(&toClip, &state_.world, &state_.view);
    D3DXMatrixMultiply(&toClip, &toClip, &state_.projection);
    source.toClip = &toClip;
  }
  source.viewport = state_.viewport;
  source.cull = state_.Get(RenderState::CullMode);
  const BudgetScale scale = TargetBudgetScale();
  source.lengthScaleX = scale.x, source.lengthScaleY = scale.y;
  source.counted = scale.counted;
  return source;
}

HResult Device::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount,
                              CallSite site) {
  return Draw(type, primitiveCount, false, 0, startVertex, site);
}

// The vertex range given by the caller is ignored; Draw finds the range from the indices
// themselves.
HResult Device::DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertexIndex,
                                     uint32_t /*minVertexIndex*/, uint32_t /*numVertices*/,
                                     uint32_t startIndex, uint32_t primitiveCount, CallSite site) {
  return Draw(type, primitiveCount, true, baseVertexIndex, startIndex, site);
}

// Both entry points end here. Checks run first, then the budget, then GL work, so a refused or
// unaffordable draw issues no GL draw. kOk does not prove that something was drawn: it is also
// returned when the device is not operational, when the budget leaves nothing or when the target
// cannot be bound.
HResult Device::Draw(PrimitiveType type, uint32_t primitiveCount, bool indexed, int32_t baseVertex,
                     uint32_t first, const CallSite& site) {
  // Happens before the checks, so even a refused draw forgets the last clear.
  lastClear_.reset();
  const char* call = indexed ? "DrawIndexedPrimitive" : "DrawPrimitive";
  const uint32_t count = VertexCount(type, primitiveCount);
  FvfLayout layout = FvfLayout::Decode(state_.fvf);
  // Must come before the validity test, which judges the layout as cut to the stride.
  layout.TrimTo(streamStride_);
  if (count == 0) {
    return Refuse(kInvalidCall, site, call, [&] {
      return std::to_string(primitiveCount) + " primitives of type " +
             std::to_string(uint32_t(type)) + " use no vertices";
    });
  }
  if (!layout.valid) {
    return Refuse(kInvalidCall, site, call, [&] {
      return "the vertex format " + Hex(state_.fvf) + " with a stride of " +
             std::to_string(streamStride_) + " bytes cannot be drawn";
    });
  }
  if (!stream_) return Refuse(kInvalidCall, site, call, "no vertex buffer is set");
  if (indexed && !indices_) return Refuse(kInvalidCall, site, call, "no index buffer is set");
  // Bad arguments above are still reported while the device is not operational; a well-formed draw
  // is quietly skipped.
  if (status_ != Status::Operational) return kOk;
  if (stream_->IsLost() || (indexed && indices_->IsLost()))
    return Refuse(kInvalidCall, site, call, "its buffer was lost with the device");

  // Every vertex the draw reads must lie inside the stream, since GL does not check.
  const uint32_t bufferSize = stream_->storage_.Size();
  const uint32_t vertexSize = uint32_t(layout.size);
  // The last vertex needs only its own size, not a full stride. With 100 bytes, offset 4, size 24
  // and stride 32, (100 - 4 - 24) / 32 + 1 = 3 vertices. The comparisons come first so that the
  // unsigned subtractions cannot wrap.
  const uint64_t available = streamOffset_ <= bufferSize && bufferSize - streamOffset_ >= vertexSize
                                 ? (bufferSize - streamOffset_ - vertexSize) / streamStride_ + 1
                                 : 0;
  if (!indexed) {
    // Added in 64 bits, so a start close to the 32-bit limit cannot wrap round and pass.
    if (uint64_t(first) + count > available) {
      return Refuse(kInvalidCall, site, call, [&] {
        return "vertices " + std::to_string(first) + " to " + std::to_string(first + count - 1) +
               " pass the " + std::to_string(available) + " of the vertex buffer";
      });
    }
  } else {
    const uint32_t indexSize = indices_->IndexSize();
    const uint32_t indexCount = indices_->storage_.Size() / indexSize;
    if (uint64_t(first) + count > indexCount) {
      return Refuse(kInvalidCall, site, call, [&] {
        return "indices " + std::to_string(first) + " to " + std::to_string(first + count - 1) +
               " pass the " + std::to_string(indexCount) + " of the index buffer";
      });
    }
    // Signed 64-bit sums allow a negative base vertex: index 5 with base -5 reads vertex 0 and is
    // allowed, index 4 reads -1 and is not.
    auto inside = [&](uint32_t lo, uint32_t hi) {
      return int64_t(lo) + baseVertex >= 0 && int64_t(hi) + baseVertex < int64_t(available);
    };
    // The range of the whole buffer is tried first: if that fits, so does any part of it, and the
    // scan below is skipped.
    const auto [lo, hi] = indices_->storage_.IndexRange(indexSize);
    if (!inside(lo, hi)) {
      // Only the indices of this draw have to fit.
      const uint8_t* p = indices_->storage_.Data().data() + size_t(first) * indexSize;
      uint32_t drawLo = UINT32_MAX, drawHi = 0;
      for (uint32_t i = 0; i < count; ++i) {
        // Indices are put together from bytes, lowest first, so 0x34 0x12 gives 0x1234, with no
        // need for alignment. The top byte of a 32-bit index is made unsigned before its shift,
        // which would otherwise reach the sign bit of an int.
        const uint32_t v = indexSize == 2
                               ? uint32_t(p[2 * i] | p[2 * i + 1] << 8)
                               : uint32_t(p[4 * i] | p[4 * i + 1] << 8 | p[4 * i + 2] << 16) |
                                     uint32_t(p[4 * i + 3]) << 24;
        drawLo = std::min(drawLo, v), drawHi = std::max(drawHi, v);
      }
      if (!inside(drawLo, drawHi)) {
        return Refuse(kInvalidCall, site, call, [&] {
          return "indices " + std::to_string(drawLo) + " to " + std::to_string(drawHi) +
                 " with base vertex " + std::to_string(baseVertex) + " pass the " +
                 std::to_string(available) + " vertices of the vertex buffer";
        });
      }
    }
  }

  // The stages that have a texture to sample.
  uint32_t textured = 0;
  // One bit per stage: textures in stages 0 and 2 give 5. A lost texture, or one without a GL
  // name, counts as none. The shader key and the binding loop below both use this mask, so they
  // agree.
  for (int i = 0; i < kMaxTextureStages; ++i) {
    const Texture* t = textures_[i].Get();
    if (t && !t->IsLost() && t->GlName()) textured |= 1u << i;
  }
  const FfKey key = FfKey::Make(state_, layout, textured);

  // The frame's budget takes what the draw costs, or what of it fits (frame_draw_budget.h).
  FrameDrawBudget::Charge charge(primitiveCount);
  // Pricing walks the geometry, so it is skipped when neither the budget nor the log needs the
  // result.
  if (charge.Counts() || logEnabled_) {
    D3DXMATRIX toClip;
    const DrawArea::Source source = AreaSource(type, indexed, baseVertex, first, layout, toClip);
    // A pixel counts what it would be at the budget's screen (a pixel of the show's picture in the
    // window its share of kScreen, a target's what the target says), times what its fragment code
    // costs; the sides' lengths come counted so.
    const double share = source.lengthScaleX * source.lengthScaleY;
    const double fill = program_ ? program_->FillCost() : FixedFillCost(state_, key);
    const double perEdge = FrameDrawBudget::kPerEdge * fill;
    // Triangles drawn again unchanged (a model's) are priced from their summary.
    const TriangleSummary* summary = nullptr;
    // Summaries serve only triangle lists placed by the device's own matrices and charged as a
    // whole; other draws are walked one primitive at a time.
    if (charge.AllAtOnce() && type == PrimitiveType::TriangleList && source.toClip != nullptr &&
        !source.pretransformed) {
      const TriangleSummaries::Key drawn{stream_->storage_.Stamp(),
                                         indexed ? indices_->storage_.Stamp() : 0,
                                         streamOffset_,
                                         streamStride_,
                                         first,
                                         primitiveCount,
                                         indexed ? baseVertex : 0};
      // Buffers written before the frame began, or uploaded ahead of their draws, hold a model,
      // not a batch written for the draw.
      const bool settled =
          (drawn.vertices < frameStartStamp_ || stream_->storage_.PreLoaded()) &&
          (!indexed || drawn.indices < frameStartStamp_ || indices_->storage_.PreLoaded());
      // With no summary found, the draw falls through to the walk below.
      summary = summaries_.Find(drawn, source, settled);
    }
    if (summary != nullptr) {
      // The area is passed twice, once weighted for cost and once raw for the log. With length
      // scales of 0.5 each way, share is 0.25, so 1000 pixels at a fill cost of 2 cost 500.
      const TriangleSummary::Priced priced = summary->Price(source);
      charge.AddAll(priced.kept, priced.dropped, priced.kept + priced.dropped - priced.exact,
                    perEdge * priced.perimeter, priced.area * share * fill, priced.area);
    } else {
      DrawArea area(source);
      for (uint32_t i = 0; i < primitiveCount; ++i) {
        const DrawArea::Filled filled = area.Next();
        // The walk stops at the first primitive the charge turns down. It goes in draw order
        // because the GL draw below issues the leading primitives, starting from first.
        if (!charge.Add(perEdge * filled.perimeter, filled.area * share * fill, filled.area)) break;
      }
    }
  }
  // From here on, made replaces primitiveCount: it may be smaller, and is what gets drawn and
  // logged.
  const uint32_t made = charge.Finish();
  if (made == 0) return kOk;

  MakeCurrent();
  // A clear still pending on the back buffer has to land before the draw, or it would not lie
  // beneath it.
  if (renderTarget_.Get() == backBuffer_.Get()) FlushBackBufferClear();
  if (!BindTarget(state_.Get(RenderState::ZEnable) != ZBuffer::False)) return kOk;

  // Textures and samplers of the stages.
  for (int i = 0; i < kMaxTextureStages; ++i) {
    const Texture* t = textures_[i].Get();
    if ((textured >> i) & 1) {
      t->DefineUnwrittenLevels();
      cache_->BindTexture(i, t->GlName());
      const auto& ss = state_.samplerStates[i];
      const bool mipmapped = t->GetLevelCount() > 1;
      // A texture with a single level gets no mip filter, because GL can treat a texture as
      // incomplete when its filter asks for levels it lacks.
      cache_->BindSampler(
          i, cache_->Sampler(
                 ss[uint32_t(SamplerState::AddressU)], ss[uint32_t(SamplerState::AddressV)],
                 ss[uint32_t(SamplerState::MagFilter)], ss[uint32_t(SamplerState::MinFilter)],
                 mipmapped ? ss[uint32_t(SamplerState::MipFilter)] : TextureFilter::None,
                 ss[uint32_t(SamplerState::BorderColor)]));
    } else {
      // Unbinds what an earlier draw left in this stage.
      cache_->BindTexture(i, 0);
    }
  }

  // An effect program takes only the vertex part of the key, for when the fixed vertex stage feeds
  // it; without a program the whole key picks the shader. Failure returns before any GL draw is
  // issued.
  const bool ok = program_ ? program_->Use(*this, key.VertexPart(), fixedVertexStage_)
                           : fixedFunction_->Use(key);
  if (!ok) return kFail;

  TargetTraits target;
  // Drawing straight to the window counts as having no depth surface, so Pipeline turns the depth
  // test off there.
  target.hasDepth = !targetInWindow_ && depthStencil_ && depthStencil_->GlRenderbuffer();
  target.inWindow = targetInWindow_;
  // Applies only to a back buffer whose format has no alpha. Other targets keep -1, and their
  // colour mask is left alone.
  if (renderTarget_.Get() == backBuffer_.Get() && params_.backBufferFormat != Format::A8R8G8B8)
    target.alpha = targetInWindow_ && windowAlphaBits_ > 0 ? 1 : 0;
  cache_->Apply(Pipeline(state_, target));
  cache_->SetFlatShading(state_.Get(RenderState::ShadeMode) == ShadeMode::Flat);
  const Viewport& v = state_.viewport;
  // GL counts viewport rows from the first stored row: the top of a target, the window's bottom.
  const int y = targetInWindow_ ? int(backBuffer_->Height()) - int(v.y + v.height) : int(v.y);
  cache_->SetViewport(int(v.x), y, int(v.width), int(v.height), v.minZ, v.maxZ);

  // Vertex layout of the stream.
  const GLuint vbo = stream_->storage_.Upload(this);
  // Has to precede the attrib calls, because glVertexAttribPointer records the buffer bound at
  // that moment.
  gl_.BindBuffer(GL_ARRAY_BUFFER, vbo);
  uint32_t enabled = 0;
  auto attrib = [&](int location, int offset, GLint size, GLenum type, GLboolean normalized) {
    // A negative offset marks an element the vertex format lacks; its bit stays clear and the loop
    // below turns its array off.
    if (offset < 0) return;
    // With a buffer bound, the pointer argument is a byte offset into it: the stream's offset plus
    // the element's own.
    gl_.VertexAttribPointer(GLuint(location), size, type, normalized, GLsizei(streamStride_),
                            reinterpret_cast<const void*>(uintptr_t(streamOffset_) + offset));
    enabled |= 1u << location;
  };
  attrib(kAttribPosition, 0, layout.positionComponents, GL_FLOAT, GL_FALSE);
  attrib(kAttribNormal, layout.normal, 3, GL_FLOAT, GL_FALSE);
  // Direct3D colours lie in memory as blue, green, red, alpha; GL_BGRA puts them in order, and GL
  // accepts it only for normalised attributes.
  attrib(kAttribDiffuse, layout.diffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
  attrib(kAttribSpecular, layout.specular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
  for (int i = 0; i < layout.texCoordSets; ++i)
    attrib(kAttribTexCoord0 + i, layout.texCoord[i], layout.texCoordComponents[i], GL_FLOAT,
           GL_FALSE);
  // Switches only the arrays that differ from the last draw. One left enabled by mistake would go
  // on reading through an old pointer.
  for (int location = 0; location < kAttribTexCoord0 + kMaxTexCoordSets; ++location) {
    const bool on = (enabled >> location) & 1;
    if (on != bool((enabledAttribs_ >> location) & 1))
      on ? gl_.EnableVertexAttribArray(GLuint(location))
         : gl_.DisableVertexAttribArray(GLuint(location));
  }
  // Must stay equal to what GL has enabled, or the comparison above would skip a needed switch at
  // the next draw.
  enabledAttribs_ = enabled;

  const uint32_t drawn = VertexCount(type, made);
  const uint32_t indexSize = indexed ? indices_->IndexSize() : 0;
  if (indexed) gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_->storage_.Upload(this));
  // A list goes in parts (WorkInFlight::kPartTriangles), each followed by its fence, so that the
  // driver bins a bounded amount ahead of its rasterising however large the call; a list's
  // primitives are drawn in their order either way. Strips and fans go whole.
  const bool list = type == PrimitiveType::PointList || type == PrimitiveType::LineList ||
                    type == PrimitiveType::TriangleList;
  // For strips and fans a part is the whole draw, so the loop below runs once.
  const uint32_t perPart = list ? uint32_t(WorkInFlight::kPartTriangles) : made;
  for (uint32_t done = 0; done < made;) {
    const uint32_t part = std::min(made - done, perPart);
    // In a triangle list that starts at 6, after 1000 triangles the next part starts at 6 + 3000 =
    // 3006.
    const uint32_t from = first + (list ? VertexCount(type, done) : 0);
    const uint32_t count = list ? VertexCount(type, part) : drawn;
    // For indexed draws the start is an index position, turned into bytes: 3006 with 2-byte
    // indices is offset 6012. GL adds the base vertex to the indices it reads.
    if (indexed)
      gl_.DrawElementsBaseVertex(
          Mode(type), GLsizei(count), indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
          reinterpret_cast<const void*>(uintptr_t(from) * indexSize), baseVertex);
    else
      gl_.DrawArrays(Mode(type), GLint(from), GLsizei(count));
    inFlight_.Sent(gl_, part);
    done += part;
  }

  // Records what was issued after the budget's cut, not what the caller asked for.
  if (logEnabled_) {
    FrameLogEntry e;
    e.primitiveType = type;
    e.primitiveCount = made;
    e.vertexCount = drawn;
    e.cost = charge.Cost();
    e.pixels = charge.Area();
    e.indexed = indexed;
    e.first = first;
    e.baseVertex = baseVertex;
    e.indexSize = indexed ? indices_->IndexSize() : 0;
    Log(std::move(e));
  }
  return kOk;
}

}  // namespace gfx
