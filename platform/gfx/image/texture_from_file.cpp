// Textures from picture files with D3DX's rules for size, levels, format and filtering.
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

#include "core/archive/data_records.h"
#include "core/archive/file_region.h"
#include "platform/gfx/image/d3dx_texture.h"
#include "platform/gfx/image/dds_reader.h"
#include "platform/gfx/image/level_buffers.h"
#include "platform/gfx/image/level_io.h"
#include "platform/gfx/image/level_rows.h"
#include "platform/gfx/image/picture_decoder.h"
#include "platform/gfx/image/resample.h"
#include "platform/gfx/image/rows_ahead.h"
#include "platform/gfx/texture_format.h"
#include "platform/sys/background_work.h"
#include "platform/sys/file_paths.h"

using namespace gfx;
using namespace gfx::image;

namespace {

// What a file gave: a DDS picture in its own format, or a picture being decoded.
struct Source {
  D3DXIMAGE_INFO info;
  // ReadSource fills either this or the picture, never both; the level loop chooses its path by
  // which one is there.
  std::optional<DdsView> dds;
  std::unique_ptr<PictureRows> picture;
};

std::optional<Source> ReadSource(std::span<const uint8_t> bytes, std::string* error) {
  Source s;
  if (LooksLikeDds(bytes)) {
    s.dds = ViewDds(bytes, error);
    if (!s.dds) return std::nullopt;
    s.info.Width = s.dds->width;
    s.info.Height = s.dds->height;
    s.info.MipLevels = uint32_t(s.dds->levels.size());
    s.info.Format = s.dds->format;
    s.info.ImageFileFormat = D3DXIMAGE_FILEFORMAT::DDS;
    return s;
  }
  s.picture = OpenPicture(bytes, error);
  if (!s.picture) return std::nullopt;
  const PictureInfo& picture = s.picture->Info();
  s.info.Width = picture.width;
  s.info.Height = picture.height;
  // A decoded picture has no texture format of its own. This one is what the caller gets when it
  // leaves the format to the file, and alpha decides it.
  s.info.Format = picture.hasAlpha ? Format::A8R8G8B8 : Format::X8R8G8B8;
  s.info.ImageFileFormat = picture.fileFormat;
  return s;
}

// The rows of a stored level; none once `stopped` says so.
RowReader LevelRows(LevelReader& reader, const std::function<bool()>& stopped) {
  // Holds the reader and the stop test by reference, so both must outlive the returned function. A
  // false from it makes the resampling fail, which is how a stop gets out of the loop.
  return [&reader, &stopped](Color4* row) {
    if (stopped()) return false;
    reader.Next(row);
    return true;
  };
}

// The smallest power of two not below `v`: 300 gives 512, 256 stays 256, and 0 gives 1.
uint32_t PowerOfTwo(uint32_t v) {
  uint32_t p = 1;
  while (p < v)
    p <<= 1;
  return p;
}

// The longer side sets the count, halved and rounded down until it is 1: 256 x 64 gives 9 levels,
// and so does 300 x 200 (300, 150, 75, 37, 18, 9, 4, 2, 1).
uint32_t FullChain(uint32_t width, uint32_t height) {
  uint32_t levels = 1;
  for (uint32_t size = std::max(width, height); size > 1; size /= 2)
    ++levels;
  return levels;
}

// A level of transparent black.
std::vector<uint8_t> TransparentLevel(Format format, uint32_t width, uint32_t height) {
  // Goes through the encoder instead of filling with zero bytes, because zeros do not mean
  // transparent black in every format: a DXT1 block of zeros is opaque black.
  LevelEncoder encoder(format, width, height);
  const std::vector<Color4> black(width);
  for (uint32_t y = 0; y < height; ++y)
    encoder.Write(y, black.data());
  return encoder.Take();
}

// A DDS level in the texture's own format placed in the top-left corner of a larger or
// smaller level, the rest transparent black: filter NONE without a format change.
std::vector<uint8_t> PlaceInCorner(Format format, std::span<const uint8_t> source,
                                   uint32_t sourceWidth, uint32_t sourceHeight, uint32_t width,
                                   uint32_t height) {
  const TextureFormatInfo info = TextureFormatInfo::Of(format);
  std::vector<uint8_t> out = TransparentLevel(format, width, height);
  // Copies rows as they are stored, without decoding them, so source and target must share the
  // format and the source rows must lie exactly one pitch apart. With 4-byte pixels, a 64 wide
  // source in a 128 wide level copies 256 bytes into each 512-byte row; the rest stays
  // transparent.
  const uint32_t sourcePitch = info.Pitch(sourceWidth), pitch = info.Pitch(width);
  const uint32_t rowBytes = std::min(sourcePitch, pitch);
  const uint32_t rows = std::min(info.Rows(sourceHeight), info.Rows(height));
  for (uint32_t y = 0; y < rows; ++y)
    std::copy_n(&source[size_t(y) * sourcePitch], rowBytes, &out[size_t(y) * pitch]);
  return out;
}

}  // namespace

bool StartsTexturePicture(std::span<const uint8_t> head, std::string* error) {
  // A DDS head is accepted by its look alone and leaves `error` untouched; other heads are judged,
  // and refused with a reason, by StartsPicture.
  return LooksLikeDds(head) || StartsPicture(head, error);
}

// Picks the side first and caps it after: a 300 wide picture with a request of 0 becomes 512, or
// 256 where the maximum is 256. The maximum is raised to at least 1 because std::clamp needs its
// bounds in order.
uint32_t D3DXTextureSide(uint32_t requested, uint32_t picture, uint32_t maximum) {
  uint32_t size = requested;
  if (requested == 0 || requested == D3DX_DEFAULT)
    size = PowerOfTwo(picture);
  else if (requested == D3DX_DEFAULT_NONPOW2 || requested == D3DX_FROM_FILE)
    size = picture;
  return std::clamp(size, 1u, std::max(maximum, 1u));
}

// Does all that needs no device, so it can run away from the device's thread: reads the source,
// settles size, level count and format, then encodes the levels one by one, largest first. A level
// comes from the file where the file has it, otherwise from the level made just before.
PreparedPicture D3DXPreparePictureInMemory(std::span<const uint8_t> bytes, uint32_t width,
                                           uint32_t height, uint32_t mipLevels, Format format,
                                           uint32_t filter, uint32_t mipFilter, uint32_t colorKey,
                                           uint32_t maxWidth, uint32_t maxHeight,
                                           const std::atomic<bool>* stop) {
  // Asked at each row: work beside the frames yields to them there too.
  const std::function<bool()> stopped = [stop] {
    sys::YieldToFrames();
    // Relaxed order is enough, as the flag guards no other data. A null `stop` means the work runs
    // to its end.
    return stop != nullptr && stop->load(std::memory_order_relaxed);
  };
  PreparedPicture prepared;
  // Set before anything can fail, so the early returns need not set it; kOk is given only after
  // the last level.
  prepared.result = D3DXERR_INVALIDDATA;
  if (bytes.empty()) {
    prepared.error = "no picture data";
    return prepared;
  }
  auto source = ReadSource(bytes, &prepared.error);
  if (!source) return prepared;
  prepared.info = source->info;
  // From here the caller can learn the picture's size and format even if the conversion is
  // refused; only pixels that cannot be read take this back.
  prepared.described = true;

  const uint32_t w = D3DXTextureSide(width, source->info.Width, maxWidth);
  const uint32_t h = D3DXTextureSide(height, source->info.Height, maxHeight);
  const uint32_t full = FullChain(w, h);
  uint32_t levels = mipLevels;
  // However many levels are asked for, the chain ends at 1 x 1: a 256 x 64 texture asked for 12
  // gets 9.
  if (levels == 0 || levels == D3DX_DEFAULT)
    levels = full;
  else if (levels == D3DX_FROM_FILE)
    levels = std::min(source->info.MipLevels, full);
  levels = std::min(levels, full);

  if (format == Format::Unknown || uint32_t(format) == D3DX_FROM_FILE) format = source->info.Format;
  // Comes after the file's format has been filled in, so a 24-bit DDS file is widened to 32 bits
  // just like a 24-bit request.
  if (format == Format::R8G8B8) format = Format::X8R8G8B8;
  if (!IsConvertible(format) || IsBumpFormat(format) != IsBumpFormat(source->info.Format)) {
    prepared.result = kNotAvailable;
    prepared.error = "its format cannot be converted to the texture's";
    return prepared;
  }
  prepared.width = w;
  prepared.height = h;
  prepared.format = format;
  // Kept so that D3DXCreateTextureFromPrepared can tell whether the sizes were capped for the
  // device it is given.
  prepared.maxWidth = maxWidth;
  prepared.maxHeight = maxHeight;

  const TextureFormatInfo formatInfo = TextureFormatInfo::Of(format);
  for (uint32_t level = 0; level < levels; ++level) {
    // The shorter side reaches 0 first and is held at 1: level 7 of 256 x 64 is 2 x 1.
    const uint32_t lw = std::max(1u, w >> level), lh = std::max(1u, h >> level);
    // Hides the parameter of the same name: inside the loop this is the level being made, and it
    // stays empty if making it fails.
    std::optional<std::vector<uint8_t>> bytes;
    const DdsView* dds = source->dds ? &*source->dds : nullptr;
    if (dds && level < dds->levels.size()) {
      // The file's own level: copied when nothing changes, else converted and filtered.
      const uint32_t sw = std::max(1u, dds->width >> level),
                     sh = std::max(1u, dds->height >> level);
      // A colour key rules out copying stored bytes even in the same format, since pixels have to
      // be decoded to be compared with it.
      const bool sameFormat = dds->format == format && colorKey == 0;
      if (sameFormat && sw == lw && sh == lh) {
        bytes.emplace(dds->levels[level].begin(), dds->levels[level].end());
      } else if (sameFormat && (filter & 0xFF) == D3DX_FILTER_NONE) {
        bytes = PlaceInCorner(format, dds->levels[level], sw, sh, lw, lh);
      } else {
        LevelReader reader(dds->format, dds->levels[level].data(),
                           TextureFormatInfo::Of(dds->format).Pitch(sw), sw, sh);
        bytes =
            ResampleToLevel(LevelRows(reader, stopped), sw, sh, colorKey, format, lw, lh, filter);
      }
    } else if (level == 0) {
      PictureRows& picture = *source->picture;
      const uint32_t pw = picture.Info().width, ph = picture.Info().height;
      // A large picture's rows are decoded on a thread of their own, a few ahead of the levels
      // made of them; where no thread can be started, on this one.
      std::optional<RowsDecodedAhead> ahead;
      // A 1024 x 1024 picture just reaches the bound. `ahead` lives only in this branch, so its
      // thread has ended by the time the picture's Error() is read below.
      if (uint64_t(pw) * ph >= kRowsAheadPixels) {
        try {
          ahead.emplace(picture, stopped);
        } catch (const std::system_error&) {
        }
      }
      // With a decoding thread the rows lie in its blocks, and this buffer is left empty.
      std::vector<uint32_t> argb(ahead ? 0 : pw);
      const RowReader read = [&](Color4* row) {
        // Asked on this thread as well as on the decoding one, so both yield to the frames and
        // both notice a stop.
        if (stopped()) return false;
        const uint32_t* words = ahead                       ? ahead->Next()
                                : picture.Read(argb.data()) ? argb.data()
                                                            : nullptr;
        if (words == nullptr) return false;
        // Treats the row as an A8R8G8B8 level one pixel high, hence a new reader for each row and
        // a pitch of four bytes a pixel.
        LevelReader(Format::A8R8G8B8, reinterpret_cast<const uint8_t*>(words), pw * 4, pw, 1)
            .Next(row);
        return true;
      };
      bytes = ResampleToLevel(read, pw, ph, colorKey, format, lw, lh, filter);
    } else if ((mipFilter & 0xFF) == D3DX_FILTER_NONE) {
      bytes = TransparentLevel(format, lw, lh);
    } else {
      const uint32_t pw = std::max(1u, w >> (level - 1)), ph = std::max(1u, h >> (level - 1));
      // Reads the previous level back in its encoded form, so what the format lost there carries
      // on into this one. The pointer stays good because `levels` grows only after this level is
      // finished.
      LevelReader reader(format, prepared.levels.back().data(), formatInfo.Pitch(pw), pw, ph);
      // The colour key is 0 here: it was already applied when the level above was made from the
      // file.
      bytes = ResampleToLevel(LevelRows(reader, stopped), pw, ph, 0, format, lw, lh,
                              MipLevelFilter(mipFilter));
    }
    // A stop arrives here too, looking like a failed read. A caller that raised the flag has to go
    // by the flag, not by the error text.
    if (!bytes) {
      // A picture found damaged while decoding goes out without its description.
      prepared.described = false;
      // No partial chain goes out: the levels already made are dropped.
      prepared.levels.clear();
      prepared.error = source->picture && !source->picture->Error().empty()
                           ? source->picture->Error()
                           : "its pixels are damaged";
      return prepared;
    }
    prepared.levels.push_back(std::move(*bytes));
  }
  prepared.result = kOk;
  return prepared;
}

// Uploads the prepared levels and consumes them on the way. `*out` is set only once every level is
// stored; until then the ComPtr owns the texture, so a failure halfway releases it.
HResult D3DXCreateTextureFromPrepared(Device* device, PreparedPicture&& prepared, uint32_t usage,
                                      Pool pool, D3DXIMAGE_INFO* info, Texture** out) {
  if (!out) return kInvalidCall;
  *out = nullptr;
  if (!device) return kInvalidCall;
  auto result = [&](HResult hr) {
    // The description is handed over on failure too, provided the preparation still vouches for
    // it.
    if (info && prepared.described) *info = prepared.info;
    return hr;
  };
  if (Failed(prepared.result)) return result(prepared.result);
  Caps caps;
  if (Failed(device->GetDeviceCaps(&caps))) return kInvalidCall;
  // Sizes capped for another device's largest texture would differ from this one's.
  if (caps.maxTextureWidth != prepared.maxWidth || caps.maxTextureHeight != prepared.maxHeight)
    return kInvalidCall;
  ComPtr<Texture> texture;
  if (const HResult hr =
          device->CreateTexture(prepared.width, prepared.height, uint32_t(prepared.levels.size()),
                                usage, prepared.format, pool, texture.Put());
      Failed(hr))
    return result(hr);
  for (uint32_t level = 0; level < prepared.levels.size(); ++level) {
    // Levels go up in the order they were prepared, so the index here is the mip level.
    if (const HResult hr = StoreLevel(texture.Get(), level, prepared.levels[level]); Failed(hr))
      return result(hr);
    ReleaseLevelBuffer(std::move(prepared.levels[level]));  // released as soon as uploaded
  }
  *out = texture.Detach();
  return result(kOk);
}

HResult D3DXCreateTextureFromFileInMemoryEx(Device* device, const void* data, uint32_t size,
                                            uint32_t width, uint32_t height, uint32_t mipLevels,
                                            uint32_t usage, Format format, Pool pool,
                                            uint32_t filter, uint32_t mipFilter, uint32_t colorKey,
                                            D3DXIMAGE_INFO* info, Texture** out,
                                            std::string* error) {
  if (!out) return kInvalidCall;
  *out = nullptr;
  if (!device || !data || size == 0) return kInvalidCall;
  Caps caps;
  if (Failed(device->GetDeviceCaps(&caps))) return kInvalidCall;
  // The limits come from the same device that creates the texture, so the comparison of maxima in
  // D3DXCreateTextureFromPrepared holds.
  PreparedPicture prepared = D3DXPreparePictureInMemory(
      {static_cast<const uint8_t*>(data), size}, width, height, mipLevels, format, filter,
      mipFilter, colorKey, caps.maxTextureWidth, caps.maxTextureHeight);
  // Copied before `prepared` is moved from. A failure at the device later adds no text to it.
  if (error) *error = prepared.error;
  return D3DXCreateTextureFromPrepared(device, std::move(prepared), usage, pool, info, out);
}

// Checks go from cheap to costly: the size, then the first bytes, then the whole file. Only a file
// that passes the first two is read in full.
HResult D3DXCreateTextureFromFileExW(Device* device, const std::filesystem::path& path,
                                     uint32_t width, uint32_t height, uint32_t mipLevels,
                                     uint32_t usage, Format format, Pool pool, uint32_t filter,
                                     uint32_t mipFilter, uint32_t colorKey, D3DXIMAGE_INFO* info,
                                     Texture** out, std::string* error) {
  if (!out) return kInvalidCall;
  *out = nullptr;
  // A file that cannot be opened says why; one larger than any picture the player takes is
  // refused by its size, unread, and one whose first bytes start no picture the player decodes
  // having read those alone.
  std::string why;
  const FileRegion file = FileRegion::WholeFile(path, &why);
  if (why.empty() && file.Size() > kMaxPictureBytes)
    why = sys::SizePastBound(file.Size(), kMaxPictureBytes);
  if (why.empty() && file.Empty()) why = "the file is empty";
  if (!why.empty()) {
    if (error) *error = std::move(why);
    return D3DXERR_INVALIDDATA;
  }
  // The minimum is taken in 64 bits before narrowing, so a short file gets a buffer of its own
  // size and a long one only the head.
  std::vector<uint8_t> head(size_t(std::min<uint64_t>(file.Size(), kPictureHeadBytes)));
  // Cut to what was really read, so that the format test never looks at bytes the file did not
  // give.
  head.resize(file.Read(0, head.data(), head.size()));
  if (head.empty()) {
    if (error) *error = "the file cannot be read";
    return D3DXERR_INVALIDDATA;
  }
  if (!StartsTexturePicture(head, error)) return D3DXERR_INVALIDDATA;
  const auto bytes = file.ReadAll();
  if (!bytes) {
    if (error) *error = "the file cannot be read to its end";
    return D3DXERR_INVALIDDATA;
  }
  // The size bound checked above is what lets the byte count narrow to 32 bits.
  return D3DXCreateTextureFromFileInMemoryEx(device, bytes->data(), uint32_t(bytes->size()), width,
                                             height, mipLevels, usage, format, pool, filter,
                                             mipFilter, colorKey, info, out, error);
}
