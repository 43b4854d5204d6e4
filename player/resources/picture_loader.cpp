/*
 * Decodes pictures one at a time on a thread of its own and hands each result to the thread that
 * asks for it. A job is queued, moves to Working when Run takes it off the queue, and ends as
 * Finished, a state it never leaves; taking or dropping a waiting job finishes it without a run.
 * States, results and the queue change under mutex_, while the decoding itself runs without it.
 * One condition variable, changed_, wakes both the loader's thread and whoever waits for a job.
 */
#include "player/resources/picture_loader.h"

#include <algorithm>

#include "platform/gfx/image/level_buffers.h"
#include "platform/sys/background_work.h"

class PictureLoader::Job {
 public:
  enum class State { Queued, Working, Finished };

  Decode decode;
  State state = State::Queued;
  bool wanted = true;  // false once taken or dropped
  // Atomic because the decoding reads it on the loader's thread without mutex_.
  std::atomic<bool> stop{false};
  PreparedPicture prepared;
};

void GiveBackLevels(PreparedPicture& prepared) {
  for (std::vector<uint8_t>& level : prepared.levels)
    gfx::image::ReleaseLevelBuffer(std::move(level));
  prepared.levels.clear();
}

// thread_ is the last member declared, so the mutex, the queue and the flags exist before Run uses
// them.
PictureLoader::PictureLoader() : thread_([this] { Run(); }) {}

PictureLoader::~PictureLoader() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    for (const std::shared_ptr<Job>& job : queue_) {
      job->state = Job::State::Finished;
      job->wanted = false;
    }
    queue_.clear();
    // Run sees stopping_ only between jobs, so the join below lasts until the decoding in work
    // returns; stop lets it return early.
    if (working_) working_->stop = true;
  }
  changed_.notify_all();
  const sys::WaitingForBackgroundWork waiting;
  thread_.join();
}

std::shared_ptr<PictureLoader::Job> PictureLoader::Queue(Decode decode) {
  auto job = std::make_shared<Job>();
  job->decode = std::move(decode);
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back(job);
  }
  changed_.notify_all();
  return job;
}

// wanted lets a result go out once: a second Take, or one after Cancel, answers not done and with
// no decoding.
PictureLoader::Result PictureLoader::Take(Job& job) {
  Result result;
  std::unique_lock lock(mutex_);
  if (job.state == Job::State::Queued) {
    std::erase_if(queue_, [&](const std::shared_ptr<Job>& queued) { return queued.get() == &job; });
    job.state = Job::State::Finished;
    if (job.wanted) result.decode = std::move(job.decode);
    job.wanted = false;
    return result;
  }
  {
    const sys::WaitingForBackgroundWork waiting;
    changed_.wait(lock, [&] { return job.state != Job::State::Working; });
  }
  if (job.wanted) {
    result.done = true;
    result.prepared = std::move(job.prepared);
  }
  job.wanted = false;
  return result;
}

std::optional<PictureLoader::Result> PictureLoader::TakeIfEnded(Job& job) {
  {
    const std::lock_guard lock(mutex_);
    if (job.state != Job::State::Finished) return std::nullopt;
  }
  // The lock is let go first, since Take locks the same mutex; a finished job stays finished, so
  // Take does not wait.
  return Take(job);
}

void PictureLoader::Prefer(Job& job) {
  const std::lock_guard lock(mutex_);
  const auto queued =
      std::find_if(queue_.begin(), queue_.end(),
                   [&](const std::shared_ptr<Job>& each) { return each.get() == &job; });
  if (queued == queue_.end()) return;
  std::shared_ptr<Job> first = *queued;
  queue_.erase(queued);
  queue_.push_front(std::move(first));
}

bool PictureLoader::Cancel(Job& job) {
  PreparedPicture unused;
  bool working = false;
  {
    const std::lock_guard lock(mutex_);
    working = job.state == Job::State::Working;
    if (job.state == Job::State::Queued) {
      std::erase_if(queue_,
                    [&](const std::shared_ptr<Job>& queued) { return queued.get() == &job; });
      job.state = Job::State::Finished;
    }
    if (working) job.stop = true;
    // Moved out under the lock and given back after it. A job still in work has nothing here yet,
    // and Run throws its result away when it finds wanted false.
    unused = std::move(job.prepared);
    job.wanted = false;
  }
  GiveBackLevels(unused);
  return working;
}

void PictureLoader::Finish(Job& job) {
  const sys::WaitingForBackgroundWork waiting;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return job.state != Job::State::Working; });
}

void PictureLoader::FinishAll() {
  const sys::WaitingForBackgroundWork waiting;
  std::unique_lock lock(mutex_);
  // Both are needed: the queue is already empty while the last job runs, and working_ stays set
  // until its written buffer is kept.
  changed_.wait(lock, [&] { return queue_.empty() && !working_; });
}

void PictureLoader::Run() {
  sys::RunThisThreadInTheBackground(kThreadName);
  sys::GiveWayToTheFrames();
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      job = queue_.front();
      queue_.pop_front();
      job->state = Job::State::Working;
      working_ = job;
    }
    PreparedPicture prepared = job->decode(job->stop);
    job->decode = nullptr;  // what it held (a picture's bytes) goes now
    // Read now, as prepared may be moved into the job below.
    const size_t level = prepared.levels.empty() ? 0 : prepared.levels.front().size();
    {
      // Marked before the job ends, so that no storage is made for its level before the buffer
      // that may be written for it below.
      const gfx::image::KeptBufferWriting coming;
      bool wanted = false;
      {
        const std::lock_guard lock(mutex_);
        job->state = Job::State::Finished;
        wanted = job->wanted && !job->stop;
        if (job->wanted) job->prepared = std::move(prepared);
      }
      GiveBackLevels(prepared);  // of a job dropped meanwhile
      changed_.notify_all();
      // The storage of its texture, made on the drawing thread, is made of memory written here,
      // once the job is over: a picture that waits for it, or goes, does not wait for this too.
      if (wanted) gfx::image::KeepWrittenBufferFor(level);
    }
    {
      const std::lock_guard lock(mutex_);
      working_.reset();
    }
    changed_.notify_all();
  }
}
