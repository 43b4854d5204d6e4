// Work beside the frames yields to the player's frames only: it runs as urgent as the frames are
// to other programs, and on the one processor it shares with the drawing thread it waits, at its
// next step (a picture's next row), while a frame is drawn; its child processes are stopped then.
#include "platform/sys/background_work.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "grid_mesh.h"
#include "one_processor.h"
#include "platform/ending/own_children.h"
#include "platform/gfx/image/d3dx_texture.h"
#include "platform/gfx/image/level_buffers.h"
#include "platform/gfx/image/rows_ahead.h"
#include "platform/gfx/mesh/fd_io.h"
#include "platform/gfx/mesh/mesh.h"
#include "platform/gfx/mesh/x_reply.h"
#include "platform/gfx/triangle_summary.h"
#include "platform/gfx_image/library_pictures.h"
#include "platform/gfx_image/picture_bytes.h"
#include "platform/process_state.h"
#include "platform/sys/small_pages.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// Generous: only work that never ends takes it.
constexpr auto kHangLimit = 30s;

using test_support::StayOnThisProcessor;

// Background work on a thread of its own: `work` runs once the thread is marked as background
// work, on the one processor this thread runs on when `oneProcessor`.
class Worker {
 public:
  Worker(bool oneProcessor, std::function<void()> work)
      : thread_([this, oneProcessor, work = std::move(work)] {
          sys::RunThisThreadInTheBackground("test work");
          if (oneProcessor) StayOnThisProcessor();
          niceness_ = getpriority(PRIO_PROCESS, id_t(gettid()));
          work();
          done_ = true;
        }) {}
  ~Worker() { thread_.join(); }

  // Whether the work ended, waiting kHangLimit at most.
  bool Ended() const {
    const auto until = std::chrono::steady_clock::now() + kHangLimit;
    while (!done_ && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(1ms);
    return done_;
  }
  int Niceness() const { return niceness_; }

 private:
  std::atomic<int> niceness_{0};
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// Background work keeps the process's niceness: it is as urgent as the frames to the rest of the
// machine, never below every other program.
TEST(BackgroundWork, RunsAsUrgentAsTheFrames) {
  const int frames = getpriority(PRIO_PROCESS, id_t(gettid()));
  const Worker worker(false, [] {});
  ASSERT_TRUE(worker.Ended());
  EXPECT_EQ(worker.Niceness(), frames);
}

// Work that reads files ahead, confined to the drawing thread's one processor, runs below the
// frames, so that a frame takes that processor at once; free to run on more, it stays as urgent
// as the frames to the rest of the machine.
TEST(BackgroundWork, GivesWayToTheFramesOnTheirProcessorOnly) {
  const int frames = getpriority(PRIO_PROCESS, id_t(getpid()));
  const int below = sys::NicenessBelowTheFrames();
  ASSERT_GT(below, frames) << "the process runs at the lowest priority already";
  for (const bool oneProcessor : {true, false}) {
    SCOPED_TRACE(oneProcessor ? "one processor" : "free");
    if (!oneProcessor && test_support::OnOneProcessorOnly()) continue;
    int niceness = frames;
    bool confined = false;
    std::thread([&] {
      if (oneProcessor) confined = StayOnThisProcessor();
      sys::GiveWayToTheFrames();
      niceness = getpriority(PRIO_PROCESS, id_t(gettid()));
    }).join();
    ASSERT_TRUE(confined || !oneProcessor);
    EXPECT_EQ(niceness, oneProcessor ? below : frames);
  }
}

// Background work that shares its one processor with the drawing thread (a picture decoded, a
// buffer written for a texture's storage, a mesh's normals made) waits while a frame is drawn, once
// for that frame (20 ms at most: a longer frame shares the processor with it), and goes on once the
// frame is over; work free to run on other processors, work the drawing thread waits for, and the
// drawing thread's own do not wait.
TEST(BackgroundWork, YieldsToTheFramesOnTheirProcessor) {
  const std::vector<uint8_t> png = gfx_image_test::EncodePicture(
      gfx_image_test::FileKind::Png, 64, 64, 4, gfx_image_test::Words(64 * 64, 0xFF336699));
  const auto decode = [&png] {
    const PreparedPicture prepared =
        D3DXPreparePictureInMemory(png, D3DX_DEFAULT, D3DX_DEFAULT, 1, gfx::Format::Unknown,
                                   D3DX_FILTER_TRIANGLE, D3DX_FILTER_NONE, 0, 4096, 4096);
    EXPECT_EQ(prepared.width, 64u);
  };
  const auto writeBuffer = [] {
    const gfx::image::LevelBufferReuse reuse;
    EXPECT_EQ(gfx::image::KeepWrittenBufferFor(size_t(8) << 20), size_t(8) << 20);
  };
  // A mesh's normals, as the mesh reading thread makes them: a loop over 20,000 faces.
  const auto normals = [] {
    gfx::Mesh mesh = test_support::GridMesh(101);
    gfx::ComputeNormals(mesh);
    EXPECT_NE(mesh.vertices[0].normal.z, 0.0f);
  };
  struct Case {
    const char* what;
    bool drawn, waitedFor, oneProcessor, background;
    uint64_t yields;
  };
  const Case cases[] = {
      {"beside a frame, on its processor", true, false, true, true, 1},
      {"beside no frame", false, false, true, true, 0},
      {"beside a frame that waits for it", true, true, true, true, 0},
      {"the drawing thread's own", true, false, true, false, 0},
  };
  for (const auto& [work, run] : {std::pair<const char*, std::function<void()>>{"decoding", decode},
                                  {"writing a buffer", writeBuffer},
                                  {"making a mesh's normals", normals}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(work) + ", " + c.what);
      const uint64_t before = sys::YieldsToFrames();
      std::optional<sys::FrameDrawn> drawn;
      std::optional<sys::WaitingForBackgroundWork> waiting;
      if (c.drawn) drawn.emplace();
      if (c.waitedFor) waiting.emplace();
      if (c.background) {
        const auto start = std::chrono::steady_clock::now();
        const Worker worker(c.oneProcessor, run);
        EXPECT_TRUE(worker.Ended());
        // The frame lasts longer than the work: the work waited its whole yield, which asked
        // for 20 ms and no more.
        if (c.yields > 0) {
          EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
          EXPECT_EQ(sys::LastYieldsAsked().frame, 20ms);
        }
      } else {
        run();
      }
      EXPECT_EQ(sys::YieldsToFrames() - before, c.yields) << "once for one frame";
    }
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 1) {
      const uint64_t before = sys::YieldsToFrames();
      const sys::FrameDrawn drawn;
      const Worker worker(false, run);
      EXPECT_TRUE(worker.Ended());
      EXPECT_EQ(sys::YieldsToFrames(), before) << work << " free to run beside the frames";
    }
  }
}

// The threads of background work that run beside a frame drawn on their processor: each waits
// once for that frame.
uint64_t YieldsBesideAFrame(const std::function<void()>& work) {
  const uint64_t before = sys::YieldsToFrames();
  const sys::FrameDrawn drawn;
  const Worker worker(true, work);
  EXPECT_TRUE(worker.Ended());
  return sys::YieldsToFrames() - before;
}

// A picture of one colour, `width` x `height`, encoded as `kind`.
std::vector<uint8_t> OneColourPicture(gfx_image_test::FileKind kind, int width, int height) {
  return gfx_image_test::EncodePicture(kind, width, height, 3,
                                       gfx_image_test::Words(size_t(width) * height, 0xFF336699));
}

// A picture of kRowsAheadPixels pixels or more is decoded on a second thread, ahead of the one
// that makes its texture, and a PNG that is not interlaced is inflated on a third; a picture of a
// row fewer is decoded on the one thread that asked for it.
TEST(BackgroundWork, APictureOfTheBoundsPixelsIsDecodedOnThreadsOfItsOwn) {
  using gfx_image_test::FileKind;
  constexpr int kWidth = 1024;
  const int rows = int(gfx::image::kRowsAheadPixels / kWidth);
  const auto encoded = [](FileKind kind, int height) {
    return OneColourPicture(kind, kWidth, height);
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    uint64_t threads;
  } const cases[] = {
      {"a PNG of the bound's pixels", encoded(FileKind::Png, rows), 3},
      {"a PNG of a row fewer", encoded(FileKind::Png, rows - 1), 1},
      {"a JPEG of the bound's pixels", encoded(FileKind::Jpg, rows), 2},
      {"a JPEG of a row fewer", encoded(FileKind::Jpg, rows - 1), 1},
      {"an interlaced PNG of the bound's pixels",
       gfx_image_test::LibPng(kWidth, rows, PNG_COLOR_TYPE_RGB, 8, true).bytes, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint64_t threads = YieldsBesideAFrame([&c] {
      const PreparedPicture prepared =
          D3DXPreparePictureInMemory(c.file, D3DX_DEFAULT, D3DX_DEFAULT, 1, gfx::Format::Unknown,
                                     D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, 4096, 4096);
      EXPECT_EQ(prepared.levels.size(), 1u) << prepared.error;
    });
    EXPECT_EQ(threads, c.threads);
  }
}

// A long loop of background work (a mesh's normals, its triangles summed, its vertices copied for
// its buffers) yields at its first step and at every kStepsBetweenYields-th after it: a frame
// begun meanwhile makes it wait within that many steps.
TEST(BackgroundWork, ALoopYieldsEveryKStepsBetweenYields) {
  constexpr uint64_t kSteps = sys::kStepsBetweenYields;
  struct Case {
    uint64_t first, last;  // the steps made beside the frame
    uint64_t yields;
  } const cases[] = {
      {0, 0, 1}, {1, kSteps - 1, 0}, {1, kSteps, 1}, {kSteps + 1, 2 * kSteps - 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "steps " << c.first << " to " << c.last);
    EXPECT_EQ(YieldsBesideAFrame([&c] {
                for (uint64_t step = c.first; step <= c.last; ++step)
                  sys::YieldToFramesAtStep(step);
              }),
              c.yields);
  }
}

// Starts `sleep` for longer than a test runs, held by `child`, which kills it as it goes; its id,
// or -1 when it cannot be started.
pid_t StartSleeper(ending::OwnChild& child) {
  if (!child.Starting()) return -1;
  pid_t pid = -1;
  char program[] = "/bin/sleep", seconds[] = "1000";
  char* argv[] = {program, seconds, nullptr};
  if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) {
    child.StartFailed();
    return -1;
  }
  child.Started(pid);
  return pid;
}

// Whether the process comes to be stopped, or to run on, waiting kHangLimit at most: a signal
// reaches it a moment after it was sent.
bool BecomesStopped(pid_t pid, bool stopped) {
  const auto until = std::chrono::steady_clock::now() + kHangLimit;
  while ((StateOf(pid) == 'T') != stopped && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(1ms);
  return (StateOf(pid) == 'T') == stopped;
}

// Whether the process `pid` is seen stopped while the own children are held for the frame drawn
// now; false once they are let go first.
bool SeenStoppedWhileHeld(pid_t pid) {
  while (sys::OwnChildrenHeld()) {
    if (StateOf(pid) == 'T' && sys::OwnChildrenHeld()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

// A child process of the player's own (a .x reader) has no steps of the player's at which it
// could wait: it is stopped while a frame is drawn on the one processor it shares with the
// drawing thread, and goes on as the frame ends, as the drawing thread begins to wait for
// background work, or kLongestYield after the frame began, the frame still drawn.
TEST(BackgroundWork, StopsOwnChildrenWhileAFrameIsDrawnOnTheirProcessor) {
  enum class GoesOn { kFrameEnds, kDrawingThreadWaits, kFrameTakesLong };
  for (const GoesOn goesOn :
       {GoesOn::kFrameEnds, GoesOn::kDrawingThreadWaits, GoesOn::kFrameTakesLong}) {
    SCOPED_TRACE(int(goesOn));
    // The drawing thread and the child on one processor: the child takes the affinity of the
    // thread that starts it.
    std::thread([goesOn] {
      ASSERT_TRUE(StayOnThisProcessor());
      ending::OwnChild child;
      const pid_t pid = StartSleeper(child);
      ASSERT_GT(pid, 0) << "cannot start /bin/sleep";
      {
        // Frames until one is seen to hold the child stopped: a busy machine may let a frame's
        // 20 ms pass before this thread looks.
        std::optional<sys::FrameDrawn> drawn;
        bool seen = false;
        const auto until = std::chrono::steady_clock::now() + kHangLimit;
        while (!seen && std::chrono::steady_clock::now() < until) {
          drawn.reset();
          const uint64_t before = sys::YieldsToFrames();
          drawn.emplace();
          EXPECT_EQ(sys::YieldsToFrames() - before, 1u);
          EXPECT_EQ(sys::LastYieldsAsked().children, 20ms) << "held 20 ms at most";
          seen = SeenStoppedWhileHeld(pid);
        }
        ASSERT_TRUE(seen) << "stopped while the frame is drawn";
        std::optional<sys::WaitingForBackgroundWork> waiting;
        if (goesOn == GoesOn::kDrawingThreadWaits) {
          waiting.emplace();
          EXPECT_FALSE(sys::OwnChildrenHeld()) << "let go as the drawing thread waits";
        }
        if (goesOn == GoesOn::kFrameTakesLong) {
          const auto until = std::chrono::steady_clock::now() + kHangLimit;
          while (sys::OwnChildrenHeld() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
          EXPECT_FALSE(sys::OwnChildrenHeld()) << "let go after a while, the frame still drawn";
        }
        if (goesOn != GoesOn::kFrameEnds) {
          EXPECT_TRUE(BecomesStopped(pid, false)) << "goes on, the frame still drawn";
        }
      }
      EXPECT_FALSE(sys::OwnChildrenHeld()) << "let go as the frame ends";
      EXPECT_TRUE(BecomesStopped(pid, false)) << "goes on once the frame is over";
    }).join();
  }
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 1) {
    ending::OwnChild child;
    ASSERT_GT(StartSleeper(child), 0) << "cannot start /bin/sleep";
    const uint64_t before = sys::YieldsToFrames();
    const sys::FrameDrawn drawn;
    EXPECT_EQ(sys::YieldsToFrames(), before) << "a child free to run beside the frames";
  }
}

// A frame of a slide change holds the work beside it back until it ends, not only
// kLongestYield: the work's next step and its children wait while the frame is drawn, unless the
// drawing thread waits for that work, and kLongestWholeYield at most.
TEST(BackgroundWork, WaitsForTheWholeOfASlidesFirstFrame) {
  enum class GoesOn { kFrameEnds, kDrawingThreadWaits, kFrameTakesTooLong };
  for (const GoesOn goesOn :
       {GoesOn::kFrameEnds, GoesOn::kDrawingThreadWaits, GoesOn::kFrameTakesTooLong}) {
    SCOPED_TRACE(int(goesOn));
    std::thread([goesOn] {
      ASSERT_TRUE(StayOnThisProcessor());
      ending::OwnChild child;
      const pid_t pid = StartSleeper(child);
      ASSERT_GT(pid, 0) << "cannot start /bin/sleep";
      std::atomic<int> steps{0};
      std::optional<sys::FrameDrawn> drawn(std::in_place);
      sys::HoldBackgroundWorkForTheWholeFrame();
      {
        const Worker worker(true, [&steps] {
          for (int step = 0; step < 3; ++step) {
            sys::YieldToFrames();
            ++steps;
          }
        });
        // Ten times what an ordinary frame holds the work back.
        std::this_thread::sleep_for(10 * sys::kLongestYield);
        EXPECT_EQ(steps, 0) << "held while the first frame is drawn";
        EXPECT_EQ(StateOf(pid), 'T') << "stopped while the first frame is drawn";
        std::optional<sys::WaitingForBackgroundWork> waiting;
        if (goesOn == GoesOn::kDrawingThreadWaits) waiting.emplace();
        if (goesOn == GoesOn::kFrameEnds) drawn.reset();
        EXPECT_TRUE(worker.Ended());
        EXPECT_TRUE(BecomesStopped(pid, false)) << "goes on";
        // Held for the whole frame, 2 s at most.
        EXPECT_EQ(sys::LastYieldsAsked().wholeFrame, 2s);
        EXPECT_EQ(sys::LastYieldsAsked().childrenWholeFrame, 2s);
        EXPECT_EQ(drawn.has_value(), goesOn != GoesOn::kFrameEnds) << "the frame still drawn";
      }
    }).join();
  }
}

// The flags of the mapping that holds `address`, as /proc/self/smaps states them ("nh": no large
// pages); empty when no mapping holds it.
std::string MappingFlagsAt(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool holds = false;
  const auto at = uintptr_t(address);
  while (std::getline(smaps, line)) {
    unsigned long long first = 0, end = 0;
    char dash = 0;
    if (std::sscanf(line.c_str(), "%llx%c%llx", &first, &dash, &end) == 3 && dash == '-') {
      holds = first <= at && at < end;
    } else if (holds && line.starts_with("VmFlags:")) {
      return line.substr(8) + " ";
    }
  }
  return "";
}

bool SmallPagesOnly(const void* address) {
  return MappingFlagsAt(address).find(" nh ") != std::string::npos;
}

// Where `work` runs: on a thread that gave way to the frames on their one processor, on a thread
// that one started, or on a thread as urgent as the frames.
enum class Runs { kBelowTheFrames, kStartedBelowThem, kAsUrgentAsTheFrames };

void RunOn(Runs runs, const std::function<void()>& work) {
  std::thread([&] {
    ASSERT_TRUE(StayOnThisProcessor());
    sys::RunThisThreadInTheBackground("test work");
    if (runs != Runs::kAsUrgentAsTheFrames) sys::GiveWayToTheFrames();
    if (runs == Runs::kStartedBelowThem) {
      std::thread(work).join();
    } else {
      work();
    }
  }).join();
}

// A large block that a thread below the frames writes first takes 4 KiB pages in every page it
// touches, its ends included: the kernel zeroes a large page in one fault that no signal cuts
// short, and such a thread, beside busy programs, may wait seconds for one that an ending waits
// for. A thread as urgent as the frames keeps the pages malloc asked for.
TEST(BackgroundWork, ALargeBlockBelowTheFramesTakesSmallPages) {
  ASSERT_GT(sys::NicenessBelowTheFrames(), getpriority(PRIO_PROCESS, id_t(getpid())))
      << "the process runs at the lowest priority already";
  struct Case {
    const char* what;
    Runs runs;
    bool small;
  } const cases[] = {
      {"below the frames", Runs::kBelowTheFrames, true},
      {"started below them", Runs::kStartedBelowThem, true},
      {"as urgent as the frames", Runs::kAsUrgentAsTheFrames, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Of an odd size at an odd place, its ends sharing pages with other memory; past the largest
    // block malloc takes from its heaps, so that each is a mapping of its own, not a range of a
    // heap that an earlier case marked.
    constexpr size_t kBytes = (size_t(40) << 20) + 3;
    RunOn(c.runs, [&c] {
      std::vector<uint8_t> block(1);
      sys::ReserveBelowTheFrames(block, kBytes);
      const uint8_t* data = block.data();
      EXPECT_EQ(block.size(), 1u) << "its element moved along";
      EXPECT_EQ(SmallPagesOnly(data), c.small);
      EXPECT_EQ(SmallPagesOnly(data + kBytes - 1), c.small);
      EXPECT_EQ(SmallPagesOnly(data + kBytes / 2), c.small);
    });
  }
}

// Each large block the threads of pictures and meshes write first takes small pages below the
// frames: a picture's levels, the rings of its rows and of a PNG's inflated data, an interlaced PNG
// whole, a mesh's reply, its arrays and its summary; not the memory written for a texture's
// storage, of which the driver makes that storage.
TEST(BackgroundWork, TheBlocksOfPicturesAndMeshesTakeSmallPagesBelowTheFrames) {
  using gfx_image_test::FileKind;
  constexpr int kWidth = 1024;
  const int rows = int(gfx::image::kRowsAheadPixels / kWidth);
  const auto encoded = [](FileKind kind, int height) {
    return OneColourPicture(kind, kWidth, height);
  };
  const auto decode = [](const std::vector<uint8_t>& file) {
    return [&file] {
      const PreparedPicture prepared =
          D3DXPreparePictureInMemory(file, D3DX_DEFAULT, D3DX_DEFAULT, 1, gfx::Format::Unknown,
                                     D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, 4096, 4096);
      EXPECT_EQ(prepared.levels.size(), 1u) << prepared.error;
    };
  };
  const std::vector<uint8_t> jpeg = encoded(FileKind::Jpg, rows),
                             png = encoded(FileKind::Png, rows),
                             interlaced =
                                 gfx_image_test::LibPng(kWidth, rows, PNG_COLOR_TYPE_RGB, 8, true)
                                     .bytes;
  const gfx::Mesh mesh = test_support::GridMesh(101);  // 20,000 faces
  const std::vector<uint8_t> reply = gfx::xfile::EncodeMesh(mesh);
  struct Case {
    const char* what;
    std::function<void()> work;
    uint64_t blocks;
  } const cases[] = {
      // The driver's storage of the texture is made of it: it keeps the start's pages.
      {"memory written for a texture's storage",
       [] {
         const gfx::image::LevelBufferReuse reuse;
         EXPECT_EQ(gfx::image::KeepWrittenBufferFor(size_t(8) << 20), size_t(8) << 20);
       },
       0},
      {"a JPEG's level and its rows' ring", decode(jpeg), 2},
      {"a PNG's level, its rows' ring and its inflated data's", decode(png), 3},
      {"an interlaced PNG's level, its rows' ring and the picture whole", decode(interlaced), 3},
      {"a mesh's reply, grown from 64 KiB",
       [&reply] {
         int ends[2];
         ASSERT_EQ(pipe(ends), 0);
         std::thread writer([&] {
           EXPECT_TRUE(gfx::xfile::WriteAll(ends[1], reply));
           close(ends[1]);
         });
         std::vector<uint8_t> read;
         EXPECT_TRUE(gfx::xfile::ReadAll(ends[0], &read));
         writer.join();
         close(ends[0]);
         EXPECT_EQ(read, reply);
       },
       5},
      {"a mesh's arrays decoded",
       [&reply] {
         gfx::Mesh decoded;
         EXPECT_TRUE(gfx::xfile::DecodeMesh(reply, &decoded));
       },
       3},
      {"a mesh's normals, its order, its 16-bit indices and its summary",
       [&mesh] {
         gfx::Mesh made = mesh;
         gfx::ComputeNormals(made);
         gfx::OptimizeInplace(made, gfx::MeshOptimize::AttrSort);
         const std::vector<uint16_t> narrow = made.Indices16();
         gfx::DrawArea::Source drawn;
         drawn.vertices = {reinterpret_cast<const uint8_t*>(made.vertices.data()),
                           made.vertices.size() * sizeof(gfx::MeshVertex)};
         drawn.stride = sizeof(gfx::MeshVertex);
         drawn.indices = {reinterpret_cast<const uint8_t*>(narrow.data()), narrow.size() * 2};
         drawn.indexSize = sizeof(uint16_t);
         EXPECT_NE(gfx::TriangleSummary::Of(drawn, made.FaceCount()), nullptr);
       },
       1 + 5 + 1 + 3},
  };
  for (const Case& c : cases) {
    for (const Runs runs : {Runs::kBelowTheFrames, Runs::kAsUrgentAsTheFrames}) {
      SCOPED_TRACE(std::string(c.what) +
                   (runs == Runs::kBelowTheFrames ? ", below the frames" : ", as urgent"));
      const sys::SmallPagesAsked before = sys::SmallPagesAskedSoFar();
      RunOn(runs, c.work);
      EXPECT_EQ(sys::SmallPagesAskedSoFar().blocks - before.blocks,
                runs == Runs::kBelowTheFrames ? c.blocks : 0);
    }
  }
}

}  // namespace
