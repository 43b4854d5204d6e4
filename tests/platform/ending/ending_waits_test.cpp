#include "platform/ending/ending_waits.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// Each wait of an ending as docs/limits.md states it. The tests of the endings see that an ending
// waited no less (ending_test::TookItsWait), which a longer wait would pass.
TEST(EndingWaits, EachHoldsItsNumber) {
  EXPECT_EQ(ending::kSecondCallerWait, 3s);
  EXPECT_EQ(ending::kLineRoomWait, 500ms);
  EXPECT_EQ(ending::kEndingLimit, 2s);
  EXPECT_EQ(ending::kAskedEndingWait, 500ms);
  EXPECT_EQ(ending::kHangUpWait, 500ms);
  EXPECT_EQ(ending::kMakingFileWait, 1s);
  EXPECT_EQ(ending::kOwnChildrenEndWait, 300ms);
}

}  // namespace
