#include "player/resources/picture_loader.h"

#include <gtest/gtest.h>

#include <future>

namespace {

PreparedPicture Sized(uint32_t width) {
  PreparedPicture picture;
  picture.width = width;
  return picture;
}

// Jobs run one at a time in order. One not started yet is taken back with its decoding, for the
// caller to run; one taken after it ran gives what it made; one dropped while in work gives
// nothing, and Finish waits for it to end; one dropped before it started never runs.
TEST(PictureLoaderTest, JobsAreTakenBackTakenWhenDoneOrDropped) {
  PictureLoader loader;
  std::promise<void> firstStarted, release;
  const std::shared_future<void> released = release.get_future().share();
  bool firstEnded = false;
  auto first = loader.Queue([&] {
    firstStarted.set_value();
    released.wait();
    firstEnded = true;
    return Sized(1);
  });
  auto second = loader.Queue([] { return Sized(2); });
  firstStarted.get_future().wait();

  PictureLoader::Result notStarted = loader.Take(*second);
  EXPECT_FALSE(notStarted.done);
  ASSERT_TRUE(notStarted.decode);
  EXPECT_EQ(notStarted.decode().width, 2u);

  // Dropping says whether the job may still be running.
  bool queuedRan = false;
  auto queued = loader.Queue([&] {
    queuedRan = true;
    return Sized(5);
  });
  EXPECT_FALSE(loader.Cancel(*queued));
  EXPECT_TRUE(loader.Cancel(*first));
  release.set_value();
  loader.Finish(*first);
  EXPECT_TRUE(firstEnded);
  EXPECT_FALSE(loader.Take(*first).done);

  // A job after a third has started has ended.
  std::promise<void> fourthStarted;
  auto third = loader.Queue([] { return Sized(3); });
  auto fourth = loader.Queue([&] {
    fourthStarted.set_value();
    return Sized(4);
  });
  fourthStarted.get_future().wait();
  PictureLoader::Result done = loader.Take(*third);
  EXPECT_TRUE(done.done);
  EXPECT_FALSE(done.decode);
  EXPECT_EQ(done.prepared.width, 3u);
  EXPECT_EQ(loader.Take(*fourth).prepared.width, 4u);
  EXPECT_FALSE(queuedRan);
}

}  // namespace
