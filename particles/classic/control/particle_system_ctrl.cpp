/*
 * Simulates a classic particle system and reads and writes its record. CreateRuntimeObject clones
 * the description, binds the clone and restarts it, which may pre-warm it through the same Advance
 * that later runs each frame. In a frame, Update steps the clock, Advance ages the old particles
 * before Emit adds new ones, and the survivors are turned into quads that Render draws. RoomFor
 * weighs a wish for newcomers against the list's cap and the byte budget, whose hold Advance
 * renews at its end.
 */
#include "particles/classic/control/particle_system_ctrl.h"

#include <algorithm>
#include <cmath>

#include "core/float_to_int.h"
#include "core/list_limits.h"
#include "core/param/param_reads.h"
#include "core/timing/zkw_timing.h"
#include "particles/classic/control/particle_system_mech.h"
#include "particles/classic/control/timeline_reading.h"
#include "renderers/light/ds_2d_light.h"

namespace {

// The shape index of a legacy record: one Int32 below version 3, then a Dword-counted list whose
// first entry is the index (-1 stays for an empty list).
void ReadLegacyShapeIndex(DS_IOF_Archive& archive, uint32_t version, int32_t& index) {
  DS_IOF_Virtual& io = archive.io();
  if (version < 3) {
    io.ReadInt32(index);
    return;
  }
  uint32_t count = 0;
  io.ReadDword(count);
  // A count that fails this check leaves index as it was, and no entry is read.
  if (!io.CountFits(count, 4)) return;
  // Entries after the first are read and dropped so that the archive stands at the field behind
  // the list.
  for (uint32_t i = 0; i < count; ++i) {
    int32_t value = -1;
    io.ReadInt32(value);
    if (i == 0) index = value;
  }
}

// The pre-warm's limits (LimitPrewarm).
int prewarmStepLimit = ZKW_ParticleSystemCtrl::kMaxPrewarmSteps;
uint64_t prewarmParticleStepLimit = ZKW_ParticleSystemCtrl::kMaxPrewarmParticleSteps;

}  // namespace

float FlightTime(float distance, float speed) {
  const float lifetime = distance / speed;
  return std::isnan(lifetime) ? 0.0f : lifetime;
}

const char16_t* LegacyShapeName(int32_t index) {
  static constexpr const char16_t* kNames[] = {u"Particle shape 1", u"Particle shape 2",
                                               u"Particle shape 3", u"Sphere",
                                               u"Bubble",           u"Rain dreop"};
  return index >= 0 && index < 6 ? kNames[index] : nullptr;
}

ZKW_ParticleSystemCtrl::ZKW_ParticleSystemCtrl() {
  speed.SetScale(0.01f, 0.0f);
  speed.SetValue(100);
}

const uint64_t kClassicParticleBytes =
    sizeof(RoutineParticle) + 3 * sizeof(void*) + 3 * sizeof(void*) + 2 * kHeapBlockBytes +
    3 * (64 + 6 * sizeof(void*) + 2 * kHeapBlockBytes) + 2 * (4 * sizeof(DX_V::PCT) + 6 * 2);

// callbacks and particleBytes_ are not copied: watches are bound to one owner, and the clone takes
// its own hold on the budget in Restart or at the end of its first Advance.
ZKW_ParticleSystemCtrl::ZKW_ParticleSystemCtrl(const ZKW_ParticleSystemCtrl& other)
    : DS_IOF_Item(),
      DS_ABObj_Constructor(other),
      appearance(other.appearance),
      speed(other.speed),
      particles(other.particles),
      mech(other.mech) {}

ZKW_ParticleSystemCtrl::~ZKW_ParticleSystemCtrl() {
  // The watches first, then the particles, whose colour routines read the appearance.
  callbacks.Clear();
  particles.clear();
}

// The order here must match the version 5 branch of ReadBody, which starts behind this record's
// own header and gets the version from its caller.
bool ZKW_ParticleSystemCtrl::Save(DS_IOF_Archive& archive) const {
  WriteRecordHeader(archive, u"ZKW_ParticleSystemCtrl", kVersion);
  appearance.SaveBlock(archive);
  archive.io().WriteUInt32(speed.Value());
  return DS_ABObj_Constructor::Save(archive);
}

bool ZKW_ParticleSystemCtrl::ReadBody(DS_IOF_Archive& archive, uint32_t version) {
  DS_IOF_Virtual& io = archive.io();
  ParticleAppearance& look = appearance;
  if (version >= 5) {
    look.ReadBlock(archive);
    ReadChangedUInt32(archive, speed);
  } else {
    // Nothing marks the fields of the older layout, so each must be read in this order, whether or
    // not its value is used. The flags exist from version 2 and the speed only in version 4; below
    // that the speed keeps its present value, 100 in a new object. A shape index without a name
    // leaves shapeName alone.
    look.ReadPictureLinks(archive);
    int32_t shape = -1;
    ReadLegacyShapeIndex(archive, version, shape);
    if (const char16_t* name = LegacyShapeName(shape)) look.shapeName.SetValue(name);
    ReadEffectLink(archive, look.effectLink);
    ReadChangedUInt32(archive, look.frameSpeed);
    io.ReadUInt32(look.size.RawValue());
    look.ReadLegacyColour(archive);
    if (version >= 2) {
      io.ReadInt32(look.framesBackwards.RawValue());
      io.ReadInt32(look.flipVertical.RawValue());
      io.ReadInt32(look.flipHorizontal.RawValue());
    }
    if (version == 4) ReadChangedUInt32(archive, speed);
  }
  // The base's header is read while the argument is evaluated, so it is consumed before the base's
  // body.
  return DS_ABObj_Constructor::ReadBody(archive, ReadBaseHeader(archive));
}

void ZKW_ParticleSystemCtrl::LimitPrewarm(int steps, uint64_t particleSteps) {
  // Each call replaces the last one for all systems, and can lower the limits but not lift them
  // above the constants. With steps at 0 or below, nothing is pre-warmed.
  prewarmStepLimit = std::min(steps, kMaxPrewarmSteps);
  prewarmParticleStepLimit = std::min(particleSteps, kMaxPrewarmParticleSteps);
}

void ZKW_ParticleSystemCtrl::Restart() {
  if (timing.Kind() != 0) {
    particles.clear();
    particleBytes_.Hold(0);
    return;
  }
  // The time is asked before every step, and the float sum of the steps decides, as it always
  // has: 5 s take 51 steps.
  float warmed = 0.0f;
  uint64_t updates = 0;
  // Both limits are tested before a step, so the last step may pass the update limit by its own
  // live count. The negated comparison below also ends the loop for a NaN time.
  for (int steps = 0; steps < prewarmStepLimit && updates < prewarmParticleStepLimit; ++steps) {
    const float time = PrewarmTime();
    // An endless time (a path or shot speed of 0) would never settle: it warms nothing.
    if (!(time > warmed) || std::isinf(time)) break;
    updates += WarmStep(kPrewarmStep);
    warmed += kPrewarmStep;
  }
}

uint64_t ZKW_ParticleSystemCtrl::WarmStep(float step) {
  // Counted before Advance, which drops the dead and appends newcomers and so changes the size.
  const uint64_t live = particles.size();
  Advance(step);
  return live;
}

std::unique_ptr<ZKW_RenderObj> ZKW_ParticleSystemCtrl::CreateRuntimeObject() {
  std::unique_ptr<ZKW_ParticleSystemCtrl> clone = Clone();
  // The plain pointer is taken before the move empties clone. Attaching precedes Restart so that
  // pre-warmed particles are born with the textures loaded and the kind's own attach done.
  ZKW_ParticleSystemCtrl* control = clone.get();
  auto object = std::make_unique<ZKW_ParticleSystemMech>(std::move(clone));
  control->AttachRuntimeObject(object.get());
  control->Restart();
  return object;
}

int ZKW_ParticleSystemCtrl::NeedsTarget() const {
  return appearance.glowMode.Value() == ParticleAppearance::kScreenGlow ? 1 : 0;
}

void ZKW_ParticleSystemCtrl::AttachRuntimeObject(ZKW_ParticleSystemMech* runtime) {
  mech = runtime;
  appearance.LoadTextures();
  appearance.LoadEffect();
  callbacks.SetOwner(this, false);
  callbacks.Watch(&ZKW_ParticleSystemCtrl::OnPictureChanged, appearance.picture);
}

void ZKW_ParticleSystemCtrl::OnPictureChanged() {
  // Textures come first, because the cells picked below belong to the new picture.
  appearance.LoadTextures();
  for (const auto& particle : particles)
    if (particle) appearance.PickAtlasCell(*particle);
}

void ZKW_ParticleSystemCtrl::Update(float t) {
  // This sets speed.step, which Advance needs below. The appearance gets the slide time itself, so
  // the speed does not affect its clocks. Without a mech the simulation still runs but fills no
  // quads.
  speed.Advance(t);
  appearance.Tick(t);
  Advance(speed.step);
  if (mech != nullptr)
    appearance.FillBatch(particles, *mech, static_cast<float>(appearance.size.Value()), 0);
}

void ZKW_ParticleSystemCtrl::Advance(float step) {
  UpdateRoutineParticles(particles, step);
  const RoutineParticleList newcomers = Emit(step);
  // Newcomers missed the update above, so they are spread over the step instead of moving in one
  // clump: a step of 0.1 with 4 of them runs them 0, 0.025, 0.05 and 0.075 ahead. Without
  // newcomers the loop, and with it the division by n, never runs.
  const float n = static_cast<float>(newcomers.size());
  float i = 0.0f;
  for (const auto& particle : newcomers) {
    if (particle) particle->Update(i * step / n);
    i += 1.0f;
  }
  HoldParticleBytes();
}

void ZKW_ParticleSystemCtrl::HoldParticleBytes() {
  particleBytes_.Hold(particles.size() * kClassicParticleBytes);
}

void ZKW_ParticleSystemCtrl::AttachWithBatches(ZKW_ParticleSystemMech* runtime, size_t batches) {
  // The qualified call skips virtual dispatch, so an override of AttachRuntimeObject can call this
  // method without calling itself again.
  ZKW_ParticleSystemCtrl::AttachRuntimeObject(runtime);
  if (runtime != nullptr) runtime->ResetBatches(batches);
}

float ZKW_ParticleSystemCtrl::Visibility() const {
  return TimelineReading::Of(*this).value;
}

int ZKW_ParticleSystemCtrl::DueInVisiblePhase(unsigned count, int32_t& emitted) const {
  const ZKW_Timing* timeline = timing.Current();
  if (timeline != nullptr && timeline->GetState() == TimingState::Hidden) emitted = 0;
  // Working from the running total loses no fractions: a count of 10 at visibility 0.25 gives 2,
  // and at 0.5 the due is 5 - 2 = 3. What RoomFor refuses stays due for later steps, and a falling
  // visibility makes the due negative, which asks for nothing.
  const float due = static_cast<float>(count) * Visibility() - static_cast<float>(emitted);
  const int n = RoomFor(SaturatingTruncate<int>(due));
  if (n > 0) emitted += n;
  return n;
}

int ZKW_ParticleSystemCtrl::RoomFor(int wanted) const {
  const size_t live = particles.size(), cap = EmittedParticleCap();
  // The sizes are unsigned, so a list above the cap must give 0 here and not wrap round. With a
  // cap of 1000, 990 live and 50 wanted, 10 are asked for; if the budget fits 995 in all, the
  // answer is 5.
  const size_t counted = live < cap ? cap - live : 0;
  const size_t asked = std::min<size_t>(static_cast<size_t>(std::max(wanted, 0)), counted);
  // What the list may hold in all within the slide's budget, less what it holds.
  const uint64_t fits = particleBytes_.Fit(live + asked, kClassicParticleBytes);
  return static_cast<int>(fits > live ? fits - live : 0);
}

void ZKW_ParticleSystemCtrl::Render(DS_2D_Light& renderer, int* readerCount) {
  // The switch must precede the draw, since the glow reads the picture drawn so far.
  if (NeedsTarget() != 0) renderer.SwitchTarget(readerCount);
  if (mech != nullptr) appearance.Draw(*mech, 0, renderer);
}
