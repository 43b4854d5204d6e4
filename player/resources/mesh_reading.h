#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/ending/own_children.h"
#include "platform/gfx/mesh/mesh.h"
#include "player/document/coming_slides.h"
#include "player/resources/mesh_buffers.h"
#include "player/resources/reader_pace.h"

// Meshes read off the device's thread, in the order the show needs them: a mesh asked for is read
// (its .x reader run) on a thread of its own, one at a time, and the device's thread makes its
// buffers once it is read. No frame waits for a mesh: an object draws its mesh from the first
// frame after it has been read.
//
// Each mesh is asked for a slide: the one whose objects are being made, or that asks ahead for
// them (AskingSlide), else the one that shows. The meshes of the slide that shows and of the one
// that follows it (kNearSlides: the slides near the show) are read as they are asked; those of
// slides further on as their slides come, far enough ahead for their size: the reader's pace is
// learned from the readings done (ReaderPace), and a mesh is read once its slide shows within
// twice the time its reading takes, and a second. A reading that could not end before its slide
// has gone is not started. Of the readings that may start, the nearest slide's first, within a
// slide the smaller first and in the order asked among equals; but a reading that can end before
// its slide shows goes before a nearer one that cannot, when the nearer one would make it miss
// its slide's first frame. A reading whose slides all move away, by the show going on or by a
// jump, is ended (its reader killed) and read again when one of them comes near again; one that
// nobody holds any more is forgotten. One source (its key) is read once for every asker that
// holds it.

// A mesh asked for: waiting, being read, or read.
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
  // The slides it is asked for (null: asked before any slide showed), each with how many of its
  // askers hold it; under the lock of its reading.
  std::map<const void*, size_t> slides_;
};
// An asker's hold of a mesh: the mesh is its asking slide's while the hold lives (and its copies).
using MeshRequest = std::shared_ptr<PendingMesh>;

// What a mesh is read from.
struct MeshSource {
  // The bytes its reading reads, for the order within a slide and the time its reading takes;
  // called on the reading thread, once, when its slide comes.
  std::function<uint64_t()> size;
  // Reads the mesh, its reader run as `reader`'s child, which MeshReading kills to end the
  // reading; nothing when it gives none.
  std::function<std::optional<gfx::Mesh>(ending::OwnChild& reader)> read;
};

class MeshReading {
 public:
  // The slides whose meshes are read as they are asked: the one that shows and the one that
  // follows it.
  static constexpr size_t kNearSlides = 2;
  // A mesh of a slide further on is read once the slide shows within kAheadTimes the time its
  // reading takes, and kAheadSeconds.
  static constexpr double kAheadTimes = 2, kAheadSeconds = 1;

  // Seconds of `clock` (a monotonic clock's by default) time the slides' times and the readings.
  explicit MeshReading(std::function<double()> clock = {});
  // Ends the reading in progress (its reader is killed), drops those not begun and waits for the
  // thread.
  ~MeshReading();
  MeshReading(const MeshReading&) = delete;
  MeshReading& operator=(const MeshReading&) = delete;

  // The mesh of the source `key` names, with `stride` bytes a vertex in its buffers, for the
  // asking slide: the one asked before for the same key while anyone holds it, else a new reading
  // of the source `make` makes. `key` says what the bytes are (one file, one stretch of the
  // project file, one module's resource); an empty one is never shared.
  MeshRequest Ask(const std::string& key, uint32_t stride, const std::function<MeshSource()>& make);
  // A mesh read already (on this thread), with its buffers to be made.
  static MeshRequest Done(std::optional<gfx::Mesh> mesh, uint32_t stride);
  // The show has come to the first of `coming`: the readings follow it.
  void ShowSlides(const ComingSlides& coming);
  // Waits until no mesh is being read and none waits that may be read now.
  void WaitForAll();
  // The reader's pace as the readings done so far tell it.
  ReaderPace Pace() const;

 private:
  struct Queue;
  struct Hold;
  void Run();

  std::shared_ptr<Queue> queue_;
  std::thread thread_;
};
