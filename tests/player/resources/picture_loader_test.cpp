#include "player/resources/picture_loader.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "one_processor.h"
#include "platform/sys/background_work.h"

namespace {

PreparedPicture Sized(uint32_t width) {
  PreparedPicture picture;
  picture.width = width;
  return picture;
}

// Jobs run one at a time in order. One not started yet is taken back with its decoding, for the
// caller to run; one taken after it ran gives what it made, and asked whether it has ended gives
// nothing until then; one dropped while in work is told to stop, gives nothing, and Finish waits
// for it to end; one dropped before it started never runs.
TEST(PictureLoaderTest, JobsAreTakenBackTakenWhenDoneOrDropped) {
  PictureLoader loader;
  std::promise<void> firstStarted, release;
  const std::shared_future<void> released = release.get_future().share();
  bool firstStopped = false;
  auto first = loader.Queue([&](const std::atomic<bool>& stop) {
    firstStarted.set_value();
    released.wait();
    firstStopped = stop;
    return Sized(1);
  });
  auto second = loader.Queue([](const std::atomic<bool>&) { return Sized(2); });
  firstStarted.get_future().wait();
  EXPECT_FALSE(loader.TakeIfEnded(*first)) << "in work";
  EXPECT_FALSE(loader.TakeIfEnded(*second)) << "waiting";

  PictureLoader::Result notStarted = loader.Take(*second);
  EXPECT_FALSE(notStarted.done);
  ASSERT_TRUE(notStarted.decode);
  const std::atomic<bool> going{false};
  EXPECT_EQ(notStarted.decode(going).width, 2u);

  // Dropping says whether the job may still be running, and tells it to stop.
  bool queuedRan = false;
  auto queued = loader.Queue([&](const std::atomic<bool>&) {
    queuedRan = true;
    return Sized(5);
  });
  EXPECT_FALSE(loader.Cancel(*queued));
  EXPECT_TRUE(loader.Cancel(*first));
  release.set_value();
  loader.Finish(*first);
  EXPECT_TRUE(firstStopped);
  EXPECT_FALSE(loader.Take(*first).done);

  // A job after a third has started has ended.
  std::promise<void> fourthStarted;
  auto third = loader.Queue([](const std::atomic<bool>&) { return Sized(3); });
  auto fourth = loader.Queue([&](const std::atomic<bool>&) {
    fourthStarted.set_value();
    return Sized(4);
  });
  fourthStarted.get_future().wait();
  std::optional<PictureLoader::Result> ended = loader.TakeIfEnded(*third);
  ASSERT_TRUE(ended);
  EXPECT_TRUE(ended->done);
  EXPECT_EQ(ended->prepared.width, 3u);
  EXPECT_FALSE(loader.TakeIfEnded(*third)->done) << "taken once";
  loader.FinishAll();
  PictureLoader::Result done = loader.Take(*fourth);
  EXPECT_TRUE(done.done);
  EXPECT_FALSE(done.decode);
  EXPECT_EQ(done.prepared.width, 4u);
  EXPECT_FALSE(queuedRan);
}

// The loader's end stops the job in work and waits only for that.
TEST(PictureLoaderTest, ItsEndStopsTheJobInWork) {
  std::promise<void> started;
  bool sawTheStop = false;
  {
    PictureLoader loader;
    auto job = loader.Queue([&](const std::atomic<bool>& stop) {
      started.set_value();
      while (!stop)
        std::this_thread::yield();
      sawTheStop = true;
      return Sized(1);
    });
    started.get_future().wait();
  }
  EXPECT_TRUE(sawTheStop);
}

// The loader's thread decodes in the background, and on the drawing thread's one processor below
// the frames.
TEST(PictureLoaderTest, DecodesBelowTheFramesOnTheirProcessor) {
  const int frames = getpriority(PRIO_PROCESS, id_t(getpid()));
  const test_support::ConfinedToOneProcessor confined;
  ASSERT_TRUE(confined.Confined());
  PictureLoader loader;
  bool inTheBackground = false;
  int niceness = frames;
  const auto job = loader.Queue([&](const std::atomic<bool>&) {
    inTheBackground = sys::InTheBackground();
    niceness = getpriority(PRIO_PROCESS, id_t(gettid()));
    return Sized(1);
  });
  loader.FinishAll();
  EXPECT_TRUE(loader.Take(*job).done);
  EXPECT_TRUE(inTheBackground);
  EXPECT_EQ(niceness, sys::NicenessBelowTheFrames());
}

}  // namespace
