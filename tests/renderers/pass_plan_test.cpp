// The frame's plan alone: what the renderer's and each object's declarations make of a frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/scene/ds_abobj.h"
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

bool Reads(ObjectBlend blend) {
  return blend == ObjectBlend::kScreen || blend == ObjectBlend::kDodge ||
         blend == ObjectBlend::kMultiply;
}

class NoDescription : public DS_ABObj_Constructor {
 public:
  std::unique_ptr<ZKW_RenderObj> CreateRuntimeObject() override { return nullptr; }
};

// A live object of a blend, or a brush, as PlanLinkedCopy sees it.
class LiveObject : public DS_ABObj {
 public:
  LiveObject(int readers, bool brush)
      : DS_ABObj(std::make_unique<NoDescription>()), readers_(readers), brush_(brush) {}
  void Update(float) override {}
  int NeedsPictureBelow() const override { return readers_; }
  int GetObjectKind() const override {
    return brush_ ? DS_ABObj_Constructor::kBrushKind : DS_ABObj::GetObjectKind();
  }

 private:
  int readers_;
  bool brush_;
};

PassNeeds Drawing(ObjectBlend blend) {
  return {true, Reads(blend) ? 1 : 0, false, false};
}

// A brush of mode 0, 1 or 2 (a copy reader): a brush that reads by a switch redraws the whole
// picture.
PassNeeds Brush(int mode) {
  return {true, mode != 0 ? 1 : 0, mode == 2, mode == 1};
}

// A copy linked to an object of `blend`, as PlanLinkedCopy plans it: over the ground where it
// lands, it reads the picture below by a switch and redraws it.
PassNeeds LinkedCopyOf(ObjectBlend blend) {
  const LiveObject live(Reads(blend) ? 1 : 0, false);
  const bool overGround = PlanLinkedCopy(&live) == LinkedCopyDraw::kOverGround;
  return {true, overGround ? 1 : 0, false, overGround};
}

std::string Described(const TargetSwitch& change) {
  constexpr const char* kTo[] = {"next", "frame", "-"};
  constexpr const char* kHolds[] = {"cleared", "over what it reads", "over the picture aside"};
  return std::string("switch to ") + kTo[int(change.to)] + ", " + kHolds[int(change.holds)] +
         (change.replaces ? ", replacing" : "");
}

// The plan in words, a line an object: what happens before it draws, what it reads and how it
// draws.
std::string Described(const std::vector<PassStep>& steps) {
  std::string text;
  for (const PassStep& step : steps) {
    std::vector<std::string> words;
    if (step.splitsLayer) words.push_back("split");
    if (step.setsPictureBelowAside) words.push_back("below aside");
    for (const TargetSwitch& change : step.switches)
      words.push_back(Described(change));
    if (step.readsAs == BelowAlpha::kPremultiplied) words.push_back("reads layer");
    if (step.writesCoverage) words.push_back("coverage");
    std::string line;
    for (const std::string& word : words)
      line += (line.empty() ? "" : ", ") + word;
    text += (line.empty() ? "-" : line) + "\n";
  }
  return text;
}

FramePlan Planned(const std::vector<PassNeeds>& drawOrder, RendererNeeds renderer = {},
                  bool targets = true) {
  return PlanFrame(drawOrder, renderer, [targets] { return targets; });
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

// Object blend x brush mode x chained x linked, on a renderer that draws on the frame, the brush
// drawn last. Every blend that covers or adds (additive light included) lies on a layer of its
// own under a copy reader; a blend that reads the picture below lies on none, and the picture
// below it is set aside for the copy reader, which reads the whole picture. The last copy reader
// of a chain lays what it makes over the picture set aside; those before it draw for the next on
// a cleared target. A reader's own switch gives it a cleared target, which a brush's redraw
// replaces; on the frame a reader whose draws blend over what it reads finds that laid first.
// The last switch of the frame draws on the frame.
const Case kCases[] = {
    {kCovering, 0, false, false, "-\n-\n"},
    {kCovering, 1, false, false, "-\nswitch to frame, cleared, replacing\n"},
    {kCovering, 2, false, false,
     "split, coverage\nswitch to frame, over the picture aside, reads layer\n"},
    {kReading, 0, false, false, "switch to frame, over what it reads\n-\n"},
    {kReading, 1, false, false, "switch to next, cleared\nswitch to frame, cleared, replacing\n"},
    {kReading, 2, false, false,
     "below aside, switch to next, cleared\nswitch to frame, over the picture aside\n"},
    {kCovering, 0, true, false,
     "split, coverage\nswitch to frame, over the picture aside, reads layer\n-\n"},
    {kCovering, 1, true, false,
     "split, coverage\nswitch to next, over the picture aside, reads layer\n"
     "switch to frame, cleared, replacing\n"},
    {kCovering, 2, true, false,
     "split, coverage\nswitch to next, cleared, reads layer, coverage\n"
     "switch to frame, over the picture aside, reads layer\n"},
    {kReading, 2, true, false,
     "below aside, switch to next, cleared\nswitch to next, cleared, coverage\n"
     "switch to frame, over the picture aside, reads layer\n"},
    // Over a linked copy: the copy is what lies right below the brush. A copy of an object that
    // reads the picture below reads it too, over the ground where it lands, and redraws it.
    {kCovering, 1, false, true, "-\n-\nswitch to frame, cleared, replacing\n"},
    {kCovering, 2, false, true,
     "-\nsplit, coverage\nswitch to frame, over the picture aside, reads layer\n"},
    {kReading, 2, false, true,
     "switch to next, cleared\nbelow aside, switch to next, cleared, replacing\n"
     "switch to frame, over the picture aside\n"},
    {kCovering, 2, true, true,
     "-\nsplit, coverage\nswitch to next, cleared, reads layer, coverage\n"
     "switch to frame, over the picture aside, reads layer\n"},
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
      const FramePlan plan = Planned(drawOrder);
      EXPECT_EQ(Described(plan.steps), c.passes);
      int readers = 0;
      for (const PassNeeds& object : drawOrder)
        readers += object.readers;
      EXPECT_EQ(plan.readers, readers);
      EXPECT_EQ(plan.beginsTargets, readers > 0);
      EXPECT_EQ(plan.ending,
                readers > 0 ? FramePlan::Ending::kLastReader : FramePlan::Ending::kOnFrame);
    }
  }
}

// A chain of copy readers with no layer below it reads the whole picture drawn so far: its first
// reader sets that picture aside, and the last lays what the chain makes over it.
TEST(PassPlan, AChainOfCopyReadersOverTheWholePictureLaysItUnderTheChain) {
  EXPECT_EQ(Described(Planned({Brush(2), Brush(2)}).steps),
            "below aside, switch to next, cleared, coverage\n"
            "switch to frame, over the picture aside, reads layer\n");
  EXPECT_EQ(Described(Planned({Brush(2)}).steps), "switch to frame, over what it reads\n");
  // A chain that has ended leaves nothing aside: a reader between two chains sets the picture
  // below it aside for the second, whose last reader lays what it makes over that.
  for (const PassNeeds& between : {Drawing(ObjectBlend::kScreen), Brush(1)}) {
    SCOPED_TRACE(between.redrawsWhole ? "a brush of mode 1 between" : "a screen between");
    EXPECT_EQ(Described(Planned({Brush(2), Brush(2), between, Brush(2), Brush(2)}).steps),
              std::string("below aside, switch to next, cleared, coverage\n"
                          "switch to next, over the picture aside, reads layer\n"
                          "below aside, switch to next, cleared") +
                  (between.redrawsWhole ? ", replacing" : "") +
                  "\nswitch to next, cleared, coverage\n"
                  "switch to frame, over the picture aside, reads layer\n");
  }
}

// A linked copy shows an object that reads the picture below over the ground where it lands;
// every other object, a brush too, by what it covers. No live object: by coverage.
TEST(PassPlan, ALinkedCopyReadsThePictureBelowOnlyForAnObjectThatReadsIt) {
  EXPECT_EQ(PlanLinkedCopy(nullptr), LinkedCopyDraw::kByCoverage);
  const LiveObject covering(0, false), reading(1, false), readingBrush(1, true);
  EXPECT_EQ(PlanLinkedCopy(&covering), LinkedCopyDraw::kByCoverage);
  EXPECT_EQ(PlanLinkedCopy(&reading), LinkedCopyDraw::kOverGround);
  EXPECT_EQ(PlanLinkedCopy(&readingBrush), LinkedCopyDraw::kByCoverage);
  // Drawn alone, the object switches only over the ground, each time to the next target, cleared.
  const PassStep overGround = PlanAlone({true, 2, false, false}, LinkedCopyDraw::kOverGround);
  EXPECT_EQ(Described({overGround}),
            "switch to next, cleared, switch to next, cleared, coverage\n");
  EXPECT_EQ(Described({PlanAlone({true, 1, false, true}, LinkedCopyDraw::kByCoverage)}),
            "coverage\n");
}

// A renderer that draws the frame off screen counts a reader of its own and lays the picture
// back itself: no object's switch draws on the frame. One that shows no picture starts on
// transparent black.
TEST(PassPlan, ARendererWithAnOffscreenPassKeepsEverySwitchOffTheFrame) {
  const FramePlan offscreen = Planned({Drawing(ObjectBlend::kScreen), Brush(1)}, {true, false});
  EXPECT_EQ(offscreen.readers, 3);
  EXPECT_TRUE(offscreen.beginsTargets);
  EXPECT_EQ(offscreen.ending, FramePlan::Ending::kLaidBack);
  EXPECT_EQ(offscreen.ground, FramePlan::Ground::kTransparent);
  EXPECT_EQ(Described(offscreen.steps),
            "switch to next, cleared\nswitch to next, cleared, replacing\n");
  const FramePlan alone = Planned({}, {true, true});
  EXPECT_EQ(alone.readers, 1);
  EXPECT_EQ(alone.ending, FramePlan::Ending::kLaidBack);
  EXPECT_EQ(alone.ground, FramePlan::Ground::kPicture);
}

// Without readers the targets are not asked for; without targets (none could be made) every
// reader reads the frame as it is and nothing is set aside. A copy reader that is not drawn makes
// no copy: the pass looks past it to the next object, and its own step does nothing.
TEST(PassPlan, ReadersNotDrawnAndFramesWithoutTargets) {
  bool asked = false;
  const FramePlan none = PlanFrame(std::vector{Drawing(ObjectBlend::kOpaque)}, {}, [&] {
    asked = true;
    return true;
  });
  EXPECT_FALSE(asked);
  EXPECT_FALSE(none.beginsTargets);

  const FramePlan bare = Planned({Drawing(ObjectBlend::kOpaque), Brush(2), Brush(1)}, {}, false);
  EXPECT_FALSE(bare.beginsTargets);
  EXPECT_EQ(bare.ending, FramePlan::Ending::kOnFrame);
  EXPECT_EQ(Described(bare.steps),
            "-\nswitch to -, over what it reads\nswitch to -, cleared, replacing\n");

  const PassNeeds opaque = Drawing(ObjectBlend::kOpaque);
  PassNeeds hidden = Brush(2);
  hidden.drawn = false;
  hidden.readers = 0;
  EXPECT_EQ(Described(Planned({opaque, hidden, Brush(2)}).steps),
            "split, coverage\n-\nswitch to frame, over the picture aside, reads layer\n");
  EXPECT_EQ(Described(Planned({opaque, hidden, Brush(0)}).steps), "-\n-\n-\n");
}

}  // namespace
}  // namespace renderer_test
