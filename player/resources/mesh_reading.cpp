#include "player/resources/mesh_reading.h"

#include <signal.h>

#include <utility>

#include "player/resources/mesh_loading.h"

bool PendingMesh::Read() const {
  for (const MeshRequest& choice : choices_) {
    if (!choice->Read()) return false;
    if (choice->Gave()) return true;
  }
  return read_.load(std::memory_order_acquire);
}

bool PendingMesh::Gave() const {
  for (const MeshRequest& choice : choices_) {
    if (!choice->Read()) return false;
    if (choice->Gave()) return true;
  }
  return read_.load(std::memory_order_acquire) && gave_;
}

const MeshBuffers& PendingMesh::Buffers() {
  for (const MeshRequest& choice : choices_) {
    if (!choice->Read()) return buffers_;
    if (choice->Gave()) return choice->Buffers();
  }
  if (!made_ && Read()) {
    made_ = true;
    if (mesh_) buffers_ = MakeMeshBuffers(*mesh_, stride_);
    mesh_.reset();
  }
  return buffers_;
}

MeshReading::~MeshReading() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
    // The reading in progress ends with its reader.
    if (reader_ > 0) kill(reader_, SIGKILL);
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

MeshRequest MeshReading::Ask(Reading reading, uint32_t stride) {
  MeshRequest mesh(new PendingMesh(stride));
  {
    const std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(reading), mesh});
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  changed_.notify_all();
  return mesh;
}

MeshRequest MeshReading::Done(std::optional<gfx::Mesh> mesh, uint32_t stride) {
  MeshRequest done(new PendingMesh(stride));
  done->gave_ = mesh.has_value();
  done->mesh_ = std::move(mesh);
  done->read_.store(true, std::memory_order_release);
  return done;
}

MeshRequest MeshReading::FirstOf(std::vector<MeshRequest> choices) {
  MeshRequest first(new PendingMesh(0));
  first->choices_ = std::move(choices);
  // With none to choose, it is read, with no mesh.
  first->read_.store(true, std::memory_order_release);
  return first;
}

void MeshReading::WaitForAll() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void MeshReading::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    lock.unlock();
    // A reader that starts once this is ending is ended at once.
    const ReaderStarted started = [this](pid_t reader) {
      const std::lock_guard guard(mutex_);
      reader_ = reader;
      if (stopping_) kill(reader, SIGKILL);
    };
    std::optional<gfx::Mesh> mesh = job.reading(started);
    lock.lock();
    reader_ = -1;
    job.mesh->gave_ = mesh.has_value();
    job.mesh->mesh_ = std::move(mesh);
    job.mesh->read_.store(true, std::memory_order_release);
    busy_ = false;
    changed_.notify_all();
  }
}
