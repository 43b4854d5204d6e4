#pragma once

// Confining a test's thread to one processor, as the player's threads are when it is started on
// one: work beside the frames then yields to them and runs below them.
#include <sched.h>

namespace test_support {

// Confines the calling thread to the processor it runs on now; whether it could.
inline bool StayOnThisProcessor() {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  return sched_setaffinity(0, sizeof one, &one) == 0;
}

// Whether the calling thread may run on one processor only.
inline bool OnOneProcessorOnly() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  return sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) == 1;
}

// The calling thread confined to one processor while it lives (threads it starts meanwhile
// inherit that); the processors it had come back at its end.
class ConfinedToOneProcessor {
 public:
  ConfinedToOneProcessor() {
    CPU_ZERO(&before_);
    saved_ = sched_getaffinity(0, sizeof before_, &before_) == 0;
    confined_ = saved_ && StayOnThisProcessor();
  }
  ~ConfinedToOneProcessor() {
    if (saved_) sched_setaffinity(0, sizeof before_, &before_);
  }
  ConfinedToOneProcessor(const ConfinedToOneProcessor&) = delete;
  ConfinedToOneProcessor& operator=(const ConfinedToOneProcessor&) = delete;
  bool Confined() const { return confined_; }

 private:
  cpu_set_t before_;
  bool saved_ = false;
  bool confined_ = false;
};

}  // namespace test_support
