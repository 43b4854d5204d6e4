#include "player/entry/start/huge_pages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The player starts with large blocks in huge pages, beside the tunables it was started with;
// a choice of its own about them stays, and tunables too long to add to stay as they are.
TEST(HugePages, ThePlayerAsksForThemBesideWhatItWasStartedWith) {
  struct Case {
    const char* set;
    const char* expected;  // null: none fits
  };
  const std::string longSet(1020, 'x');
  const Case cases[] = {
      {nullptr, "glibc.malloc.hugetlb=1"},
      {"", "glibc.malloc.hugetlb=1"},
      {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
      {"glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0"},
      {longSet.c_str(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set == nullptr ? "none" : c.set);
    char out[1024];
    const bool fits = start::WithHugePages(c.set, out, sizeof out);
    EXPECT_EQ(fits, c.expected != nullptr);
    if (fits && c.expected != nullptr) {
      EXPECT_STREQ(out, c.expected);
    }
  }
}

}  // namespace
