#pragma once

#include <utility>

#include "bench/process_time.h"
#include "bench/resident_size.h"

// What a call cost: processor time, of this process (every thread) and of the child processes it
// waited for meanwhile, and how far this process's resident size rose during the call, at its peak
// where the kernel lets the peak start again (else at the call's end). Bounds on these hold on a
// busy machine as well, where wall-clock time does not.
struct CallCost {
  double seconds = 0;
  double childSeconds = 0;
  long residentMiB = 0;
};

template <class Call>
CallCost CostOf(Call&& call) {
  const long before = StatusMiB("VmRSS");
  const bool peakReset = ResetPeakResident();
  const double self = ProcessSeconds(), children = ChildrenSeconds();
  std::forward<Call>(call)();
  return {ProcessSeconds() - self, ChildrenSeconds() - children,
          StatusMiB(peakReset ? "VmHWM" : "VmRSS") - before};
}
