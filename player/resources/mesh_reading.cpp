#include "player/resources/mesh_reading.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "player/document/asking_slide.h"
#include "player/resources/mesh_loading.h"

bool PendingMesh::Read() const {
  return read_.load(std::memory_order_acquire);
}

bool PendingMesh::Gave() const {
  return Read() && gave_;
}

const MeshBuffers& PendingMesh::Buffers() {
  if (!made_ && Read()) {
    made_ = true;
    if (mesh_) buffers_ = MakeMeshBuffers(*mesh_, stride_);
    mesh_.reset();
  }
  return buffers_;
}

namespace {

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// What the reading thread and the askers share; the holds keep it while they live.
struct MeshReading::Queue {
  struct Job {
    MeshSource source;
    std::weak_ptr<PendingMesh> mesh;
    std::optional<uint64_t> bytes;  // once sized
    uint64_t order = 0;             // in the order asked
  };
  // The nearest slide that wants a mesh: its place among the coming slides, and when it shows and
  // goes on the queue's clock.
  struct Place {
    size_t at = 0;
    double shows = -ComingSlide::kNever, goes = ComingSlide::kNever;
  };
  // A job that may start now, with its place and the seconds its reading is expected to take.
  struct Candidate {
    Job* job;
    Place place;
    double seconds;
  };

  std::mutex mutex;
  std::condition_variable changed;
  // Waiting to be read, and the one being read (only the reading thread removes any).
  std::list<Job> jobs;
  std::map<std::string, std::weak_ptr<PendingMesh>> byKey;
  ComingSlides coming;
  std::unordered_map<const void*, size_t> placeIn;  // each slide's first place in `coming`
  double toldAt = 0;                                // when the show told `coming`
  bool shown = false;
  bool stopping = false;
  Job* current = nullptr;
  double currentStarted = 0;
  ending::OwnChild* reader = nullptr;  // current's
  uint64_t asked = 0;
  std::function<double()> clock;
  ReaderPace pace;

  // The nearest slide the mesh is asked for; nothing when none of them comes or nobody holds it.
  // Before any slide shows, every slide is near.
  std::optional<Place> PlaceOf(const PendingMesh& mesh) const {
    std::optional<Place> nearest;
    for (const auto& [asking, holders] : mesh.slides_) {
      const void* slide = asking;
      Place place;
      if (shown && slide != nullptr) {
        const auto found = placeIn.find(slide);
        if (found == placeIn.end()) continue;
        const ComingSlide& at = coming[found->second];
        place = {found->second, toldAt + at.showsIn, toldAt + at.goesIn};
      }
      if (!nearest || place.at < nearest->at) nearest = place;
    }
    return nearest;
  }

  std::optional<Place> PlaceOf(const Job& job) const {
    const std::shared_ptr<PendingMesh> mesh = job.mesh.lock();
    return mesh ? PlaceOf(*mesh) : std::nullopt;
  }

  // Whether the job is to be read by `now`: its slide is near, or shows soon enough for its size.
  bool Wanted(const Job& job, const Place& place, double now) const {
    if (place.at < kNearSlides) return true;
    return job.bytes &&
           place.shows <= now + kAheadTimes * pace.SecondsFor(*job.bytes) + kAheadSeconds;
  }

  // The reading in progress ends when no slide wants its mesh any more, or when what is left of
  // it could no longer end before its slide has gone.
  void EndUnwanted() {
    if (current == nullptr) return;
    const double now = clock();
    const std::optional<Place> place = PlaceOf(*current);
    const double left = std::max(0.0, pace.SecondsFor(*current->bytes) - (now - currentStarted));
    if (!place || !Wanted(*current, *place, now) || now + left > place->goes) reader->Kill();
  }

  // The job to size first, else the one to read first; null when none may start now.
  Job* Next() {
    const double now = clock();
    std::vector<Candidate> ready;
    for (Job& job : jobs) {
      const std::optional<Place> place = PlaceOf(job);
      if (!place) continue;
      if (!job.bytes) return &job;
      if (!Wanted(job, *place, now)) continue;
      // A reading that could not end before its slide has gone is not started.
      const double seconds = pace.SecondsFor(*job.bytes);
      if (now + seconds > place->goes) continue;
      ready.push_back({&job, *place, seconds});
    }
    const auto rank = [](const Candidate& c) {
      return std::make_tuple(c.place.at, *c.job->bytes, c.job->order);
    };
    const auto before = [&rank](const Candidate& a, const Candidate& b) {
      return rank(a) < rank(b);
    };
    const auto nearest = std::min_element(ready.begin(), ready.end(), before);
    if (nearest == ready.end()) return nullptr;
    const auto endsBeforeItShows = [now](const Candidate& c) {
      return now + c.seconds <= c.place.shows;
    };
    if (endsBeforeItShows(*nearest)) return nearest->job;
    // The nearest reading that can end before its slide shows goes first when the nearest one
    // would make it miss that slide's first frame.
    const Candidate* first = nullptr;
    for (const Candidate& c : ready)
      if (endsBeforeItShows(c) && (first == nullptr || before(c, *first))) first = &c;
    if (first != nullptr && now + nearest->seconds + first->seconds > first->place.shows)
      return first->job;
    return nearest->job;
  }

  // When a job that waits for its slide to come may be read, on the queue's clock; nothing when
  // none waits so.
  std::optional<double> NextStart() const {
    std::optional<double> soonest;
    for (const Job& job : jobs) {
      const std::optional<Place> place = PlaceOf(job);
      if (!place || !job.bytes || place->at < kNearSlides) continue;
      const double start = place->shows - kAheadTimes * pace.SecondsFor(*job.bytes) - kAheadSeconds;
      if (!soonest || start < *soonest) soonest = start;
    }
    return soonest;
  }
};

// One asker's hold: the mesh is wanted for its slide while the hold lives.
struct MeshReading::Hold {
  Hold(std::shared_ptr<Queue> queue, std::shared_ptr<PendingMesh> mesh, const void* slide)
      : queue(std::move(queue)), mesh(std::move(mesh)), slide(slide) {}
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

  std::shared_ptr<Queue> queue;
  std::shared_ptr<PendingMesh> mesh;
  const void* slide;

  ~Hold() {
    // Under the lock: the reading thread never holds the mesh alone once it is read, so that its
    // buffers go on the device's thread.
    const std::lock_guard lock(queue->mutex);
    auto found = mesh->slides_.find(slide);
    if (--found->second == 0) mesh->slides_.erase(found);
    queue->EndUnwanted();
    mesh.reset();
  }
};

MeshReading::MeshReading(std::function<double()> clock) : queue_(std::make_shared<Queue>()) {
  queue_->clock = clock ? std::move(clock) : SteadySeconds;
}

MeshReading::~MeshReading() {
  {
    const std::lock_guard lock(queue_->mutex);
    queue_->stopping = true;
    // The reading in progress ends with its reader.
    if (queue_->reader != nullptr) queue_->reader->Kill();
  }
  queue_->changed.notify_all();
  if (thread_.joinable()) thread_.join();
  // What the readings would have read goes now, whoever still holds their meshes.
  const std::lock_guard lock(queue_->mutex);
  queue_->jobs.clear();
}

MeshRequest MeshReading::Ask(const std::string& source, uint32_t stride,
                             const std::function<MeshSource()>& make) {
  Queue& queue = *queue_;
  std::shared_ptr<Hold> hold;
  {
    const std::lock_guard lock(queue.mutex);
    const void* slide = AskingSlide::Current();
    if (slide == nullptr && queue.shown && !queue.coming.empty())
      slide = queue.coming.front().slide;
    // Buffers of another stride are another mesh's.
    const std::string key = source.empty() ? "" : source + "\n" + std::to_string(stride);
    std::shared_ptr<PendingMesh> mesh;
    if (!key.empty()) mesh = queue.byKey[key].lock();
    if (!mesh) {
      mesh.reset(new PendingMesh(stride));
      if (!key.empty()) queue.byKey[key] = mesh;
      queue.jobs.push_back({make(), mesh, std::nullopt, queue.asked++});
    }
    ++mesh->slides_[slide];
    hold = std::make_shared<Hold>(queue_, std::move(mesh), slide);
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  queue.changed.notify_all();
  PendingMesh* mesh = hold->mesh.get();
  return MeshRequest(std::move(hold), mesh);
}

MeshRequest MeshReading::Done(std::optional<gfx::Mesh> mesh, uint32_t stride) {
  MeshRequest done(new PendingMesh(stride));
  done->gave_ = mesh.has_value();
  done->mesh_ = std::move(mesh);
  done->read_.store(true, std::memory_order_release);
  return done;
}

void MeshReading::ShowSlides(const ComingSlides& coming) {
  {
    const std::lock_guard lock(queue_->mutex);
    queue_->coming = coming;
    queue_->placeIn.clear();
    for (size_t at = 0; at < coming.size(); ++at)
      queue_->placeIn.emplace(coming[at].slide, at);
    queue_->toldAt = queue_->clock();
    queue_->shown = true;
    queue_->EndUnwanted();
  }
  queue_->changed.notify_all();
}

void MeshReading::WaitForAll() {
  Queue& queue = *queue_;
  std::unique_lock lock(queue.mutex);
  queue.changed.wait(lock,
                     [&queue] { return queue.current == nullptr && queue.Next() == nullptr; });
}

ReaderPace MeshReading::Pace() const {
  const std::lock_guard lock(queue_->mutex);
  return queue_->pace;
}

void MeshReading::Run() {
  // An ending handled on this thread while it starts a reader could not wait for the reader.
  ending::HoldEndingSignalsOnThisThread();
  Queue& queue = *queue_;
  std::unique_lock lock(queue.mutex);
  for (;;) {
    // A mesh that nobody holds any more is not read.
    queue.jobs.remove_if([](const Queue::Job& job) { return job.mesh.expired(); });
    if (queue.stopping) return;
    Queue::Job* job = queue.Next();
    if (job == nullptr) {
      queue.changed.notify_all();
      // Until something changes, or a slide comes near enough for a mesh that waits for it; the
      // clock is looked at again at least every kRecheck.
      constexpr double kRecheck = 0.5;
      const std::optional<double> start = queue.NextStart();
      const double wait = start ? std::clamp(*start - queue.clock(), 0.001, kRecheck) : kRecheck;
      queue.changed.wait_for(lock, std::chrono::duration<double>(wait));
      continue;
    }
    lock.unlock();
    // Jobs stay where they are in the list: only this thread removes any.
    if (!job->bytes) {
      const uint64_t bytes = job->source.size ? job->source.size() : 0;
      lock.lock();
      job->bytes = bytes;
      continue;
    }
    ending::OwnChild reader;
    lock.lock();
    // The stop may have come while the lock was free.
    if (queue.stopping) return;
    queue.current = job;
    queue.currentStarted = queue.clock();
    queue.reader = &reader;
    // Its slides may have moved away meanwhile.
    queue.EndUnwanted();
    const double started = queue.currentStarted;
    lock.unlock();
    std::optional<gfx::Mesh> mesh = job->source.read(reader);
    lock.lock();
    queue.current = nullptr;
    queue.reader = nullptr;
    // A reading that was ended gave nothing: it waits again until its slide is near.
    if (!mesh && reader.Killed()) continue;
    if (mesh) {
      queue.pace.Learn(*job->bytes,
                       std::chrono::duration<double>(reader.ReapedProcessorTime()).count(),
                       queue.clock() - started);
    }
    if (const std::shared_ptr<PendingMesh> pending = job->mesh.lock()) {
      pending->gave_ = mesh.has_value();
      pending->mesh_ = std::move(mesh);
      pending->read_.store(true, std::memory_order_release);
    }
    queue.jobs.remove_if([job](const Queue::Job& each) { return &each == job; });
    queue.changed.notify_all();
  }
}
