// The order and the lifetime of mesh readings, with recording readings in place of the .x reader
// (they isolate the queue's logic from the reader process): which mesh is read when, for which
// slide, what a change of slides ends and asks again, and what one source shares.
#include "player/resources/mesh_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "player/document/asking_slide.h"
#include "player/resources/reader_pace.h"

namespace {

// Slides are named by addresses nothing reads through.
const char kA = 'A', kB = 'B', kC = 'C', kD = 'D', kE = 'E';

// Generous: it only keeps a reading that is never ended from hanging the test.
constexpr auto kHangLimit = std::chrono::seconds(30);

// What a test's readings did, in order, and a gate that holds the reading that waits on it.
class Record {
 public:
  // A reading named `name` of `bytes` bytes: it notes its start, waits while `gated` and the
  // gate is shut (or until its reader is killed, as a reader process would end), and gives a
  // mesh unless it was killed, which it notes.
  MeshSource Reading(std::string name, uint64_t bytes = 100, bool gated = false) {
    return {[bytes] { return bytes; },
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

  // Waits until `count` readings have started.
  void AwaitStarts(size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kHangLimit, [&] { return started_.size() >= count; });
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
// within a slide the smaller first, and in the order asked among equals. The slides further on
// wait until they come near.
TEST(MeshReadingOrder, TheShowingSlideFirstThenTheNextSmallerFirst) {
  Record record;
  MeshReading reading;
  reading.ShowSlides({&kA, &kB, &kC});
  std::vector<MeshRequest> held;
  held.push_back(AskFor(reading, &kA, "gate", record.Reading("gate", 1, true)));
  record.AwaitStarts(1);
  // Asked in the order a project lists its slides' objects: the last slide's first.
  held.push_back(AskFor(reading, &kC, "c", record.Reading("c")));
  held.push_back(AskFor(reading, &kB, "b large", record.Reading("b large", 1000)));
  held.push_back(AskFor(reading, &kB, "b leaf", record.Reading("b leaf", 10)));
  held.push_back(AskFor(reading, &kA, "a 1", record.Reading("a 1")));
  held.push_back(AskFor(reading, &kA, "a 2", record.Reading("a 2")));
  held.push_back(AskFor(reading, &kA, "a 3", record.Reading("a 3")));
  record.Open();
  reading.WaitForAll();
  EXPECT_EQ(record.Started(),
            (std::vector<std::string>{"gate", "a 1", "a 2", "a 3", "b leaf", "b large"}));
  EXPECT_FALSE(held[1]->Read()) << "a slide that is not near waits";

  reading.ShowSlides({&kC, &kA});
  reading.WaitForAll();
  EXPECT_TRUE(held[1]->Gave());
}

// A jump puts its target first: what waits is read in the order of the slides that come after it.
TEST(MeshReadingOrder, AJumpPutsItsTargetFirst) {
  Record record;
  MeshReading reading;
  reading.ShowSlides({&kA, &kB});
  std::vector<MeshRequest> held;
  held.push_back(AskFor(reading, &kA, "gate", record.Reading("gate", 1, true)));
  record.AwaitStarts(1);
  held.push_back(AskFor(reading, &kB, "b", record.Reading("b")));
  held.push_back(AskFor(reading, &kD, "d", record.Reading("d")));
  held.push_back(AskFor(reading, &kE, "e", record.Reading("e")));
  // A link jumps to E, which goes back to A: A is still near, so its reading goes on; E's comes
  // next, and B's no longer does.
  reading.ShowSlides({&kE, &kA});
  record.Open();
  reading.WaitForAll();
  EXPECT_EQ(record.Started(), (std::vector<std::string>{"gate", "e"}));
  EXPECT_TRUE(held[0]->Gave()) << "the reading in progress for a slide still near goes on";
  EXPECT_FALSE(held[1]->Read());
  reading.ShowSlides({&kD, &kE});
  reading.WaitForAll();
  EXPECT_EQ(record.Started(), (std::vector<std::string>{"gate", "e", "d"}));
}

// A reading whose slide is no longer near is ended and asked again when its slide comes near
// again; one whose askers are all gone is ended and never read again.
TEST(MeshReadingOrder, AReadingForASlideNoLongerNearIsEndedAndAskedAgain) {
  Record record;
  MeshReading reading;
  reading.ShowSlides({&kA, &kB});
  const MeshRequest a = AskFor(reading, &kA, "a", record.Reading("a", 1, true));
  record.AwaitStarts(1);
  const MeshRequest c = AskFor(reading, &kC, "c", record.Reading("c"));
  reading.ShowSlides({&kB, &kC});
  record.AwaitStarts(2);
  reading.WaitForAll();
  EXPECT_FALSE(a->Read()) << "the reading ended gave nothing, and waits";
  EXPECT_TRUE(c->Gave());
  record.Open();
  reading.ShowSlides({&kA, &kB});
  reading.WaitForAll();
  EXPECT_TRUE(a->Gave()) << "read again when its slide came back";
  EXPECT_EQ(record.Started(), (std::vector<std::string>{"a", "c", "a"}));
  EXPECT_EQ(record.Ended(), (std::vector<std::string>{"a"}));

  Record gone;
  MeshRequest b = AskFor(reading, &kB, "b", gone.Reading("b", 1, true));
  MeshRequest e = AskFor(reading, &kE, "e", gone.Reading("e"));
  gone.AwaitStarts(1);
  b.reset();
  reading.WaitForAll();
  EXPECT_EQ(gone.Ended(), (std::vector<std::string>{"b"})) << "a reading nobody wants goes on";
  e.reset();
  reading.ShowSlides({&kE});
  reading.WaitForAll();
  EXPECT_EQ(gone.Started(), (std::vector<std::string>{"b"})) << "a mesh nobody holds is read";
}

// Slides of 0.5 s from A on: A shows now, each next one when the one before goes.
ComingSlides HalfSecondSlides() {
  ComingSlides coming;
  for (const char* slide : {&kA, &kB, &kC, &kD, &kE})
    coming.emplace_back(slide, 0.5 * double(coming.size()), 0.5 * double(coming.size() + 1));
  return coming;
}

// A reading of 3.5 MiB: 1.75 s at the reader's guessed pace.
constexpr uint64_t kSlowMesh = uint64_t(7) << 19;

// Slides of 0.5 s whose meshes take 1.75 s each to read. A reading that could not end before its
// slide has gone is not started (those of A, B and C); of those that can, one that ends before
// its slide shows goes first (E's, which ends as it shows) when the nearer one would make it miss
// that (D's, which could only show in part), which goes then. A mesh is read once its slide shows
// within twice its reading's time and a second: not before.
TEST(MeshReadingInTime, AReadingThatCannotEndBeforeItsSlideHasGoneIsNotStarted) {
  ASSERT_EQ(ReaderPace().SecondsFor(kSlowMesh), 1.75);
  Record record;
  std::atomic<double> now{0};
  MeshReading reading([&now] { return now.load(); });
  ComingSlides coming = HalfSecondSlides();
  // F shows in 6 s: 4.5 s ahead of it its reading may start.
  const char kF = 'F';
  coming.emplace_back(&kF, 6.0, 6.5);
  reading.ShowSlides(coming);
  std::vector<MeshRequest> held;
  for (const char* slide : {&kF, &kE, &kD, &kC, &kB, &kA})
    held.push_back(AskFor(reading, slide, std::string(1, *slide),
                          record.Reading(std::string(1, *slide), kSlowMesh)));
  reading.WaitForAll();
  EXPECT_EQ(record.Started(), (std::vector<std::string>{"E", "D"}));
  // The time goes on: the reading thread looks at the clock again by itself.
  now = 1.45;  // F shows in 4.55 s
  reading.WaitForAll();
  EXPECT_EQ(record.Started(), (std::vector<std::string>{"E", "D"}));
  now = 1.55;
  reading.WaitForAll();
  EXPECT_EQ(record.Started(), (std::vector<std::string>{"E", "D", "F"}));
}

// A reading in progress that the show tells could no longer end before its slide has gone is
// ended then; one that still can goes on.
TEST(MeshReadingInTime, AReadingThatCanNoLongerEndInTimeIsEnded) {
  Record record;
  std::atomic<double> now{0};
  MeshReading reading([&now] { return now.load(); });
  reading.ShowSlides({{&kA, 0, 60}, {&kB, 60, 70}});
  const MeshRequest a = AskFor(reading, &kA, "A", record.Reading("A", kSlowMesh, true));
  record.AwaitStarts(1);
  now = 1;  // 0.75 s of it left
  reading.ShowSlides({{&kA, 0, 0.8}, {&kB, 0.8, 10}});
  EXPECT_TRUE(record.Ended().empty());
  reading.ShowSlides({{&kA, 0, 0.7}, {&kB, 0.7, 10}});
  reading.WaitForAll();
  EXPECT_EQ(record.Ended(), (std::vector<std::string>{"A"}));
  EXPECT_FALSE(a->Read());
}

// A slide that shows now and goes in a minute reads its mesh before a slide further on whose
// mesh has time enough after it; that one's waits.
TEST(MeshReadingInTime, TheSlideThatShowsReadsFirstWhenLaterOnesHaveTimeEnough) {
  Record record;
  std::atomic<double> now{0};
  MeshReading reading([&now] { return now.load(); });
  const char kF = 'F';
  reading.ShowSlides({{&kA, 0, 60}, {&kB, 60, 70}, {&kF, 70, 80}});
  std::vector<MeshRequest> held;
  held.push_back(AskFor(reading, &kF, "F", record.Reading("F", kSlowMesh)));
  held.push_back(AskFor(reading, &kA, "A", record.Reading("A", kSlowMesh)));
  held.push_back(AskFor(reading, &kB, "B", record.Reading("B", kSlowMesh)));
  reading.WaitForAll();
  EXPECT_EQ(record.Started(), (std::vector<std::string>{"A", "B"})) << "F is not near yet";
}

// The reader's pace starts from a conservative guess that one reading outweighs only in part.
TEST(ReaderPace, IsLearnedFromTheReadingsDone) {
  ReaderPace pace;
  const uint64_t mesh = uint64_t(16) << 20;
  const double guessed = pace.SecondsFor(mesh);
  EXPECT_EQ(guessed, 8.0);
  pace.Learn(mesh, 0.6, 1.2);  // 16 MiB in 0.6 s of processor time, on half a processor
  EXPECT_LT(pace.SecondsFor(mesh), guessed);
  EXPECT_GT(pace.SecondsFor(mesh), 1.2) << "one reading does not set it alone";
  for (int i = 0; i < 20; ++i)
    pace.Learn(mesh, 0.6, 1.2);
  EXPECT_NEAR(pace.SecondsFor(mesh), 1.2, 0.2);
  EXPECT_NEAR(pace.ShareOfAProcessor(), 0.5, 0.01);
  pace.Learn(mesh, 0, 1);  // nothing to learn from
  EXPECT_NEAR(pace.SecondsFor(mesh), 1.2, 0.2);
}

// One source is read once for all its askers, whichever slides they are asked for, while any of
// them holds it; a slide whose askers gave it up no longer keeps it near.
TEST(MeshReadingShares, OneSourceIsReadOnceForEveryAsker) {
  Record record;
  MeshReading reading;
  reading.ShowSlides({&kA, &kB});
  std::vector<MeshRequest> held;
  for (const char* slide : {&kA, &kB, &kC, &kA, &kB, &kC, &kA, &kB, &kC, &kA})
    held.push_back(AskFor(reading, slide, "leaf.x", record.Reading("leaf")));
  reading.WaitForAll();
  for (const MeshRequest& mesh : held) {
    EXPECT_EQ(mesh.get(), held[0].get());
    EXPECT_TRUE(mesh->Gave());
  }
  EXPECT_EQ(record.Started().size(), 1u);
  const MeshRequest other = AskFor(reading, &kA, "other.x", record.Reading("other"));
  reading.WaitForAll();
  EXPECT_NE(other.get(), held[0].get());
  EXPECT_EQ(record.Started().size(), 2u);
  held.clear();
  const MeshRequest again = AskFor(reading, &kA, "leaf.x", record.Reading("leaf"));
  reading.WaitForAll();
  EXPECT_EQ(record.Started().size(), 3u) << "a mesh nobody held is forgotten";

  // B's only asker goes while its reading runs: the reading ends, A's still holds it.
  Record shared;
  MeshRequest forB = AskFor(reading, &kB, "shared.x", shared.Reading("shared", 1, true));
  shared.AwaitStarts(1);
  reading.ShowSlides({&kB, &kC});
  MeshRequest forC = AskFor(reading, &kC, "shared.x", shared.Reading("shared"));
  forB.reset();
  reading.ShowSlides({&kD, &kE});
  reading.WaitForAll();
  EXPECT_FALSE(forC->Read());
  EXPECT_EQ(shared.Ended(), (std::vector<std::string>{"shared"}));
  shared.Open();
  reading.ShowSlides({&kC});
  reading.WaitForAll();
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
    record.AwaitStarts(1);
  }
  EXPECT_FALSE(held->Read());
  EXPECT_EQ(record.Ended(), (std::vector<std::string>{"never"}));
}

}  // namespace
