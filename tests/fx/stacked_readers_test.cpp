// Brushes that read the picture below, stacked on one slide as the player draws them: through
// the renderer's own object walk, on targets that keep the alpha they were cleared to. A brush
// drawn after another reader shows what it shows drawn alone, whatever alpha the picture it
// reads holds.
#include "fx/reader_kinds.h"

namespace fx_test {
namespace {

using StackedReadersTest = ReadersTest;

TEST_F(StackedReadersTest, EveryReaderShowsAfterANeutralReaderWhatItShowsAlone) {
  for (const Reader& reader : Readers()) {
    for (int mode : {1, 2}) {
      SCOPED_TRACE(std::string(reader.name) + " in mode " + std::to_string(mode));
      const auto alone = Shown({Made(reader, mode)});
      if (reader.changesOver(mode, true)) {
        EXPECT_GT(MaxDifference(alone, picture_), 20) << "at work";
      }
      for (int neutralMode : {1, 2}) {
        const auto after = Shown({Made(reader, mode), Rotation(0, neutralMode)});
        EXPECT_LE(MaxDifference(after, alone), 2)
            << "after a neutral reader of mode " << neutralMode;
      }
    }
  }
}

TEST_F(StackedReadersTest, TwoHalfTurnsGiveThePictureBack) {
  for (int first : {1, 2}) {
    for (int second : {1, 2}) {
      SCOPED_TRACE(::testing::Message() << "modes " << first << ", " << second);
      EXPECT_GT(MaxDifference(Shown({Rotation(180, first)}), picture_), 200) << "one half turn";
      EXPECT_LE(MaxDifference(Shown({Rotation(180, second), Rotation(180, first)}), picture_), 2);
    }
  }
}

TEST_F(StackedReadersTest, AHueShiftAndATurnGiveTheSameInEitherOrder) {
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    const auto shiftedFirst = Shown({Rotation(90, mode), HueShift(mode)});
    const auto turnedFirst = Shown({HueShift(mode), Rotation(90, mode)});
    EXPECT_GT(MaxDifference(shiftedFirst, Shown({Rotation(90, mode)})), 100) << "the hue shifts";
    EXPECT_GT(MaxDifference(shiftedFirst, Shown({HueShift(mode)})), 100) << "the picture turns";
    EXPECT_LE(MaxDifference(shiftedFirst, turnedFirst), 2);
  }
}

}  // namespace
}  // namespace fx_test
