#include <gtest/gtest.h>

#include <map>
#include <string>
#include <typeindex>
#include <vector>

#include "core/registry/read_by_name.h"
#include "particles/classic/control/particle_system_mech.h"
#include "player/support/scene_fixture.h"
#include "scene_controls.h"
#include "tools/project_writer/demo_project.h"
#include "tools/project_writer/demo_systems.h"

namespace scene_test {
namespace {

using SystemsSceneTest = SceneTest;

// The name each kind of the object registry is entered under, by its type.
std::map<std::type_index, std::string> KindNames() {
  std::map<std::type_index, std::string> names;
  for (const zkw_string& name : GetObjectRegistry().Names()) {
    const auto made = CreateByName(GetObjectRegistry(), name);
    if (made == nullptr) continue;
    const DS_ABObj_Constructor& kind = *made;
    names.emplace(typeid(kind), ToUtf8(name));
  }
  return names;
}

// The systems that read the picture below, and how often: the flight through space shows its
// stars in a screen glow. Every other system of the list reads it not at all.
const std::map<std::u16string_view, int> kReadersOfThePictureBelow = {{u"ZKW_ThroughSpaceCtrl", 1}};

// Each slide of the demo's ready-made systems plays the systems its list names, in their order and
// nothing else, and they show over its picture.
TEST_F(SystemsSceneTest, TheDemoShowsEveryReadyMadeSystem) {
  std::vector<NamedFile> backgrounds;
  for (const char16_t* name : {u"dawn.png", u"night.png", u"sea.png"})
    backgrounds.push_back({name, SolidPng(0xFF202030, 575, 269)});
  std::vector<NamedFile> pictures;
  for (const char16_t* name : {u"soft_spot.png", u"spark_atlas.png", u"smoke_puff.png",
                               u"drop_atlas.png", u"bokeh_disc.png", u"light_band.png"})
    pictures.push_back({name, SolidPng(0xC0FFFFFF, 8, 8)});
  DS_SlideShow_Light& scene = Play(WriteDemoProject(backgrounds, nullptr, pictures));
  MakeEverySlide(scene);
  const std::map<std::type_index, std::string> kinds = KindNames();
  // The kind of each object of a slide: a classic system's by its entry's name.
  const auto kindsOn = [&](size_t slide) {
    std::vector<std::string> held;
    for (const auto& object : scene.slides[slide]->objects) {
      const ZKW_ParticleSystemCtrl* control = ControlOf(object);
      held.push_back(control == nullptr ? "an object of another kind" : kinds.at(typeid(*control)));
    }
    return held;
  };

  std::vector<size_t> found;
  for (const std::vector<DemoSystem>& systems : DemoSystemSlides()) {
    std::vector<std::string> listed;
    for (const DemoSystem& system : systems)
      listed.push_back(ToUtf8(system.className));
    SCOPED_TRACE("the slide of " + listed.front());
    size_t slide = 0;
    while (slide < scene.slides.size() &&
           (scene.slides[slide]->objects.empty() || kindsOn(slide).front() != listed.front()))
      ++slide;
    ASSERT_LT(slide, scene.slides.size()) << "no slide plays it first";
    EXPECT_EQ(kindsOn(slide), listed);
    const RuntimeObjectList& objects = scene.slides[slide]->objects;
    for (size_t k = 0; k < std::min(objects.size(), systems.size()); ++k) {
      const auto reads = kReadersOfThePictureBelow.find(systems[k].className);
      EXPECT_EQ(objects[k]->NeedsPictureBelow(),
                reads != kReadersOfThePictureBelow.end() ? reads->second : 0)
          << listed[k] << " reads the picture below another number of times";
    }
    found.push_back(slide);
  }

  double t = 0.5;
  Frame(scene, t);
  for (const size_t slide : found) {
    scene.JumpTo(unsigned(slide));
    for (int i = 0; i < 20; ++i)
      Frame(scene, t += 0.1);
    const uint32_t first = BackBufferPixels()[0];
    size_t lit = 0;
    for (uint32_t pixel : BackBufferPixels())
      lit += (pixel & 0xFFFFFF) != (first & 0xFFFFFF);
    EXPECT_GT(lit, 50u) << "the systems show over slide " << slide;
  }
}

}  // namespace
}  // namespace scene_test
