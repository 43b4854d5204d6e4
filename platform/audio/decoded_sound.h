#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/audio/load_result.h"
#include "platform/audio/pcm_decoder.h"
#include "platform/audio/sound_budget.h"

namespace audio {

// A sound decoded whole into the device's form (QueryDeviceFormat), held in memory with the share
// of the sound budget its bytes take. It holds the bytes it has and no more.
class DecodedSound {
 public:
  DecodedSound() = default;
  DecodedSound(DecodedSound&& other) noexcept { *this = std::move(other); }
  DecodedSound& operator=(DecodedSound&& other) noexcept;

  struct Decoding;
  // Decodes everything `decoder` gives, counting the bytes as they come out of the conversion and
  // taking them from `budget`: decoding stops at the first piece that would pass the bound of one
  // sound (TooLarge) or what is left of the total (OverBudget), and nothing is kept. A sound whose
  // stated length would pass either is refused so before it is decoded. Unreadable when the
  // decoder gives nothing, or its first samples have a rate (100 to 200000 a second, see
  // PlayableSampleRate) or channels (1 to 8) the player does not play; where a later part of the
  // stream changes to such a form, the sound ends before it.
  static Decoding Decode(PcmDecoder& decoder, SoundBudget& budget);

  const uint8_t* Data() const { return bytes_.get(); }
  size_t Size() const { return size_; }

 private:
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };

  class Conversion;

  explicit DecodedSound(SoundBudget& budget) : share_(budget), perSound_(budget.PerSound()) {}
  // Takes what the conversion holds ready into the samples, if the budget grants it.
  LoadResult Drain(Conversion& conversion);
  // Ends the conversion's samples and takes the rest of them.
  LoadResult Finish(Conversion& conversion);

  std::unique_ptr<uint8_t, Free> bytes_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  SoundBudget::Share share_;
  uint64_t perSound_ = 0;
};

struct DecodedSound::Decoding {
  LoadResult result = LoadResult::Unreadable;
  DecodedSound sound;  // empty unless Loaded
};

}  // namespace audio
