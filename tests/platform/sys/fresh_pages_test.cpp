// Memory written ahead of the GL driver's storage: written on a thread beside the caller and
// given back at once, only where malloc's large blocks take large pages and the caller has more
// than one processor.
#include "platform/sys/fresh_pages.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstddef>
#include <fstream>
#include <optional>
#include <string>

#include "one_processor.h"

namespace {

constexpr size_t kMiB = size_t(1) << 20;

// GLIBC_TUNABLES set to `value` (unset for none) while it lives; the one found comes back after.
class Tunables {
 public:
  explicit Tunables(const char* value) {
    if (const char* found = getenv("GLIBC_TUNABLES")) before_ = found;
    if (value != nullptr)
      setenv("GLIBC_TUNABLES", value, 1);
    else
      unsetenv("GLIBC_TUNABLES");
  }
  ~Tunables() {
    if (before_)
      setenv("GLIBC_TUNABLES", before_->c_str(), 1);
    else
      unsetenv("GLIBC_TUNABLES");
  }
  Tunables(const Tunables&) = delete;
  Tunables& operator=(const Tunables&) = delete;

 private:
  std::optional<std::string> before_;
};

// The resident size and its peak since the last ResetPeak, in bytes.
size_t StatusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  const std::string name = std::string(field) + ":";
  for (std::string line; std::getline(status, line);)
    if (line.rfind(name, 0) == 0) return size_t(std::stoull(line.substr(name.size()))) << 10;
  return 0;
}

bool ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  return static_cast<bool>(clear << "5" << std::flush);
}

TEST(FreshPagesWriter, PaysOnlyWhereMallocTakesLargePages) {
  const std::pair<const char*, bool> cases[] = {
      {nullptr, false},
      {"", false},
      {"glibc.malloc.hugetlb=1", true},
      {"glibc.malloc.check=3:glibc.malloc.hugetlb=1", true},
      {"glibc.malloc.hugetlb=1:glibc.malloc.check=3", true},
      {"glibc.malloc.hugetlb=0", false},
      {"glibc.malloc.hugetlb=2", false},
      {"glibc.malloc.hugetlb=10", false},
      {"xglibc.malloc.hugetlb=1", false},
  };
  for (const auto& [tunables, pays] : cases) {
    SCOPED_TRACE(tunables != nullptr ? tunables : "(none)");
    const Tunables set(tunables);
    EXPECT_EQ(sys::FreshPagesWriter::Pays(), pays);
    sys::FreshPagesWriter writer;
    if (!pays) {
      EXPECT_FALSE(writer.Write(4 * kMiB));
    }
  }
}

// It writes what it is asked beside the caller, and none of it stays once the writing has ended.
TEST(FreshPagesWriter, WritesWhatItIsAskedAndGivesItBack) {
  if (test_support::OnOneProcessorOnly()) GTEST_SKIP() << "it writes nothing on one processor";
  if (!ResetPeak()) GTEST_SKIP() << "the peak resident size cannot be reset here";
  const Tunables set("glibc.malloc.hugetlb=1");
  constexpr size_t kBytes = 64 * kMiB;
  sys::FreshPagesWriter writer;
  const size_t resident = StatusBytes("VmRSS");
  ASSERT_TRUE(writer.Write(kBytes));
  writer.Wait();
  EXPECT_GT(StatusBytes("VmHWM"), resident + kBytes / 2) << "written";
  // A quarter of it allows for what the writing thread itself costs (under the sanitizers,
  // megabytes of their own).
  EXPECT_LT(StatusBytes("VmRSS"), resident + kBytes / 4) << "the memory went back";
  EXPECT_FALSE(writer.Write(0));
}

TEST(FreshPagesWriter, WritesNothingOnOneProcessor) {
  const Tunables set("glibc.malloc.hugetlb=1");
  const test_support::ConfinedToOneProcessor confined;
  if (!confined.Confined()) GTEST_SKIP() << "cannot confine the test to one processor";
  sys::FreshPagesWriter writer;
  EXPECT_FALSE(writer.Write(4 * kMiB));
}

}  // namespace
