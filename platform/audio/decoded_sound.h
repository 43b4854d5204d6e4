#pragma once

#include <atomic>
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
  // data hold more than either for certain (PcmDecoder::HeldSeconds) is refused so before it is
  // decoded. Unreadable when the decoder gives nothing, or its first samples have a form the
  // player does not play (PlayableForm); where a later part of the stream changes to such a form,
  // the sound ends before it.
  // A decoding whose `stop` is set (from another thread) ends at the next piece, Unreadable.
  static Decoding Decode(PcmDecoder& decoder, SoundBudget& budget,
                         const std::atomic<bool>* stop = nullptr);

  const uint8_t* Data() const { return bytes_.get(); }
  size_t Size() const { return size_; }

 private:
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };

  explicit DecodedSound(SoundBudget& budget) : share_(budget), perSound_(budget.PerSound()) {}
  // Appends samples, if the budget grants them.
  LoadResult Append(const uint8_t* samples, size_t bytes);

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
