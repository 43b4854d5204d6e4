#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/audio/pcm_decoder.h"

namespace audio {

// Whether the player plays samples of this form: a sample format, 1 to 8 channels and a rate of
// 100 to 200000 a second (PlayableSampleRate).
bool PlayableForm(const PcmForm& form);

// A decoder's samples converted into the device's form as they are asked for. The conversion is
// fed pieces of a size set by the samples' form alone, however they are asked for, so that a sound
// read piece by piece as the mixer plays it gives the very samples it gives read whole: SDL's
// resampler rounds each piece on its own. The decoder is read only for the next such piece, of
// about 4096 frames of the device's form: a low rate grows many times in conversion, so a piece
// sized by the decoder's samples could hold megabytes. A stream that changes its form gives each
// part at its own form; where a part has a form the player does not play, the samples end before
// it.
class DeviceSamples {
 public:
  DeviceSamples(PcmDecoder& decoder, const DeviceFormat& device);
  ~DeviceSamples();
  DeviceSamples(const DeviceSamples&) = delete;
  DeviceSamples& operator=(const DeviceSamples&) = delete;

  // Whether the decoder's first samples have a form the player plays; without it Read gives
  // nothing.
  bool Playable() const { return playable_; }
  // The next samples, whole frames of the device's form, at most out.size() bytes (a multiple of
  // the device's frame); fewer only at the end.
  size_t Read(std::span<uint8_t> out);

 private:
  class Conversion;

  // Makes more converted samples ready; false when none can come.
  bool Refill();
  // Reads the decoder's next samples towards a whole piece into held_ (or, of another form, into
  // next_).
  void ReadMore();
  // The bytes of a piece of samples of `form`.
  size_t PieceBytes(const PcmForm& form) const;

  PcmDecoder& decoder_;
  DeviceFormat device_;
  bool playable_;
  std::unique_ptr<Conversion> conversion_;
  std::vector<uint8_t> held_;  // samples of heldForm_ read and not yet converted
  PcmForm heldForm_;
  std::vector<uint8_t> next_;  // samples of a new form that follow held_, of nextForm_
  PcmForm nextForm_;
  std::vector<uint8_t> read_;  // where the decoder reads into
  bool decoderDone_ = false;
};

}  // namespace audio
