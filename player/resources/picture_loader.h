#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/gfx/image/d3dx_texture.h"

// Gives the memory of decoded levels, once written into a texture or not needed, to the next
// picture decoded (gfx::image::ReleaseLevelBuffer).
void GiveBackLevels(PreparedPicture& prepared);

// Pictures decoded on a thread of their own while the device draws, one at a time in the order
// they were queued: the pictures of the slides about to show, so that a slide waits for none of
// them. Only the decoding runs on the loader's thread; the rest on the thread that made it.
class PictureLoader {
 public:
  class Job;
  // A job's result.
  struct Result {
    bool done = false;  // false: the job had not started, and never will
    PreparedPicture prepared;
    // Of a job taken before it started: its decoding, for the caller to run.
    std::function<PreparedPicture()> decode;
  };

  PictureLoader();
  // Drops the jobs not started and waits for the one in work.
  ~PictureLoader();
  PictureLoader(const PictureLoader&) = delete;
  PictureLoader& operator=(const PictureLoader&) = delete;

  // Queues `decode`, which runs on the loader's thread.
  std::shared_ptr<Job> Queue(std::function<PreparedPicture()> decode);
  // The job's result, now: waits while it is in work; a job not started yet is taken off the
  // queue and answers not done with its decoding, so that the caller decodes at once.
  Result Take(Job& job);
  // Drops a job: not started, it never runs; in work, what it makes is thrown away. True when it
  // is in work: it may still read what its decoding reads.
  bool Cancel(Job& job);
  // Waits while the job is in work (taken or dropped, or not).
  void Finish(Job& job);

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Job>> queue_;
  bool stopping_ = false;
  std::thread thread_;
};
