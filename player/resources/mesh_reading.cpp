#include "player/resources/mesh_reading.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/sys/background_work.h"
#include "player/document/asking_slide.h"
#include "player/resources/file_writes.h"
#include "player/resources/mesh_loading.h"

bool PendingMesh::Read() const {
  return read_.load(std::memory_order_acquire);
}

bool PendingMesh::Gave() const {
  return Read() && gave_;
}

bool PendingMesh::MakeBuffers() {
  if (!Read()) return false;
  if (!upload_) {
    upload_.emplace(bytes_ ? std::move(*bytes_) : MeshBytes());
    bytes_.reset();
  }
  FileWrites::Take(upload_->WriteSome(FileWrites::Left()));
  return upload_->Done();
}

bool PendingMesh::Whole() const {
  return Read() && (upload_ ? upload_->Done() : !gave_);
}

const MeshBuffers& PendingMesh::Buffers() const {
  static const MeshBuffers none;
  return upload_ && upload_->Done() ? upload_->Buffers() : none;
}

// What the reading thread and the askers share; the holds keep it while they live.
struct MeshReading::Queue {
  struct Job {
    MeshSource source;
    std::weak_ptr<PendingMesh> mesh;
    uint32_t stride = 0;
    uint64_t order = 0;  // in the order asked
  };

  std::mutex mutex;
  std::condition_variable changed;
  // Waiting to be read, and the one being read (only the reading thread removes any).
  std::list<Job> jobs;
  std::map<std::string, std::weak_ptr<PendingMesh>> byKey;
  ComingSlides coming;
  uint64_t aheadBytes = 0;  // the .x data that may be read for the slides after the near ones
  std::unordered_map<const void*, size_t> placeIn;  // each slide's first place in `coming`
  bool shown = false;
  bool stopping = false;
  Job* current = nullptr;
  ending::OwnChild* reader = nullptr;  // current's
  uint64_t asked = 0;

  // The place among the coming slides of the nearest slide the mesh is asked for; nothing when
  // none of them comes or nobody holds it. Before any slide shows, every slide is near.
  std::optional<size_t> PlaceOf(const PendingMesh& mesh) const {
    std::optional<size_t> nearest;
    for (const auto& [slide, holders] : mesh.slides_) {
      size_t place = 0;
      if (shown && slide != nullptr) {
        const auto found = placeIn.find(slide);
        if (found == placeIn.end()) continue;
        place = found->second;
      }
      if (!nearest || place < *nearest) nearest = place;
    }
    return nearest;
  }

  std::optional<size_t> PlaceOf(const Job& job) const {
    const std::shared_ptr<PendingMesh> mesh = job.mesh.lock();
    return mesh ? PlaceOf(*mesh) : std::nullopt;
  }

  // The places whose meshes are read: those before this one. The near slides', then those of
  // each slide after them while the .x data of the meshes asked for them (each at its nearest
  // place, read or not) stays within aheadBytes together.
  size_t ReadBefore() const { return ReadAhead().first; }

  // The place of the first slide after the near ones whose meshes are not read for want of
  // aheadBytes, and the .x data of those before it.
  std::pair<size_t, uint64_t> ReadAhead() const {
    if (!shown) return {SIZE_MAX, 0};
    std::map<size_t, uint64_t> bytes;
    std::set<const PendingMesh*> counted;
    const auto count = [&](const std::shared_ptr<PendingMesh>& mesh) {
      if (!mesh || !mesh->size_ || !counted.insert(mesh.get()).second) return;
      if (const std::optional<size_t> place = PlaceOf(*mesh); place && *place >= kNearSlides)
        bytes[*place] += *mesh->size_;
    };
    for (const auto& [key, held] : byKey)
      count(held.lock());
    for (const Job& job : jobs)
      count(job.mesh.lock());
    size_t end = kNearSlides;
    uint64_t ahead = 0, taken = 0;
    for (size_t place = kNearSlides; place < coming.size(); ++place) {
      ahead += bytes[place];
      if (ahead > aheadBytes) break;
      end = place + 1;
      taken = ahead;
    }
    return {end, taken};
  }

  // The reading in progress ends when no slide it is read for wants its mesh any more.
  void EndUnwanted() {
    if (current == nullptr) return;
    const std::optional<size_t> place = PlaceOf(*current);
    if (!place || *place >= ReadBefore()) reader->Kill();
  }

  // The job to size first, else the one to read first; null when none may start now.
  Job* Next() {
    const size_t before = ReadBefore();
    Job* next = nullptr;
    std::tuple<size_t, uint64_t, uint64_t> best;
    for (Job& job : jobs) {
      const std::shared_ptr<PendingMesh> mesh = job.mesh.lock();
      const std::optional<size_t> place = mesh ? PlaceOf(*mesh) : std::nullopt;
      if (!place) continue;
      if (!mesh->size_) return &job;
      if (*place >= before) continue;
      const auto rank = std::make_tuple(*place, *mesh->size_, job.order);
      if (next == nullptr || rank < best) next = &job, best = rank;
    }
    return next;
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
  const sys::WaitingForBackgroundWork waiting;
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
      MeshSource made = make();
      mesh.reset(new PendingMesh(stride, made.name));
      if (!key.empty()) queue.byKey[key] = mesh;
      queue.jobs.push_back({std::move(made), mesh, stride, queue.asked++});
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
  MeshRequest done(new PendingMesh(stride, {}));
  done->gave_ = mesh.has_value();
  if (mesh) done->bytes_ = MeshBytesOf(*mesh, stride);
  done->read_.store(true, std::memory_order_release);
  return done;
}

void MeshReading::ShowSlides(const ComingSlides& coming, uint64_t ahead) {
  {
    const std::lock_guard lock(queue_->mutex);
    queue_->coming = coming;
    queue_->aheadBytes = ahead;
    queue_->placeIn.clear();
    for (size_t at = 0; at < coming.size(); ++at)
      queue_->placeIn.emplace(coming[at].slide, at);
    queue_->shown = true;
    queue_->EndUnwanted();
  }
  queue_->changed.notify_all();
}

uint64_t MeshReading::AheadBytesTaken() const {
  const std::lock_guard lock(queue_->mutex);
  return queue_->ReadAhead().second;
}

bool MeshReading::LeftOutAhead() const {
  const std::lock_guard lock(queue_->mutex);
  const size_t before = queue_->ReadBefore();
  for (const Queue::Job& job : queue_->jobs)
    if (const std::optional<size_t> place = queue_->PlaceOf(job); place && *place >= before)
      return true;
  return false;
}

std::vector<std::string> MeshReading::Late(const void* slide) const {
  const std::lock_guard lock(queue_->mutex);
  std::vector<std::string> late;
  std::set<const PendingMesh*> seen;
  const auto look = [&](const std::shared_ptr<PendingMesh>& mesh) {
    if (!mesh || !seen.insert(mesh.get()).second || !mesh->slides_.contains(slide)) return;
    if (!mesh->Read() || !mesh->upload_ || !mesh->upload_->Done()) late.push_back(mesh->name_);
  };
  for (const Queue::Job& job : queue_->jobs)
    look(job.mesh.lock());
  for (const auto& [key, held] : queue_->byKey)
    look(held.lock());
  return late;
}

void MeshReading::MakeNearBuffers() {
  std::vector<std::pair<size_t, std::shared_ptr<PendingMesh>>> near;
  {
    const std::lock_guard lock(queue_->mutex);
    for (const auto& [key, held] : queue_->byKey) {
      std::shared_ptr<PendingMesh> mesh = held.lock();
      if (!mesh || !mesh->Read()) continue;
      if (const std::optional<size_t> place = queue_->PlaceOf(*mesh); place && *place < kNearSlides)
        near.emplace_back(*place, std::move(mesh));
    }
  }
  std::stable_sort(near.begin(), near.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [place, mesh] : near) {
    if (FileWrites::Left() == 0) return;
    mesh->MakeBuffers();
  }
}

bool MeshReading::WaitForAll(std::chrono::milliseconds limit) {
  Queue& queue = *queue_;
  const sys::WaitingForBackgroundWork waiting;
  std::unique_lock lock(queue.mutex);
  return queue.changed.wait_for(
      lock, limit, [&queue] { return queue.current == nullptr && queue.Next() == nullptr; });
}

void MeshReading::Run() {
  // An ending handled on this thread while it starts a reader could not wait for the reader.
  ending::HoldEndingSignalsOnThisThread();
  // Its work on a mesh the reader has read (its normals, its order, its buffers' bytes) yields to
  // the frames, and its reader is stopped while a frame is drawn. On the drawing thread's one
  // processor both run below the frames (the reader inherits the thread's priority).
  sys::RunThisThreadInTheBackground("mesh reading");
  sys::GiveWayToTheFrames();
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
    const bool sized = job->mesh.lock()->size_.has_value();
    lock.unlock();
    // Jobs stay where they are in the list: only this thread removes any.
    if (!sized) {
      const uint64_t bytes = job->source.size ? job->source.size() : 0;
      lock.lock();
      if (const std::shared_ptr<PendingMesh> mesh = job->mesh.lock()) mesh->size_ = bytes;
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
    // A reader started while a frame is drawn would take its processor from it.
    sys::YieldToFrames();
    std::optional<gfx::Mesh> mesh = job->source.read(reader);
    // The bytes of its buffers are made here too, off the device's thread.
    std::optional<MeshBytes> bytes;
    if (mesh) bytes = MeshBytesOf(*mesh, job->stride);
    mesh.reset();
    lock.lock();
    queue.current = nullptr;
    queue.reader = nullptr;
    // A reading that was ended gave nothing: it waits again until its slide is near.
    if (!bytes && reader.Killed()) continue;
    // Under the lock, the reading thread never holds the mesh alone, so that its buffers go on the
    // device's thread.
    if (const std::shared_ptr<PendingMesh> pending = job->mesh.lock()) {
      pending->gave_ = bytes.has_value();
      pending->bytes_ = std::move(bytes);
      pending->read_.store(true, std::memory_order_release);
    }
    queue.jobs.remove_if([job](const Queue::Job& each) { return &each == job; });
    queue.changed.notify_all();
  }
}
