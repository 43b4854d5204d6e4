// The order and the lifetime of mesh readings, with recording readings in place of the .x reader
// (they isolate the queue's logic from the reader process): which mesh is read when, for which
// slide, what a change of slides ends and asks again, and what one source shares.
#include "player/resources/mesh_reading.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "grid_mesh.h"
#include "one_processor.h"
#include "platform/sys/background_work.h"
#include "platform/sys/small_pages.h"
#include "player/document/asking_slide.h"

namespace {

// Slides are named by addresses nothing reads through.
const char kA = 'A', kB = 'B', kC = 'C', kD = 'D', kE = 'E';

// Generous: it only keeps a reading that is never ended from hanging the test.
constexpr auto kHangLimit = std::chrono::seconds(30);
// What the show leaves the meshes of the slides after the near ones, here: the most they take.
constexpr uint64_t kAhead = MeshReading::kAheadBytes;

// What a test's readings did, in order, and a gate that holds the reading that waits on it.
class Record {
 public:
  // A reading named `name` of `bytes` bytes: it notes its start, waits while `gated` and the
  // gate is shut (or until its reader is killed, as a reader process would end), and gives a
  // mesh unless it was killed, which it notes.
  MeshSource Reading(std::string name, uint64_t bytes = 100, bool gated = false) {
    return {name, [bytes] { return bytes; },
            [this, name, gated](ending::OwnChild& reader) -> std::optional<gfx::Mesh> {
              std::unique_lock lock(mutex_);
              started_.push_back(name);
              changed_.notify_all();
              // A kill is no notification: the reading looks every millisecond.
              const auto until = std::chrono::steady_clock::now() + kHangLimit;
              while (gated && shut_ && !reader.Killed() && std::chrono::steady_clock::now() < until)
                changed_.wait_for(lock, std::chrono::milliseconds(1));
              if (!reader.Killed()) return gfx::Mesh{};
              ended_.push_back(name);
              return std::nullopt;
            }};
  }

  // Waits until `count` readings have started, kHangLimit at most; false when they have not.
  [[nodiscard]] bool AwaitStarts(size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kHangLimit, [&] { return started_.size() >= count; });
  }
  void Open() {
    const std::lock_guard lock(mutex_);
    shut_ = false;
    changed_.notify_all();
  }
  std::vector<std::string> Started() {
    const std::lock_guard lock(mutex_);
    return started_;
  }
  // The readings that were ended.
  std::vector<std::string> Ended() {
    const std::lock_guard lock(mutex_);
    return ended_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> started_, ended_;
  bool shut_ = true;
};

// Asks for the source `key` for `slide`.
MeshRequest AskFor(MeshReading& reading, const void* slide, const std::string& key,
                   MeshSource source) {
  const AskingSlide asking(slide);
  return reading.Ask(key, 32, [&source] { return std::move(source); });
}

// The meshes of the slide that shows are read first, then those of the slide that follows it;
// within a slide the smaller first, and in the order asked among equals; then those of the slides
// further on.
TEST(MeshReadingOrder, TheShowingSlideFirstThenTheNextSmallerFirst) {
  Record record;
  MeshReading reading;
  reading.ShowSlides({&kA, &kB, &kC}, kAhead);
  std::vector<MeshRequest> held;
  held.push_back(AskFor(reading, &kA, "gate", record.Reading("gate", 1, true)));
  ASSERT_TRUE(record.AwaitStarts(1));
  // Asked in the order a project lists its slides' objects: the last slide's first.
  held.push_back(AskFor(reading, &kC, "c", record.Reading("c")));
  held.push_back(AskFor(reading, &kB, "b large", record.Reading("b large", 1000)));
  held.push_back(AskFor(reading, &kB, "b leaf", record.Reading("b leaf", 10)));
  held.push_back(AskFor(reading, &kA, "a 1", record.Reading("a 1")));
  held.push_back(AskFor(reading, &kA, "a 2", record.Reading("a 2")));
  held.push_back(AskFor(reading, &kA, "a 3", record.Reading("a 3")));
  record.Open();
  ASSERT_TRUE(reading.WaitForAll(kHangLimit));
  EXPECT_EQ(record.Started(),
            (std::vector<std::string>{"gate", "a 1", "a 2", "a 3", "b leaf", "b large", "c"}));
}

// A jump puts its target first: what waits is read in the order of the slides that come after it.
TEST(MeshReadingOrder, AJumpPutsItsTargetFirst) {
  Record record;
  MeshReading reading;
  reading.ShowSlides({&kA, &kB}, kAhead);
  std::vector<MeshRequest> held;
  held.push_back(AskFor(reading, &kA, "gate", record.Reading("gate", 1, true)));
  ASSERT_TRUE(record.AwaitStarts(1));
  held.push_back(AskFor(reading, &kB, "b", record.Reading("b")));
  held.push_back(AskFor(reading, &kD, "d", record.Reading("d")));
  held.push_back(AskFor(reading, &kE, "e", record.Reading("e")));
  // A link jumps to E, which goes back to A: A is still near, so its reading goes on; E's comes
  // next, and B's no longer does.
  reading.ShowSlides({&kE, &kA}, kAhead);
  record.Open();
  ASSERT_TRUE(reading.WaitForAll(kHangLimit));
  EXPECT_EQ(record.Started(), (std::vector<std::string>{"gate", "e"}));
  EXPECT_TRUE(held[0]->Gave()) << "the reading in progress for a slide still near goes on";
  EXPECT_FALSE(held[1]->Read());
  reading.ShowSlides({&kD, &kE}, kAhead);
  ASSERT_TRUE(reading.WaitForAll(kHangLimit));
  EXPECT_EQ(record.Started(), (std::vector<std::string>{"gate", "e", "d"}));
}

// A reading whose slide is no longer near is ended and asked again when its slide comes near
// again; one whose askers are all gone is ended and never read again.
TEST(MeshReadingOrder, AReadingForASlideNoLongerNearIsEndedAndAskedAgain) {
  Record record;
  MeshReading reading;
  reading.ShowSlides({&kA, &kB}, kAhead);
  const MeshRequest a = AskFor(reading, &kA, "a", record.Reading("a", 1, true));
  ASSERT_TRUE(record.AwaitStarts(1));
  const MeshRequest c = AskFor(reading, &kC, "c", record.Reading("c"));
  reading.ShowSlides({&kB, &kC}, kAhead);
  ASSERT_TRUE(record.AwaitStarts(2));
  ASSERT_TRUE(reading.WaitForAll(kHangLimit));
  EXPECT_FALSE(a->Read()) << "the reading ended gave nothing, and waits";
  EXPECT_TRUE(c->Gave());
  record.Open();
  reading.ShowSlides({&kA, &kB}, kAhead);
  ASSERT_TRUE(reading.WaitForAll(kHangLimit));
  EXPECT_TRUE(a->Gave()) << "read again when its slide came back";
  EXPECT_EQ(record.Started(), (std::vector<std::string>{"a", "c", "a"}));
  EXPECT_EQ(record.Ended(), (std::vector<std::string>{"a"}));

  Record gone;
  MeshRequest b = AskFor(reading, &kB, "b", gone.Reading("b", 1, true));
  MeshRequest e = AskFor(reading, &kE, "e", gone.Reading("e"));
  ASSERT_TRUE(gone.AwaitStarts(1));
  b.reset();
  ASSERT_TRUE(reading.WaitForAll(kHangLimit));
  EXPECT_EQ(gone.Ended(), (std::vector<std::string>{"b"})) << "a reading nobody wants goes on";
  e.reset();
  reading.ShowSlides({&kE}, kAhead);
  ASSERT_TRUE(reading.WaitForAll(kHangLimit));
  EXPECT_EQ(gone.Started(), (std::vector<std::string>{"b"})) << "a mesh nobody holds is read";
}

// A reading on the slide that shows, however long it takes, is read: nothing guesses its time.
// Its slide waits for it: Late names it until it is read and its buffers are made.
TEST(MeshReadingAhead, TheShowingSlidesMeshIsReadHoweverLongItTakes) {
  Record record;
  MeshReading reading;
  reading.ShowSlides({{&kA, 0, 1}, {&kB, 1, 2}}, kAhead);
  const MeshRequest huge =
      AskFor(reading, &kA, "huge", record.Reading("the .x mesh huge", uint64_t(1) << 30, true));
  ASSERT_TRUE(record.AwaitStarts(1));
  EXPECT_EQ(reading.Late(&kA), (std::vector<std::string>{"the .x mesh huge"}));
  EXPECT_TRUE(reading.Late(&kB).empty());
  record.Open();
  ASSERT_TRUE(reading.WaitForAll(kHangLimit));
  EXPECT_TRUE(huge->Gave());
  EXPECT_EQ(reading.Late(&kA).size(), 1u) << "until its buffers are made";
  EXPECT_TRUE(huge->MakeBuffers());
  EXPECT_TRUE(reading.Late(&kA).empty());
}

// The slides after the near ones are read as far ahead as their .x data, with what is read for
// them already, stays within the bytes the show leaves them: C's 35 MiB, not D's 30 MiB nor E's
// 10 MiB behind them; D's and E's once the show has come to C: D is near then, and E's fit.
TEST(MeshReadingAhead, SlidesFurtherOnAreReadAsFarAsTheirBytesAllow) {
  Record record;
  MeshReading reading;
  reading.ShowSlides({&kA, &kB, &kC, &kD, &kE}, kAhead);
  const uint64_t mib = uint64_t(1) << 20;
  std::vector<MeshRequest> held;
  held.push_back(AskFor(reading, &kE, "e", record.Reading("e", 10 * mib)));
  held.push_back(AskFor(reading, &kD, "d", record.Reading("d", 30 * mib)));
  held.push_back(AskFor(reading, &kC, "c", record.Reading("c", 30 * mib)));
  held.push_back(AskFor(reading, &kC, "c 2", record.Reading("c 2", 5 * mib)));
  ASSERT_TRUE(reading.WaitForAll(kHangLimit));
  EXPECT_EQ(record.Started(), (std::vector<std::string>{"c 2", "c"})) << "D's would pass it";
  EXPECT_TRUE(reading.LeftOutAhead());
  reading.ShowSlides({&kC, &kD, &kE}, kAhead);
  ASSERT_TRUE(reading.WaitForAll(kHangLimit));
  EXPECT_EQ(record.Started(), (std::vector<std::string>{"c 2", "c", "d", "e"}));
  EXPECT_FALSE(reading.LeftOutAhead());
}

// One source is read once for all its askers, whichever slides they are asked for, while any of
// them holds it; a slide whose askers gave it up no longer keeps it near.
TEST(MeshReadingShares, OneSourceIsReadOnceForEveryAsker) {
  Record record;
  MeshReading reading;
  reading.ShowSlides({&kA, &kB}, kAhead);
  std::vector<MeshRequest> held;
  for (const char* slide : {&kA, &kB, &kC, &kA, &kB, &kC, &kA, &kB, &kC, &kA})
    held.push_back(AskFor(reading, slide, "leaf.x", record.Reading("leaf")));
  ASSERT_TRUE(reading.WaitForAll(kHangLimit));
  for (const MeshRequest& mesh : held) {
    EXPECT_EQ(mesh.get(), held[0].get());
    EXPECT_TRUE(mesh->Gave());
  }
  EXPECT_EQ(record.Started().size(), 1u);
  const MeshRequest other = AskFor(reading, &kA, "other.x", record.Reading("other"));
  ASSERT_TRUE(reading.WaitForAll(kHangLimit));
  EXPECT_NE(other.get(), held[0].get());
  EXPECT_EQ(record.Started().size(), 2u);
  held.clear();
  const MeshRequest again = AskFor(reading, &kA, "leaf.x", record.Reading("leaf"));
  ASSERT_TRUE(reading.WaitForAll(kHangLimit));
  EXPECT_EQ(record.Started().size(), 3u) << "a mesh nobody held is forgotten";

  // B's only asker goes while its reading runs: the reading ends, A's still holds it.
  Record shared;
  MeshRequest forB = AskFor(reading, &kB, "shared.x", shared.Reading("shared", 1, true));
  ASSERT_TRUE(shared.AwaitStarts(1));
  reading.ShowSlides({&kB, &kC}, kAhead);
  MeshRequest forC = AskFor(reading, &kC, "shared.x", shared.Reading("shared"));
  forB.reset();
  reading.ShowSlides({&kD, &kE}, kAhead);
  ASSERT_TRUE(reading.WaitForAll(kHangLimit));
  EXPECT_FALSE(forC->Read());
  EXPECT_EQ(shared.Ended(), (std::vector<std::string>{"shared"}));
  shared.Open();
  reading.ShowSlides({&kC}, kAhead);
  ASSERT_TRUE(reading.WaitForAll(kHangLimit));
  EXPECT_TRUE(forC->Gave());
  EXPECT_EQ(shared.Started().size(), 2u);
}

// The end of the reading ends the reading in progress; it does not wait for it to finish.
TEST(MeshReadingShares, TheEndEndsTheReadingInProgress) {
  Record record;
  MeshRequest held;
  {
    MeshReading reading;
    held = AskFor(reading, nullptr, "never", record.Reading("never", 1, true));
    ASSERT_TRUE(record.AwaitStarts(1));
  }
  EXPECT_FALSE(held->Read());
  EXPECT_EQ(record.Ended(), (std::vector<std::string>{"never"}));
}

// A mesh's reading runs as background work: what its thread does with the mesh read (its
// normals, its order, its buffers' bytes) yields to the frames, and on the drawing thread's one
// processor runs below them (its reader process inherits that), its buffers' bytes, their 16-bit
// indices and their summary in small pages.
TEST(MeshReadingWork, RunsAsBackgroundWork) {
  const int frames = getpriority(PRIO_PROCESS, id_t(getpid()));
  for (const bool oneProcessor : {false, true}) {
    SCOPED_TRACE(oneProcessor ? "one processor" : "as started");
    std::optional<test_support::ConfinedToOneProcessor> confined;
    if (oneProcessor) {
      confined.emplace();
      ASSERT_TRUE(confined->Confined());
    }
    MeshReading reading;
    std::atomic<bool> inTheBackground = false;
    std::atomic<int> niceness = frames;
    const uint64_t blocks = sys::SmallPagesAskedSoFar().blocks;
    const MeshRequest mesh = reading.Ask("m", 32, [&] {
      return MeshSource{"m", [] { return uint64_t(100); },
                        [&](ending::OwnChild&) -> std::optional<gfx::Mesh> {
                          inTheBackground = sys::InTheBackground();
                          niceness = getpriority(PRIO_PROCESS, id_t(gettid()));
                          return test_support::GridMesh(101);
                        }};
    });
    ASSERT_TRUE(reading.WaitForAll(kHangLimit));
    EXPECT_TRUE(inTheBackground);
    if (oneProcessor) {
      EXPECT_EQ(niceness, sys::NicenessBelowTheFrames());
    }
    // The vertices' and indices' bytes, the 16-bit indices, the summary's facings, order and
    // planes.
    EXPECT_EQ(sys::SmallPagesAskedSoFar().blocks - blocks, niceness > frames ? 6u : 0u);
  }
}

}  // namespace
