#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/audio/riff_reader.h"
#include "platform/audio/rw_source.h"

namespace audio {

// The form of interleaved samples: SDL sample format, channels and frames per second.
struct PcmForm {
  SDL_AudioFormat format = 0;
  int channels = 0;
  int rate = 0;

  size_t FrameBytes() const { return size_t(SDL_AUDIO_BITSIZE(format) / 8) * size_t(channels); }
  bool operator==(const PcmForm&) const = default;
};

// A decoder that hands out a sound's samples piece by piece, as they come out of its data, however
// many its headers state. Third-party decoders run quiet (the player says what went wrong, once
// per file).
class PcmDecoder {
 public:
  virtual ~PcmDecoder() = default;

  // Decodes the next samples into `out`, whole frames of Form(), at most out.size() bytes; 0 at
  // the end of the sound and at data that cannot be decoded.
  virtual size_t Read(std::span<uint8_t> out) = 0;
  // The form of the samples the last Read gave, or of the first ones before any Read: a stream
  // that joins several may change it from one Read to the next.
  virtual PcmForm Form() const = 0;
  // The length in seconds the data states (a header, an index, the size of the samples), 0 when
  // it states none. Data may state less than it holds, or more.
  virtual double StatedSeconds() const = 0;
  // The seconds of samples that are still to come for certain, where the decoder can tell without
  // decoding them (a WAVE file's samples present in the source); nothing where it cannot.
  virtual std::optional<double> HeldSeconds() const { return std::nullopt; }
};

// The most bytes of a compressed sound's file that one Read of its decoder may go through: frames
// and pages are at most a few dozen kilobytes, and MP3 tags are passed over by seeking.
inline constexpr uint64_t kReadAllowance = uint64_t(1) << 20;
// Reads of a decoding library in a row that give nothing (a hole in Ogg data, a change of an MP3's
// form), after which a decoder takes its stream to be stuck and ends it.
inline constexpr int kMaxEmptyReads = 64;

// A compressed sound's source, read by a decoding library through its callbacks, with a bound on
// the bytes read between two calls of Allow: a call into the library that would read on through
// gigabytes that hold no sound (zeros after the last frame, a page that never comes) meets the end
// of the data at the bound instead.
class BoundedSource {
 public:
  explicit BoundedSource(RwPtr source) : source_(std::move(source)) {}

  // From now on at most `bytes` more are read.
  void Allow(uint64_t bytes) { left_ = bytes; }
  // Whole objects, as SDL_RWread reads them.
  size_t Read(void* into, size_t size, size_t count);
  Sint64 Seek(Sint64 offset, int whence) { return SDL_RWseek(source_.get(), offset, whence); }
  Sint64 Tell() { return SDL_RWtell(source_.get()); }

 private:
  RwPtr source_;
  uint64_t left_ = 0;
};

// The decoder of the sound that `source` holds from its position 0: MP3 (libmpg123), Ogg Vorbis
// (libvorbisfile), or WAVE with PCM or float samples (the player's own reader). Null for anything
// else.
std::unique_ptr<PcmDecoder> OpenSound(RwPtr source);

// The decoders OpenSound chooses from. OpenWave reads `bytes` of samples of `format` from where
// `samples` stands (fewer when the source ends first); null for a form the player does not decode.
std::unique_ptr<PcmDecoder> OpenMp3(RwPtr source);
std::unique_ptr<PcmDecoder> OpenVorbis(RwPtr source);
std::unique_ptr<PcmDecoder> OpenWave(RwPtr samples, const WaveFormat& format, uint64_t bytes);

// The SDL form of a WAVE format block's samples, 0 when the player does not decode them. 24-bit
// PCM maps to 32 bits: the WAVE decoder widens those samples.
SDL_AudioFormat SdlSampleFormat(const WaveFormat& format);
// Why the player does not decode WAVE samples of `format` (their channels, rate, size or
// format), in words for a line; empty when it decodes them, as OpenWave does.
std::string UndecodedWaveFormat(const WaveFormat& format);

}  // namespace audio
