#include "tools/project_writer/ordinary_scenes.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <typeinfo>
#include <utility>

#include "objects/text3d/ds_3d_in_2d_array_constructor.h"
#include "particles/tree/group_constructor.h"
#include "player/scene/ds_slide_container.h"
#include "player/scene/ds_slide_show_light.h"
#include "player/sound/ds_mp3_constructor.h"
#include "player/sound/ds_wav_constructor.h"
#include "renderers/brush/ds_fx_constructor.h"
#include "renderers/light/ds_2d_light.h"
#include "tools/project_writer/model_meshes.h"

namespace {

constexpr size_t kMostObjects = 15, kMostBrushes = 4;

// The class of `object`.
template <class T>
std::string KindOf(const T& object) {
  return DemangledName(typeid(object));
}

// Draws of the scene's generator: the same on every machine (std::mt19937 is specified to the
// bit; the distributions of the library are not, so none is used).
class Draws {
 public:
  explicit Draws(uint32_t seed) : engine_(seed * 2654435761u + 12345u) {}
  // 0 to n - 1.
  size_t Below(size_t n) { return n == 0 ? 0 : size_t(engine_() % n); }
  // lo to hi.
  uint32_t Between(uint32_t lo, uint32_t hi) { return lo + uint32_t(Below(hi - lo + 1)); }

 private:
  std::mt19937 engine_;
};

// Whether an object takes part as an object of the scene: sounds draw nothing, and a group's
// members lie in the slide's extra list, which the scene does not carry.
bool TakesPart(const DS_ABObj_Constructor& object) {
  return dynamic_cast<const DS_FX_Constructor*>(&object) == nullptr &&
         dynamic_cast<const ZKW_Group_Constructor*>(&object) == nullptr &&
         dynamic_cast<const DS_MP3_Constructor*>(&object) == nullptr &&
         dynamic_cast<const DS_WAV_Constructor*>(&object) == nullptr;
}

}  // namespace

std::string DemangledName(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string kind = status == 0 && name != nullptr ? name : type.name();
  std::free(name);
  return kind;
}

std::string OrdinaryScene::Describe() const {
  std::string line = "scene " + std::to_string(seed) + " on " + renderer + ":";
  for (const std::string& object : objects)
    line += " " + object + ";";
  if (modelCopies > 0)
    line += " a model of " + std::to_string(modelFaces) + " faces, " + std::to_string(modelCopies) +
            " copies";
  return line;
}

uint32_t OrdinaryModelFaces(uint32_t seed) {
  Draws draws(seed ^ 0x5eedu);
  if (draws.Below(2) == 0) return 0;
  return draws.Between(1'000, kOrdinaryModelFaces);
}

OrdinaryScene MakeOrdinaryScene(DS_SlideShow_Light& root, uint32_t seed, float seconds,
                                const std::vector<uint8_t>& modelMesh) {
  Draws draws(seed);
  OrdinaryScene scene;
  scene.seed = seed;
  // The slides of each renderer kind, and every description the demo holds.
  std::vector<std::string> rendererKinds;
  std::vector<DS_SafePtr<DS_SlideContainer>> slidesOfKind;
  std::vector<std::unique_ptr<DS_ABObj_Constructor>> objects;
  std::vector<const DS_FX_Constructor*> brushes;
  const DS_3D_in_2D_array_Constructor* drifting = nullptr;
  for (const auto& slide : root.slides) {
    if (!slide || !slide->renderer) continue;
    const std::string kind = KindOf(*slide->renderer);
    if (std::find(rendererKinds.begin(), rendererKinds.end(), kind) == rendererKinds.end()) {
      rendererKinds.push_back(kind);
      slidesOfKind.push_back(slide);
    }
  }
  const size_t chosen = draws.Below(slidesOfKind.size());
  DS_SafePtr<DS_SlideContainer> slide = slidesOfKind.at(chosen);
  scene.renderer = rendererKinds.at(chosen);
  // Brushes are copied from the demo's; the objects are taken from the slides that hold them.
  std::vector<std::unique_ptr<DS_ABObj_Constructor>> pool;
  for (const auto& other : root.slides) {
    if (!other) continue;
    for (auto& object : other->savedObjects) {
      if (!object) continue;
      if (const auto* brush = dynamic_cast<const DS_FX_Constructor*>(object.get()))
        brushes.push_back(brush);
      if (const auto* model = dynamic_cast<const DS_3D_in_2D_array_Constructor*>(object.get()))
        drifting = model;
    }
  }
  std::vector<std::unique_ptr<DS_FX_Constructor>> brushCopies;
  const size_t brushCount = draws.Below(kMostBrushes + 1);
  for (size_t i = 0; i < brushCount && !brushes.empty(); ++i) {
    std::unique_ptr<DS_FX_Constructor> copy = brushes[draws.Below(brushes.size())]->Clone();
    copy->guid = GUID::Create();
    copy->mode.RawValue() = int(draws.Below(3));
    brushCopies.push_back(std::move(copy));
  }
  std::unique_ptr<DS_3D_in_2D_array_Constructor> model;
  if (const uint32_t faces = OrdinaryModelFaces(seed); faces > 0 && drifting != nullptr) {
    model = std::make_unique<DS_3D_in_2D_array_Constructor>(*drifting);
    model->guid = GUID::Create();
    model->mesh.path = u"model.x";
    model->mesh.bytes = modelMesh;
    scene.modelFaces = faces;
    scene.modelCopies = draws.Between(1, kOrdinaryModelCopies);
    model->count.RawValue() = scene.modelCopies;
  }
  for (const auto& other : root.slides) {
    if (!other) continue;
    for (auto& object : other->savedObjects)
      if (object && TakesPart(*object)) pool.push_back(std::move(object));
  }
  const size_t objectCount = 1 + draws.Below(kMostObjects);
  std::vector<std::unique_ptr<DS_ABObj_Constructor>> placed;
  for (size_t i = 0; i < objectCount && !pool.empty(); ++i) {
    const size_t at = draws.Below(pool.size());
    placed.push_back(std::move(pool[at]));
    pool.erase(pool.begin() + std::ptrdiff_t(at));
  }
  if (model)
    placed.insert(placed.begin() + std::ptrdiff_t(draws.Below(placed.size() + 1)),
                  std::move(model));
  for (auto& brush : brushCopies)
    placed.insert(placed.begin() + std::ptrdiff_t(draws.Below(placed.size() + 1)),
                  std::move(brush));
  for (const auto& object : placed) {
    std::string kind = KindOf(*object);
    if (const auto* brush = dynamic_cast<const DS_FX_Constructor*>(object.get()))
      kind += " (mode " + std::to_string(brush->mode.Value()) + ")";
    scene.objects.push_back(std::move(kind));
  }
  slide->savedObjects = std::move(placed);
  slide->savedExtraObjects.clear();
  slide->hold.RawValue() = seconds;
  slide->fadeIn.RawValue() = 0.0f;
  slide->fadeOut.RawValue() = 0.0f;
  root.slides = {slide};
  return scene;
}
