/*
 * Writes failures to stderr and puts exceptions into words. The text usually comes from
 * DescribeException and goes out through ReportError or ReportEnding. Both exception helpers
 * rethrow their exception_ptr to learn its type, so it must not be null.
 */
#include "player/shell/error_report.h"

#include <mutex>
#include <new>
#include <set>

#include "core/ds_error.h"
#include "platform/ending/player_ending.h"
#include "platform/sys/stderr_lines.h"

void ReportError(std::string_view line) {
  sys::WriteStderrLines(line);
}

void ReportErrorOnce(const std::string& line) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  const std::lock_guard lock(mutex);
  // Written under the lock, so first reports from two threads go out one after the other.
  if (reported.insert(line).second) ReportError(line);
}

void ReportEnding(std::string_view line) {
  ending::EndIfDisplayWent();
  ending::TellEnding(ErrorLine(line));
}

std::string ErrorLine(std::string_view text) {
  return sys::StderrLines(text);
}

bool RanOutOfMemory(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (const DS_Error& e) {
    return e.Code() == DS_ErrorCode::OutOfMemory;
  } catch (...) {
    return false;
  }
}

std::string DescribeException(std::exception_ptr error, std::string_view said) {
  try {
    std::rethrow_exception(error);
  } catch (const DS_Error& e) {
    if (said.empty() || ToUtf8(e.Message()) != said) return e.what();
    // Rebuilt without the message that `said` already gives; code, reason and source stay.
    return DS_Error(e.Code(), u"", e.Reason(), e.Source()).what();
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an unknown exception";
  }
}
