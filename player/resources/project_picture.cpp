#include "player/resources/project_picture.h"

#include <algorithm>
#include <utility>

#include "platform/gfx/device.h"
#include "platform/gfx/image/dds_reader.h"
#include "platform/gfx/image/level_buffers.h"
#include "platform/gfx/image/level_io.h"
#include "platform/gfx/texture.h"
#include "player/device/device_values.h"
#include "player/resources/file_writes.h"
#include "player/resources/picture_textures.h"

namespace {

// The bytes read for a header: any header of a photo's JPEG or PNG lies within them, unless large
// metadata comes first (then every byte is read). From 16 KiB on, the size bounds of a header
// read alone are those of the whole file.
constexpr size_t kHeadBytes = size_t(64) << 10;

PreparedPicture DecodeBytes(const PictureBytes& bytes, const std::atomic<bool>* stop = nullptr) {
  std::vector<uint8_t> buffer;
  return PreparePictureBytes(bytes.All(buffer, stop), stop);
}

// The format of the texture that PreparePictureBytes makes of a decoded picture (a DDS picture
// keeps its own): 32 bits, with or without alpha.
gfx::Format TextureFormatOf(const gfx::image::PictureInfo& info) {
  return info.hasAlpha ? gfx::Format::A8R8G8B8 : gfx::Format::X8R8G8B8;
}

}  // namespace

ProjectPicture::ProjectPicture(const FileDataRecord& record, std::string name, StorageLender lender)
    : ProjectPicture(PictureBytes(record), std::move(name), std::move(lender)) {}

ProjectPicture::ProjectPicture(PictureBytes bytes, std::string name, StorageLender lender)
    : bytes_(std::move(bytes)), name_(std::move(name)), lender_(std::move(lender)) {
  std::vector<uint8_t> buffer;
  std::span<const uint8_t> head = bytes_.Head(kHeadBytes, buffer);
  if (const auto dds = gfx::image::ReadDdsHeader(head)) {
    header_ = Header{dds->width, dds->height, dds->format};
    return;
  }
  auto info = gfx::image::ReadPictureHeader(head);
  if (!info && head.size() < bytes_.Size())
    info = gfx::image::ReadPictureHeader(bytes_.All(buffer));
  if (info) header_ = Header{info->width, info->height, TextureFormatOf(*info)};
}

ProjectPicture::~ProjectPicture() {
  // A decoding in work reads the bytes, which may go with this picture.
  DropLoad();
  if (dropped_.job) dropped_.loader->Finish(*dropped_.job);
  Release();
  // An object may keep the texture: it has no one to fill it any more.
  if (ref_.texture) ref_.texture->SetFiller(nullptr);
}

TextureRef ProjectPicture::Texture(std::string* error) {
  gfx::Device* device = CurrentDevice();
  if (made_ || device == nullptr) return made_ ? ref_ : CreateTextureFromBytes({});
  made_ = true;
  if (header_) {
    const gfx::Format format = header_->format;
    gfx::Texture* texture = nullptr;
    // The texture D3DX makes of the picture, as CreateTextureFromBytes makes it.
    if (gfx::Succeeded(device->CreateTexture(
            D3DXTextureSide(D3DX_DEFAULT, header_->width, gfx::kMaxTextureSize),
            D3DXTextureSide(D3DX_DEFAULT, header_->height, gfx::kMaxTextureSize), 1, 0, format,
            gfx::Pool::Managed, &texture))) {
      ref_.texture = ComRef<gfx::Texture>(texture);
      ref_.width = header_->width;
      ref_.height = header_->height;
      ref_.aspect = float(ref_.height) / float(ref_.width);
    }
  }
  if (!ref_.texture) {
    std::vector<uint8_t> buffer;
    std::string why;
    ref_ = CreateTextureFromBytes(bytes_.All(buffer), &why);
    leftOut_ = !ref_.texture;
    if (error != nullptr) {
      *error = why;
    } else if (!ref_.texture && !why.empty()) {
      ReportPictureLeftOut(name_, why);
    }
  }
  if (ref_.texture) {
    ref_.texture->SetFiller(
        [picture = weak_from_this()](gfx::Texture& texture, gfx::Texture::Use use) {
          const auto self = picture.lock();
          return self == nullptr || self->Fill(texture, use);
        });
    // A picture decoded to be known holds nothing either until it is needed.
    ref_.texture->ReleaseLevels();
  }
  return ref_;
}

void ProjectPicture::Load(PictureLoader& loader) {
  loader_ = &loader;
  if (HoldsStorage() || pending_.job) return;
  pending_ = {&loader, loader.Queue([bytes = bytes_](const std::atomic<bool>& stop) {
                return DecodeBytes(bytes, &stop);
              })};
}

size_t ProjectPicture::WriteSome(size_t bytes) {
  if (!ref_.texture) return 0;
  if (!decoded_) {
    if (ref_.texture->HasStorage() || !pending_.job) return 0;
    std::optional<PictureLoader::Result> result = pending_.loader->TakeIfEnded(*pending_.job);
    if (!result) return 0;
    pending_ = {};
    if (!result->done || !TakePixels(*ref_.texture.Get(), std::move(result->prepared))) return 0;
  }
  return WriteTaken(*ref_.texture.Get(), bytes);
}

bool ProjectPicture::Ready() const {
  if (leftOut_ || (made_ && !ref_.texture)) return true;
  return ref_.texture && ref_.texture->Written() && !decoded_;
}

void ProjectPicture::WriteNow() {
  if (!ref_.texture || Ready()) return;
  ref_.texture->DefineUnwrittenLevels(gfx::Texture::Use::Read);
}

size_t ProjectPicture::Bytes() const {
  if (!header_) {
    if (!ref_.texture) return 0;
    const gfx::TextureFormatInfo& info = ref_.texture->FormatInfo();
    return size_t(info.Pitch(ref_.texture->Width())) * info.Rows(ref_.texture->Height());
  }
  const gfx::TextureFormatInfo& info = gfx::TextureFormatInfo::Of(header_->format);
  return size_t(info.Pitch(D3DXTextureSide(D3DX_DEFAULT, header_->width, gfx::kMaxTextureSize))) *
         info.Rows(D3DXTextureSide(D3DX_DEFAULT, header_->height, gfx::kMaxTextureSize));
}

void ProjectPicture::DecodeFirst() {
  if (pending_.job) pending_.loader->Prefer(*pending_.job);
}

void ProjectPicture::DropLoad() {
  if (decoded_) {
    // A picture written in part is of no use.
    GiveBackLevels(*decoded_);
    decoded_.reset();
    if (ref_.texture) ref_.texture->ReleaseLevels();
  }
  if (!pending_.job) return;
  // One still in work reads the bytes until it ends; the loader runs one job at a time, so any
  // load dropped before it has ended.
  if (pending_.loader->Cancel(*pending_.job)) dropped_ = pending_;
  pending_ = {};
}

void ProjectPicture::Release() {
  DropLoad();
  if (ref_.texture) ref_.texture->ReleaseLevels();
}

size_t ProjectPicture::ResidentBytes() const {
  return HoldsStorage() || pending_.job || decoded_ ? Bytes() : 0;
}

bool ProjectPicture::Fill(gfx::Texture& texture, gfx::Texture::Use use) {
  const bool draw = use == gfx::Texture::Use::Sample;
  // A draw writes what the frame has left of its writes, and draws the picture once it is whole.
  const auto writeForTheUse = [&] {
    if (!draw) {
      WriteTaken(texture, SIZE_MAX);
      return true;
    }
    FileWrites::Take(WriteTaken(texture, FileWrites::Left()));
    return !decoded_;
  };
  if (decoded_) return writeForTheUse();
  // A draw leaves the decoding to the loader and draws the picture once it is decoded.
  if (draw && !pending_.job && loader_ != nullptr) Load(*loader_);
  if (pending_.job) {
    std::optional<PictureLoader::Result> result;
    if (draw) {
      result = pending_.loader->TakeIfEnded(*pending_.job);
      if (!result) return false;
    } else {
      result = pending_.loader->Take(*pending_.job);
    }
    pending_ = {};
    if (result->done) {
      if (!TakePixels(texture, std::move(result->prepared))) return true;
      return writeForTheUse();
    }
    if (result->decode) {
      const std::atomic<bool> never{false};
      Write(texture, result->decode(never));
      return true;
    }
  }
  Write(texture, DecodeBytes(bytes_));
  return true;
}

void ProjectPicture::Write(gfx::Texture& texture, PreparedPicture prepared) {
  if (TakePixels(texture, std::move(prepared))) WriteTaken(texture, SIZE_MAX);
}

bool ProjectPicture::TakePixels(gfx::Texture& texture, PreparedPicture prepared) {
  const gfx::TextureFormatInfo& info = texture.FormatInfo();
  const bool fits = gfx::Succeeded(prepared.result) && prepared.levels.size() == 1 &&
                    prepared.format == texture.GetFormat() && prepared.width == texture.Width() &&
                    prepared.height == texture.Height() &&
                    prepared.levels.front().size() >=
                        size_t(info.Pitch(texture.Width())) * info.Rows(texture.Height());
  if (fits) {
    rowsWritten_ = 0;
    decoded_ = std::move(prepared);
    return true;
  }
  GiveBackLevels(prepared);
  LeaveOut(prepared.error.empty() ? "its pixels are not what its header says" : prepared.error);
  return false;
}

void ProjectPicture::LeaveOut(const std::string& why) {
  leftOut_ = true;
  ReportPictureLeftOut(name_, why);
}

size_t ProjectPicture::WriteTaken(gfx::Texture& texture, size_t bytes) {
  const std::vector<uint8_t>& level = decoded_->levels.front();
  const uint32_t height = texture.Height();
  const uint32_t pitch = texture.FormatInfo().Pitch(texture.Width());
  const size_t wholeBytes = size_t(pitch) * texture.FormatInfo().Rows(height);
  const uint32_t rows =
      texture.WritesRows()
          ? uint32_t(std::min<size_t>(bytes / pitch, size_t(height - rowsWritten_)))
          : (bytes >= wholeBytes || bytes == FileWrites::kAFrame ? height : 0);
  if (rows == 0) return 0;
  // Into the memory of a picture written before, rather than new memory the driver clears.
  if (rowsWritten_ == 0 && lender_) lender_(texture);
  // Else new storage, cleared by the driver here: from the memory of a kept decoding buffer,
  // given back just now. Written a piece at a time, it waits a frame or a few for a buffer still
  // being written for it, rather than be cleared in memory the system has held back.
  if (rowsWritten_ == 0 && !texture.HasStorage()) {
    if (bytes != SIZE_MAX && gfx::image::KeptBufferComing(wholeBytes)) return 0;
    gfx::image::FreeKeptBufferFor(wholeBytes);
  } else if (rowsWritten_ == 0) {
    // The buffer kept for new storage would stay held beside the next picture decoded.
    gfx::image::DropKeptBufferFor(wholeBytes);
  }
  bool written = false;
  if (texture.WritesRows()) {
    written = gfx::Succeeded(texture.WriteRows(0, rowsWritten_, rows,
                                               level.data() + size_t(rowsWritten_) * pitch, pitch));
    rowsWritten_ += rows;
  } else {
    written = gfx::Succeeded(gfx::image::StoreLevel(&texture, 0, level));
    rowsWritten_ = height;
  }
  if (!written) {
    // What the lent storage held is not this picture's.
    texture.ReleaseLevels();
    rowsWritten_ = height;
    LeaveOut("its pixels are not what its header says");
  }
  if (rowsWritten_ >= height) {
    GiveBackLevels(*decoded_);
    decoded_.reset();
  }
  return texture.WritesRows() ? size_t(rows) * pitch : wholeBytes;
}
