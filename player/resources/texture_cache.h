#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/archive/data_records.h"
#include "core/com_ref.h"
#include "core/zkw_string.h"
#include "platform/gfx/texture.h"
#include "platform/res/resource_module.h"
#include "player/document/coming_slides.h"
#include "player/resources/mesh_buffers.h"
#include "player/resources/mesh_loading.h"
#include "player/resources/mesh_reading.h"
#include "player/resources/picture_bytes.h"
#include "player/resources/picture_store.h"
#include "player/resources/texture_ref.h"

// Turns stored resource records into textures and keeps each result, so that a picture is
// decoded once per cache. The player makes one cache at start-up and every document makes its
// own; the most recently made cache that still lives is the current one, which every lookup of
// the documents uses. The pictures of named modules and the picture files records name hold
// memory only while a coming slide needs them (PictureStore). Main thread only.
class TextureCache {
 public:
  TextureCache();
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The current cache; null when none lives.
  static TextureCache* Current();

  // The player's own picture 2 with its full mip chain.
  ComRef<gfx::Texture> GetBuiltinTexture();

  // The texture of a stored record (each answer holds its own reference):
  // - a record with a path: its bytes (in memory or in the project file), decoded anew at every
  //   call, or without bytes the file, one of the store's pictures as a module's picture is,
  //   refused by the same bounds;
  // - otherwise the "DDS" resource of the record's module with the record's id, or when that is
  //   missing or broken the record's own bytes; an empty module name means the player's own
  //   resources. A named module's picture is one of the module pictures (ModulePictures): read
  //   where it lies in the module's file when a slide needs it, and given back when no coming
  //   slide does. It is refused by its size past kMaxPictureBytes (nothing of it read), or by
  //   its first bytes (only they read), as a picture file is; then the record's own bytes stand
  //   in. Pixels found broken only when they are decoded leave the picture out then;
  // - a module that cannot be read: the record's own bytes, or without them the player's own
  //   "DDS" resource of the record's id (its substitute of the library's picture).
  // Bytes that cannot be decoded, and that nothing stands in for, leave the picture out with one
  // line (ReportPictureLeftOut) that names the record by its path, or by its id and module; so
  // does a named module, with nothing stored or standing in, that cannot be read (saying why) or
  // holds no picture of the id.
  TextureRef GetLinkTexture(const ResourceDataRecord& record);
  // The picture file at the record's path.
  TextureRef GetFileTexture(const ResourceDataRecord& record);
  // An object asked again for the picture of a record that GetLinkTexture made before: a module
  // picture or a picture file becomes the asking slide's (PictureStore::Asked).
  void Asked(const ResourceDataRecord& record);
  // An object that will show on the asking slide names the picture of `record`: a picture file or
  // a module's picture becomes that slide's, to be read ahead with it, its texture made (holding
  // nothing until it is written).
  void AskAhead(const ResourceDataRecord& record);
  // The show has come to the first of `coming`: the pictures of modules and files of the first
  // two, and of those after them that fit in `ahead` bytes, are made ready, the others' go
  // (PictureStore::Show), and the meshes are read for the slides near it and, as far as what the
  // pictures leave of `ahead` holds their .x data (MeshReading::kAheadBytes at most), for those
  // after (MeshReading).
  void ShowSlides(const ComingSlides& coming, size_t ahead = PictureStore::AheadBytes());
  // What is left of the last ShowSlides' `ahead` bytes once the pictures took theirs and the
  // meshes read ahead take theirs now.
  size_t AheadBytesLeft() const;
  // Whether meshes asked for a coming slide wait unread for want of those bytes.
  bool MeshesLeftOutAhead() const { return meshReading_.LeftOutAhead(); }
  // What the meshes asked for `slide` that are not read yet are called (MeshReading::Late).
  std::vector<std::string> LateMeshes(const void* slide) const { return meshReading_.Late(slide); }
  // MeshReading::MakeNearBuffers.
  void MakeNearMeshBuffers() { meshReading_.MakeNearBuffers(); }
  // The pictures of named modules and picture files that GetLinkTexture made: a module's under
  // its file name and resource id, a file's under its path and kFilePictureId.
  const PictureStore& Pictures() const { return pictures_; }
  PictureStore& Pictures() { return pictures_; }
  static constexpr int64_t kFilePictureId = -1;
  // The module for a module name: false (nothing kept), with why in `why` when given, when a
  // named module cannot be read; an empty name gives null, the player's own resources.
  [[nodiscard]] bool GetModule(const zkw_string& name, const res::Module*& out,
                               std::string* why = nullptr);

  // The mesh of a stored record, read off this thread in the order the show needs it
  // (MeshReading), for the slide whose objects ask (AskingSlide), else the one that shows:
  // - a record with a path: its bytes (in memory or where they lie in the project file), or
  //   without them the file;
  // - otherwise the "DDS" resource of the record's id in its module (the player's own for an
  //   empty name), else the record's own bytes;
  // - a module that cannot be read: the record's own bytes, else the player's own "XMESH"
  //   resource of the record's id (its substitute of the library's mesh).
  // One source (the same file, the same stretch of the project file, the same bytes, the same
  // module and id) is read once while any object holds its mesh (mesh_sources.h).
  // The meshes of one cache (one document's) share one bound of what their compressed data may
  // inflate to (InflatedMeshBudget); a record with a path is named by it in the line of a refusal.
  // A named module that cannot be read, or holds no mesh of the id, where nothing is stored and
  // nothing stands in, says so in one line that names the mesh by its id and module.
  // Without a device nothing is read (the answer is read already, with no mesh), unless one is
  // coming (ReadMeshesBeforeTheDevice).
  [[nodiscard]] MeshRequest LoadModelForLink(const ResourceDataRecord& record, uint32_t stride);
  // A device is about to be made for this cache: meshes asked before it exists are read
  // meanwhile, so that the first slide's are read while the window and the device are made.
  void ReadMeshesBeforeTheDevice() { deviceComing_ = true; }
  // Waits until no mesh is being read and none waits that a slide near the show wants, `limit` at
  // most (by default a bound that only a reading that never ends passes); false when the limit
  // came first.
  bool WaitForMeshes(std::chrono::milliseconds limit = std::chrono::minutes(5)) {
    return meshReading_.WaitForAll(limit);
  }

 private:
  // GetLinkTexture and GetFileTexture without their line: why bytes that were decoded gave no
  // texture goes to `error`.
  TextureRef LinkTexture(const ResourceDataRecord& record, std::string& error);
  TextureRef FileTexture(const ResourceDataRecord& record, std::string& error);
  // The picture of a record in the named module `module`; nothing made, with why in `error`,
  // when the module holds no picture it takes.
  TextureRef ModuleTexture(const res::Module& module, const ResourceDataRecord& record,
                           std::string& error);
  // Where a picture's bytes are, or why there are none it takes, and whether that refusal is
  // kept (a module is read once; a file is looked at again when it is asked for again).
  struct PictureFound {
    std::optional<PictureBytes> bytes;
    std::string why;
    bool keepRefusal = true;
  };
  // The store's picture under `key`, named `name` in its lines, added from what `find` answers the
  // first time; null when it is refused, the refusal in `error` unless `standsIn` (the record's
  // own bytes stand in for it).
  std::shared_ptr<ProjectPicture> HeldPicture(const LinkKey& key, std::string name, bool standsIn,
                                              const std::function<PictureFound()>& find,
                                              std::string& error);
  // The texture of HeldPicture's picture, which becomes the asking slide's.
  TextureRef StoredPicture(const LinkKey& key, std::string name, bool standsIn,
                           const std::function<PictureFound()>& find, std::string& error);
  // Where the picture of a record in a named module, and the picture file a record names, are.
  static PictureFound FindModulePicture(const res::Module& module,
                                        const ResourceDataRecord& record);
  static PictureFound FindPictureFile(const ResourceDataRecord& record);

  std::map<int, ComRef<gfx::Texture>> builtinTextures_;
  std::map<uint32_t, TextureRef> ownTextures_;  // the player's own pictures, by record id
  std::map<std::pair<zkw_string, uint32_t>, TextureRef> namedModuleTextures_;
  std::map<zkw_string, const res::Module*> modules_;
  PictureStore pictures_;
  // Module resources refused as pictures, and why.
  std::map<LinkKey, std::string> refusedPictures_;
  bool deviceComing_ = false;
  // Read by the reading thread only, one mesh after another.
  InflatedMeshBudget meshInflation_;
  // What the pictures left of the last ShowSlides' `ahead` bytes.
  size_t picturesLeft_ = 0;
  // Last: its thread, which reads for this cache, ends first.
  MeshReading meshReading_;
};
