// A distortion under a soft mask moves each point by the mask weight's share of its
// displacement: across a mask that ramps from nothing to whole, the picture bends back to rest
// and stays one picture. The moved picture cross-faded with the unmoved one by the weight shows
// two pictures at once where the weight lies between: grey where a black square of one meets a
// white square of the other. Every kind that BrushRules() says moves the picture, in mode 1,
// and the underwater renderer's ripple.
#include "fx/brush_rules.h"
#include "renderers/underwater/fake_undervater.h"

namespace fx_test {
namespace {

const DS_ImageFileLink kBoard(u"board.png", 1);

// The pixels of two frames whose green differs by more than a quarter of the way.
size_t FarApart(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  size_t apart = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    apart += std::abs(int(Channel(a[i], 8)) - int(Channel(b[i], 8))) > 64 ? 1 : 0;
  return apart;
}

class SoftMaskTest : public ReadersTest {
 protected:
  void SetUp() override {
    ReadersTest::SetUp();
    // A board of black and white squares 8 texels wide, as the slide's picture.
    std::vector<uint32_t> board(64 * 64);
    for (uint32_t i = 0; i < board.size(); ++i)
      board[i] = (i % 64 / 8 + i / 64 / 8) % 2 == 0 ? kBlack : kWhite;
    ProvidePicture(kBoard, 64, 64, 64, 64, board);
    ProvidePicture(kNoisePicture, 64, 64, 64, 64, renderer_test::Ramp(64));
    renderer_.backgroundLink = kBoard;
    StartSlide(renderer_);
    picture_ = Shown({});
    // The weight rises from nothing on the left to whole on the right.
    std::vector<uint32_t> ramp(64 * 64);
    for (uint32_t i = 0; i < ramp.size(); ++i)
      ramp[i] = 0xFF000000 | Weight(i) * 0x010101;
    ramp_ = MakeTexture(64, 64, ramp);
    whole_ = MakeTexture(64, 64, std::vector<uint32_t>(64 * 64, kWhite));
  }

  // The ramp's weight at pixel i, of 255.
  static uint32_t Weight(size_t i) { return uint32_t(i % 64 * 255 / 63); }

  // Draws with the ramp and with the whole mask (`draw` with a mask): the frame under the ramp
  // must not be the picture cross-faded with the frame under the whole mask by the weight,
  // which it is, to the level, when the effect mixes two pictures.
  void ExpectNoCrossFade(
      const std::function<std::vector<uint32_t>(const ComRef<gfx::Texture>&)>& draw) {
    const std::vector<uint32_t> ramped = draw(ramp_), moved = draw(whole_);
    const size_t movedPixels = FarApart(moved, picture_);
    ASSERT_GT(movedPixels, 400u) << "the values move the picture far enough to tell";
    std::vector<uint32_t> crossFaded(moved.size());
    for (size_t i = 0; i < moved.size(); ++i) {
      const uint32_t w = Weight(i);
      crossFaded[i] = (Channel(picture_[i], 8) * (255 - w) + Channel(moved[i], 8) * w) / 255 << 8;
    }
    // The kinds move each point by the weight's share: a twentieth of the pixels that the
    // whole mask moves (a tenth to nearly all here) differ from the cross-fade.
    EXPECT_GT(FarApart(ramped, crossFaded), movedPixels / 20)
        << "the frame under the ramp is the picture cross-faded with the moved picture: two "
           "pictures show where the weight lies between nothing and whole";
  }

  ComRef<gfx::Texture> ramp_, whole_;
};

TEST_F(SoftMaskTest, ADistortionUnderARampMovesThePictureByTheWeightsShare) {
  const auto moves = [](const BrushKind& kind) {
    const KindRules* rules = RulesOf(kind.className);
    return rules != nullptr && rules->moves;
  };
  KindsChecked checked;
  for (const BrushKind& kind : BrushKinds()) {
    if (!moves(kind)) continue;
    const KindRules& rules = *RulesOf(kind.className);
    const std::optional<Reader> reader = AtWork(kind);
    ASSERT_TRUE(reader) << ToUtf8(kind.className);
    SCOPED_TRACE(ToUtf8(kind.className));
    ExpectNoCrossFade([&](const ComRef<gfx::Texture>& mask) {
      return Shown({Made(*reader, 1, [&](DS_FX_Constructor& brush) {
        (*rules.moves)(brush);
        GiveMask(brush, mask);
      })});
    });
    checked.Checked(kind);
  }
  checked.Every(moves);
  SCOPED_TRACE("the underwater renderer's ripple");
  ExpectNoCrossFade([&](const ComRef<gfx::Texture>& mask) {
    FakeUndervater underwater;
    underwater.backgroundLink = kBoard;
    underwater.effect.amplitude.SetValue(500);
    GiveMask(underwater.effect, mask);
    StartSlide(underwater);
    underwater.Update(0.0f);
    underwater.Update(0.5f);
    Frame(underwater);
    return BackBufferPixels();
  });
}

}  // namespace
}  // namespace fx_test
