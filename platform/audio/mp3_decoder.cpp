#include <mpg123.h>

#include "platform/audio/pcm_decoder.h"

namespace audio {
namespace {

struct HandleDeleter {
  void operator()(mpg123_handle* handle) const { mpg123_delete(handle); }
};
using HandlePtr = std::unique_ptr<mpg123_handle, HandleDeleter>;

ssize_t ReadSource(void* source, void* into, size_t bytes) {
  return ssize_t(static_cast<BoundedSource*>(source)->Read(into, 1, bytes));
}

off_t SeekSource(void* source, off_t offset, int whence) {
  // The seek origins of SDL and of the C library have the same values.
  return off_t(static_cast<BoundedSource*>(source)->Seek(offset, whence));
}

// MP3 decoded by libmpg123 into 16-bit samples at the rate and with the channels of the frames.
// It decodes every frame there is: a frame count in a Xing or Info header does not end the sound.
class Mp3Decoder final : public PcmDecoder {
 public:
  explicit Mp3Decoder(RwPtr source) : source_(std::move(source)) {}

  bool Open();

  size_t Read(std::span<uint8_t> out) override {
    if (ended_) return 0;
    source_.Allow(kReadAllowance);
    if (newForm_) {
      newForm_ = false;
      if (!QueryForm()) return End();
    }
    for (int empty = 0; empty < kMaxEmptyReads; ++empty) {
      size_t done = 0;
      const int result = mpg123_read(handle_.get(), out.data(), out.size(), &done);
      if (result == MPG123_NEW_FORMAT) {
        // Samples that came with the change still have the form before it.
        newForm_ = done > 0;
        if (newForm_) return done;
        if (!QueryForm()) return End();
        continue;
      }
      if (result != MPG123_OK) ended_ = true;  // the end, or data it cannot decode
      if (done > 0 || ended_) return done;
    }
    return End();
  }

  PcmForm Form() const override { return form_; }

  // A Xing or Info header's frame count, else the file's size over the first frames' bitrate.
  double StatedSeconds() const override {
    const off_t samples = mpg123_length(handle_.get());
    return samples > 0 ? double(samples) / form_.rate : 0.0;
  }

 private:
  bool QueryForm() {
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(handle_.get(), &rate, &channels, &encoding) != MPG123_OK ||
        encoding != MPG123_ENC_SIGNED_16 || rate <= 0 || rate > INT32_MAX)
      return false;
    form_ = {AUDIO_S16SYS, channels, int(rate)};
    return true;
  }

  size_t End() {
    ended_ = true;
    return 0;
  }

  BoundedSource source_;  // before the handle, which reads it until it is deleted
  HandlePtr handle_;
  PcmForm form_;
  bool newForm_ = false;
  bool ended_ = false;
};

bool Mp3Decoder::Open() {
  // Creating handles is thread-safe since libmpg123 1.27, where this also became optional.
  static const bool initialised = mpg123_init() == MPG123_OK;
  if (!initialised) return false;
  int error = MPG123_OK;
  handle_.reset(mpg123_new(nullptr, &error));
  if (!handle_) return false;
  mpg123_handle* h = handle_.get();
  // 16-bit samples only, at any rate and with one or two channels.
  const long* rates = nullptr;
  size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  if (mpg123_format_none(h) != MPG123_OK) return false;
  for (size_t i = 0; i < rateCount; ++i)
    mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  // Tags are passed over, not read: an ID3v2 tag may state 256 MiB. Opening the file may go
  // through as much as one Read.
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_SKIP_ID3V2, 0.0);
  source_.Allow(kReadAllowance);
  return mpg123_replace_reader_handle(h, ReadSource, SeekSource, nullptr) == MPG123_OK &&
         mpg123_open_handle(h, &source_) == MPG123_OK && QueryForm();
}

}  // namespace

std::unique_ptr<PcmDecoder> OpenMp3(RwPtr source) {
  if (!source) return nullptr;
  auto decoder = std::make_unique<Mp3Decoder>(std::move(source));
  if (!decoder->Open()) return nullptr;
  return decoder;
}

}  // namespace audio
