#pragma once

#include <cstddef>

// What writing the show's files into the device takes of a frame: at most kAFrame bytes together,
// of decoded pictures written into their textures, ahead of their slide
// (PictureStore::WriteDecoded) or by a draw that finds them decoded, and of read meshes written
// into their buffers (MeshUpload), so that no frame waits for more. A frame ends with each present
// of the current device, and with each frame the player moves without drawing it (NextFrame);
// without a device every write is allowed. Device's thread only.
class FileWrites {
 public:
  static constexpr size_t kAFrame = size_t(16) << 20;

  // A frame begins that may present nothing (the player's frames while a slide waits for its
  // files): it has its own kAFrame.
  static void NextFrame();

  // The bytes the current frame has left.
  static size_t Left();
  // The current frame wrote `bytes`.
  static void Take(size_t bytes);
};
