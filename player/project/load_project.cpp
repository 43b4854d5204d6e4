#include "player/project/load_project.h"

#include <new>
#include <string>

#include "core/archive/ds_iof_r.h"
#include "core/archive/resource_buffer.h"
#include "core/ds_error.h"
#include "core/startup/thread_slots.h"
#include "core/text_helpers.h"
#include "player/document/doc_res_manager.h"
#include "player/music/ds_audio_file.h"
#include "player/scene/ds_slide_container.h"
#include "player/scene/ds_slide_show_light.h"

namespace {

constexpr char16_t kNotSupported[] = u"Cannot open file: Format is not supported.";
constexpr char16_t kOutdated[] =
    u"Cannot open file: Outdated file format.\nPlease resave the project file with Vornique 3.4.21";
constexpr char16_t kDamaged[] = u"Cannot open file: Wrong file format.";
constexpr char16_t kProjectSignaturePrefix[] = u"ZRT v ";

// The scene root and the document, the signature and header word already read. The new
// document is current while the root is read, since the objects read register with it.
// `source` names the project in errors.
std::unique_ptr<DS_SlideShow_Light> ReadProjectRecords(ResourceBuffer& buffer,
                                                       const std::string& source) {
  DS_IOF_Archive archive(std::make_unique<DS_IOF_R<ResourceBuffer>>(&buffer));
  DocumentTlsSlot::Install(std::make_unique<DS_DocResManager>());
  std::unique_ptr<DS_SlideShow_Light> root;
  try {
    root = ReadSlideShow(archive);
    ReadDocResManager(archive, *DocumentTlsSlot::Get());
    if (archive.Failed())
      throw DS_Error(DS_ErrorCode::DamagedFile, kDamaged, archive.io().FailureReason(), source);
  } catch (const std::bad_alloc&) {
    // What was read goes first: the error's own text needs memory.
    root.reset();
    DocumentTlsSlot::Reset();
    throw DS_Error(DS_ErrorCode::OutOfMemory, u"", "memory ran out while its records were read",
                   source);
  } catch (...) {
    root.reset();
    DocumentTlsSlot::Reset();
    throw;
  }
  return root;
}

}  // namespace

std::string ProjectSourceName(const std::filesystem::path& path) {
  return QuoteForLog(FromUtf8(path.string()), kLongestPathInALine);
}

std::unique_ptr<DS_SlideShow_Light> LoadProject(const std::filesystem::path& path) {
  const std::string source = ProjectSourceName(path);
  ResourceBuffer buffer;
  if (!buffer.Open(path))
    throw DS_Error(DS_ErrorCode::CannotOpenFile, u"", buffer.FailureReason(), source);
  if (GetLowerExtension(FromUtf8(path.string())) == u".vqe") {
    throw DS_Error(DS_ErrorCode::FormatNotSupported, kNotSupported,
                   "files named \".vqe\" in any case are not read", source);
  }
  zkw_string signature;
  buffer.ReadWideString(signature);
  // A project of any version starts with its signature, "ZRT v " and its version; a file that
  // does not (a picture, a text, an empty file) is no project, and its bytes are not quoted.
  if (buffer.Failed() || signature.rfind(kProjectSignaturePrefix, 0) != 0)
    throw DS_Error(DS_ErrorCode::NotAProject, kDamaged, "it is not a project file", source);
  if (signature != kProjectSignature) {
    throw DS_Error(
        DS_ErrorCode::OutdatedFormat, kOutdated,
        "the signature is " + QuoteForLog(signature) + ", not " + QuoteForLog(kProjectSignature),
        source);
  }
  uint32_t headerWord = 0;
  buffer.ReadDword(headerWord);
  return ReadProjectRecords(buffer, source);
}

std::unique_ptr<DS_SlideShow_Light> LoadProjectFromMemory(std::span<const uint8_t> bytes) {
  ResourceBuffer buffer;
  buffer.SetMemory(bytes.data(), bytes.size());
  zkw_string signature;
  buffer.ReadWideString(signature);
  uint32_t headerWord = 0;
  buffer.ReadDword(headerWord);
  return ReadProjectRecords(buffer, "a project in memory");
}

std::unique_ptr<DS_SlideShow_Light> ReadSlideShow(DS_IOF_Archive& archive) {
  const uint32_t version = ReadBaseHeader(archive);
  auto root = std::make_unique<DS_SlideShow_Light>();
  ReadSlides(archive, root->slides);
  uint32_t tracks = 0;
  archive.io().ReadDword(tracks);
  // An empty name and file record and a version: the least a track record takes.
  constexpr uint64_t kMinTrackBytes = 20;
  if (!archive.io().CountFits(tracks, kMinTrackBytes)) {
    tracks = 0;
  }
  for (uint32_t i = 0; i < tracks && !archive.Failed(); ++i)
    root->playlist.emplace_back(ReadAudioFile(archive));
  if (version >= 2) archive.io().ReadInt32(root->setting.RawValue());
  return root;
}

std::unique_ptr<DS_AudioFile> ReadAudioFile(DS_IOF_Archive& archive) {
  const uint32_t version = ReadBaseHeader(archive);
  auto track = std::make_unique<DS_AudioFile>();
  track->ReadBody(archive, version);
  return track;
}

void ReadDocResManager(DS_IOF_Archive& archive, DS_DocResManager& document) {
  document.Read(archive, ReadBaseHeader(archive));
}
