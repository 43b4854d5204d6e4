#include <vorbis/vorbisfile.h>

#include <climits>

#include "platform/audio/pcm_decoder.h"

namespace audio {
namespace {

size_t ReadOgg(void* into, size_t size, size_t count, void* source) {
  return SDL_RWread(static_cast<SDL_RWops*>(source), into, size, count);
}

int SeekOgg(void* source, ogg_int64_t offset, int whence) {
  // The seek origins of SDL and of the C library have the same values.
  return SDL_RWseek(static_cast<SDL_RWops*>(source), offset, whence) < 0 ? -1 : 0;
}

long TellOgg(void* source) {
  return long(SDL_RWtell(static_cast<SDL_RWops*>(source)));
}

// Reads in a row that give nothing (holes in the data), after which the stream is taken to be
// stuck.
constexpr int kMaxEmptyOggReads = 64;

// Ogg Vorbis decoded by libvorbisfile into 16-bit samples. It decodes every packet there is: the
// length the last page's granule position states does not end the sound. Each link of a chained
// stream keeps its own rate and channels.
class VorbisDecoder final : public PcmDecoder {
 public:
  explicit VorbisDecoder(RwPtr source) : source_(std::move(source)) {}
  ~VorbisDecoder() override {
    if (open_) ov_clear(&file_);
  }
  VorbisDecoder(const VorbisDecoder&) = delete;
  VorbisDecoder& operator=(const VorbisDecoder&) = delete;

  bool Open() {
    const ov_callbacks callbacks{ReadOgg, SeekOgg, nullptr, TellOgg};
    open_ = ov_open_callbacks(source_.get(), &file_, nullptr, 0, callbacks) == 0;
    return open_ && FormOf(-1);
  }

  size_t Read(std::span<uint8_t> out) override {
    const int want = int(std::min<size_t>(out.size() - out.size() % form_.FrameBytes(), INT_MAX));
    for (int empty = 0; !ended_ && empty < kMaxEmptyOggReads; ++empty) {
      int link = 0;
      const long got = ov_read(&file_, reinterpret_cast<char*>(out.data()), want, 0, 2, 1, &link);
      if (got == OV_HOLE) continue;
      if (got <= 0 || !FormOf(link)) break;  // the end, or data it cannot decode
      return size_t(got);
    }
    ended_ = true;
    return 0;
  }

  PcmForm Form() const override { return form_; }

  // From the granule positions of the last pages of each link.
  double StatedSeconds() const override {
    const double seconds = ov_time_total(const_cast<OggVorbis_File*>(&file_), -1);
    return seconds > 0.0 ? seconds : 0.0;
  }

 private:
  bool FormOf(int link) {
    const vorbis_info* info = ov_info(&file_, link);
    if (!info || info->rate <= 0 || info->rate > INT32_MAX) return false;
    form_ = {AUDIO_S16LSB, info->channels, int(info->rate)};
    return true;
  }

  RwPtr source_;
  OggVorbis_File file_{};
  bool open_ = false;
  PcmForm form_;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<PcmDecoder> OpenVorbis(RwPtr source) {
  if (!source) return nullptr;
  auto decoder = std::make_unique<VorbisDecoder>(std::move(source));
  if (!decoder->Open()) return nullptr;
  return decoder;
}

}  // namespace audio
