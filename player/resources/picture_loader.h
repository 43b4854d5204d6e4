#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/gfx/image/d3dx_texture.h"

// Gives the memory of decoded levels, once written into a texture or not needed, to the next
// picture decoded (gfx::image::ReleaseLevelBuffer).
void GiveBackLevels(PreparedPicture& prepared);

// Pictures decoded on a thread of their own while the device draws, one at a time in the order
// they were queued (or preferred): the pictures of the slides about to show, so that a slide waits
// for none of them. Only the decoding runs on the loader's thread, in the background, yielding to
// the frames (sys::RunThisThreadInTheBackground); the rest on the thread that made it, which
// makes no decoding yield while it waits for one.
class PictureLoader {
 public:
  static constexpr char kThreadName[] = "picture loader";
  class Job;
  // A decoding: it may end early, with nothing of use, once `stop` turns true (its job was
  // dropped, or the loader stops).
  using Decode = std::function<PreparedPicture(const std::atomic<bool>& stop)>;
  // A job's result.
  struct Result {
    bool done = false;  // false: the job had not started, and never will
    PreparedPicture prepared;
    // Of a job taken before it started: its decoding, for the caller to run.
    Decode decode;
  };

  PictureLoader();
  // Drops the jobs not started, stops the one in work and waits for it to end.
  ~PictureLoader();
  PictureLoader(const PictureLoader&) = delete;
  PictureLoader& operator=(const PictureLoader&) = delete;

  // Queues `decode`, which runs on the loader's thread.
  std::shared_ptr<Job> Queue(Decode decode);
  // The job's result, now: waits while it is in work; a job not started yet is taken off the
  // queue and answers not done with its decoding, so that the caller decodes at once.
  Result Take(Job& job);
  // The job's result once it has ended; nothing, and no wait, while it waits or is in work.
  std::optional<Result> TakeIfEnded(Job& job);
  // A job that waits goes before every other that waits.
  void Prefer(Job& job);
  // Drops a job: not started, it never runs; in work, it is told to stop and what it makes is
  // thrown away. True when it is in work: it may still read what its decoding reads.
  bool Cancel(Job& job);
  // Waits while the job is in work (taken or dropped, or not).
  void Finish(Job& job);
  // Waits until no job waits or is in work, and the memory the last one wrote for its texture's
  // storage is kept (gfx::image::KeepWrittenBufferFor).
  void FinishAll();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Job>> queue_;
  std::shared_ptr<Job> working_;
  bool stopping_ = false;
  std::thread thread_;
};
