// Brushes that read the picture below, stacked on one slide as the player draws them: through
// the renderer's own object walk, on targets that keep the alpha they were cleared to. A brush
// drawn after another reader shows what it shows drawn alone, whatever alpha the picture it
// reads holds.
#include <set>
#include <string_view>

#include "fx/reader_kinds.h"

namespace fx_test {
namespace {

using StackedReadersTest = ReadersTest;

TEST(ReaderKindsTest, TheReadersTableHoldsEveryKindThatReadsThePictureBelow) {
  std::set<std::u16string_view> tabled;
  for (const Reader& reader : Readers()) {
    const BrushKind* kind = BrushKindOf(*reader.make());
    ASSERT_NE(kind, nullptr) << "Readers() holds a brush of no listed kind";
    EXPECT_EQ(kind->pictureBelow, PictureBelow::Read)
        << ToUtf8(kind->className) << " reads no picture below, yet Readers() holds it";
    tabled.insert(kind->className);
  }
  for (const BrushKind& kind : BrushKinds()) {
    if (kind.pictureBelow == PictureBelow::Read) {
      EXPECT_TRUE(tabled.count(kind.className))
          << ToUtf8(kind.className) << " reads the picture below but has no entry in Readers()";
    }
  }
}

TEST_F(StackedReadersTest, EveryReaderShowsAfterANeutralReaderWhatItShowsAlone) {
  for (const Reader& reader : Readers()) {
    for (int mode : {1, 2}) {
      SCOPED_TRACE(NameOf(reader) + " in mode " + std::to_string(mode));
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
