// The background copy brush: its record, what it sets on its effect, the render targets of a
// linked copy, and its pixels, linked copies of objects of every kind among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "core/crt_rand.h"
#include "core/link/builtin_effects.h"
#include "core/link/builtin_pictures.h"
#include "fx/colour/ds_color_shift_fx.h"
#include "fx/copy/ds_background_copy.h"
#include "fx/direction/ds_move_fx.h"
#include "fx/fx_fixture.h"
#include "objects/sprites/sprite_fixture.h"
#include "objects/text3d/ds_static_text.h"
#include "particles/behaviour/physics/point_groups.h"
#include "particles/classic/kinds/burst_ptcl_sys.h"
#include "particles/tree/picture_node.h"
#include "particles/tree/ptclsys_constructor.h"
#include "player/resources/zkw_texture_src.h"

namespace fx_test {
namespace {

using BackgroundCopyRecordTest = FxTest;

TEST_F(BackgroundCopyRecordTest, AVersionOneRecordHoldsNoSource) {
  DS_BackgroundCopy copy;
  copy.rectangle.extra1.SetValue(-5);
  EXPECT_TRUE(copy.KindFlag());
  EXPECT_FALSE(copy.KindQuery());

  // It copies the picture drawn so far.
  const auto old = Written([&](DS_IOF_Archive& a) {
    a.io().WriteWideString(u"DS_BackgroundCopy");
    a.io().WriteDword(1);
    WriteMediaRectangle(a, copy.rectangle);
    a.io().WriteInt32(1);
    a.io().WriteInt32(0);
    copy.DS_FX_Constructor::Save(a);
  });
  auto read = ReadBrush<DS_BackgroundCopy>(old);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->source.Value().IsNull());
  EXPECT_FALSE(read->IsLinked());
  EXPECT_EQ(read->verticalFlag.Value(), 1);
  EXPECT_EQ(read->rectangle.extra1.Value(), -5);
}

TEST_F(BrushValuesTest, CopyOffsetIsInPicturesAndAFlagAddsAWholeOne) {
  DS_BackgroundCopy copy;
  ExpectNear(Values(Drawn(copy), "offset", 2), {0, 0});
  copy.horizontalFlag.SetValue(1);
  ExpectNear(Values(Drawn(copy), "offset", 2), {1, 0});
  copy.horizontalFlag.SetValue(0);
  copy.verticalFlag.SetValue(-1);
  copy.rectangle.extra1.SetValue(200);
  copy.rectangle.extra2.SetValue(-150);
  copy.scale.SetValue(100);
  DS_FX_Constructor& drawn = Drawn(copy);
  ExpectNear(Values(drawn, "offset", 2), {0.25f, 0.75f});
  ExpectNear(Values(drawn, "Scale", 2), {800.0f / 600.0f / 2, 0.5f});

  // The picture drawn so far is read in modes 1 and 2 (technique "MainFX"); a linked copy reads
  // none and lays its own picture over the picture in every mode (technique "Linked").
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    copy.mode.SetValue(mode);
    copy.source.SetValue(GUID());
    auto plain = MakeObject(copy);
    EXPECT_EQ(plain->NeedsPictureBelow(), mode == 0 ? 0 : 1);
    EXPECT_EQ(plain->NeedsTargetCopy(), mode == 2);
    plain->Draw(canvas_);
    EXPECT_EQ(std::string(Brushed(plain).Brush().effect->GetCurrentTechnique()),
              mode == 0 ? "Main" : "MainFX");
    copy.source.SetValue(GUID::Create());
    auto linked = MakeObject(copy);
    EXPECT_EQ(linked->NeedsPictureBelow(), 0);
    EXPECT_FALSE(linked->NeedsTargetCopy());
    linked->Draw(canvas_);
    EXPECT_EQ(std::string(Brushed(linked).Brush().effect->GetCurrentTechnique()), "Linked");
  }
}

TEST_F(BrushValuesTest, ALinkedCopyDrawsIntoTargetsTheRendererLendsAndMakesThemAgainAfterALoss) {
  DS_BackgroundCopy copy;
  copy.source.SetValue(GUID::Create());  // no live object
  auto& prepared = static_cast<DS_BackgroundCopy&>(Drawn(copy));
  const auto copiedTexture = [&](const DS_BackgroundCopy& drawn) {
    gfx::Texture* copied = nullptr;
    EXPECT_EQ(drawn.effect->GetTexture("Copied", &copied), gfx::kOk);
    return ComRef<gfx::Texture>(copied);
  };
  const ComRef<gfx::Texture> copied = copiedTexture(prepared);
  ASSERT_TRUE(copied);
  gfx::SurfaceDesc desc;
  ASSERT_EQ(copied->GetLevelDesc(0, &desc), gfx::kOk);
  EXPECT_EQ(desc.width, 3 * width_) << "three times the back buffer";
  const auto cleared = Pixels(copied.Get());
  EXPECT_TRUE(std::all_of(cleared.begin(), cleared.end(), [](uint32_t t) { return t == 0; }))
      << "cleared to transparent: no object has the GUID";

  // The renderer's lent targets go with the device; the next draw lends new ones.
  canvas_.ReleaseDeviceObjects();
  object_->Draw(canvas_);
  EXPECT_TRUE(copiedTexture(prepared)) << "made again on the next draw";

  // Without any size for them the copy is clear and nothing is begun or cleared.
  GetDeviceValues().targetScaleLimit = 0;
  canvas_.ReleaseDeviceObjects();
  auto& bare = static_cast<DS_BackgroundCopy&>(Drawn(copy));
  ClearLog();
  object_->Draw(canvas_);
  GetDeviceValues().targetScaleLimit = 3;
  ASSERT_EQ(Log().size(), 1u) << "only the copy's own pass";
  EXPECT_FALSE(copiedTexture(bare));
}

class BackgroundCopyPixelsTest : public BrushFrameTest {
 protected:
  std::vector<uint32_t> FrameWith(const RuntimeObjectList& objects) {
    for (const auto& object : objects)
      Play(*object, 0.0f, 0.2f);
    Frame(renderer_, objects);
    return BackBufferPixels();
  }
};

TEST_F(BackgroundCopyPixelsTest, AnOffsetMovesTheBarAndAFlagMirrorsIt) {
  const auto plain = StartBarSlide(renderer_);
  const float bar = BarCentre(plain);
  ASSERT_NEAR(bar, 25.5f, 0.6f);
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    DS_BackgroundCopy copy;
    copy.mode.SetValue(mode);
    copy.rectangle.extra1.SetValue(16);  // a quarter of the picture
    EXPECT_NEAR(BarCentre(FrameWith({MakeObject(copy)})), bar - 16, 0.6f);
    copy.rectangle.extra1.SetValue(0);
    copy.horizontalFlag.SetValue(1);
    EXPECT_NEAR(BarCentre(FrameWith({MakeObject(copy)})), 63 - bar, 0.6f) << "mirrored";
  }
}

TEST_F(BackgroundCopyPixelsTest, ALinkedObjectShowsInTheCopy) {
  const auto plain = StartBarSlide(renderer_);
  const float bar = BarCentre(plain);
  // The linked object: a move brush that draws the picture with the bar a quarter to the right.
  // It is live but not on the slide, so only the copy shows it. Drawn alone it is none of the
  // slide's readers: in mode 1 too it redraws the picture drawn so far as it stands.
  DS_BackgroundCopy copy;
  for (int moveMode : {0, 1}) {
    DS_MoveFX move;
    move.baseStrength.SetValue(1250);
    move.mode.SetValue(moveMode);
    auto moved = MakeObject(move);
    Play(*moved, 0.0f, 0.2f);
    copy.source.SetValue(Brushed(moved).Brush().guid);
    for (int mode : {0, 1}) {
      copy.mode.SetValue(mode);
      EXPECT_NEAR(BarCentre(FrameWith({MakeObject(copy)})), bar + 16, 0.6f)
          << "move mode " << moveMode << ", copy mode " << mode;
    }
  }

  // A GUID of no live object copies a clear picture: the slide stays as it is.
  copy.source.SetValue(GUID::Create());
  EXPECT_LE(MaxDifference(FrameWith({MakeObject(copy)}), plain), 2);
}

TEST_F(BackgroundCopyPixelsTest, CopiesLinkedInACircleDrawWithoutEnd) {
  const auto plain = StartBarSlide(renderer_);
  // Linked to itself: reached again while drawing, it draws nothing into its own copy.
  DS_BackgroundCopy self;
  self.guid = GUID::Create();
  self.source.SetValue(self.guid);
  auto selfObject = MakeObject(self);
  EXPECT_EQ(Brushed(selfObject).Brush().guid, self.guid);
  EXPECT_LE(MaxDifference(FrameWith({selfObject}), plain), 2);

  // Two copies that link each other, both on the slide.
  DS_BackgroundCopy a, b;
  a.guid = GUID::Create();
  b.guid = GUID::Create();
  a.source.SetValue(b.guid);
  b.source.SetValue(a.guid);
  a.mode.SetValue(1);
  EXPECT_LE(MaxDifference(FrameWith({MakeObject(a), MakeObject(b)}), plain), 2);
}

// Copies linked to a quad text, a classic particle system and a node-tree system, on a slide
// whose targets are begun (a reader of the picture lies above the copy). The objects are drawn
// from a picture of four texels of falling alpha, so that what they cover varies.
class LinkedCopyTest : public BackgroundCopyPixelsTest {
 protected:
  void SetUp() override {
    BackgroundCopyPixelsTest::SetUp();
    // Targets of the back buffer's size: the copy is sampled texel for texel.
    GetDeviceValues().targetScaleLimit = 1;
    // As particle frames and as a picture (the sprites take theirs from the pictures).
    const std::vector<uint32_t> texels = {0xFFFFFFFF, 0xC0C0C0C0, 0x80808080, 0x40404040};
    ProvideFrames(kPicture, 16, 16, 2, 2, texels);
    ProvidePicture(kPicture, 16, 16, 2, 2, texels);
    std::vector<uint32_t> mask(64 * 64);
    for (uint32_t i = 0; i < mask.size(); ++i)
      mask[i] = i % 64 < 32 ? kWhite : kBlack;
    leftHalf_ = MakeTexture(64, 64, mask);
    readerEffect_ = MakeEffect();
    reader_ = DS_SafePtr<ZKW_RenderObj>(
        std::make_unique<renderer_test::PictureReader>(readerEffect_.Get()));
  }

  // The slide started on a 64 x 64 picture of those texels.
  void StartOn(const std::vector<uint32_t>& texels) {
    ProvidePicture(BuiltinPicture(kDefaultBackgroundPicture), 64, 64, 64, 64, texels);
    StartSlide(renderer_);
  }

  // The run-time object of `description`, its clock run for half a second from the same
  // random numbers every time.
  static DS_SafePtr<ZKW_RenderObj> Started(DS_ABObj_Constructor& description) {
    crt_srand(1);
    DS_SafePtr<ZKW_RenderObj> object(description.CreateRuntimeObject());
    Play(*object, 0.0f, 0.5f);
    return object;
  }

  static GUID GuidOf(const DS_SafePtr<ZKW_RenderObj>& object) {
    return dynamic_cast<DS_ABObj&>(*object).Description()->guid;
  }

  // The frame with `object` below the reader.
  std::vector<uint32_t> UnderTheReader(const DS_SafePtr<ZKW_RenderObj>& object) {
    return FrameWith(object ? RuntimeObjectList{reader_, object} : RuntimeObjectList{reader_});
  }

  const DS_ImageFileLink kPicture{u"linked.png", 1};
  ComRef<gfx::Texture> leftHalf_;
  ComRef<gfx::Effect> readerEffect_;
  DS_SafePtr<ZKW_RenderObj> reader_;
};

// A quad text of the picture, 16 units square about `at`.
std::unique_ptr<DS_ABObj_Constructor> QuadText(const DS_ImageFileLink& picture, D3DXVECTOR3 at) {
  auto text = std::make_unique<DS_StaticText>();
  text->appearance.picture.SetValue(DS_NamedFileLinkData({picture}));
  text->appearance.colorSet.colors.RawValue() = {0xFFFFFF};
  text->corners.SetRect(16, 16, at);
  text->spinSpeed.SetValue(0);
  return text;
}

// A burst of one particle of the picture, 16 units wide, that stays at `at`, half opaque, laid
// on or added (`blend` 1), with a green glow of `glowMode`.
std::unique_ptr<DS_ABObj_Constructor> Sparkle(const DS_ImageFileLink& picture, D3DXVECTOR3 at,
                                              int blend, int glowMode) {
  auto burst = std::make_unique<ZKW_BurstPtclSys>();
  burst->appearance.picture.SetValue(DS_NamedFileLinkData({picture}));
  burst->appearance.effectLink = BuiltinEffect(kBlurGlowEffect);
  burst->appearance.size.SetValue(16);
  burst->appearance.colorSet.opacity.SetValue(50);
  burst->appearance.blend.SetValue(blend);
  burst->appearance.glowMode.SetValue(glowMode);
  burst->appearance.glowColour.SetValue(0x00FF00);
  burst->count.SetValue(1);
  burst->distance.SetValue(1);  // at speed 0: forever
  burst->emitter.point.RawValue() = at;
  return burst;
}

// A sprite array of one sprite of the picture, 16 units wide, at `at`, half opaque, added to
// what lies below.
std::unique_ptr<DS_ABObj_Constructor> AddedSprite(const DS_ImageFileLink& picture, D3DXVECTOR3 at) {
  auto sprites = std::make_unique<sprite_test::PlacedSprites>();
  sprites->picture = picture;
  sprites->blendMode.SetValue(1);
  sprites->places = {{0, {at.x, at.y, 0x80FFFFFF}}};
  sprites->halfSize = 8.0f;
  return sprites;
}

// A node tree of one picture particle at `at`, 16 units wide, half translucent, laid on or added
// (`additive` 1), with a yellow glow of `glowMode` (0 laid on, 1 screened over the picture below,
// 2 and 3 dodging it), or none (-1).
std::unique_ptr<DS_ABObj_Constructor> NodeTree(const DS_ImageFileLink& picture, D3DXVECTOR3 at,
                                               int glowMode, int additive = 0) {
  auto system = std::make_unique<ZKW_PtclSys_Constructor>();
  system->Root().Physics().position.SetValue(at);
  system->Root().Physics().translucency.modulated = 0.5f;
  auto node = std::make_unique<ZKW_PtclSysNode_Picture>();
  auto group = std::make_unique<ZKW_PtclSysPhys_ConstPntGroup>();
  group->count.RawValue() = 1;
  node->SetPhysics(std::move(group));
  node->size.SetValue(16);
  auto source = std::make_unique<ZKW_ImgFileTex>();
  source->links = {picture};
  source->premultiplied = true;
  node->texture.SetValueSilently(DS_SafePtr<ZKW_TextureSRC>(std::move(source)));
  node->additive.SetValue(additive);
  node->options.glow.enabled.SetValue(glowMode >= 0 ? 1 : 0);
  node->options.glow.mode.SetValue(std::max(glowMode, 0));
  system->Root().AddChild(DS_SafePtr<ZKW_PtclSys_Node>(std::move(node)));
  return system;
}

// The copy, masked to the left half and shifted 24 pixels, shows the object standing on the
// right half as the object drawn 24 pixels further left looks there: over the picture by what it
// covers, its glows drawn, added light adding to it. A glow that screens or dodges the picture
// below does so to the picture where the copy lands, not to the one the object stands on. The
// right half stays as the slide is, and the slide's begun targets are left alone.
TEST_F(LinkedCopyTest, ACopyShowsItsObjectAsDrawnWhereTheOffsetTakesIt) {
  using Make = std::function<std::unique_ptr<DS_ABObj_Constructor>(D3DXVECTOR3)>;
  const DS_ImageFileLink& p = kPicture;
  using Appearance = ParticleAppearance;
  const struct {
    const char* kind;
    Make make;
  } cases[] = {
      {"quad text", [&](D3DXVECTOR3 at) { return QuadText(p, at); }},
      {"classic particles with a glow",
       [&](D3DXVECTOR3 at) { return Sparkle(p, at, 0, Appearance::kGlow); }},
      {"classic particles screening a glow",
       [&](D3DXVECTOR3 at) { return Sparkle(p, at, 0, Appearance::kScreenGlow); }},
      {"additive classic particles",
       [&](D3DXVECTOR3 at) { return Sparkle(p, at, 1, Appearance::kNoGlow); }},
      {"node tree with a glow", [&](D3DXVECTOR3 at) { return NodeTree(p, at, 0); }},
      {"node tree screening a glow", [&](D3DXVECTOR3 at) { return NodeTree(p, at, 1); }},
      {"node tree dodging with a glow", [&](D3DXVECTOR3 at) { return NodeTree(p, at, 2); }},
      {"node tree adding a glow", [&](D3DXVECTOR3 at) { return NodeTree(p, at, 3); }},
      {"additive node tree", [&](D3DXVECTOR3 at) { return NodeTree(p, at, -1, 1); }},
      {"additive sprites", [&](D3DXVECTOR3 at) { return AddedSprite(p, at); }},
  };
  auto inside = [](uint32_t x, uint32_t) { return x < 32; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    StartOn(renderer_test::Ramp(64));
    const std::vector<uint32_t> slide = UnderTheReader({});
    auto shifted = c.make(D3DXVECTOR3(20, 32, 0));
    const std::vector<uint32_t> drawn = UnderTheReader(Started(*shifted));
    ASSERT_GT(RegionDifferences(drawn, slide, inside).first, 60) << "the object shows";

    // The linked object is live but not on the slide: only the copy shows it.
    auto linked = c.make(D3DXVECTOR3(44, 32, 0));
    const DS_SafePtr<ZKW_RenderObj> object = Started(*linked);
    DS_BackgroundCopy copy;
    copy.source.SetValue(GuidOf(object));
    copy.rectangle.extra1.SetValue(24);
    GiveMask(copy, leftHalf_);
    const std::vector<uint32_t> copied = UnderTheReader(MakeObject(copy));
    EXPECT_LE(RegionDifferences(copied, drawn, inside).first, 2) << "inside the mask";
    EXPECT_LE(RegionDifferences(copied, slide, inside).second, 2) << "outside the mask";
  }
}

// A copy linked to an object that screens its glow over the picture redraws the whole picture
// when it reads it, replacing what its target holds; that reaches neither the linked object's
// drawing alone nor outlives the copy's draw.
TEST_F(LinkedCopyTest, TheCopysReplacingRedrawStaysOutOfTheLinkedObjectsDrawing) {
  StartOn(renderer_test::Ramp(64));
  auto linked = Sparkle(kPicture, D3DXVECTOR3(44, 32, 0), 0, ParticleAppearance::kScreenGlow);
  const DS_SafePtr<ZKW_RenderObj> object = Started(*linked);
  DS_BackgroundCopy copy;
  copy.source.SetValue(GuidOf(object));
  const DS_SafePtr<ZKW_RenderObj> brush = MakeObject(copy);
  ASSERT_TRUE(brush->RedrawsPictureBelow());
  const auto& prepared = static_cast<DS_BackgroundCopy&>(Brushed(brush).Brush());
  const auto copied = [&] {
    gfx::Texture* texture = nullptr;
    EXPECT_EQ(prepared.effect->GetTexture("Copied", &texture), gfx::kOk);
    return Pixels(ComRef<gfx::Texture>(texture).Get());
  };
  // Drawn on its own after an empty frame, over the slide's picture: nothing replaces.
  Frame(renderer_);
  brush->Draw(renderer_);
  const std::vector<uint32_t> plain = copied();
  EXPECT_GT(MaxDifference(plain, std::vector<uint32_t>(plain.size(), 0)), 60) << "drawn";
  // Drawn in a frame, after its switch, replacing.
  Frame(renderer_, {brush});
  EXPECT_EQ(MaxDifference(copied(), plain), 0);
  EXPECT_FALSE(renderer_.DrawsReplacing());
}

// A hue shift in copy mode right above a copy linked to an object that adds light: the copy is
// what lies right below the brush, on a layer of its own, its light covering nothing; the brush
// recolours that light and keeps it (it kept a thousandth of it once).
TEST_F(LinkedCopyTest, ACopyModeBrushOverALinkedCopyKeepsItsAddedLight) {
  using Make = std::function<std::unique_ptr<DS_ABObj_Constructor>(D3DXVECTOR3)>;
  const DS_ImageFileLink& p = kPicture;
  const struct {
    const char* kind;
    Make make;
  } cases[] = {
      {"additive classic particles",
       [&](D3DXVECTOR3 at) { return Sparkle(p, at, 1, ParticleAppearance::kNoGlow); }},
      {"additive node tree", [&](D3DXVECTOR3 at) { return NodeTree(p, at, -1, 1); }},
      {"additive sprites", [&](D3DXVECTOR3 at) { return AddedSprite(p, at); }},
  };
  // The light a frame adds to the slide's, over the left half where the copy shows.
  const auto light = [](const std::vector<uint32_t>& frame, const std::vector<uint32_t>& slide) {
    double sum = 0;
    for (size_t i = 0; i < frame.size(); ++i)
      if (i % 64 < 32)
        for (int shift : {0, 8, 16})
          sum += std::abs(int(Channel(frame[i], shift)) - int(Channel(slide[i], shift)));
    return sum;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    StartOn(std::vector<uint32_t>(64 * 64, 0xFF202020));
    const std::vector<uint32_t> slide = FrameWith({});
    auto linked = c.make(D3DXVECTOR3(44, 32, 0));
    const DS_SafePtr<ZKW_RenderObj> object = Started(*linked);
    DS_BackgroundCopy copy;
    copy.source.SetValue(GuidOf(object));
    copy.rectangle.extra1.SetValue(24);
    GiveMask(copy, leftHalf_);
    const DS_SafePtr<ZKW_RenderObj> copied = MakeObject(copy);
    const double shown = light(FrameWith({copied}), slide);
    ASSERT_GT(shown, 1000.0) << "the copy shows the object's light";

    DS_ColorShiftFX hue;
    LinkEffect(hue);
    hue.hueMode.SetValue(0);
    hue.hueShift.SetValue(33);
    hue.mode.SetValue(2);
    const DS_SafePtr<ZKW_RenderObj> brush = MakeObject(hue);
    Play(*brush, 0.0f, 0.2f);
    EXPECT_GT(light(FrameWith({brush, copied}), slide), 0.5 * shown) << "the light the copy adds";
  }
}

}  // namespace
}  // namespace fx_test
