#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/audio/pcm_decoder.h"

namespace audio {
namespace {

constexpr uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

// WAVE samples read from their source as they are, but for 24-bit samples, which are widened to
// 32 bits, the smallest form SDL converts from.
class WaveDecoder final : public PcmDecoder {
 public:
  WaveDecoder(RwPtr samples, const PcmForm& form, size_t storedFrame, uint64_t bytes)
      : source_(std::move(samples)),
        form_(form),
        storedFrame_(storedFrame),
        left_(bytes - bytes % storedFrame) {}

  size_t Read(std::span<uint8_t> out) override {
    const size_t frames = std::min<uint64_t>(out.size() / form_.FrameBytes(), left_ / storedFrame_);
    if (frames == 0) return 0;
    const bool widen = storedFrame_ != form_.FrameBytes();
    if (widen) stored_.resize(frames * storedFrame_);
    uint8_t* into = widen ? stored_.data() : out.data();
    // A source that ends early ends the samples; a partial frame at its end is dropped.
    const size_t read = SDL_RWread(source_.get(), into, 1, frames * storedFrame_);
    const size_t got = read / storedFrame_;
    left_ = read == frames * storedFrame_ ? left_ - read : 0;
    if (widen) {
      for (size_t i = 0, o = 0; i < got * storedFrame_; i += 3, o += 4) {
        out[o] = 0;
        std::memcpy(&out[o + 1], &stored_[i], 3);
      }
    }
    return got * form_.FrameBytes();
  }

  PcmForm Form() const override { return form_; }

  double StatedSeconds() const override { return *HeldSeconds(); }
  // The samples still to be read, as far as the source holds them: no more can come.
  std::optional<double> HeldSeconds() const override {
    const Sint64 at = SDL_RWtell(source_.get()), size = SDL_RWsize(source_.get());
    const uint64_t present = at >= 0 && size >= at ? uint64_t(size - at) : left_;
    return double(std::min(left_, present) / storedFrame_) / form_.rate;
  }

 private:
  RwPtr source_;
  PcmForm form_;
  size_t storedFrame_;  // bytes of a frame as stored
  uint64_t left_;       // whole frames still to read
  std::vector<uint8_t> stored_;
};

// The format tag of the samples: an extensible block names its real format in its SubFormat; one
// without it is taken as PCM.
uint16_t SampleTag(const WaveFormat& f) {
  if (f.formatTag != kExtensible) return f.formatTag;
  return f.subFormat != 0 ? f.subFormat : kPcm;
}

}  // namespace

SDL_AudioFormat SdlSampleFormat(const WaveFormat& f) {
  const uint16_t tag = SampleTag(f);
  if (tag == kFloat) return f.bitsPerSample == 32 ? AUDIO_F32LSB : 0;
  if (tag != kPcm) return 0;
  switch (f.bitsPerSample) {
    case 8:
      return AUDIO_U8;
    case 16:
      return AUDIO_S16LSB;
    case 24:
    case 32:
      return AUDIO_S32LSB;
    default:
      return 0;
  }
}

std::string UndecodedWaveFormat(const WaveFormat& format) {
  if (format.channels < 1 || format.channels > 8)
    return "its samples have " + std::to_string(format.channels) +
           " channels, where the player plays 1 to 8";
  if (!PlayableSampleRate(format.samplesPerSec))
    return "its samples come at " + std::to_string(format.samplesPerSec) +
           " a second, where the player plays 100 to 200000";
  if (SdlSampleFormat(format) != 0) return {};
  const uint16_t tag = SampleTag(format);
  const std::string bits = std::to_string(format.bitsPerSample);
  if (tag == kPcm)
    return "its samples are of " + bits + " bits, where the player plays 8, 16, 24 and 32";
  if (tag == kFloat)
    return "its samples are floating point numbers of " + bits +
           " bits, where the player plays those of 32";
  return "its samples are of the format " + std::to_string(tag) +
         ", where the player plays PCM (1) and floating point (3)";
}

std::unique_ptr<PcmDecoder> OpenWave(RwPtr samples, const WaveFormat& format, uint64_t bytes) {
  if (!samples || !UndecodedWaveFormat(format).empty()) return nullptr;
  const PcmForm form{SdlSampleFormat(format), format.channels, int(format.samplesPerSec)};
  const size_t storedFrame = size_t(format.bitsPerSample / 8) * format.channels;
  return std::make_unique<WaveDecoder>(std::move(samples), form, storedFrame, bytes);
}

}  // namespace audio
