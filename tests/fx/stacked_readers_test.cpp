// Brushes that read the picture below, stacked on one slide as the player draws them: through
// the renderer's own object walk, on targets that keep the alpha they were cleared to. A brush
// drawn after another reader shows what it shows drawn alone, whatever alpha the picture it
// reads holds.
#include <optional>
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

// A chain of copy readers keeps nothing of the frame before: drawn until its frames settle, then
// for one frame with another object right below the readers (so that every target of the chain
// holds something else), then again: its frame is the settled one. An erase in copy mode draws
// what it makes of a layer for the hue shift above it, and what it erases there would show
// whatever its target held before, were the target not cleared for it.
TEST_F(StackedReadersTest, AChainOfCopyReadersKeepsNothingOfTheFrameBefore) {
  std::optional<Reader> erase;
  for (const Reader& reader : Readers())
    if (NameOf(reader) == "DS_EraseLayerFX") erase = reader;
  ASSERT_TRUE(erase);
  using renderer_test::SpriteQuad;
  const DS_SafePtr<ZKW_RenderObj> red(std::make_unique<SpriteQuad>(8, 8, 56, 56, 0xFFFF0000));
  const DS_SafePtr<ZKW_RenderObj> green(std::make_unique<SpriteQuad>(0, 0, 64, 64, 0xFF00FF00));
  const DS_SafePtr<ZKW_RenderObj> hue = HueShift(2);
  const DS_SafePtr<ZKW_RenderObj> erasing = Made(*erase, 2);
  const RuntimeObjectList stack = {hue, erasing, red};
  std::vector<uint32_t> settled = Shown(stack);
  for (int frame = 0; frame < 3; ++frame)
    settled = Shown(stack);
  ASSERT_EQ(MaxDifference(Shown(stack), settled), 0) << "the frames settle";
  const std::vector<uint32_t> other = Shown({hue, erasing, green, red});
  ASSERT_GT(MaxDifference(other, settled), 100) << "the other object shows";
  EXPECT_EQ(MaxDifference(Shown(stack), settled), 0);
}

}  // namespace
}  // namespace fx_test
