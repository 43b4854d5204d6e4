/*
 * Keeps a list of sprites in step with a preset's count and turns it into textured quads. A count
 * change arrives in OnCountChanged, which settles the budget share, the buffers and the list
 * length; Update then advances the clocks and lets the preset alter each sprite, and FillVertices
 * writes the result into the locked buffer. The strip frame is timed by the motion clock, so a
 * fill relies on the Update before it. The export path reads the same sprites and writes them as
 * text instead.
 */
#include "objects/sprites/particle_geom_array.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

#include "core/crt_rand.h"
#include "core/float_to_int.h"
#include "core/list_limits.h"
#include "core/startup/thread_slots.h"
#include "objects/sprites/ds_base_sprite_prop.h"
#include "platform/math/d3dx_math.h"
#include "player/render/render_context.h"

// With centre (100, 100), half sizes 10 and 5 and the default axes, the corners are (90, 105),
// (90, 95), (110, 105) and (110, 95). FillVertices pairs its texture coordinates with this order
// and FrameText takes corner 1, so the order cannot change alone.
std::array<D3DXVECTOR3, 4> SpriteCorners(const SpriteRecord& sprite) {
  const D3DXVECTOR3 x = sprite.axis1 * sprite.halfWidth;
  const D3DXVECTOR3 y = sprite.axis2 * sprite.halfHeight;
  const D3DXVECTOR3& p = sprite.centre;
  return {p - x + y, p - x - y, p + x + y, p + x - y};
}

ParticleGeomArray::~ParticleGeomArray() {
  // The controls leave the preset's count before the sprites go.
  callbacks_.Clear();
}

void ParticleGeomArray::BindConstructor(DS_BaseSpriteProp* preset) {
  callbacks_.Clear();
  // Set before the watch starts: the first notification carries the current count, and
  // OnCountChanged ignores it while the preset is null.
  preset_ = preset;
  if (preset_ != nullptr)
    callbacks_.WatchUnsigned(preset_->count, &ParticleGeomArray::OnCountChanged);
}

uint32_t ParticleGeomArray::CappedCount() const {
  // capped_ outlives an unbinding, so the null test is what turns the count to 0 then.
  return preset_ != nullptr ? capped_ : 0;
}

uint32_t ParticleGeomArray::DrawnQuads() const {
  if (preset_ == nullptr) return 0;
  const int wanted = preset_->ParticleCount();
  // The sign is tested before the cast, since a negative count would become a huge unsigned one
  // and draw the full capacity.
  return wanted > 0 ? std::min(static_cast<uint32_t>(wanted), QuadCapacity()) : 0;
}

void ParticleGeomArray::StartSprite(SpriteRecord& sprite, float aspect) const {
  const DS_BaseSpriteProp& p = *preset_;
  // A range of 0.5 to 1.5 and a draw of 0.25 give a factor of 0.75.
  sprite.sizeFactor = p.sizeFactorMin + crt_rand_unit() * (p.sizeFactorMax - p.sizeFactorMin);
  sprite.aspect = aspect;
  p.ApplyHalfSize(sprite);
  sprite.colour = p.SpriteColour(1.0f);
  // An odd draw starts the sprite fading down and an even one fading up, so the sprites do not all
  // pulse in step.
  sprite.alphaRate = crt_rand() % 2 == 1 ? -p.pulseRate : p.pulseRate;
}

void ParticleGeomArray::OnCountChanged(unsigned n) {
  if (preset_ == nullptr) return;
  // The list limit is applied before the budget is asked, and everything below uses the reduced n.
  n = static_cast<unsigned>(spriteBytes_.Fit(std::min(n, kMaxParticlesPerList), kSpriteBytes));
  capped_ = n;
  spriteBytes_.Hold(uint64_t{n} * kSpriteBytes);
  if (n != 0) {
    vertices.buffer.Reset();
    Reserve(n);
  }
  if (sprites_.size() > n) sprites_.resize(n);
  // Going from 10 sprites to 4 cuts six at the back and ends here; going from 4 to 10 keeps the
  // first four untouched and makes six more.
  if (sprites_.size() == n) return;
  sprites_.reserve(n);
  // Looked up in the document once, not for each of up to 131,072 sprites.
  const float aspect = preset_->PictureAspect();
  while (sprites_.size() < n) {
    // Made in place, not copied in: up to 131,072 of some 200 bytes each.
    SpriteRecord& sprite = sprites_.emplace_back();
    // Size, aspect and colour are in place before the preset's hook sees the sprite, and the hook
    // has the last word on them.
    StartSprite(sprite, aspect);
    preset_->SpawnParticle(sprite);
  }
}

void ParticleGeomArray::Update(float t) {
  if (preset_ == nullptr) return;
  DS_BaseSpriteProp& p = *preset_;
  // Both clocks move before the loop, so every sprite is updated against the same step.
  p.AdvanceMotionClock(t);
  p.speed.Advance(t);
  // By index: a kind may re-spawn sprites, never change their number here.
  for (size_t i = 0; i < sprites_.size(); ++i)
    p.UpdateParticle(sprites_[i]);
}

void ParticleGeomArray::FillVertices(DS_BaseSpriteProp& source) {
  if (preset_ == nullptr) return;
  DS_BaseSpriteProp& p = *preset_;
  const uint32_t n = std::min<size_t>(CappedCount(), sprites_.size());
  // There are four vertices to a quad: 100 sprites need a vertex count of 400 to 403 here, and
  // anything else leaves the buffer as it was.
  if (vertices.count / 4 != n || n == 0) return;
  DX_V::PCT* v = LockVertices();
  if (v == nullptr) return;
  const bool flipV = p.verticalFlip.Value() != 0, flipH = p.horizontalFlip.Value() != 0;
  const float frames = static_cast<float>(p.FrameCount());
  for (uint32_t i = 0; i < n; ++i, v += 4) {
    const SpriteRecord& sprite = sprites_[i];
    const std::array<D3DXVECTOR3, 4> corners = SpriteCorners(sprite);
    // Only the opacity comes from `source`; flips, frames and timing come from the bound preset.
    const uint32_t colour = source.ApplyOpacity(sprite.colour);
    float top = sprite.topV, bottom = sprite.bottomV;
    if (flipV) std::swap(top, bottom);
    float leftU = sprite.leftU, rightU = sprite.rightU;
    if (p.frameStrip) {
      // The strip advances at most once per fill: after a change the next sprites find it
      // fresh. A frame rate of 0 never advances it.
      if (p.frameRate != 0.0f && p.motionElapsed - stripChangeTime > 1.0f / p.frameRate) {
        stripFrame = p.NextFrame(stripFrame);
        stripChangeTime = p.motionElapsed;
      } else if (stripChangeTime > p.motionElapsed) {
        // The clock has gone back behind the last change. Without this the strip would stand still
        // until the clock caught up again.
        stripChangeTime = 0.0f;
      }
      // Frame 3 of a strip of 8 spans u from 0.375 to 0.5.
      leftU = static_cast<float>(stripFrame) / frames;
      rightU = static_cast<float>(stripFrame + 1) / frames;
    }
    // Swapped after the strip edges are chosen, so the flip mirrors the single frame and not the
    // whole strip.
    if (flipH) std::swap(leftU, rightU);
    const float u[4] = {leftU, leftU, rightU, rightU};
    const float vv[4] = {bottom, top, bottom, top};
    for (int k = 0; k < 4; ++k)
      v[k] = DX_V::PCT{corners[k].x, corners[k].y, corners[k].z, colour, u[k], vv[k]};
  }
  UnlockVertices();
}

namespace {

int Sign(float value) {
  return value > 0.0f ? 1 : value < 0.0f ? -1 : 0;
}

int Truncated(float value) {
  return SaturatingTruncate<int>(value);
}

}  // namespace

std::string ParticleGeomArray::FrameText() const {
  const RenderContext* context = RenderContextTlsSlot::Get();
  D3DXMATRIX view;
  D3DXMatrixIdentity(&view);
  if (context != nullptr) view = context->view;
  std::ostringstream out;
  out << "[ ";
  // This is 0 without a preset, which is why the loop can use preset_ unchecked.
  const size_t n = std::min<size_t>(CappedCount(), sprites_.size());
  for (size_t i = 0; i < n; ++i) {
    const SpriteRecord& s = sprites_[i];
    const D3DXVECTOR3 corner = SpriteCorners(s)[1];
    D3DXVECTOR4 at(corner.x, corner.y, corner.z, 1.0f);
    D3DXVec4Transform(&at, &at, &view);
    D3DXVECTOR4 extent(2.0f * std::fabs(s.halfWidth), 2.0f * std::fabs(s.halfHeight), 0.0f, 1.0f);
    D3DXVec4Transform(&extent, &extent, &view);
    // The extents above are absolute, so a mirrored sprite shows its mirroring through the sign of
    // its axis.
    const float sw = static_cast<float>(Sign(s.halfWidth));
    const float sh = static_cast<float>(Sign(s.halfHeight));
    D3DXMATRIX axes;
    D3DXMatrixIdentity(&axes);
    axes._11 = s.axis1.x * sw, axes._12 = s.axis1.y * sw, axes._13 = s.axis1.z * sw;
    axes._21 = s.axis2.x * sh, axes._22 = s.axis2.y * sh, axes._23 = s.axis2.z * sh;
    D3DXMATRIX inverse;
    D3DXMatrixInverse(&inverse, nullptr, &axes);
    const float alpha = static_cast<float>(preset_->ApplyOpacity(s.colour) >> 24) / 255.0f;
    out << "{x:" << Truncated(at.x) << ",y:" << Truncated(at.y) << ",cx:" << Truncated(extent.x)
        << ",cy:" << Truncated(extent.y) << ",tr:[" << inverse._11 << "," << inverse._12 << ","
        << inverse._13 << "," << inverse._21 << "," << inverse._22 << "," << inverse._23
        << "],a:" << alpha << "},";
  }
  out << " ],";
  return out.str();
}

void ParticleGeomArray::ExportSpriteFrames(SpriteExportState& state, bool last) {
  if (preset_ == nullptr) return;
  const ZKW_Timing* timeline = preset_->timing.Current();
  const int s = timeline != nullptr ? static_cast<int>(timeline->GetState()) : 0;
  // Counts this call too. If the third call is the first to split, the head becomes "[
  // [0,1,3],[1,2,": block 0 runs from placement 0 to placement 1 over three frames, and block 1 is
  // left open for the next split or the last call to close.
  state.frames += 1;
  if (state.head.empty()) {
    state.head += "[ [0,1,";
    state.body += "[ ";
    state.body += FrameText();
  } else if (!last) {
    if (preset_->SplitExportBlock(state.frames) || s != exportState) {
      state.body += FrameText();
      state.block += 1;
      state.head += std::to_string(state.frames) + "],[" + std::to_string(state.block) + "," +
                    std::to_string(state.block + 1) + ",";
      state.frames = 0;
    }
  } else {
    state.body += FrameText();
    state.body += " ]";
    state.head += std::to_string(state.frames) + "] ]";
  }
  // A value of -1 is kept, so it goes on differing from any other state and each middle call then
  // closes a block.
  if (exportState != -1) exportState = s;
}
