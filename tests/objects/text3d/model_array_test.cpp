// The run-time object of the 3D models: its parts, its copies following the count, its motion
// clock and its draws.
#include "core/list_limits.h"
#include "core/scene/slide_budget.h"
#include "model_fixture.h"
#include "objects/text3d/ac_butterfly.h"
#include "objects/text3d/ds_butterfly_constructor.h"
#include "objects/text3d/ds_clock_constructor.h"

namespace model_test {
namespace {

using ModelArray = ModelTest;

// The steering controller of a copy's root.
AC_Butterfly& Steering(const FrameTree& tree) {
  // A cast to a reference throws when the modifier is of another class, so a root with the wrong
  // controller fails the test here instead of being read as a butterfly.
  return dynamic_cast<AC_Butterfly&>(*tree->modifier);
}

// The meshes belong to the model and not to its copies: with no copies both parts keep their
// vertex buffers, and only their lists of placements are empty.
TEST_F(ModelArray, CountZeroHasNoCopyButLoadedParts) {
  DS_ButterflyConstructor butterflies;
  butterflies.count.SetValue(0);
  auto model = MakeModel(butterflies);
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(model->Instances().empty());
  ASSERT_EQ(model->Parts().size(), 2u);
  for (const MeshPart& part : model->Parts()) {
    EXPECT_TRUE(part.vertices.buffer) << "the library's meshes stand in";
    EXPECT_TRUE(part.placements.empty());
  }
  EXPECT_FALSE(model->Parts()[0].twoSided);
  EXPECT_TRUE(model->Parts()[1].twoSided) << "the wing";
  model->Update(0.1f);
  ClearLog();
  model->Draw(renderer_);
  EXPECT_TRUE(Log().empty()) << "nothing to draw";
}

TEST_F(ModelArray, CopiesFollowTheCountOldestFirstOut) {
  DS_ButterflyConstructor butterflies;
  butterflies.count.SetValue(2);
  auto model = MakeModel(butterflies);
  DS_3D_Obj_Ctrl& clone = model->Description();
  ASSERT_EQ(model->Instances().size(), 2u);
  // The nodes' addresses stand for the copies' identity; finding them again after a change of
  // count shows that the copies were kept and not made anew.
  TransformNode* first = model->Instances().front().get();
  TransformNode* second = model->Instances().back().get();
  for (float t = 0.1f; t < 2.0f; t += 0.1f)
    model->Update(t);
  const float flap = Steering(model->Instances().front()).flapAngle;

  // The model follows its own description, reached through Description(), and changes its copies
  // within SetValue: no Update is needed in between.
  clone.count.SetValue(3);
  ASSERT_EQ(model->Instances().size(), 3u);
  EXPECT_EQ(model->Instances().front().get(), first);
  EXPECT_EQ(std::next(model->Instances().begin())->get(), second);
  EXPECT_EQ(Steering(model->Instances().front()).flapAngle, flap) << "its state kept";
  TransformNode* third = model->Instances().back().get();
  // Part 0 at every root in order; part 1 at every wing, the newest copy's first.
  EXPECT_EQ(model->Parts()[0].placements, (std::list<TransformNode*>{first, second, third}));
  // Three copies with two wings each give six placements.
  ASSERT_EQ(model->Parts()[1].placements.size(), 6u);
  EXPECT_EQ(model->Parts()[1].placements.front(), third->children.front());
  EXPECT_EQ(model->Parts()[1].placements.back(), first->children.back());

  // Going from three to one takes copies off the front of the list. From here on `first` and
  // `second` point to nodes that have left it and must not be followed.
  clone.count.SetValue(1);
  ASSERT_EQ(model->Instances().size(), 1u);
  EXPECT_EQ(model->Instances().front().get(), third) << "the first two went";
  // The placements have to shrink with the copies, to one body and two wings, or the parts would
  // still point at nodes that are gone.
  EXPECT_EQ(model->Parts()[0].placements.size(), 1u);
  EXPECT_EQ(model->Parts()[1].placements.size(), 2u);
}

TEST_F(ModelArray, AStoredCountStopsAtTheLimit) {
  DS_ClockConstructor clocks;
  clocks.count.RawValue() = 0xFFFFFFFFu;
  auto model = MakeModel(clocks);
  EXPECT_EQ(model->Instances().size(), 131072u) << "the list's bound, by its number";
}

// The copies of a slide's models take their bytes from the slide's budget in the order the models
// are made: past it a model makes its first copies; a count that falls gives bytes back, and a
// model that goes gives back all it held.
TEST_F(ModelArray, CopiesTakeTheirBytesFromTheSlidesBudget) {
  // The bound outlives the test, so it is put back by a destructor. Declared first, this local is
  // destroyed last, after the models and the budget.
  struct Bound {
    ~Bound() { SetSlideCopyBytes(kSlideCopyBytes); }
  } restored;
  EXPECT_EQ(SlideCopyBytes(), 67108864u) << "the player's bound, before this test lowers it";
  const auto budget = std::make_shared<SlideBudget>();
  const SlideBudgetScope slide(budget);
  DS_ButterflyConstructor butterflies;
  butterflies.count.SetValue(2);
  auto first = MakeModel(butterflies);
  const uint64_t each = first->CopyBytes();
  EXPECT_GT(each, 3 * sizeof(TransformNode)) << "a body and two wings";
  EXPECT_EQ(budget->Held(), 2 * each);
  // Room for ten and a half copies: the first model holds two, eight more fit whole, and the half
  // left over must not become a copy.
  SetSlideCopyBytes(10 * each + each / 2);
  butterflies.count.SetValue(100);
  auto second = MakeModel(butterflies);
  EXPECT_EQ(second->Instances().size(), 8u) << "what the first leaves";
  EXPECT_EQ(budget->Held(), 10 * each);
  first->Description().count.SetValue(0);
  EXPECT_EQ(budget->Held(), 8 * each);
  // The bytes given back do not make the second model grow by themselves, as the eight still held
  // show; setting its count again does, up to the ten whole copies that fit.
  second->Description().count.SetValue(99);
  EXPECT_EQ(second->Instances().size(), 10u);
  second.reset();
  EXPECT_EQ(budget->Held(), 0u);
}

TEST_F(ModelArray, TheMotionClockStepsForwardsAndStopsAtRateZero) {
  DS_ButterflyConstructor butterflies;
  auto model = MakeModel(butterflies);
  DS_3D_Obj_Ctrl& clone = model->Description();
  model->Update(10.0f);
  EXPECT_FLOAT_EQ(clone.motionStep, 50 * 0.02f * 0.2f) << "a first step of at most 0.2 s";
  const float elapsed = clone.motionElapsed;
  // A jump back in time also moves the motion forwards, by the same limit of 0.2 s, and the next
  // step is measured from the new time.
  model->Update(5.0f);
  EXPECT_FLOAT_EQ(clone.motionElapsed - elapsed, 50 * 0.02f * 0.2f) << "5 s back";
  EXPECT_EQ(clone.motionLastTime, 5.0f);

  clone.motionRate.SetValue(0);
  // A copy of the matrix, since Update may change the node's own.
  const D3DXMATRIX world = model->Instances().front()->world;
  const float flap = Steering(model->Instances().front()).flapAngle;
  model->Update(5.1f);
  EXPECT_EQ(clone.motionStep, 0.0f);
  EXPECT_EQ(Steering(model->Instances().front()).flapAngle, flap);
  EXPECT_EQ(model->Instances().front()->world, world) << "frozen";
}

}  // namespace
}  // namespace model_test
