#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/archive/file_region.h"
#include "core/zkw_string.h"

// The largest picture a record may carry: 256 MiB. The player shows no picture larger than the
// device's largest texture, 4096 x 4096, and scales larger ones down to it; the widest plain
// encoding of such a picture, a PNG of 16 bits a channel with alpha stored uncompressed, takes
// just over 128 MiB. Twice 128 MiB leaves room for larger photos in ordinary compressed
// encodings, which are scaled down. A larger picture record would make the player hold more than
// it shows: it is refused at its size, before its bytes are read.
inline constexpr uint32_t kMaxPictureBytes = uint32_t{256} << 20;

// How many bytes a record's file part may hold, what it holds (for the lines that refuse it), and
// whether its bytes are read into the record or, when the archive is a file, left where they lie
// in it: a carried sound or linked file is read by its user, as far as it needs, when it needs
// it, so that neither the record's size nor reading it weighs on loading the project.
struct FileBound {
  uint32_t maxBytes = UINT32_MAX;
  std::string_view what = "file";
  bool leftInFile = true;
};
inline constexpr FileBound kAnyFile{};
inline constexpr FileBound kPictureFile{kMaxPictureBytes, "picture", false};
// The pictures of a project's image links, which the player decodes when a slide needs them.
inline constexpr FileBound kLinkPictureFile{kMaxPictureBytes, "picture", true};
inline constexpr FileBound kMusicFile{UINT32_MAX, "music track"};
inline constexpr FileBound kSoundFile{UINT32_MAX, "sound file"};
inline constexpr FileBound kLinkedFile{UINT32_MAX, "linked file"};
inline constexpr FileBound kMeshFile{UINT32_MAX, ".x mesh"};

// A file stored inside an archive: the path it had when it was stored and its bytes, held in
// memory or, for a record read from a file with a bound that leaves them there, as the region of
// the file where they lie (then `bytes` is empty).
struct FileDataRecord {
  zkw_string path;
  std::vector<uint8_t> bytes;
  FileRegion region;

  uint32_t Size() const {
    return static_cast<uint32_t>(region.Empty() ? bytes.size() : region.Size());
  }
  // Whether the record carries the file's bytes, in memory or in the archive's file.
  bool Carries() const { return !bytes.empty() || !region.Empty(); }
  // Frees the bytes (clearing alone would keep their memory) and lets go of their region.
  void DropBytes() {
    bytes = std::vector<uint8_t>();
    region = FileRegion();
  }
  // A different path replaces the path and drops the bytes; an equal one changes nothing.
  void SetPath(const zkw_string& newPath) {
    if (newPath == path) return;
    DropBytes();
    path = newPath;
  }
  friend bool operator==(const FileDataRecord&, const FileDataRecord&) = default;
};

// A resource stored inside an archive: the file part plus the module and id it came from.
struct ResourceDataRecord : FileDataRecord {
  uint32_t resourceId = 0;
  zkw_string module;

  friend bool operator==(const ResourceDataRecord&, const ResourceDataRecord&) = default;
};
