#include "player/entry/start/large_pages.h"

#include <optional>

#include <gtest/gtest.h>

namespace {

// Large pages are asked for only where fresh memory in them came out far cheaper than in 4 KiB
// pages: on a host where a fresh 2 MiB page costs more than its 4 KiB pages, or where the two
// cost about the same, the system's choice stands.
TEST(LargePages, AreAskedForOnlyWhereTheyCameOutFarCheaper) {
  const struct {
    start::PageCosts costs;
    bool pay;
  } cases[] = {
      {{7e-3, 0.2e-3}, true},      // 4 KiB page faults that cost more than writing the page
      {{5.8e-3, 2.9e-3}, true},    // the same, where the host backs fresh memory as it is written
      {{0.5e-3, 3e-3}, false},     // fresh large pages that come from the host one by one
      {{0.3e-3, 0.25e-3}, false},  // about the same
      {{0, 0}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(start::LargePagesPay(c.costs), c.pay) << c.costs.small << " " << c.costs.large;
  const std::optional<start::PageCosts> measured = start::MeasurePageCosts();
  ASSERT_TRUE(measured);
  EXPECT_GT(measured->small, 0);
  EXPECT_GE(measured->large, 0);
}

// The starter's tunables hold, and large pages join them, unless they name large pages already.
TEST(LargePages, TheStartersTunablesHold) {
  const struct {
    const char* given;
    bool names;
    const char* with;
  } cases[] = {
      {nullptr, false, "glibc.malloc.hugetlb=1"},
      {"", false, "glibc.malloc.hugetlb=1"},
      {"glibc.malloc.check=3", false, "glibc.malloc.check=3:glibc.malloc.hugetlb=1"},
      {"glibc.malloc.hugetlbs=0", false, "glibc.malloc.hugetlbs=0:glibc.malloc.hugetlb=1"},
      {"glibc.malloc.hugetlb", false, "glibc.malloc.hugetlb:glibc.malloc.hugetlb=1"},
      {"glibc.malloc.hugetlb=0", true, nullptr},
      {"glibc.malloc.check=3:glibc.malloc.hugetlb=2", true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given != nullptr ? c.given : "none");
    EXPECT_EQ(start::NamesLargePages(c.given), c.names);
    if (c.with != nullptr) {
      EXPECT_EQ(start::WithLargePages(c.given), c.with);
    }
  }
}

}  // namespace
