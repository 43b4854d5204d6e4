#include "player/resources/mesh_reading.h"

#include <algorithm>
#include <condition_variable>
#include <list>
#include <mutex>
#include <tuple>
#include <utility>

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

// What the reading thread and the askers share; the holds keep it while they live.
struct MeshReading::Queue {
  struct Job {
    MeshSource source;
    std::weak_ptr<PendingMesh> mesh;
    std::optional<uint64_t> bytes;  // once sized
    uint64_t order = 0;             // in the order asked
  };

  std::mutex mutex;
  std::condition_variable changed;
  // Waiting to be read, and the one being read (only the reading thread removes any).
  std::list<Job> jobs;
  std::map<std::string, std::weak_ptr<PendingMesh>> byKey;
  ComingSlides coming;
  bool shown = false;
  bool stopping = false;
  Job* current = nullptr;
  ending::OwnChild* reader = nullptr;  // current's
  uint64_t asked = 0;

  // The place near the show of the nearest slide it is asked for; nothing when none is near or
  // nobody holds it. Before any slide shows, every slide is near.
  std::optional<size_t> Nearness(const PendingMesh& mesh) const {
    std::optional<size_t> nearest;
    for (const auto& [slide, holders] : mesh.slides_) {
      size_t at = 0;
      if (shown && slide != nullptr) {
        const size_t near = std::min(coming.size(), kNearSlides);
        at = size_t(std::find(coming.begin(), coming.begin() + ptrdiff_t(near), slide) -
                    coming.begin());
        if (at == near) continue;
      }
      if (!nearest || at < *nearest) nearest = at;
    }
    return nearest;
  }

  std::optional<size_t> Nearness(const Job& job) const {
    const std::shared_ptr<PendingMesh> mesh = job.mesh.lock();
    return mesh ? Nearness(*mesh) : std::nullopt;
  }

  // The reading in progress ends when no slide near the show wants its mesh any more.
  void EndUnwanted() {
    if (current != nullptr && !Nearness(*current)) reader->Kill();
  }

  // The wanted job to size first, else the one to read first; null when none is wanted.
  Job* Next() {
    Job* best = nullptr;
    std::tuple<size_t, uint64_t, uint64_t> bestRank;
    for (Job& job : jobs) {
      const std::optional<size_t> near = Nearness(job);
      if (!near) continue;
      if (!job.bytes) return &job;
      const auto rank = std::make_tuple(*near, *job.bytes, job.order);
      if (best == nullptr || rank < bestRank) best = &job, bestRank = rank;
    }
    return best;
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

MeshReading::MeshReading() : queue_(std::make_shared<Queue>()) {}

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
    if (slide == nullptr && queue.shown && !queue.coming.empty()) slide = queue.coming.front();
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
    queue_->shown = true;
    queue_->EndUnwanted();
  }
  queue_->changed.notify_all();
}

void MeshReading::WaitForAll() {
  Queue& queue = *queue_;
  std::unique_lock lock(queue.mutex);
  queue.changed.wait(lock, [&queue] {
    if (queue.current != nullptr) return false;
    return std::none_of(queue.jobs.begin(), queue.jobs.end(),
                        [&queue](const Queue::Job& job) { return queue.Nearness(job); });
  });
}

void MeshReading::Run() {
  Queue& queue = *queue_;
  std::unique_lock lock(queue.mutex);
  for (;;) {
    // A mesh that nobody holds any more is not read.
    queue.jobs.remove_if([](const Queue::Job& job) { return job.mesh.expired(); });
    if (queue.stopping) return;
    Queue::Job* job = queue.Next();
    if (job == nullptr) {
      queue.changed.notify_all();
      queue.changed.wait(lock);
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
    queue.reader = &reader;
    // Its slides may have moved away meanwhile.
    queue.EndUnwanted();
    lock.unlock();
    std::optional<gfx::Mesh> mesh = job->source.read(reader);
    lock.lock();
    queue.current = nullptr;
    queue.reader = nullptr;
    // A reading that was ended gave nothing: it waits again until its slide is near.
    if (!mesh && reader.Killed()) continue;
    if (const std::shared_ptr<PendingMesh> pending = job->mesh.lock()) {
      pending->gave_ = mesh.has_value();
      pending->mesh_ = std::move(mesh);
      pending->read_.store(true, std::memory_order_release);
    }
    queue.jobs.remove_if([job](const Queue::Job& each) { return &each == job; });
    queue.changed.notify_all();
  }
}
