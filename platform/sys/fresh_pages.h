#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

namespace sys {

// Memory the system took back from the process a moment ago is made ready again far more cheaply
// than memory it has not given out for a while: on a virtual machine whose host takes back the
// large pages its guest frees (some seconds later), a fresh 24 MB block costs the processor that
// faults it in some 50 ms, one freed a moment before 2 ms. A FreshPagesWriter writes such memory
// on a thread of its own and gives it back at once, so that storage the GL driver makes in the
// second after (a slide's render targets, cleared at their first draw) is faulted in cheaply on
// the drawing thread. It writes in large pages, as malloc's large blocks come where the start
// program asked for those (glibc.malloc.hugetlb=1): only there does it pay, and only where the
// writing has a processor of its own beside the drawing thread's.
class FreshPagesWriter {
 public:
  FreshPagesWriter() = default;
  ~FreshPagesWriter();  // waits for the writing in work
  FreshPagesWriter(const FreshPagesWriter&) = delete;
  FreshPagesWriter& operator=(const FreshPagesWriter&) = delete;

  // Writes `bytes` of fresh memory beside the calling thread and gives it back, unless a writing
  // is in work, it does not pay (Pays) or the calling thread may run on one processor only;
  // answers whether it began. The process grows by `bytes` while it writes: the caller bounds
  // them by what its memory budget leaves.
  bool Write(size_t bytes);
  // Returns once the writing begun last has given its memory back.
  void Wait();
  // What it was asked to write so far, whether it wrote or not: the calls of Write, and the bytes
  // of the last one.
  struct Asked {
    int times = 0;
    size_t bytes = 0;
  };
  Asked LastAsked() const { return asked_; }
  // Whether malloc's large blocks take large pages: GLIBC_TUNABLES sets glibc.malloc.hugetlb=1.
  static bool Pays();

 private:
  std::thread thread_;
  std::atomic<bool> writing_{false};
  Asked asked_;
};

}  // namespace sys
