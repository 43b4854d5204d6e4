#include <vorbis/vorbisfile.h>

#include <climits>

#include "platform/audio/pcm_decoder.h"

namespace audio {
namespace {

size_t ReadOgg(void* into, size_t size, size_t count, void* source) {
  return static_cast<BoundedSource*>(source)->Read(into, size, count);
}

// The most bytes of the file that opening it may go through: its headers, pictures in its comments
// included.
constexpr uint64_t kOpenAllowance = 16 << 20;

// Ogg Vorbis decoded by libvorbisfile into 16-bit samples, read from the start to the end and never
// searched: a seekable stream would be searched backwards from its end for its length, which
// through gigabytes of bytes after the last page takes hours. It decodes every packet there is, and
// states no length. Each link of a chained stream keeps its own rate and channels.
class VorbisDecoder final : public PcmDecoder {
 public:
  explicit VorbisDecoder(RwPtr source) : source_(std::move(source)) {}
  ~VorbisDecoder() override {
    if (open_) ov_clear(&file_);
  }
  VorbisDecoder(const VorbisDecoder&) = delete;
  VorbisDecoder& operator=(const VorbisDecoder&) = delete;

  bool Open() {
    const ov_callbacks callbacks{ReadOgg, nullptr, nullptr, nullptr};
    source_.Allow(kOpenAllowance);
    open_ = ov_open_callbacks(&source_, &file_, nullptr, 0, callbacks) == 0;
    return open_ && TakeForm();
  }

  size_t Read(std::span<uint8_t> out) override {
    const int want = int(std::min<size_t>(out.size() - out.size() % form_.FrameBytes(), INT_MAX));
    source_.Allow(kReadAllowance);
    for (int empty = 0; !ended_ && empty < kMaxEmptyReads; ++empty) {
      int link = 0;
      const long got = ov_read(&file_, reinterpret_cast<char*>(out.data()), want, 0, 2, 1, &link);
      if (got == OV_HOLE) continue;
      if (got <= 0 || !TakeForm()) break;  // the end, or data it cannot decode
      return size_t(got);
    }
    ended_ = true;
    return 0;
  }

  PcmForm Form() const override { return form_; }
  double StatedSeconds() const override { return 0.0; }

 private:
  // The form of the link being read.
  bool TakeForm() {
    const vorbis_info* info = ov_info(&file_, -1);
    if (!info || info->rate <= 0 || info->rate > INT32_MAX) return false;
    form_ = {AUDIO_S16LSB, info->channels, int(info->rate)};
    return true;
  }

  BoundedSource source_;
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
