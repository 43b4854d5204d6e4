/*
 * Counts refused calls and, in debug builds, sends a line for each new call site to a sink that
 * can be replaced. Refuse counts first, then asks FirstAt, and calls Log only when that answers
 * true. One mutex guards the sink and the set of sites; the count is an atomic outside it.
 */
#include "platform/gfx/refusal_log.h"

#include <atomic>
#include <mutex>
#include <set>
#include <tuple>

#include "platform/sys/stderr_lines.h"

namespace gfx {
namespace {

struct RefusalLog {
  std::mutex mutex;
  RefusalSink sink;
#ifndef NDEBUG
  // Call sites already logged: file, line and column.
  std::set<std::tuple<std::string_view, uint32_t, uint32_t>> seen;
#endif
};

std::atomic<uint64_t> refusals{0};

RefusalLog& TheLog() {
  static RefusalLog log;
  return log;
}

}  // namespace

RefusalSink SetRefusalSink(RefusalSink sink) {
  std::lock_guard lock(TheLog().mutex);
  std::swap(TheLog().sink, sink);
  return sink;
}

uint64_t RefusalCount() {
  return refusals.load(std::memory_order_relaxed);
}

namespace refusal_detail {

void Count() {
  refusals.fetch_add(1, std::memory_order_relaxed);
}

#ifdef NDEBUG
bool FirstAt(const CallSite&) {
  return false;
}
void Log(const CallSite&, std::string_view, std::string_view) {}
#else
bool FirstAt(const CallSite& site) {
  std::lock_guard lock(TheLog().mutex);
  return TheLog().seen.emplace(site.file, site.line, site.column).second;
}

void Log(const CallSite& site, std::string_view call, std::string_view reason) {
  const std::string line = "gfx: " + std::string(call) + " refused at " + site.file + ":" +
                           std::to_string(site.line) + ": " + std::string(reason);
  RefusalSink sink;
  {
    std::lock_guard lock(TheLog().mutex);
    // Copied under the lock and called after it is released, so a sink may itself meet a refusal
    // or call SetRefusalSink without a deadlock.
    sink = TheLog().sink;
  }
  if (sink) {
    sink(line);
  } else {
    sys::WriteStderrLines(line);
  }
}
#endif

}  // namespace refusal_detail
}  // namespace gfx
