/*
 * Simulates and draws a field of particles flying through depth, with perspective made by hand by
 * scaling each quad about a centre. Update drives everything: it advances the clocks, steps the
 * particles by the flight clock's step, turns batch 0 through its world matrix and has FillQuads
 * write the vertices. Emit adds newcomers at one end of the depth range and keeps the list ordered
 * from far to near, which the drawing relies on. The centre is shared by the perspective scaling
 * and the turn, so both keep the same fixed point.
 */
#include "particles/classic/kinds/through_space_ctrl.h"

#include <cmath>

#include "core/math/angles.h"
#include "core/param/param_reads.h"
#include "particles/classic/control/particle_system_mech.h"
#include "particles/classic/kinds/target_area.h"
#include "particles/classic/routines/age_routines.h"
#include "particles/classic/routines/motion_routines.h"
#include "platform/math/d3dx_math.h"

namespace {

bool Finite(const D3DXVECTOR3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Scales the quad's four corners by s about `centre`. A quad at a depth of 0 or less (scaled
// without bound), or whose corners would not be finite, collapses onto the centre: it shows
// nothing, as a particle scaled out of the picture would.
void ScaleAbout(DX_V::PCT* v, const D3DXVECTOR3& centre, float depth) {
  // A depth of 0 divides to infinity and a tiny positive depth can overflow, which is why s itself
  // is tested below as well as the sign of the depth.
  const float s = 1.0f / depth;
  D3DXVECTOR3 corners[4];
  bool shown = depth > 0.0f && std::isfinite(s);
  // The results go to a side array first, because one corner that is not finite must collapse the
  // whole quad, not leave it half scaled. At depth 0.5 s is 2, so a corner 10 units from the
  // centre lands 20 units from it.
  for (int i = 0; i < 4 && shown; ++i) {
    corners[i] = (D3DXVECTOR3(v[i].x, v[i].y, v[i].z) - centre) * s + centre;
    shown = Finite(corners[i]);
  }
  for (int i = 0; i < 4; ++i) {
    const D3DXVECTOR3& at = shown ? corners[i] : centre;
    v[i].x = at.x;
    v[i].y = at.y;
    v[i].z = at.z;
  }
}

}  // namespace

ZKW_ThroughSpaceCtrl::ZKW_ThroughSpaceCtrl() {
  // A stored 100 gives a turn of 100 x 0.4 = 40 degrees a second, and for the flight 100 x 0.01 =
  // 1, the natural rate.
  rotationSpeed.SetScale(0.4f, 0.0f);
  flightSpeed.SetScale(0.01f, 0.0f);
}

bool ZKW_ThroughSpaceCtrl::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_ThroughSpaceCtrl", kVersion);
  DS_IOF_Virtual& io = archive.io();
  io.WriteUInt32(counter.rate.Value());
  WriteMediaQuad(archive, area.rect);
  io.WriteUInt32(rotationSpeed.Value());
  io.WriteInt32(rotationDirection.Value());
  const D3DXVECTOR3& c = centre.Value();
  io.WriteFloat(c.x);
  io.WriteFloat(c.y);
  io.WriteFloat(c.z);
  io.WriteByte(away);
  io.WriteUInt32(flightSpeed.Value());
  return ZKW_ParticleSystemCtrl::Save(archive);
}

bool ZKW_ThroughSpaceCtrl::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  DS_IOF_Virtual& io = archive.io();
  ReadChangedUInt32(archive, counter.rate);
  ReadMediaQuad(archive, area.rect);
  ReadChangedUInt32(archive, rotationSpeed);
  io.ReadInt32(rotationDirection.RawValue());
  D3DXVECTOR3& c = centre.RawValue();
  io.ReadFloat(c.x);
  io.ReadFloat(c.y);
  io.ReadFloat(c.z);
  io.ReadByte(away);
  if (version >= 2) ReadChangedUInt32(archive, flightSpeed);
  // Both choices put the opacity ramp at the far end of the flight, at depths near 1: the first
  // tenth for particles coming nearer, the last tenth for those moving away.
  if (version < 3) {
    ParticleAppearance& look = appearance;
    look.sizeEnvelope.riseEnd.SetValue(0);
    look.sizeEnvelope.fallStart.SetValue(100);
    look.opacityEnvelope.riseEnd.SetValue(away != 0 ? 0 : 10);
    look.opacityEnvelope.fallStart.SetValue(away != 0 ? 90 : 100);
  }
  // The answer is held back because the version 1 transfer below needs the frame speed that comes
  // with the base record.
  const bool read = ZKW_ParticleSystemCtrl::ReadBody(archive, ReadBaseHeader(archive));
  if (version == 1) {
    // The frame speed was the system's speed: it becomes the speed, clock and all.
    MediaSpeedParam& frames = appearance.frameSpeed;
    flightSpeed.SetScale(frames.Factor(), frames.Offset());
    flightSpeed.RawValue() = frames.Value();
    flightSpeed.step = frames.step;
    flightSpeed.localTime = frames.localTime;
    flightSpeed.lastTime = frames.lastTime;
    flightSpeed.NotifyChanged(nullptr);
    // Reset last, since the lines above still copy from it; at 100 the frames no longer carry the
    // old system speed.
    frames.SetValue(100);
  }
  return read;
}

void ZKW_ThroughSpaceCtrl::AttachRuntimeObject(ZKW_ParticleSystemMech* runtime) {
  AttachWithBatches(runtime, 1);
  if (FitAreaToRenderTarget(*this, area.rect)) {
    // Corners 0 and 3 are diagonal opposites, so their mean is the middle: an 800 x 600 target
    // gives (400, 300).
    const D3DXVECTOR3 middle = (area.rect.corners[0].Value() + area.rect.corners[3].Value()) * 0.5f;
    centre.SetValue(D3DXVECTOR3(middle.x, middle.y, 0.0f));
  }
}

std::unique_ptr<ZKW_ParticleSystemCtrl> ZKW_ThroughSpaceCtrl::Clone() const {
  return std::make_unique<ZKW_ThroughSpaceCtrl>(*this);
}

RoutineParticleList ZKW_ThroughSpaceCtrl::Emit(float step) {
  const int n = RoomFor(counter.Count(Visibility() * step));
  RoutineParticleList born = area.Generate(n);
  for (const auto& handle : born) {
    RoutineParticle& p = *handle;
    p.AddRoutine(MakeRoutine<IPR_Kinematic>(), false);
    appearance.InitParticle(handle, MakeRoutine<IPR_ConstantAge>(kLifetime));
    // The depth replaces whatever z the area gave. Over the lifetime a particle covers 0.2 x 5 =
    // 1, exactly the range from one end of the depth to the other.
    p.position.z = away != 0 ? 0.0f : 1.0f;
    p.velocity.z = away != 0 ? kDepthSpeed : -kDepthSpeed;
  }
  // Nearer particles are drawn later: newcomers coming nearer go first, ones moving away last.
  particles.insert(away != 0 ? particles.end() : particles.begin(), born.begin(), born.end());
  return born;
}

void ZKW_ThroughSpaceCtrl::Update(float t) {
  flightSpeed.Advance(t);
  rotationSpeed.Advance(t);
  appearance.Tick(t);
  // The flight clock's step, not the raw frame time, drives the simulation, so a flight speed of 0
  // freezes the particles while the field can still turn.
  const float step = flightSpeed.step;
  // Live particles step twice a frame, newcomers once.
  UpdateRoutineParticles(particles, step);
  Advance(step);
  angle += rotationDirection.Value() == 0 ? rotationSpeed.step : -rotationSpeed.step;
  // Without a batch only the drawing is skipped; the particles and the angle have already moved
  // on.
  if (mech == nullptr || mech->batches.empty()) return;
  const D3DXVECTOR3& c = centre.Value();
  D3DXMATRIX toCentre, turn, back;
  D3DXMatrixTranslation(&toCentre, -c.x, -c.y, -c.z);
  D3DXMatrixRotationZ(&turn, DegreesToRadians360(angle));
  D3DXMatrixTranslation(&back, c.x, c.y, c.z);
  // D3DX uses row vectors, so the leftmost matrix acts first: move the centre to the origin, turn,
  // move back. Any other order would swing the field round a different point.
  const D3DXMATRIX world = toCentre * turn * back;
  mech->batches[0].node.UpdateWorld(&world);
  FillQuads();
}

void ZKW_ThroughSpaceCtrl::FillQuads() {
  uint32_t quads = 0;
  ZKW_ParticleSystemMech::QuadUVs uvs{};
  DX_V::PCT* v = mech != nullptr
                     ? mech->LockQuadsUnmapped(0, particles.size(), appearance, quads, uvs)
                     : nullptr;
  if (v == nullptr) return;
  const float w = static_cast<float>(appearance.size.Value());
  const float h = w * appearance.frames.front().aspect;
  const D3DXVECTOR3& c = centre.Value();
  uint32_t q = 0;
  for (auto it = particles.begin(); it != particles.end() && q < quads; ++it) {
    const RoutineParticle* p = it->Get();
    // An empty handle uses up no slot: v and q move only after a quad is written, so the quads
    // stay contiguous and q is the true count for UnlockQuads.
    if (p == nullptr) continue;
    // Turned along the way out from the centre, so the quad's x axis points away from it.
    const D3DXMATRIX m = appearance.QuadMatrix(*p, p->position - c);
    const D3DXVECTOR3 xAxis(w, 0, 0), yAxis(0, h, 0);
    D3DXVECTOR3 a, b;
    D3DXVec3TransformCoord(&a, &xAxis, &m);
    D3DXVec3TransformCoord(&b, &yAxis, &m);
    // The transformed axes span the full width and height; halved, they reach from the particle's
    // position to the edges.
    WriteParticleQuad(v, p->position, a * 0.5f, b * 0.5f, p->atlasCell, uvs);
    ScaleAbout(v, c, p->position.z);
    mech->SetQuadColors(appearance.ParticleOpacity(*p), v);
    v += 4;
    ++q;
  }
  mech->UnlockQuads(0, q, uvs);
}
