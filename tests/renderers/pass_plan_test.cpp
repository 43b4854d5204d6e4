// The object pass's plan alone: what each object's declarations make of the slide's passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "renderers/light/pass_plan.h"

namespace renderer_test {
namespace {

// How an object's draws blend, and what that makes it declare: an object whose blend takes the
// picture below into account (screen, colour dodge, multiply) reads it, by a switch of its own.
enum class ObjectBlend { kOpaque, kAlpha, kAdditive, kScreen, kDodge, kMultiply };

const char* NameOf(ObjectBlend blend) {
  constexpr const char* kNames[] = {"opaque", "alpha", "additive", "screen", "dodge", "multiply"};
  return kNames[static_cast<int>(blend)];
}

PassNeeds Drawing(ObjectBlend blend) {
  const bool reads = blend == ObjectBlend::kScreen || blend == ObjectBlend::kDodge ||
                     blend == ObjectBlend::kMultiply;
  return {true, reads ? 1 : 0, false, false};
}

// A brush of mode 0, 1 or 2 (a copy reader).
PassNeeds Brush(int mode) {
  return {true, mode != 0 ? 1 : 0, mode == 2, false};
}

// A copy linked to an object of `blend`: it reads the picture below when it shows its object over
// the ground where it lands.
PassNeeds LinkedCopyOf(ObjectBlend blend) {
  return {true, Drawing(blend).readers, false, false};
}

// The plan in words, a line an object: what happens before it draws, what it reads and how it
// draws, and what the objects after it read below.
std::string Described(const std::vector<PassStep>& plan) {
  std::string text;
  for (const PassStep& step : plan) {
    std::vector<std::string> words;
    if (step.layer == PassStep::Layer::kSplit) words.push_back("split");
    if (step.layer == PassStep::Layer::kJoin) words.push_back("join");
    if (step.switchesForCopy) words.push_back(step.clearsForNext ? "switch cleared" : "switch");
    if (step.laysPictureFirst) words.push_back("onto the picture");
    if (step.readsAs == BelowAlpha::kPremultiplied) words.push_back("reads layer");
    if (step.writesCoverage) words.push_back("coverage");
    if (step.sourceOne) words.push_back("source one");
    if (step.after == PassStep::PictureAfter::kBelowIt) words.push_back("then below it");
    if (step.after == PassStep::PictureAfter::kAsLeft) words.push_back("then as left");
    std::string line;
    for (const std::string& word : words)
      line += (line.empty() ? "" : ", ") + word;
    text += (line.empty() ? "-" : line) + "\n";
  }
  return text;
}

struct Case {
  std::vector<ObjectBlend> blends;
  int mode;
  bool chained;  // a copy reader between the object (or its copy) and the brush
  bool linked;   // the brush lies over a linked copy of the object
  const char* passes;
};

const std::vector<ObjectBlend> kCovering = {ObjectBlend::kOpaque, ObjectBlend::kAlpha,
                                            ObjectBlend::kAdditive};
const std::vector<ObjectBlend> kReading = {ObjectBlend::kScreen, ObjectBlend::kDodge,
                                           ObjectBlend::kMultiply};

// Object blend x brush mode x chained x linked. Every blend that covers or adds (additive light
// included) lies on a layer of its own under a copy reader; a blend that reads the picture below
// lies on none, and the copy reader reads the whole picture, onto that picture. Brushes of modes
// 0 and 1 need no pass of the plan's: a mode-1 brush switches itself.
const Case kCases[] = {
    {kCovering, 0, false, false, "-\n-\n"},
    {kCovering, 1, false, false, "-\n-\n"},
    {kCovering, 2, false, false, "split, coverage, then as left\njoin, switch, reads layer\n"},
    {kReading, 0, false, false, "-\n-\n"},
    {kReading, 1, false, false, "-\n-\n"},
    {kReading, 2, false, false, "then below it\nswitch, onto the picture\n"},
    // A copy reader between: it draws what it makes of the layer for the next one, which keeps
    // it (source one) and reads it premultiplied.
    {kCovering, 0, true, false, "split, coverage, then as left\njoin, switch, reads layer\n-\n"},
    {kCovering, 1, true, false, "split, coverage, then as left\njoin, switch, reads layer\n-\n"},
    {kCovering, 2, true, false,
     "split, coverage, then as left\nswitch cleared, reads layer, coverage, then as left\n"
     "join, switch, reads layer, source one\n"},
    {kReading, 2, true, false,
     "then below it\nswitch cleared, coverage, then as left\nswitch, reads layer, source one\n"},
    // Over a linked copy: the copy is what lies right below the brush.
    {kCovering, 1, false, true, "-\n-\n-\n"},
    {kCovering, 2, false, true, "-\nsplit, coverage, then as left\njoin, switch, reads layer\n"},
    {kReading, 2, false, true, "-\nthen below it\nswitch, onto the picture\n"},
    {kCovering, 2, true, true,
     "-\nsplit, coverage, then as left\nswitch cleared, reads layer, coverage, then as left\n"
     "join, switch, reads layer, source one\n"},
};

TEST(PassPlan, EachBlendUnderEachBrushModeChainedAndLinked) {
  for (const Case& c : kCases) {
    for (ObjectBlend blend : c.blends) {
      SCOPED_TRACE(std::string(NameOf(blend)) + " under mode " + std::to_string(c.mode) +
                   (c.chained ? ", chained" : "") + (c.linked ? ", over a linked copy" : ""));
      std::vector<PassNeeds> drawOrder = {Drawing(blend)};
      if (c.linked) drawOrder.push_back(LinkedCopyOf(blend));
      if (c.chained) drawOrder.push_back(Brush(2));
      drawOrder.push_back(Brush(c.mode));
      EXPECT_EQ(Described(PlanObjectPass(drawOrder, true)), c.passes);
    }
  }
}

// A copy reader that is not drawn makes no copy: the pass looks past it to the next object, and
// its own step does nothing. Without offscreen targets nothing can be set aside: no layer.
TEST(PassPlan, ReadersNotDrawnAndPassesWithoutTargets) {
  const PassNeeds opaque = Drawing(ObjectBlend::kOpaque);
  PassNeeds hidden = Brush(2);
  hidden.drawn = false;
  hidden.readers = 0;
  EXPECT_EQ(Described(PlanObjectPass(std::vector{opaque, hidden, Brush(2)}, true)),
            "split, coverage, then as left\nthen as left\njoin, switch, reads layer\n");
  EXPECT_EQ(Described(PlanObjectPass(std::vector{opaque, hidden, Brush(0)}, true)), "-\n-\n-\n");
  EXPECT_EQ(Described(PlanObjectPass(std::vector{opaque, Brush(2)}, false)),
            "then as left\nswitch\n");
}

// A particle system keeps the target copy it was given: a copy reader right after it draws with
// source factor one.
TEST(PassPlan, AReaderAfterAnObjectThatKeepsItsCopyDrawsWithSourceOne) {
  PassNeeds system = Drawing(ObjectBlend::kScreen);
  system.keepsCopy = true;
  EXPECT_EQ(Described(PlanObjectPass(std::vector{system, Brush(2)}, true)),
            "then below it\nswitch, onto the picture, source one\n");
  system.keepsCopy = false;
  EXPECT_EQ(Described(PlanObjectPass(std::vector{system, Brush(2)}, true)),
            "then below it\nswitch, onto the picture\n");
}

}  // namespace
}  // namespace renderer_test
