#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ending/own_children.h"
#include "platform/gfx/mesh/mesh.h"
#include "player/document/coming_slides.h"
#include "player/resources/mesh_buffers.h"
#include "player/resources/mesh_upload.h"

// Meshes read off the device's thread, in the order the show needs them: a mesh asked for is read
// (its .x reader run) and the bytes of its buffers made on a thread of its own, one at a time, and
// the device's thread makes its buffers of them a few megabytes a frame (MeshUpload). No frame
// waits for a mesh: an object draws its mesh from the first frame after its buffers are whole,
// and the show holds a slide's first frame until its meshes are (Late).
//
// Each mesh is asked for a slide: the one whose objects are being made, or that asks ahead for
// them (AskingSlide), else the one that shows. The meshes of the slide that shows and of the one
// that follows it (kNearSlides) are always read, however long they take; those of the slides
// further on as far ahead as their .x data, with what is read for them already, stays within the
// bytes the show leaves them (ShowSlides). The nearest slide's first, within a slide the smaller
// first and in the order asked among equals. A reading whose slides all move out of those read for,
// by the show going on or by a jump, is ended (its reader killed) and read again when one of them
// comes back; one that nobody holds any more is forgotten. One source (its key) is read once for
// every asker that holds it.

// A mesh asked for: waiting, being read, or read.
class PendingMesh {
 public:
  // Whether its reading is over, whether or not it gave a mesh.
  bool Read() const;
  // Whether it has been read and gave a mesh.
  bool Gave() const;
  // Once it is read, writes its buffers within what the frame has left of the show's file writes
  // (FileWrites); whether they are whole, or there are none to make. Device's thread only.
  bool MakeBuffers();
  // Whether it is read and its buffers need no more writes: whole, or none to make (a reading
  // that gave no mesh). Device's thread only.
  bool Whole() const;
  // Its buffers once MakeBuffers has made them whole; empty before, and for a mesh that could not
  // be loaded. Device's thread only.
  const MeshBuffers& Buffers() const;

 private:
  friend class MeshReading;
  PendingMesh(uint32_t stride, std::string name) : stride_(stride), name_(std::move(name)) {}

  std::atomic<bool> read_{false};
  // Written by the reading thread before read_ is set.
  std::optional<MeshBytes> bytes_;
  bool gave_ = false;
  uint32_t stride_;
  // The device thread's.
  std::optional<MeshUpload> upload_;
  // The rest under the lock of its reading: what its lines call it, the bytes of its .x data once
  // sized, and the slides it is asked for (null: asked before any slide showed), each with how
  // many of its askers hold it.
  std::string name_;
  std::optional<uint64_t> size_;
  std::map<const void*, size_t> slides_;
};
// An asker's hold of a mesh: the mesh is its asking slide's while the hold lives (and its copies).
using MeshRequest = std::shared_ptr<PendingMesh>;

// What a mesh is read from.
struct MeshSource {
  // What the player's lines call it ("the .x mesh …").
  std::string name;
  // The bytes its reading reads, for the order within a slide and how far ahead it is read;
  // called on the reading thread, once, when its slide comes.
  std::function<uint64_t()> size;
  // Reads the mesh, its reader run as `reader`'s child, which MeshReading kills to end the
  // reading; nothing when it gives none.
  std::function<std::optional<gfx::Mesh>(ending::OwnChild& reader)> read;
};

class MeshReading {
 public:
  // The slides whose meshes are always read: the one that shows and the one that follows it.
  static constexpr size_t kNearSlides = 2;
  // The most of what the show reads ahead that the .x data of the slides after those may take.
  static constexpr uint64_t kAheadBytes = uint64_t(64) << 20;

  MeshReading();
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
  // The show has come to the first of `coming`: the readings follow it, those for the slides
  // after the near ones as far as `ahead` bytes of .x data hold them.
  void ShowSlides(const ComingSlides& coming, uint64_t ahead);
  // Whether meshes asked for a coming slide wait unread for want of those bytes.
  bool LeftOutAhead() const;
  // The .x data of the meshes read for the slides after the near ones, within those bytes.
  uint64_t AheadBytesTaken() const;
  // What the meshes asked for `slide` whose buffers are not whole yet are called. Device's thread.
  std::vector<std::string> Late(const void* slide) const;
  // Makes the buffers of the meshes read for the near slides, the nearest first, within what the
  // frame has left of the show's file writes (FileWrites), so that a slide comes with its meshes'
  // buffers whole. Device's thread.
  void MakeNearBuffers();
  // Waits until no mesh is being read and none waits that may be read now, `limit` at most;
  // false when the limit came first.
  [[nodiscard]] bool WaitForAll(std::chrono::milliseconds limit);

 private:
  struct Queue;
  struct Hold;
  void Run();

  std::shared_ptr<Queue> queue_;
  std::thread thread_;
};
