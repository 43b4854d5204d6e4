/*
 * Draws one coloured quad over a cleared target for each blend setup and compares a pixel with the
 * same blend worked out on the CPU. Blended is the device's side: clear, set state, draw, read.
 * Expected is the other side, from the same colours through Unpack, Factor and Pack. Render states
 * stay set between draws, so the BlendTest cases change what they need and rely on SetUp for the
 * rest. The last test uses the plain fixture and checks channel masks instead.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "gfx_fixture.h"

namespace gfx_test {
namespace {

using Rgba = std::array<double, 4>;

// Channels come out as red, green, blue, alpha although the packed word holds alpha on top.
// 0x60C08040 gives about {0.753, 0.502, 0.251, 0.376}.
Rgba Unpack(uint32_t c) {
  return {((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
          (c >> 24) / 255.0};
}

// Clamps before it rounds, as a blend into an 8-bit target saturates: red 192 + 64 under One / One
// is 256 / 255 and becomes 255, and a negative difference becomes 0.
uint32_t Pack(const Rgba& c) {
  auto ch = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return ch(c[3]) << 24 | ch(c[0]) << 16 | ch(c[1]) << 8 | ch(c[2]);
}

// The blend factor of Direct3D's table for channel i (3 = alpha).
double Factor(uint32_t blend, const Rgba& s, const Rgba& d, const Rgba& constant, int i) {
  switch (blend) {
    case Blend::Zero:
      return 0;
    case Blend::One:
      return 1;
    case Blend::SrcColor:
      return s[i];
    case Blend::InvSrcColor:
      return 1 - s[i];
    case Blend::SrcAlpha:
      return s[3];
    case Blend::InvSrcAlpha:
      return 1 - s[3];
    case Blend::DestAlpha:
      return d[3];
    case Blend::InvDestAlpha:
      return 1 - d[3];
    case Blend::DestColor:
      return d[i];
    case Blend::InvDestColor:
      return 1 - d[i];
    case Blend::SrcAlphaSat:
      return i == 3 ? 1 : std::min(s[3], 1 - d[3]);
    case Blend::BlendFactor:
      return constant[i];
    case Blend::InvBlendFactor:
      return 1 - constant[i];
  }
  // Reached for values without a case, such as BothSrcAlpha; the check of that mode gives Expected
  // the pair it stands for instead.
  return 0;
}

// SrcAlpha / One / Add on kSource and kDest gives red 192 * 96 / 255 + 64 = 136 and alpha 96 * 96
// / 255 + 128 = 164, as a whole 0xA4885028.
uint32_t Expected(uint32_t src, uint32_t dst, uint32_t op, uint32_t source, uint32_t dest,
                  uint32_t constant) {
  const Rgba s = Unpack(source), d = Unpack(dest), k = Unpack(constant);
  Rgba out;
  for (int i = 0; i < 4; ++i) {
    const double a = s[i] * Factor(src, s, d, k, i), b = d[i] * Factor(dst, s, d, k, i);
    switch (op) {
      case BlendOp::Add:
        out[i] = a + b;
        break;
      case BlendOp::Subtract:
        out[i] = a - b;
        break;
      case BlendOp::RevSubtract:
        out[i] = b - a;
        break;
      // Min and Max compare the raw colours; the factors in a and b play no part, as in Direct3D.
      case BlendOp::Min:
        out[i] = std::min(s[i], d[i]);
        break;
      case BlendOp::Max:
        out[i] = std::max(s[i], d[i]);
        break;
    }
  }
  return Pack(out);
}

class BlendTest : public GfxTest {
 protected:
  static constexpr uint32_t kDest = 0x80402010, kSource = 0x60C08040, kConstant = 0x40FF8000;

  // Clears first, so that each call blends over kDest and not over the last result. The three
  // states stay set afterwards; AlphaBlendEnable and the alpha states are left as the test made
  // them.
  uint32_t Blended(uint32_t src, uint32_t dst, uint32_t op) {
    device_->Clear(0, nullptr, ClearFlags::Target, kDest, 1.0f, 0);
    device_->SetRenderState(RenderState::SrcBlend, src);
    device_->SetRenderState(RenderState::DestBlend, dst);
    device_->SetRenderState(RenderState::BlendOp, op);
    DrawScreenQuad(0, 0, 8, 8, kSource);
    return Pixel(3, 3);
  }

  void SetUp() override {
    GfxTest::SetUp();
    // Selecting the diffuse colour alone passes the quad's colour to the blend unchanged, so
    // kSource is the exact source.
    device_->SetTextureStageState(0, TextureStageState::ColorOp, TextureOp::SelectArg1);
    device_->SetTextureStageState(0, TextureStageState::ColorArg1, TextureArg::Diffuse);
    device_->SetTextureStageState(0, TextureStageState::AlphaArg1, TextureArg::Diffuse);
    device_->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device_->SetRenderState(RenderState::BlendFactor, kConstant);
  }
};

TEST_F(BlendTest, EveryFactorPairAdds) {
  const uint32_t factors[] = {Blend::Zero,         Blend::One,          Blend::SrcColor,
                              Blend::InvSrcColor,  Blend::SrcAlpha,     Blend::InvSrcAlpha,
                              Blend::DestAlpha,    Blend::InvDestAlpha, Blend::DestColor,
                              Blend::InvDestColor, Blend::BlendFactor,  Blend::InvBlendFactor};
  for (uint32_t src : factors)
    for (uint32_t dst : factors)
      EXPECT_TRUE(ColorNear(Blended(src, dst, BlendOp::Add),
                            Expected(src, dst, BlendOp::Add, kSource, kDest, kConstant)))
          << "src " << src << " dst " << dst;
  EXPECT_TRUE(
      ColorNear(Blended(Blend::SrcAlphaSat, Blend::One, BlendOp::Add),
                Expected(Blend::SrcAlphaSat, Blend::One, BlendOp::Add, kSource, kDest, kConstant)));
  // BOTHSRCALPHA stands for the usual SRCALPHA / INVSRCALPHA pair.
  EXPECT_TRUE(ColorNear(
      Blended(Blend::BothSrcAlpha, Blend::Zero, BlendOp::Add),
      Expected(Blend::SrcAlpha, Blend::InvSrcAlpha, BlendOp::Add, kSource, kDest, kConstant)));
}

TEST_F(BlendTest, OperationsIncludingMinAndMax) {
  // Subtract takes alpha to 36 - 128, clamped to 0, and red to 72 - 64 = 8; RevSubtract gives red
  // 0 and alpha 92.
  for (uint32_t op :
       {BlendOp::Add, BlendOp::Subtract, BlendOp::RevSubtract, BlendOp::Min, BlendOp::Max})
    EXPECT_TRUE(ColorNear(Blended(Blend::SrcAlpha, Blend::One, op),
                          Expected(Blend::SrcAlpha, Blend::One, op, kSource, kDest, kConstant)))
        << "op " << op;
}

// With separate alpha blending enabled alpha takes its own factors and operation while colour
// keeps the colour's; disabled, alpha follows the colour's again.
TEST_F(BlendTest, SeparateAlphaBlendingGivesAlphaItsOwnFactors) {
  // The alphas to expect, in order: 176, 128, 0 (128 * 96 less 96 * 128), 128 and, with the switch
  // off, the colour's own 164.
  const struct {
    uint32_t enable, src, dst, op;
  } cases[] = {{1, Blend::One, Blend::InvSrcAlpha, BlendOp::Add},
               {1, Blend::Zero, Blend::One, BlendOp::Add},
               {1, Blend::DestAlpha, Blend::SrcAlpha, BlendOp::RevSubtract},
               {1, Blend::One, Blend::One, BlendOp::Max},
               {0, Blend::One, Blend::InvSrcAlpha, BlendOp::Add}};
  const uint32_t colour =
      Expected(Blend::SrcAlpha, Blend::One, BlendOp::Add, kSource, kDest, kConstant);
  for (const auto& c : cases) {
    device_->SetRenderState(RenderState::SeparateAlphaBlendEnable, c.enable);
    device_->SetRenderState(RenderState::SrcBlendAlpha, c.src);
    device_->SetRenderState(RenderState::DestBlendAlpha, c.dst);
    device_->SetRenderState(RenderState::BlendOpAlpha, c.op);
    const uint32_t alpha =
        c.enable != 0 ? Expected(c.src, c.dst, c.op, kSource, kDest, kConstant) : colour;
    EXPECT_TRUE(ColorNear(Blended(Blend::SrcAlpha, Blend::One, BlendOp::Add),
                          (alpha & 0xFF000000) | (colour & 0xFFFFFF)))
        << "enable " << c.enable << " src " << c.src << " dst " << c.dst << " op " << c.op;
  }
}

// Coverage alpha (ours): whatever the alpha factors and operation say, a draw that adds its colour
// keeps the alpha below it, one that replaces the colour replaces alpha, and any other lays its
// alpha over the alpha below; colour keeps the colour's factors. Off, alpha blends as before.
TEST_F(BlendTest, CoverageAlphaFollowsWhatTheColourDoes) {
  // Max makes these settings give alpha max(96, 128) = 128, so the results 96 and 175 below come
  // from coverage alpha and not from here.
  device_->SetRenderState(RenderState::SeparateAlphaBlendEnable, 1);
  device_->SetRenderState(RenderState::SrcBlendAlpha, Blend::DestColor);
  device_->SetRenderState(RenderState::DestBlendAlpha, Blend::SrcColor);
  device_->SetRenderState(RenderState::BlendOpAlpha, BlendOp::Max);
  const uint32_t a = kSource >> 24, d = kDest >> 24;
  // The lay-over alpha is 96 + 128 * 159 / 255 = 175 in whole numbers; the division drops the
  // fraction of 79.8.
  const struct {
    uint32_t src, dst, alpha;
  } cases[] = {{Blend::SrcAlpha, Blend::One, d},
               {Blend::One, Blend::One, d},
               {Blend::One, Blend::Zero, a},
               {Blend::SrcAlpha, Blend::InvSrcAlpha, a + d * (255 - a) / 255},
               {Blend::One, Blend::InvSrcAlpha, a + d * (255 - a) / 255}};
  for (const auto& c : cases) {
    device_->SetRenderState(RenderState::CoverageAlpha, 1);
    const uint32_t covered = Blended(c.src, c.dst, BlendOp::Add);
    const uint32_t colour = Expected(c.src, c.dst, BlendOp::Add, kSource, kDest, kConstant);
    EXPECT_TRUE(ColorNear(covered, (c.alpha << 24) | (colour & 0xFFFFFF)))
        << "src " << c.src << " dst " << c.dst;
    // None of the separate alpha states is set again here, so this half also shows that they were
    // kept while coverage alpha was on.
    device_->SetRenderState(RenderState::CoverageAlpha, 0);
    const uint32_t separate =
        Expected(Blend::DestColor, Blend::SrcColor, BlendOp::Max, kSource, kDest, kConstant);
    EXPECT_TRUE(ColorNear(Blended(c.src, c.dst, BlendOp::Add),
                          (separate & 0xFF000000) | (colour & 0xFFFFFF)))
        << "off: src " << c.src << " dst " << c.dst;
  }
}

TEST_F(BlendTest, DisabledBlendingWritesTheSource) {
  // With blending on, Zero / One would leave kDest in place, so reading exactly kSource shows that
  // the factors are ignored.
  device_->SetRenderState(RenderState::AlphaBlendEnable, 0);
  EXPECT_EQ(Blended(Blend::Zero, Blend::One, BlendOp::Add), kSource);
}

TEST_F(GfxTest, ColourWriteMaskKeepsMaskedChannels) {
  const struct {
    uint32_t mask, expected;
  } cases[] = {{ColorWrite::Red | ColorWrite::Green | ColorWrite::Blue, 0x40FFFFFF},
               {ColorWrite::Red, 0x40FF2010},
               {ColorWrite::Alpha, 0xFF402010},
               {0, 0x40402010}};
  for (const auto& c : cases) {
    // Opened for the clear, so that the starting pixel does not depend on how a clear treats the
    // mask left by the case before.
    device_->SetRenderState(RenderState::ColorWriteEnable, ColorWrite::All);
    device_->Clear(0, nullptr, ClearFlags::Target, 0x40402010, 1.0f, 0);
    device_->SetRenderState(RenderState::ColorWriteEnable, c.mask);
    DrawScreenQuad(0, 0, 8, 8, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(2, 2), c.expected) << "mask " << c.mask;
  }
}

}  // namespace
}  // namespace gfx_test
