#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/gfx/mesh/mesh.h"
#include "player/resources/mesh_buffers.h"

// Meshes read off the device's thread: a mesh asked for is read (its .x reader run) on a thread of
// its own, one mesh after another in the order asked, and the device's thread makes its buffers
// once it is read. No frame waits for a mesh: an object draws its mesh from the first frame after
// it has been read.

// A mesh asked for: being read, or read.
class PendingMesh {
 public:
  // Whether its reading is over, whether or not it gave a mesh.
  bool Read() const;
  // Whether it has been read and gave a mesh.
  bool Gave() const;
  // Its buffers, made at the first call once it is read (on the device's thread); empty before,
  // and for a mesh that could not be loaded.
  const MeshBuffers& Buffers();

 private:
  friend class MeshReading;
  explicit PendingMesh(uint32_t stride) : stride_(stride) {}

  std::atomic<bool> read_{false};
  // Written by the reading thread before read_ is set.
  std::optional<gfx::Mesh> mesh_;
  bool gave_ = false;
  uint32_t stride_;
  bool made_ = false;
  MeshBuffers buffers_;
  // For a choice (MeshReading::FirstOf): the meshes it chooses among, in order.
  std::vector<std::shared_ptr<PendingMesh>> choices_;
};
using MeshRequest = std::shared_ptr<PendingMesh>;

// Told the process id of a reader as it starts, so that a reading can be ended.
using ReaderStarted = std::function<void(pid_t)>;

class MeshReading {
 public:
  // Reads one mesh, telling the reader it starts to `started`; nothing when it gives none.
  using Reading = std::function<std::optional<gfx::Mesh>(const ReaderStarted& started)>;

  MeshReading() = default;
  // Ends the reading in progress (its reader is killed), drops those not begun and waits for the
  // thread.
  ~MeshReading();
  MeshReading(const MeshReading&) = delete;
  MeshReading& operator=(const MeshReading&) = delete;

  // The mesh `reading` reads, with `stride` bytes a vertex in its buffers; read after every mesh
  // asked for before it.
  MeshRequest Ask(Reading reading, uint32_t stride);
  // A mesh read already (on this thread), with its buffers to be made.
  static MeshRequest Done(std::optional<gfx::Mesh> mesh, uint32_t stride);
  // The first of `choices` that gives a mesh: its buffers are that mesh's, shared with it. It is
  // read once that one is, or once all are when none gives a mesh.
  static MeshRequest FirstOf(std::vector<MeshRequest> choices);
  // Waits until every mesh asked for so far has been read.
  void WaitForAll();

 private:
  struct Job {
    Reading reading;
    MeshRequest mesh;
  };
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  bool busy_ = false;
  pid_t reader_ = -1;  // the reader of the mesh being read, while it runs
  std::thread thread_;
};
