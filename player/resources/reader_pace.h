#pragma once

#include <cstdint>

// How fast the .x reader reads, learned from the readings done: the bytes of .x it reads a second
// of its processor time, and the share of a processor it gets while the player draws (the
// processor time of its readings against the time they took). Each starts from a conservative
// guess that counts as one second of reading, so that a few readings outweigh it and none alone
// sets the pace.
class ReaderPace {
 public:
  // The guesses: a 16 MiB mesh is read in about 0.7 s of processor time, a 64 MiB one of
  // 3,000,000 faces in 8 s; the reader shares its processor with the frames.
  static constexpr double kGuessedBytesAProcessorSecond = 4.0 * (1 << 20);
  static constexpr double kGuessedShare = 0.5;

  // The seconds a reading of `bytes` is expected to take.
  double SecondsFor(uint64_t bytes) const {
    return double(bytes) / (BytesAProcessorSecond() * ShareOfAProcessor());
  }
  double BytesAProcessorSecond() const { return bytes_ / processor_; }
  double ShareOfAProcessor() const { return processor_ / took_; }
  // A reading of `bytes` that took `processorSeconds` of the reader's processor time and
  // `seconds` from its start to its end.
  void Learn(uint64_t bytes, double processorSeconds, double seconds) {
    if (processorSeconds <= 0 || seconds <= 0) return;
    bytes_ += double(bytes);
    processor_ += processorSeconds;
    took_ += seconds;
  }

 private:
  double bytes_ = kGuessedBytesAProcessorSecond;
  double processor_ = 1;
  double took_ = 1 / kGuessedShare;
};
