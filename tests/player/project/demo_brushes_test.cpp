// The demo project's brushes, played as the player plays its own project.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/scene/ds_abobj.h"
#include "fx/copy/ds_background_copy.h"
#include "fx/direction/ds_waterfall_fx.h"
#include "fx/fx_class_list.h"
#include "fx/layer/ds_pattern_brush.h"
#include "fx/relief/ds_bump_fx.h"
#include "fx/relief/ds_heat_distortion.h"
#include "fx/sky/ds_cloud_fx.h"
#include "player/support/demo_files.h"
#include "player/support/scene_fixture.h"
#include "renderers/brush/ds_brush_obj.h"
#include "renderers/brush/ds_fire_fx.h"
#include "renderers/camera/dsm_camera.h"
#include "tools/project_writer/demo_particles.h"
#include "tools/project_writer/demo_project.h"
#include "tools/project_writer/demo_text.h"

namespace scene_test {
namespace {

// The most that any colour channel of two pixels lies apart.
int Apart(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift : {0, 8, 16})
    most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  return most;
}

class DemoBrushesTest : public SceneTest {
 protected:
  DemoBrushesTest() = default;
  DemoBrushesTest(uint32_t width, uint32_t height) : SceneTest(width, height) {}

  // The demo with the pictures its brushes take, the particles' that some work on and the text
  // art of its title card, which the build draws.
  std::vector<uint8_t> Demo() {
    const std::filesystem::path source(SCENE_SOURCE_DIR);
    const std::filesystem::path pictures = source / "assets/pictures",
                                demo = source / "assets/demo";
    const std::filesystem::path art = SCENE_DEMO_TEXT_ART_DIR;
    return WriteDemoProject(DemoBackgrounds(), nullptr,
                            {FileNamed(pictures / "66.png"), FileNamed(pictures / "93.png"),
                             FileNamed(demo / "soft_spot.png"), FileNamed(demo / "spark_atlas.png"),
                             FileNamed(demo / "smoke_puff.png"), FileNamed(art / kDemoTitleFile),
                             FileNamed(art / kDemoTitleHaloFile), FileNamed(art / kDemoLineFile)});
  }

  // The index of the slide that has a brush named `name`, by its descriptions; the slide count
  // when none has.
  size_t SlideWith(DS_SlideShow_Light& scene, const std::string& name) {
    for (size_t i = 0; i < scene.slides.size(); ++i)
      for (const auto& object : scene.slides[i]->savedObjects)
        if (dynamic_cast<const DS_FX_Constructor*>(object.get()) && ToUtf8(object->name) == name)
          return i;
    return scene.slides.size();
  }

  // Shows slide `index` from time 0, which makes it, so that its objects stay while it shows.
  void ShowFromTheStart(DS_SlideShow_Light& scene, size_t index) {
    Frame(0.0);
    scene.JumpTo(unsigned(index));
  }

  // The brushes of slide `index` by name.
  std::map<std::string, DS_BrushObj*> Brushes(DS_SlideShow_Light& scene, size_t index) {
    std::map<std::string, DS_BrushObj*> found;
    for (const auto& object : scene.slides[index]->objects)
      if (auto* brush = dynamic_cast<DS_BrushObj*>(object.Get()))
        found[ToUtf8(brush->Brush().name)] = brush;
    return found;
  }
};

TEST_F(DemoBrushesTest, EveryBrushedSlidePlaysItsBrushes) {
  DS_SlideShow_Light& scene = Play(Demo());
  MakeEverySlide(scene);
  // The brushed slides, found by their brushes.
  const std::vector<std::vector<std::string>> kSlides = {
      {"Rings", "Waves"},
      {"Breath", "Lens", "Rocking", "Swirl", "Tilt"},
      {"Band", "Glow", "Hue", "Night"},
      {"Blur", "Erase", "Haze", "Relief", "Stars"},
      {"Clouds", "Glitter", "Reflection", "Sway", "Water"},
      {"Fire"},
      {"Ripple", "Title mirror"},
      {"Beam echo", "Cool sparks"}};
  std::vector<size_t> found;
  for (const auto& names : kSlides) {
    SCOPED_TRACE(names.front());
    std::optional<size_t> index;
    for (size_t i = 0; i < scene.slides.size(); ++i)
      if (Brushes(scene, i).count(names.front())) index = i;
    ASSERT_TRUE(index);
    const auto brushes = Brushes(scene, *index);
    std::vector<std::string> held;
    for (const auto& [name, brush] : brushes) {
      held.push_back(name);
      EXPECT_TRUE(brush->Brush().effect) << name << ": its effect is the player's own";
      EXPECT_TRUE(brush->Brush().ReadyToDraw()) << name;
    }
    EXPECT_EQ(held, names);
    found.push_back(*index);
  }
  size_t brushed = 0;
  for (size_t i = 0; i < scene.slides.size(); ++i)
    brushed += Brushes(scene, i).empty() ? 0 : 1;
  EXPECT_EQ(brushed, kSlides.size());

  // The masks and pictures they keep.
  const auto sea = Brushes(scene, found[0]), dawn = Brushes(scene, found[1]);
  const auto colour = Brushes(scene, found[2]), layer = Brushes(scene, found[3]);
  const auto sky = Brushes(scene, found[4]), night = Brushes(scene, found[5]);
  // Of the dawn's distortions four of different kinds each redraw all drawn under them, the
  // swirl under the radial mask; the lens is laid over the picture.
  for (const char* name : {"Breath", "Rocking", "Swirl", "Tilt"})
    EXPECT_EQ(dawn.at(name)->NeedsPictureBelow(), 1) << name;
  EXPECT_EQ(dawn.at("Lens")->NeedsPictureBelow(), 0);
  EXPECT_TRUE(dawn.at("Swirl")->Brush().maskTexture) << "the radial mask";
  EXPECT_TRUE(sea.at("Rings")->Brush().maskTexture);
  EXPECT_TRUE(colour.at("Glow")->Brush().maskTexture);
  for (const char* name : {"Glow", "Night"})
    EXPECT_EQ(colour.at(name)->NeedsPictureBelow(), 1) << name << " grades all drawn under it";
  for (const char* name : {"Blur", "Erase"})
    EXPECT_TRUE(layer.at(name)->Brush().maskTexture) << name;
  EXPECT_EQ(layer.at("Erase")->NeedsTargetCopy(), true) << "it erases the stars' layer";
  EXPECT_FALSE(
      static_cast<DS_PatternBrush&>(layer.at("Stars")->Brush()).patternFrames.textures.empty());
  EXPECT_TRUE(static_cast<DS_HeatDistortion&>(layer.at("Haze")->Brush()).bumpTexture);
  EXPECT_FALSE(static_cast<DS_BumpFX&>(layer.at("Relief")->Brush()).bumpFrames.textures.empty())
      << "picture 89";
  // The water, the sway and the reflection keep to the sea under their masks; the water ripples
  // and the sway moves all drawn under them; the reflection copies the cloud layer.
  for (const char* name : {"Water", "Sway", "Reflection"})
    EXPECT_TRUE(sky.at(name)->Brush().maskTexture) << name;
  for (const char* name : {"Water", "Sway"})
    EXPECT_EQ(sky.at(name)->NeedsPictureBelow(), 1) << name;
  const auto& reflection = dynamic_cast<const DS_BackgroundCopy&>(sky.at("Reflection")->Brush());
  const auto& clouds = dynamic_cast<const DS_CloudFX&>(sky.at("Clouds")->Brush());
  EXPECT_TRUE(reflection.IsLinked());
  EXPECT_EQ(reflection.source.Value(), clouds.guid);
  EXPECT_TRUE(clouds.cloudTextures.CurrentTexture()) << "picture 87";
  const auto& glitter = dynamic_cast<const DS_WaterfallFX&>(sky.at("Glitter")->Brush());
  EXPECT_TRUE(glitter.noiseTexture) << "picture 86";
  const auto& fire = dynamic_cast<const DS_FireFX&>(night.at("Fire")->Brush());
  EXPECT_TRUE(fire.patternTexture && fire.noiseTexture) << "its own pattern and picture 8";
  EXPECT_EQ(fire.patternLink.name, u"fire.dds") << "picture 93 with its foot cooled";

  // Every slide plays, in the order of the slides as the clock runs forwards (every reader of
  // the picture below switching as it announced: the debug check aborts otherwise), and what it
  // shows is the brushes' work.
  std::sort(found.begin(), found.end());
  for (const size_t index : found) {
    SCOPED_TRACE(index);
    const double start = 100.0 * double(index);
    Frame(start);
    scene.JumpTo(index);
    const auto brushes = Brushes(scene, index);
    double t = start;
    for (; t < start + 4.0; t += 0.1)
      Frame(t);
    EXPECT_EQ(CurrentIndex(), int(index));
    Frame(t);
    const auto shown = BackBufferPixels();
    for (const auto& [name, brush] : brushes)
      brush->SetActive(false);
    Frame(t);
    int most = 0;
    const auto plain = BackBufferPixels();
    for (size_t i = 0; i < plain.size(); ++i)
      most = std::max(most, Apart(plain[i], shown[i]));
    EXPECT_GT(most, 20);
  }
}

// The brush kinds that no slide of the demo shows.
const std::set<std::u16string_view> kLeftOutOfTheDemo = {
    u"DS_BendFX",     u"DS_QuorbelRadial", u"DS_SaturationWaveFX", u"DS_SaturationFX",
    u"DS_LightFX_II", u"DS_PatternBrushC", u"DS_QuorbelLinear"};

TEST_F(DemoBrushesTest, EveryBrushKindPlaysOnASlideOrIsNamedAsLeftOut) {
  // The descriptions as read, before a start makes run-time objects of them.
  const std::unique_ptr<DS_SlideShow_Light> scene = LoadProject(Save(Demo()));
  std::set<std::u16string_view> played;
  for (const auto& slide : scene->slides) {
    for (const auto& object : slide->savedObjects) {
      if (const auto* brush = dynamic_cast<const DS_FX_Constructor*>(object.get())) {
        const BrushKind* kind = BrushKindOf(*brush);
        ASSERT_NE(kind, nullptr) << ToUtf8(brush->name) << " is of no listed brush kind";
        played.insert(kind->className);
      }
    }
  }
  for (const BrushKind& kind : BrushKinds()) {
    if (kLeftOutOfTheDemo.count(kind.className)) {
      EXPECT_FALSE(played.count(kind.className))
          << ToUtf8(kind.className) << " plays in the demo, yet kLeftOutOfTheDemo names it";
    } else {
      EXPECT_TRUE(played.count(kind.className))
          << ToUtf8(kind.className)
          << " plays on no slide of the demo (tools/project_writer/demo_brushes.cpp), and "
             "kLeftOutOfTheDemo does not name it";
    }
  }
}

// Brushed slides of the demo on a back buffer large enough to show their details, with the
// camera held at the lowest point of its drift: the view's lower edge on the picture's (the
// fire's foot, the hills and the ground in view), the picture's middle 0.8 of its width across.
class DemoLowViewTest : public DemoBrushesTest {
 protected:
  DemoLowViewTest() : DemoBrushesTest(384, 216) {}

  // Plays the slide with the brush `name` for 3 seconds, its other brushes left out, and holds
  // its camera low; answers the slide's index.
  size_t ShowHeldLow(DS_SlideShow_Light& scene, const std::string& name) {
    const size_t index = SlideWith(scene, name);
    EXPECT_LT(index, scene.slides.size()) << name;
    if (index >= scene.slides.size()) return index;
    Frame(0.0);
    scene.JumpTo(index);
    for (const auto& [other, brush] : Brushes(scene, index))
      brush->SetActive(other == name);
    for (; time_ < 3.0; time_ += 0.1)
      Frame(time_);
    EXPECT_EQ(CurrentIndex(), int(index));
    DSM_Camera& camera = scene.slides[index]->renderer->camera;
    const float lowest = (1.0f - 0.5f / camera.Zoom()) * float(camera.pictureHeight);
    camera.from = camera.to = D3DXVECTOR3(0.5f * float(camera.pictureWidth), lowest, 0.0f);
    camera.switchTime = camera.clock + 1000.0f;
    return index;
  }

  // The frame at the time the slide was shown up to, drawn with only the brushes `on` of slide
  // `index` active.
  std::vector<uint32_t> FrameWithBrushesOn(DS_SlideShow_Light& scene, size_t index,
                                           const std::set<std::string>& on) {
    for (const auto& [name, brush] : Brushes(scene, index))
      brush->SetActive(on.count(name) > 0);
    Frame(time_);
    return BackBufferPixels();
  }

  // The rise in luma from `plain` to `shown` at each pixel (none where it falls).
  static std::vector<double> AddedLight(const std::vector<uint32_t>& shown,
                                        const std::vector<uint32_t>& plain) {
    auto luma = [](uint32_t p) {
      return 0.299 * double((p >> 16) & 0xFF) + 0.587 * double((p >> 8) & 0xFF) +
             0.114 * double(p & 0xFF);
    };
    std::vector<double> light(std::min(shown.size(), plain.size()), 0.0);
    for (size_t i = 0; i < light.size(); ++i)
      light[i] = std::max(0.0, luma(shown[i]) - luma(plain[i]));
    return light;
  }

  // Slide `index` at the time it was shown up to: its picture alone and the light that its
  // brushes `on` add to each pixel (rows of width_).
  struct Lit {
    std::vector<uint32_t> picture;
    std::vector<double> light;
  };
  Lit LitBy(DS_SlideShow_Light& scene, size_t index, const std::set<std::string>& on) {
    std::vector<uint32_t> picture = FrameWithBrushesOn(scene, index, {});
    std::vector<double> light = AddedLight(FrameWithBrushesOn(scene, index, on), picture);
    return {std::move(picture), std::move(light)};
  }

  // The light the fire adds to each pixel of the view held low (rows of width_).
  std::vector<double> FireLight() {
    DS_SlideShow_Light& scene = Play(Demo());
    const size_t index = ShowHeldLow(scene, "Fire");
    if (index >= scene.slides.size()) return {};
    return LitBy(scene, index, {"Fire"}).light;
  }

  // The mean of `light` over each row.
  std::vector<double> Rows(const std::vector<double>& light) const {
    std::vector<double> rows(height_, 0.0);
    for (uint32_t y = 0; y < height_; ++y) {
      for (uint32_t x = 0; x < width_; ++x)
        rows[y] += light[size_t(y) * width_ + x];
      rows[y] /= double(width_);
    }
    return rows;
  }

  // Slide `index` 3 s into it with only `title` and `brush` drawn: with both, with the title
  // alone and with neither.
  struct TitleFrames {
    std::vector<uint32_t> withBrush, title, picture;
  };
  TitleFrames TitleWith(DS_SlideShow_Light& scene, size_t index, ZKW_RenderObj* title,
                        ZKW_RenderObj* brush) {
    Frame(0.0);
    scene.JumpTo(index);
    for (double t = 0.0; t < 3.0; t += 0.1)
      Frame(t);
    EXPECT_EQ(CurrentIndex(), int(index));
    for (const auto& object : scene.slides[index]->objects)
      object->SetActive(object.Get() == title || object.Get() == brush);
    // The title's fill shows in a frame what it moved to by the frame before: a second frame at
    // the same time shows it settled, so that the three frames differ only by what is drawn.
    Frame(3.0);
    TitleFrames frames;
    Frame(3.0);
    frames.withBrush = BackBufferPixels();
    brush->SetActive(false);
    Frame(3.0);
    frames.title = BackBufferPixels();
    title->SetActive(false);
    Frame(3.0);
    frames.picture = BackBufferPixels();
    return frames;
  }

  double time_ = 0.0;
};

// The title card's ripple, a brush in copy mode right above the title, redraws the title alone,
// rippled, over the picture: the title changes and the picture around it stays as it is. The
// title's footprint is where it changes the picture; the ripple moves it by up to 0.01 of the
// picture's height, 2 pixels here. Before copy mode laid a layer over the picture below it, the
// ripple left the slide black but for the title.
TEST_F(DemoLowViewTest, TheTitleRipplesAndThePictureAroundItStays) {
  DS_SlideShow_Light& scene = Play(Demo());
  const size_t index = SlideWith(scene, "Ripple");
  ASSERT_LT(index, scene.slides.size());
  ShowFromTheStart(scene, index);
  DS_BrushObj* ripple = Brushes(scene, index).at("Ripple");
  EXPECT_TRUE(ripple->NeedsTargetCopy()) << "copy mode";
  const auto& objects = scene.slides[index]->objects;
  ASSERT_GE(objects.size(), 2u);
  ASSERT_EQ(objects[0].Get(), ripple) << "drawn last";
  ZKW_RenderObj* title = objects[1].Get();
  // The title and the ripple alone over the picture.
  const auto [rippled, plain, picture] = TitleWith(scene, index, title, ripple);
  // The title's footprint, widened by the ripple's reach and a pixel.
  constexpr int kReach = 3;
  std::vector<bool> near(rippled.size(), false);
  size_t footprint = 0;
  for (int y = 0; y < int(height_); ++y)
    for (int x = 0; x < int(width_); ++x) {
      if (Apart(plain[size_t(y) * width_ + x], picture[size_t(y) * width_ + x]) <= 2) continue;
      ++footprint;
      for (int dy = -kReach; dy <= kReach; ++dy)
        for (int dx = -kReach; dx <= kReach; ++dx)
          if (x + dx >= 0 && x + dx < int(width_) && y + dy >= 0 && y + dy < int(height_))
            near[size_t(y + dy) * width_ + x + dx] = true;
    }
  ASSERT_GT(footprint, size_t(width_) * height_ / 20) << "the title shows";
  // Away from the title the picture stays but for its stars, single pixels that the reader's
  // off-screen targets, which hold the picture stretched over the whole target, move by a few
  // levels: a few hundredths of the pixels.
  size_t changedNear = 0, away = 0, changedAway = 0;
  for (size_t i = 0; i < rippled.size(); ++i) {
    if (near[i]) {
      changedNear += Apart(rippled[i], plain[i]) > 8 ? 1 : 0;
    } else {
      ++away;
      changedAway += Apart(rippled[i], picture[i]) > 2 ? 1 : 0;
    }
  }
  EXPECT_GT(changedNear, footprint / 10) << "the ripple moves the title";
  EXPECT_LT(changedAway, away / 100) << "pixels of the picture away from the title that change";
}

// The title card's copy linked to the title mirrors it below itself: it draws the title alone
// each frame and lays it on upside down about the title's foot, fading downwards. It lights
// pixels below the title only, each of them where the title shows at the mirrored row.
TEST_F(DemoLowViewTest, TheTitleIsMirroredBelowItself) {
  DS_SlideShow_Light& scene = Play(Demo());
  const size_t index = SlideWith(scene, "Title mirror");
  ASSERT_LT(index, scene.slides.size());
  ShowFromTheStart(scene, index);
  DS_BrushObj* mirror = Brushes(scene, index).at("Title mirror");
  const auto& objects = scene.slides[index]->objects;
  ASSERT_GE(objects.size(), 2u);
  ZKW_RenderObj* title = objects[1].Get();
  const auto [mirrored, plain, picture] = TitleWith(scene, index, title, mirror);
  const auto at = [&](const std::vector<uint32_t>& frame, int x, int y) {
    return frame[size_t(y) * width_ + size_t(x)];
  };
  // The title's foot: the lowest row it shows on.
  int foot = -1;
  for (int y = 0; y < int(height_); ++y)
    for (int x = 0; x < int(width_); ++x)
      if (Apart(at(plain, x, y), at(picture, x, y)) > 8) foot = y;
  ASSERT_GT(foot, 0) << "the title shows";
  size_t lit = 0, litAbove = 0, litWithoutTitle = 0;
  for (int y = 0; y < int(height_); ++y)
    for (int x = 0; x < int(width_); ++x) {
      if (Apart(at(mirrored, x, y), at(plain, x, y)) <= 8) continue;
      if (y <= foot) {
        // The title's fill moves from frame to frame; around the title the picture must stay.
        litAbove += Apart(at(plain, x, y), at(picture, x, y)) <= 8 ? 1 : 0;
        continue;
      }
      ++lit;
      // About the foot, two rows of the picture's own blending aside.
      const int source = 2 * foot - y;
      bool titleNear = false;
      for (int dy = -2; dy <= 2 && source + dy >= 0; ++dy)
        titleNear = titleNear || Apart(at(plain, x, source + dy), at(picture, x, source + dy)) > 8;
      litWithoutTitle += titleNear ? 0 : 1;
    }
  EXPECT_GT(lit, size_t(width_) * height_ / 200) << "the mirror shows";
  EXPECT_EQ(litAbove, 0u) << "pixels of the picture beside the title that the mirror lights";
  EXPECT_LT(litWithoutTitle, lit / 20) << "lit pixels below no mirrored title";
}

// The particle slide's brushes at work on its glowing systems, seen with the camera held low. A
// hue shift in copy mode right above the sparks turns the upper part of their arc blue, glow and
// all, keeps their light, and changes nothing the sparks do not cover. A copy linked to the light
// beams shows them again a quarter of the picture further left, screening the sky there as the
// beams screen it: it only brightens, and only within its mask (a quarter of the picture wide from
// 0.45 of its width, soft over 0.04 of it), which lies between 0.35 and 0.8 of the frame's width
// here.
TEST_F(DemoLowViewTest, TheSparksTurnBlueAndTheLightBeamsEcho) {
  DS_SlideShow_Light& scene = Play(Demo());
  const size_t index = ShowHeldLow(scene, "Cool sparks");
  ASSERT_LT(index, scene.slides.size());
  const auto named = [&](const std::u16string& name) -> ZKW_RenderObj* {
    for (const auto& object : scene.slides[index]->objects)
      if (const auto* abObject = dynamic_cast<const DS_ABObj*>(object.Get());
          abObject != nullptr && abObject->Description()->name == name)
        return object.Get();
    return nullptr;
  };
  ZKW_RenderObj *sparks = named(kDemoSparksName), *cool = named(u"Cool sparks"),
                *beams = named(kDemoLightBeamsName), *echo = named(u"Beam echo");
  ASSERT_TRUE(sparks && cool && beams && echo);
  EXPECT_TRUE(cool->NeedsTargetCopy()) << "copy mode";
  // The frame at the time shown up to with only `on` drawn.
  const auto drawnWith = [&](const std::set<ZKW_RenderObj*>& on) {
    for (const auto& object : scene.slides[index]->objects)
      object->SetActive(on.count(object.Get()) > 0);
    Frame(time_);
    return BackBufferPixels();
  };
  const auto picture = drawnWith({}), warm = drawnWith({sparks}),
             cooled = drawnWith({sparks, cool});
  const auto blueness = [](uint32_t p) { return int(p & 0xFF) - int((p >> 16) & 0xFF); };
  size_t bluer = 0, changedBare = 0;
  for (size_t i = 0; i < picture.size(); ++i) {
    bluer += blueness(cooled[i]) - blueness(warm[i]) > 60 ? 1 : 0;
    if (Apart(warm[i], picture[i]) <= 2) changedBare += Apart(cooled[i], warm[i]) > 16 ? 1 : 0;
  }
  EXPECT_GT(bluer, 100u) << "sparks that turn blue";
  EXPECT_EQ(changedBare, 0u) << "pixels the sparks do not cover that the hue shift changes";
  // Their light stays: the sparks' bodies, light added, turn bright blue, not dark. Looked at
  // inside the hue shift's mask (the left 0.4 of the picture, the upper 0.65, soft over 0.08 of
  // its height).
  const auto light = [&](const std::vector<uint32_t>& frame) {
    double sum = 0;
    for (size_t i = 0; i < picture.size(); ++i) {
      if (i % width_ >= width_ * 3 / 10 || i / width_ >= height_ / 2) continue;
      for (int shift : {0, 8, 16})
        sum += int(frame[i] >> shift & 0xFF) - int(picture[i] >> shift & 0xFF);
    }
    return sum;
  };
  EXPECT_GT(light(cooled), 0.8 * light(warm)) << "the light the sparks add";

  const auto shining = drawnWith({beams}), echoed = drawnWith({beams, echo});
  const auto luma = [](uint32_t p) {
    return 299 * int((p >> 16) & 0xFF) + 587 * int((p >> 8) & 0xFF) + 114 * int(p & 0xFF);
  };
  size_t lit = 0, darkened = 0, outside = 0;
  for (size_t i = 0; i < picture.size(); ++i) {
    if (Apart(echoed[i], shining[i]) <= 16) continue;
    const uint32_t x = uint32_t(i % width_);
    outside += x < width_ * 35 / 100 || x >= width_ * 80 / 100 ? 1 : 0;
    (luma(echoed[i]) > luma(shining[i]) ? lit : darkened) += 1;
  }
  EXPECT_GT(lit, size_t(width_) * height_ / 100) << "the echo shows";
  EXPECT_EQ(darkened, 0u) << "pixels the echo darkens";
  EXPECT_EQ(outside, 0u) << "pixels the echo changes outside its mask";
}

// The fire's base fades into the ground below it as flames do: down from the lowest row where it
// is near its brightest, the light it adds dies away over many rows, where a band of full heat
// ending on a straight edge would drop to nothing in a row or two.
TEST_F(DemoLowViewTest, TheFiresBaseFadesIntoTheGround) {
  const std::vector<double> light = Rows(FireLight());
  ASSERT_EQ(light.size(), size_t(height_));
  const double peak = *std::max_element(light.begin(), light.end());
  ASSERT_GT(peak, 40.0) << "the fire burns";
  // Down from the lowest row near the fire's brightest, the rows of its base that fade.
  int y = int(light.size()) - 1;
  while (y > 0 && light[y] <= 0.9 * peak)
    --y;
  int fading = 0;
  for (++y; y < int(light.size()) && light[y] > 0.1 * peak; ++y)
    ++fading;
  EXPECT_LT(y, int(height_) - 20) << "the ground below the fire is in view";
  // The fade spans some 0.08 of the picture's height, 17 rows here; 9 rows lie between a tenth
  // and nine tenths of the brightest light.
  EXPECT_GE(fading, 6) << "the fire's base fades over so many rows";
}

// The fire's body burns whole across the slide: over the rows where it is near its brightest no
// column is much darker than the rest. Its flame picture repeats three times across the slide
// and barely sways sideways, so a gap between two of its tongues that reaches down into the base
// shows as a dark slit at the same place in every repeat (two in this view): there a column got
// 0.35 of the light of the middle column, where every column of a whole body gets over 0.6.
TEST_F(DemoLowViewTest, NoColumnOfTheFiresBodyIsMuchDarkerThanTheRest) {
  const std::vector<double> light = FireLight();
  ASSERT_EQ(light.size(), size_t(width_) * height_);
  const std::vector<double> rows = Rows(light);
  const double peak = *std::max_element(rows.begin(), rows.end());
  ASSERT_GT(peak, 40.0) << "the fire burns";
  std::vector<uint32_t> body;
  for (uint32_t y = 0; y < height_; ++y)
    if (rows[y] >= 0.75 * peak) body.push_back(y);
  ASSERT_GE(body.size(), 5u) << "rows of the fire's body";
  std::vector<double> columns(width_, 0.0);
  for (uint32_t x = 0; x < width_; ++x) {
    for (const uint32_t y : body)
      columns[x] += light[size_t(y) * width_ + x];
    columns[x] /= double(body.size());
  }
  std::vector<double> sorted = columns;
  std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(width_ / 2), sorted.end());
  const double middle = sorted[width_ / 2];
  const auto darkest = std::min_element(columns.begin(), columns.end());
  EXPECT_GE(*darkest, 0.5 * middle)
      << "column " << (darkest - columns.begin()) << " of the fire's body (rows " << body.front()
      << " to " << body.back() << ") gets " << *darkest << " of light, the middle column "
      << middle;
}

// The layer slide's stars, laid over the whole picture on a layer that the erase keeps over the
// sky, stay in the sky: they add no light to any pixel of the hills or the ground, and in the sky
// they light the stars' small points alone, the sky between them as the picture has it. The
// picture's sky meets the hills on a skyline of its own in each column, found in the picture
// alone from below: its hills and ground are darker blue than the sky above them. The stars laid
// over the whole picture added light to some 1,000 pixels under it here.
TEST_F(DemoLowViewTest, TheLayerSlidesStarsStayInTheSky) {
  DS_SlideShow_Light& scene = Play(Demo());
  const size_t index = ShowHeldLow(scene, "Stars");
  ASSERT_LT(index, scene.slides.size());
  const auto [picture, light] = LitBy(scene, index, {"Stars", "Erase"});
  ASSERT_EQ(light.size(), size_t(width_) * height_);
  // Blue levels: the sky above the hills has 59 and more, the hills 23 and the ground 8.
  constexpr uint32_t kSkyBlue = 40;
  // A rise in luma that counts as a star's light, above a level or two of rounding.
  constexpr double kLight = 8.0;
  // Rows next to the skyline, which the picture's edge blurs.
  constexpr uint32_t kEdge = 2;
  size_t sky = 0, inSky = 0, belowSky = 0;
  uint32_t highest = height_;
  for (uint32_t x = 0; x < width_; ++x) {
    uint32_t skyline = height_;
    while (skyline > 0 && (picture[size_t(skyline - 1) * width_ + x] & 0xFF) < kSkyBlue)
      --skyline;
    highest = std::min(highest, skyline);
    sky += skyline;
    for (uint32_t y = 0; y < height_; ++y) {
      if (light[size_t(y) * width_ + x] <= kLight) continue;
      if (y < skyline) ++inSky;
      if (y >= skyline + kEdge) ++belowSky;
    }
  }
  ASSERT_LT(highest, height_ * 3 / 4) << "hills in view";
  ASSERT_GT(highest, height_ / 4) << "sky in view";
  EXPECT_GT(inSky, size_t(width_)) << "the stars shine in the sky";
  // The stars light some 2 % of the sky here; a sky lit whole is no longer the picture's.
  EXPECT_LT(inSky, sky / 10) << "pixels of the sky lit, of " << sky;
  EXPECT_EQ(belowSky, 0u) << "pixels of the hills and the ground lit by the stars";
}

// The sea slide's glitter streams copies of the sun's streaks on the water down its band, never
// the sky: a row of the band is lit along the streaks, some half of the band's width at the
// most here, not across the band. Its copies are read from as far above as its strength
// reaches, and the band's top once lay nearer the horizon than that: a pale line of sky all
// across the band's top, its rows lit along the band's whole width.
TEST_F(DemoLowViewTest, TheSeaSlidesGlitterLightsNoRowAcrossItsBand) {
  DS_SlideShow_Light& scene = Play(Demo());
  const size_t index = ShowHeldLow(scene, "Glitter");
  ASSERT_LT(index, scene.slides.size());
  const auto [picture, light] = LitBy(scene, index, {"Glitter"});
  ASSERT_EQ(light.size(), size_t(width_) * height_);
  constexpr double kLight = 8.0;
  // The band: the columns in which the glitter lights anything.
  uint32_t first = width_, last = 0;
  for (uint32_t y = 0; y < height_; ++y)
    for (uint32_t x = 0; x < width_; ++x)
      if (light[size_t(y) * width_ + x] > kLight) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
  ASSERT_LT(first, last);
  const uint32_t band = last - first + 1;
  ASSERT_GT(band, width_ / 10) << "the glitter shines";
  uint32_t most = 0, row = 0;
  for (uint32_t y = 0; y < height_; ++y) {
    uint32_t lit = 0;
    for (uint32_t x = first; x <= last; ++x)
      lit += light[size_t(y) * width_ + x] > kLight ? 1 : 0;
    if (lit > most) {
      most = lit;
      row = y;
    }
  }
  EXPECT_LT(most, band * 3 / 4) << "row " << row << " is lit along " << most << " of the band's "
                                << band << " columns";
}

// The sea slide's clouds stay in the sky: they lay no light on the sea, nor on the rows of the
// horizon, which the picture blurs from the sky's pale blue into the sea's. In each column the
// sky ends at the lowest pixel of the sky's pale blue. The clouds once reached down to the
// horizon and lit its upper row: a straight pale line.
TEST_F(DemoLowViewTest, TheSeaSlidesCloudsLayNothingOnTheSea) {
  DS_SlideShow_Light& scene = Play(Demo());
  const size_t index = ShowHeldLow(scene, "Clouds");
  ASSERT_LT(index, scene.slides.size());
  // The view held above the horizon, zoomed in: a unit of the picture takes 2 pixels, near the
  // 3.3 of full HD, and the picture's horizon is soft over a few rows.
  DSM_Camera& camera = scene.slides[index]->renderer->camera;
  camera.zoom.SetValue(300);
  camera.from = camera.to =
      D3DXVECTOR3(0.5f * float(camera.pictureWidth), 0.45f * float(camera.pictureHeight), 0.0f);
  scene.slides[index]->renderer->RefreshView();
  const auto [picture, light] = LitBy(scene, index, {"Clouds"});
  ASSERT_EQ(light.size(), size_t(width_) * height_);
  constexpr double kLight = 8.0;
  // The sky by the horizon: red 200 and more, blue 215 and more; the sea has red and blue of
  // 201 at the most, the horizon's blurred rows red below 200.
  const auto paleSky = [](uint32_t p) { return ((p >> 16) & 0xFF) >= 200 && (p & 0xFF) >= 215; };
  size_t inSky = 0, onSea = 0;
  uint32_t highest = height_;
  for (uint32_t x = 0; x < width_; ++x) {
    uint32_t sea = height_;
    while (sea > 0 && !paleSky(picture[size_t(sea - 1) * width_ + x]))
      --sea;
    highest = std::min(highest, sea);
    for (uint32_t y = 0; y < height_; ++y) {
      if (light[size_t(y) * width_ + x] <= kLight) continue;
      ++(y < sea ? inSky : onSea);
    }
  }
  ASSERT_GT(highest, height_ / 4) << "sky in view";
  ASSERT_LT(highest, height_ * 3 / 4) << "sea in view";
  EXPECT_GT(inSky, size_t(width_)) << "the clouds drift over the sky";
  EXPECT_EQ(onSea, 0u) << "pixels of the sea and the horizon lit by the clouds";
}

}  // namespace
}  // namespace scene_test
