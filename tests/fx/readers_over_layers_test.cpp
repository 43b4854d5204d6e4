// Every brush kind that reads the picture below, in modes 0, 1 and 2, on the stacks a slide
// makes of it: over the whole picture; right above a text or sprites, which the renderer then
// draws on a layer of its own for a brush in copy mode (blended, or with its overrides that
// replace what the layer holds); second after a copy reader of the text; and on a renderer with
// an offscreen pass of its own. Outside the brush's mask the frame is the frame
// without the brush; inside it the brush changes something. Modes that ask for neither a switch
// nor a copy read as mode 1.
#include "fx/reader_kinds.h"
#include "objects/text3d/ds_static_text.h"
#include "renderers/underwater/fake_undervater.h"

namespace fx_test {
namespace {

const DS_ImageFileLink kLetters(u"letters.png", 1);

class ReadersOverLayersTest : public ReadersTest {
 protected:
  void SetUp() override {
    ReadersTest::SetUp();
    // Letters as a text's picture holds them: bars of blue 4 texels wide between gaps of
    // nothing, whose colour (white) only their alpha of 0 hides.
    LinkTextureSet& letters = Doc().linkTextureSets[kLetters.Key()];
    std::vector<uint32_t> texels(16 * 16);
    for (uint32_t i = 0; i < texels.size(); ++i)
      texels[i] = i % 16 / 4 % 2 == 0 ? 0xFF3070E0 : 0x00FFFFFF;
    letters.textures = {MakeTexture(16, 16, texels)};
    letters.delays = {0.0f};
    letters.textureWidth = letters.textureHeight = 16;
    letters.sourceWidth = letters.sourceHeight = 16;
    letters.usedU = letters.usedV = 1.0f;
    for (uint32_t& texel : texels)
      if (texel >> 24 != 0) texel = 0xFFE07030;
    sprites_ = MakeTexture(16, 16, texels);
    underwater_.effect.amplitude.SetValue(0);
    StartSlide(underwater_);
  }

  // A text over (8, 16)-(56, 48): across the mask's edge at x = 40.
  static DS_SafePtr<ZKW_RenderObj> Text() {
    DS_StaticText text;
    text.appearance.picture.SetValue(DS_NamedFileLinkData({kLetters}));
    text.appearance.colorSet.colors.RawValue() = {0xFFFFFF};
    text.corners.SetRect(48, 32, kMiddle);
    text.spinSpeed.SetValue(0);
    DS_SafePtr<ZKW_RenderObj> object(text.CreateRuntimeObject());
    object->SetActive(true);
    object->Update(0.1f);
    return object;
  }

  std::vector<uint32_t> Shown(DS_2D_Light& renderer, const RuntimeObjectList& objects) {
    Frame(renderer, objects);
    return BackBufferPixels();
  }

  // Sprites over (8, 16)-(56, 48) as a sprite preset draws them, with the renderer's overrides:
  // one quad of bars of orange 4 texels wide between gaps of nothing, whose colour (white) only
  // their alpha of 0 hides.
  DS_SafePtr<ZKW_RenderObj> Sprites() const {
    return DS_SafePtr<ZKW_RenderObj>(
        std::make_unique<renderer_test::SpriteQuad>(8, 16, 56, 48, 0xFFFFFFFF, sprites_));
  }

  // Sprites over (8, 16)-(56, 48) as an additive sprite array draws them: dim orange light added
  // to the picture, which covers nothing. With a second picture the array lays its sprites on
  // (the orange covers), then adds the second picture's dim blue light over them.
  DS_SafePtr<ZKW_RenderObj> AddedLight(bool second) {
    auto sprites =
        std::make_unique<renderer_test::SpriteQuad>(8, 16, 56, 48, 0xFF806040, White(0xFFFFFFFF));
    sprites->layer.blendMode = 1;
    if (second) {
      sprites->second = White(0xFF303080);
      sprites->layer.second = sprites->second.Get();
    }
    return DS_SafePtr<ZKW_RenderObj>(std::move(sprites));
  }

  ComRef<gfx::Texture> White(uint32_t colour) {
    return MakeTexture(2, 2, std::vector<uint32_t>(4, colour));
  }

  FakeUndervater underwater_;
  ComRef<gfx::Texture> sprites_;
};

// The light `frame` lays over `picture` inside the mask: each pixel's channels' distances summed.
double LightInside(const std::vector<uint32_t>& frame, const std::vector<uint32_t>& picture) {
  double sum = 0;
  for (size_t i = 0; i < std::min(frame.size(), picture.size()); ++i) {
    if (i % 64 >= 40) continue;
    for (int shift : {0, 8, 16})
      sum += std::abs(int(Channel(frame[i], shift)) - int(Channel(picture[i], shift)));
  }
  return sum;
}

// What lies below the brush on a stack, and the renderer it is drawn on.
struct Stack {
  const char* name;
  bool underwater;
  // The objects below the brush, from the nearest.
  std::function<RuntimeObjectList()> below;
};

TEST_F(ReadersOverLayersTest, OutsideItsMaskABrushLeavesTheFrameAndInsideItWorks) {
  const std::vector<Stack> stacks = {
      {"over the whole picture", false, [] { return RuntimeObjectList{}; }},
      {"right above a text", false, [] { return RuntimeObjectList{Text()}; }},
      {"right above sprites", false, [this] { return RuntimeObjectList{Sprites()}; }},
      {"after a copy reader of a text", false,
       [this] {
         return RuntimeObjectList{Rotation(0, 2), Text()};
       }},
      {"above a text on an underwater renderer", true, [] { return RuntimeObjectList{Text()}; }},
  };
  for (const Stack& stack : stacks) {
    for (const Reader& reader : Readers()) {
      for (int mode : reader.modes) {
        SCOPED_TRACE(NameOf(reader) + " in mode " + std::to_string(mode) + ", " + stack.name);
        DS_2D_Light& renderer =
            stack.underwater ? static_cast<DS_2D_Light&>(underwater_) : renderer_;
        RuntimeObjectList objects = stack.below();
        const auto without = Shown(renderer, objects);
        objects.insert(objects.begin(), Made(reader, mode));
        const auto with = Shown(renderer, objects);
        // The mask is white left of x = 40.
        const auto [inside, outside] =
            RegionDifferences(with, without, [](uint32_t x, uint32_t) { return x < 40; });
        EXPECT_LE(outside, 2) << "outside the mask";
        if (reader.changesOver(mode, objects.size() == 1)) {
          EXPECT_GT(inside, 20) << "inside the mask";
        }
      }
    }
  }
}

// Modes that ask for neither a switch nor a target copy (3 and -1; target modes 2 and -2 of the
// light brushes) redraw the whole picture all the same, so they read the picture below as mode 1
// does: right above a text, outside the mask the frame without the brush, and all of it the
// frame of mode 1.
TEST_F(ReadersOverLayersTest, AModeThatAsksForNeitherSwitchNorCopyReadsAsModeOne) {
  const RuntimeObjectList text{Text()};
  const auto without = Shown(renderer_, text);
  for (const Reader& reader : Readers()) {
    const auto modeOne = Shown(renderer_, {Made(reader, 1), text.front()});
    for (int mode : {3, -1}) {
      SCOPED_TRACE(NameOf(reader) + " in mode " + std::to_string(mode));
      const auto with = Shown(renderer_, {Made(reader, mode), text.front()});
      const int outside =
          RegionDifferences(with, without, [](uint32_t x, uint32_t) { return x < 40; }).second;
      EXPECT_LE(outside, 2) << "outside the mask";
      EXPECT_LE(MaxDifference(with, modeOne), 2) << "as in mode 1";
    }
  }
}

// Light added by a sprite array right below every reader in copy mode, light that covers nothing
// and light added over sprites laid on by the array's second picture: inside the mask the reader
// works on that light as it works on an opaque object, and keeps it (the erase takes it away);
// outside the mask the frame is the frame without the reader.
TEST_F(ReadersOverLayersTest, AddedLightRightBelowEveryCopyReader) {
  const auto picture = Shown(renderer_, {});
  for (bool second : {false, true}) {
    SCOPED_TRACE(second ? "with a second picture" : "light alone");
    const RuntimeObjectList light{AddedLight(second)};
    const auto without = Shown(renderer_, light);
    const double added = LightInside(without, picture);
    ASSERT_GT(added, 1000.0) << "the sprites add light";
    for (const Reader& reader : Readers()) {
      if (std::find(reader.modes.begin(), reader.modes.end(), 2) == reader.modes.end()) continue;
      SCOPED_TRACE(NameOf(reader));
      const auto with = Shown(renderer_, {Made(reader, 2), light.front()});
      const int outside =
          RegionDifferences(with, without, [](uint32_t x, uint32_t) { return x < 40; }).second;
      EXPECT_LE(outside, 2) << "outside the mask";
      const double kept = LightInside(with, picture) / added;
      // The light vanished here once (0.000); the least that brushes doing their work keep is a
      // little over a quarter (a darkening night), or half (water and the move, which shift some
      // of it off the picture's edge).
      if (NameOf(reader) == "DS_EraseLayerFX") {
        EXPECT_LE(kept, 0.02) << "erased";
      } else {
        EXPECT_GE(kept, 0.2) << "the light is kept";
      }
    }
  }
}

}  // namespace
}  // namespace fx_test
