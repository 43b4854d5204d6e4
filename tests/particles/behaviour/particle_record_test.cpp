/*
 * Tests the particle record and the transforms that act on it each frame. A record runs its
 * attached transforms in order during Update, and a transform that returns false marks the
 * particle dead. The record tests cover start values, how a child combines with its parent, death
 * and detaching; the transform tests either call Apply directly on a bare record or attach
 * transforms and run one Update. Handles share ownership, so a child keeps its parent alive. Tests
 * that depend on random start values seed the global generator first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "core/crt_rand.h"
#include "particles/behaviour/particle/particle_record.h"
#include "particles/behaviour/particle/particle_transforms.h"
#include "platform/math/d3dx_math.h"

namespace {

// A transform that runs a test's function and counts its calls.
class CountingTransform : public ZKW_PtclTransform {
 public:
  // With no function given, the transform only counts and reports the particle as alive.
  explicit CountingTransform(std::function<bool(ParticleRecord*)> body = {})
      : body_(std::move(body)) {}
  bool Apply(float, ParticleRecord* p) override {
    // Counts before running the function, so a call that ends the particle is counted too.
    ++calls;
    return body_ ? body_(p) : true;
  }
  int calls = 0;

 private:
  std::function<bool(ParticleRecord*)> body_;
};

ParticleHandle ParticleAt(const D3DXVECTOR3& position, const ParticleHandle& parent = {},
                          uint32_t flags = 0) {
  ParticleHandle p(std::make_unique<ParticleRecord>(position, parent));
  // Replaces the whole flag word after construction instead of adding to it.
  p->flags = flags;
  return p;
}

void ExpectNear(const D3DXVECTOR3& got, const D3DXVECTOR3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST(ParticleRecord, ResetDrawsIndexEightFirstAndSetsTheStartValues) {
  crt_srand(1);
  // Records the first two numbers of the sequence. Seeding again below makes the constructor draw
  // the same ones.
  const int first = crt_rand(), second = crt_rand();
  crt_srand(1);
  ParticleRecord p(D3DXVECTOR3(1, 2, 3));
  // The random slots are filled from index 8 downwards, so the first draw lands in 8 and the
  // second in 7. Dividing by 32767, the largest value of the generator, maps a draw to the range 0
  // to 1.
  EXPECT_FLOAT_EQ(p.floats[ParticleRecord::kRandom8], first / 32767.0f);
  EXPECT_FLOAT_EQ(p.floats[ParticleRecord::kRandom7], second / 32767.0f);
  ExpectNear(p.Position(), D3DXVECTOR3(1, 2, 3));
  ExpectNear(p.vectors[ParticleRecord::kDirection], D3DXVECTOR3(0, 1, 0));
  ExpectNear(p.vectors[ParticleRecord::kColour], D3DXVECTOR3(1, 1, 1));
  EXPECT_EQ(p.floats[6], 0.0f);
  EXPECT_EQ(p.floats[11], 0.0f);
  EXPECT_EQ(p.atlasCell[1], 1.0f);
  EXPECT_EQ(p.curve[3], 1.0f);
}

// Parent chains: what the world queries of a child give.
TEST(ParticleRecord, ChildrenComposeWithTheirParents) {
  struct Case {
    const char* name;
    uint32_t childFlags;
    float parentAlpha, childAlpha;
    D3DXVECTOR3 childVelocity;
    float along;
    D3DXVECTOR3 wantPosition, wantOrigin;
    float wantAlpha;
  };
  // The parent stands at x = 10. A relative child adds that to its position, while WorldOrigin
  // adds it in every row. Alphas are limited before they are multiplied: a parent at 3 counts as
  // 1, so a child at 0.5 stays 0.5 and does not reach 1.5. The offset of 5 goes along the
  // velocity, or along +y when the particle is at rest.
  const Case cases[] = {
      {"relative",
       ParticleRecord::kRelativeToParent,
       1,
       1,
       {0, 0, 0},
       0,
       {11, 2, 0},
       {11, 2, 0},
       1},
      {"not relative", 0, 1, 1, {0, 0, 0}, 0, {1, 2, 0}, {11, 2, 0}, 1},
      {"alpha above 1", 0, 3, 0.5f, {0, 0, 0}, 0, {1, 2, 0}, {11, 2, 0}, 0.5f},
      {"both above 1", 0, 2, 2, {0, 0, 0}, 0, {1, 2, 0}, {11, 2, 0}, 1},
      {"at rest, offset along +y", 0, 1, 1, {0, 0, 0}, 5, {1, 7, 0}, {11, 2, 0}, 1},
      {"moving along x", 0, 1, 1, {4, 0, 0}, 5, {6, 2, 0}, {11, 2, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ParticleHandle parent = ParticleAt({10, 0, 0});
    const ParticleHandle child = ParticleAt({1, 2, 0}, parent, c.childFlags);
    parent->Update(0.1f);
    AttachTransform<CountingTransform>(*parent, [&](ParticleRecord* p) {
      p->floats[ParticleRecord::kAlpha] = c.parentAlpha;
      return true;
    });
    AttachTransform<CountingTransform>(*child, [&](ParticleRecord* p) {
      p->floats[ParticleRecord::kAlpha] = c.childAlpha;
      p->floats[ParticleRecord::kAlong] = c.along;
      p->Velocity() = c.childVelocity;
      return true;
    });
    // The parent goes first, so its values for this frame are in place when the child is updated
    // and queried.
    ASSERT_TRUE(parent->Update(0.0f));
    ASSERT_TRUE(child->Update(0.0f));
    ExpectNear(child->WorldPosition(), c.wantPosition);
    ExpectNear(child->WorldOrigin(), c.wantOrigin);
    EXPECT_FLOAT_EQ(child->WorldAlpha(), c.wantAlpha);
  }
}

TEST(ParticleRecord, DeathRunsEveryTransformAndFollowsTheParent) {
  // A transform failing mid-list: the later ones still run, the particle reports dead.
  const ParticleHandle p = ParticleAt({0, 0, 0});
  auto* before = AttachTransform<CountingTransform>(*p);
  AttachTransform<CountingTransform>(*p, [](ParticleRecord*) { return false; });
  auto* after = AttachTransform<CountingTransform>(*p);
  EXPECT_FALSE(p->Update(0.1f));
  EXPECT_TRUE(p->Has(ParticleRecord::kDead));
  EXPECT_EQ(before->calls, 1);
  EXPECT_EQ(after->calls, 1);

  // A parent killed (as KillAll does): the child that dies with it stops at once, the other
  // lives on and keeps its parent alive.
  ParticleHandle parent = ParticleAt({0, 0, 0});
  const ParticleHandle follower = ParticleAt({0, 0, 0}, parent, ParticleRecord::kDiesWithParent);
  const ParticleHandle survivor = ParticleAt({0, 0, 0}, parent);
  auto* followerCount = AttachTransform<CountingTransform>(*follower);
  parent->flags |= ParticleRecord::kDead;
  // Kept only to compare addresses once the local handle is gone. The two children still hold the
  // parent, so the record itself lives on.
  ParticleRecord* raw = parent.Get();
  parent.Release();
  EXPECT_FALSE(follower->Update(0.1f));
  // The check on the parent comes before any transform runs and before the age advances.
  EXPECT_EQ(followerCount->calls, 0);
  EXPECT_EQ(follower->floats[ParticleRecord::kAge], 0.0f) << "no frame begins";
  EXPECT_TRUE(survivor->Update(0.1f));
  EXPECT_EQ(survivor->Parent(), raw);
}

TEST(ParticleRecord, DetachingKeepsTheWorldMatrixOfThatMoment) {
  const ParticleHandle parent = ParticleAt({10, 5, 0});
  const ParticleHandle child = ParticleAt({1, 0, 0}, parent);
  parent->Update(0);
  child->Update(0);
  // Takes a copy, as the child's own matrix is compared with it again after the parent has moved.
  const D3DXMATRIX before = child->WorldMatrix();
  child->DetachFromParent();
  EXPECT_EQ(child->Parent(), nullptr);
  EXPECT_EQ(child->WorldMatrix(), before);
  parent->Position() = D3DXVECTOR3(-50, 0, 0);
  EXPECT_EQ(child->WorldMatrix(), before) << "no longer follows the former parent";
  // Detaching must also give up the child's reference, leaving the local handle as the only owner.
  EXPECT_EQ(parent.Count(), 1);
}

TEST(ParticleRecord, ScaleMatricesComposeUpTheChain) {
  const ParticleHandle parent = ParticleAt({1, 0, 0});
  // Scaling by 2 about the particle's position at x = 1 sends the point at x = 2 to 1 + (2 - 1) *
  // 2 = 3. Scaling about the origin would give 4, and applying the scale twice would give 5.
  AttachTransform<PtclTr_PrmMultiplicator>(*parent, ParticleRecord::kScale, 2.0f);
  ASSERT_TRUE(parent->Update(0));
  D3DXVECTOR3 out;
  const D3DXVECTOR3 point(2, 0, 0);
  D3DXVec3TransformCoord(&out, &point, &parent->scaleMatrix);
  ExpectNear(out, D3DXVECTOR3(3, 0, 0));  // its own scale once, about its position

  const ParticleHandle child = ParticleAt({0, 0, 0}, parent, ParticleRecord::kRelativeToParent);
  ASSERT_TRUE(child->Update(0));
  D3DXVec3TransformCoord(&out, &point, &child->scaleMatrix);
  // A relative child takes the parent's scale matrix.
  ExpectNear(out, D3DXVECTOR3(3, 0, 0));
}

TEST(ParticleTransforms, LifeAndAge) {
  ParticleRecord p;
  // A lifetime of 0 ends the particle at once, so life is never divided by it.
  EXPECT_FALSE(PtclTr_MaxAge(0).Apply(0.1f, &p));
  EXPECT_EQ(p.floats[ParticleRecord::kLife], 0.0f) << "lifetime 0 dies without touching life";
  PtclTr_MaxAge maxAge(2);
  // Life grows by the step divided by the lifetime: 1.0 / 2 gives 0.5. The next step adds 0.75,
  // and the sum of 1.25 is held at 1 as the particle ends.
  EXPECT_TRUE(maxAge.Apply(1.0f, &p));
  EXPECT_FALSE(maxAge.Apply(1.5f, &p));
  EXPECT_EQ(p.floats[ParticleRecord::kLife], 1.0f);

  ParticleRecord phoenix;
  // The life of 2.5 passes 1 and has 1 taken off instead of ending the particle. With lifetime 0
  // the transform leaves life alone and still reports the particle alive.
  EXPECT_TRUE(PtclTr_PhoenixLife(1).Apply(2.5f, &phoenix));
  EXPECT_FLOAT_EQ(phoenix.floats[ParticleRecord::kLife], 1.5f) << "1 is taken away only once";
  EXPECT_TRUE(PtclTr_PhoenixLife(0).Apply(1.0f, &phoenix));
  EXPECT_FLOAT_EQ(phoenix.floats[ParticleRecord::kLife], 1.5f);

  ParticleRecord timed;
  // The timer compares the age the record already has, so the step is 0 here. The limit is
  // inclusive: 0.99 lives on and exactly 1.0 ends.
  timed.floats[ParticleRecord::kAge] = 0.99f;
  EXPECT_TRUE(PtclTr_DieOnTimer(1).Apply(0, &timed));
  timed.floats[ParticleRecord::kAge] = 1.0f;
  EXPECT_FALSE(PtclTr_DieOnTimer(1).Apply(0, &timed));

  const ParticleHandle parent = ParticleAt({0, 0, 0});
  parent->floats[ParticleRecord::kLife] = 0.25f;
  parent->vectors[ParticleRecord::kColour] = D3DXVECTOR3(0.5f, 0, 0);
  const ParticleHandle child = ParticleAt({0, 0, 0}, parent);
  // Despite its name, this copies the parent's life fraction.
  PtclTr_InheritAge().Apply(0, child.Get());
  PtclTr_InheritVectorPrm(ParticleRecord::kColour).Apply(0, child.Get());
  EXPECT_EQ(child->floats[ParticleRecord::kLife], 0.25f);
  EXPECT_EQ(child->vectors[ParticleRecord::kColour].x, 0.5f);
}

TEST(ParticleTransforms, KinematicIntegratesTheFramesAcceleration) {
  const ParticleHandle p = ParticleAt({0, 0, 0});
  p->Velocity() = D3DXVECTOR3(1, 0, 0);
  // Attached ahead of the kinematic transform, because transforms run in the order they were
  // attached and the acceleration must be set before it is integrated.
  AttachTransform<CountingTransform>(*p, [](ParticleRecord* q) {
    q->vectors[ParticleRecord::kAcceleration] = D3DXVECTOR3(0, 2, 0);
    return true;
  });
  AttachTransform<PtclTr_Kinematic>(*p);
  ASSERT_TRUE(p->Update(0.5f));
  // The step includes the half t squared term: y = 0.5 * 2 * 0.25 = 0.25. Moving by the updated
  // velocity would give 0.5 instead.
  ExpectNear(p->Position(), D3DXVECTOR3(0.5f, 0.25f, 0));
  ExpectNear(p->Velocity(), D3DXVECTOR3(1, 1, 0));
  const float r = 1.0f / std::sqrt(2.0f);
  ExpectNear(p->vectors[ParticleRecord::kDirection], D3DXVECTOR3(r, r, 0));
}

TEST(ParticleTransforms, MultipliersScaleTheirParameter) {
  ParticleRecord p;
  float owner = 0.5f;
  // The transform keeps the address, so the variable must outlive it. Alpha starts at 1 and is
  // multiplied by 0.5 and then by 0.25.
  PtclTr_RefMultiplicator ref(ParticleRecord::kAlpha, &owner);
  ref.Apply(0, &p);
  owner = 0.25f;
  ref.Apply(0, &p);
  EXPECT_FLOAT_EQ(p.floats[ParticleRecord::kAlpha], 0.125f) << "read on every call";
  PtclTr_PrmMultiplicator(ParticleRecord::kScale, 3).Apply(0, &p);
  EXPECT_FLOAT_EQ(p.floats[ParticleRecord::kScale], 3.0f);
  EXPECT_TRUE(PtclTr_PrmMultiplicator(40, 3).Apply(0, &p)) << "an index outside is ignored";
}

TEST(ParticleTransforms, TheAtlasStepsOneCellPerCall) {
  UINTSclaleTo<float> fps(100, 1.0f, 0.0f);  // 0.01 s a frame, shorter than the step
  for (const int endMode : {0, 1}) {
    SCOPED_TRACE(endMode);
    MediaParamTB<int> mode(endMode);
    ParticleRecord p;
    // Both parameters are passed by address and have to outlive the animation.
    PtclTr_TexAtlasAnimation atlas(2, 2, &fps, &mode);
    // Half a second covers 50 frames at this rate, yet the atlas moves on by a single cell.
    // Element 0 holds the column and element 2 the row, so the four calls visit column 1, row 1,
    // column 1 of that row, and then the end.
    EXPECT_TRUE(atlas.Apply(0.5f, &p));
    EXPECT_EQ(p.atlasCell[0], 1.0f);
    EXPECT_TRUE(atlas.Apply(0.5f, &p));
    EXPECT_EQ(p.atlasCell[0], 0.0f);
    EXPECT_EQ(p.atlasCell[2], 1.0f);
    EXPECT_TRUE(atlas.Apply(0.5f, &p));
    // End mode 1 starts over and lives on, while mode 0 ends the particle. The row returns to 0 in
    // both.
    EXPECT_EQ(atlas.Apply(0.5f, &p), endMode == 1) << "the end of the last row";
    EXPECT_EQ(p.atlasCell[2], 0.0f);
  }
  MediaParamTB<int> loop(1);
  ParticleRecord p;
  PtclTr_TexAtlasAnimation empty(0, 0, &fps, &loop);
  EXPECT_TRUE(empty.Apply(0.5f, &p)) << "no columns or rows count as one cell";
  EXPECT_EQ(p.atlasCell[0], 0.0f);
}

}  // namespace
