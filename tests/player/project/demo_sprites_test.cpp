// The demo project's sprite preset families, played as the player plays its own project.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <typeindex>

#include "objects/sprites/ds_bird_constructor.h"
#include "objects/sprites/ds_discharge_constructor.h"
#include "objects/sprites/ds_explosion_constructor.h"
#include "objects/sprites/ds_fish_constructor.h"
#include "objects/sprites/ds_flower_constructor.h"
#include "objects/sprites/ds_fog_constructor.h"
#include "objects/sprites/ds_fx_obj.h"
#include "objects/sprites/ds_ghost_constructor.h"
#include "objects/sprites/ds_grass_constructor.h"
#include "objects/sprites/ds_lighting_constructor.h"
#include "objects/sprites/ds_rain_constructor.h"
#include "objects/sprites/ds_sprite_array_obj.h"
#include "platform/gfx/surface_pixels.h"
#include "platform/sys/file_paths.h"
#include "player/support/scene_fixture.h"
#include "tools/project_writer/demo_project.h"

namespace scene_test {
namespace {

class DemoSpritesTest : public SceneTest {
 protected:
  static NamedFile Asset(const std::string& path) {
    auto bytes = sys::ReadWholeFile(std::string(SCENE_SOURCE_DIR) + "/assets/" + path);
    EXPECT_TRUE(bytes) << path;
    return NamedFile{FromUtf8(std::filesystem::path(path).filename().string()),
                     bytes ? *bytes : std::vector<uint8_t>()};
  }

  // The demo as the build writes it.
  std::vector<uint8_t> Demo() {
    std::vector<NamedFile> pictures{Asset("pictures/66.png")};
    for (const char* name :
         {"bird", "blade", "crackle", "crackle_flare", "drop", "fish", "flower", "ghost", "tree"})
      pictures.push_back(Asset(std::string("demo/") + name + ".png"));
    return WriteDemoProject(
        {Asset("demo/dawn.png"), Asset("demo/night.png"), Asset("demo/sea.png")}, nullptr,
        pictures);
  }

  // The kinds of the descriptions of slide `index`'s objects.
  static std::set<std::type_index> Kinds(DS_SlideShow_Light& scene, size_t index) {
    std::set<std::type_index> kinds;
    for (const auto& object : scene.slides[index]->objects)
      if (auto* obj = dynamic_cast<DS_ABObj*>(object.Get())) {
        const auto& description = *obj->Description();
        kinds.insert(typeid(description));
      }
    return kinds;
  }
  // The first slide holding an object of each kind of `kinds`; -1 when none.
  static int SlideWith(DS_SlideShow_Light& scene, const std::set<std::type_index>& kinds) {
    for (size_t i = 0; i < scene.slides.size(); ++i) {
      const std::set<std::type_index> held = Kinds(scene, i);
      if (std::includes(held.begin(), held.end(), kinds.begin(), kinds.end())) return int(i);
    }
    return -1;
  }
};

TEST_F(DemoSpritesTest, TheFamiliesShowOverTheSeaAndTheDawn) {
  DS_SlideShow_Light& scene = Play(Demo());
  MakeEverySlide(scene);
  const int sea = SlideWith(
      scene, {typeid(DS_FishConstructor), typeid(DS_GhostConstructor), typeid(DS_FogConstructor)});
  const int weather = SlideWith(scene, {typeid(DS_BirdConstructor), typeid(DS_RainConstructor),
                                        typeid(DS_LightingConstructor)});
  const int meadow =
      SlideWith(scene, {typeid(DS_GrassConstructor), typeid(DS_FlowerConstructor),
                        typeid(DS_StatObjConstructor), typeid(DS_DischargeConstructor),
                        typeid(DS_ExplosionConstructor)});
  ASSERT_GE(sea, 0);
  ASSERT_GE(weather, 0);
  ASSERT_GE(meadow, 0);

  // Every preset found its picture (the creatures' from the project, the rest the player's
  // own), and the explosion its effect and pictures and a random timeline.
  for (int index : {sea, weather, meadow}) {
    for (const auto& object : scene.slides[size_t(index)]->objects) {
      if (auto* array = dynamic_cast<DS_SpriteArrayObj*>(object.Get())) {
        EXPECT_NE(array->FrameTexture(), nullptr) << ToUtf8(array->Description()->name);
      } else if (auto* fx = dynamic_cast<DS_FXObj*>(object.Get())) {
        auto& explosion = dynamic_cast<DS_ExplosionConstructor&>(fx->FXPreset());
        EXPECT_TRUE(explosion.effect);
        EXPECT_TRUE(explosion.gradientTexture);
        EXPECT_TRUE(explosion.noiseTexture);
        EXPECT_EQ(explosion.timing.Kind(), 1);
      } else {
        ADD_FAILURE() << "an object of another kind on slide " << index;
      }
    }
  }

  // Each slide plays, and what it shows is more than its picture.
  for (int index : {sea, weather, meadow}) {
    SCOPED_TRACE(index);
    const double start = 100.0 * index;
    Frame(start);
    scene.JumpTo(unsigned(index));
    double t = start;
    for (; t < start + 4.0; t += 0.1)
      Frame(t);
    EXPECT_EQ(CurrentIndex(), index);
    const auto shown = BackBufferPixels();
    for (const auto& object : scene.slides[size_t(index)]->objects)
      object->SetActive(false);
    Frame(t);
    const auto plain = BackBufferPixels();
    int changed = 0;
    for (size_t i = 0; i < plain.size(); ++i)
      changed += (plain[i] & 0xFFFFFF) != (shown[i] & 0xFFFFFF);
    EXPECT_GT(changed, int(plain.size()) / 20);
  }
}

// The meadow's crackling discharge lays its sparks on, then adds a flare's light over each by its
// second picture (without one it adds its sparks' light, more of it). That pass reads the second
// picture through the frame of the strip each spark shows: every frame of the second picture holds
// its flare inside it, and nothing along its edges, where the pass would add a hard-edged box of
// light around the spark.
TEST_F(DemoSpritesTest, TheDischargeAddsAFlaresLightOverEachSpark) {
  {
    scene_ = LoadProject(Save(Demo()));
    for (const auto& slide : scene_->slides)
      slide->Start();
    const int meadow = SlideWith(*scene_, {typeid(DS_DischargeConstructor)});
    ASSERT_GE(meadow, 0);
    for (const auto& object : scene_->slides[size_t(meadow)]->objects) {
      const auto* sprites = dynamic_cast<const DS_SpriteArrayObj*>(object.Get());
      if (sprites == nullptr ||
          dynamic_cast<const DS_DischargeConstructor*>(sprites->Description()) == nullptr)
        continue;
      const auto& preset = *static_cast<const DS_BaseSpriteProp*>(sprites->Description());
      ASSERT_NE(sprites->SecondTexture(), nullptr);
      gfx::SurfaceDesc desc;
      ASSERT_EQ(sprites->SecondTexture()->GetLevelDesc(0, &desc), gfx::kOk);
      const std::vector<uint32_t> texels = gfx_test::TexturePixels(sprites->SecondTexture());
      const uint32_t frames = preset.frameStrip ? preset.FrameCount() : 1;
      const uint32_t width = desc.width / frames, height = desc.height;
      for (uint32_t frame = 0; frame < frames; ++frame) {
        SCOPED_TRACE(frame);
        uint32_t edge = 0, inside = 0;
        for (uint32_t y = 0; y < height; ++y) {
          for (uint32_t x = 0; x < width; ++x) {
            const uint32_t alpha = texels[size_t(y) * desc.width + frame * width + x] >> 24;
            const bool onEdge = x == 0 || y == 0 || x + 1 == width || y + 1 == height;
            (onEdge ? edge : inside) = std::max(onEdge ? edge : inside, alpha);
          }
        }
        EXPECT_EQ(edge, 0u) << "light along the frame's edges";
        EXPECT_GT(inside, 200u) << "a flare inside the frame";
      }
    }
  }
  const auto light = [&](bool flare) {
    scene_.reset();
    scene_ = LoadProject(Save(Demo()));
    DS_SlideShow_Light& scene = *scene_;
    for (const auto& slide : scene.slides)
      for (const auto& description : slide->savedObjects)
        if (auto* discharge = dynamic_cast<DS_DischargeConstructor*>(description.get());
            discharge != nullptr && !flare)
          discharge->secondPicture = DS_ImageFileLink();
    for (const auto& slide : scene.slides)
      slide->Start();
    const int meadow = SlideWith(scene, {typeid(DS_DischargeConstructor)});
    EXPECT_GE(meadow, 0);
    if (meadow < 0) return 0.0;
    Frame(0.0);
    scene.JumpTo(unsigned(meadow));
    for (double t = 0.0; t < 4.0; t += 0.1)
      Frame(t);
    const auto drawn = [&](bool discharge) {
      for (const auto& object : scene.slides[size_t(meadow)]->objects) {
        const auto* obj = dynamic_cast<const DS_ABObj*>(object.Get());
        object->SetActive(discharge && obj != nullptr &&
                          dynamic_cast<const DS_DischargeConstructor*>(obj->Description()));
      }
      Frame(4.0);
      return BackBufferPixels();
    };
    const auto shown = drawn(true), plain = drawn(false);
    double sum = 0;
    for (size_t i = 0; i < plain.size(); ++i)
      for (int shift : {0, 8, 16})
        sum += std::abs(int(shown[i] >> shift & 0xFF) - int(plain[i] >> shift & 0xFF));
    return sum;
  };
  const double without = light(false);
  EXPECT_GT(without, 0.0) << "the sparks show";
  EXPECT_GT(light(true), 0.25 * without) << "the sparks laid on, with their flares, show";
}

}  // namespace
}  // namespace scene_test
