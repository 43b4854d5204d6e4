#include "tools/project_writer/ordinary_scenes.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <typeinfo>
#include <utility>

#include "core/archive/ds_iof_r.h"
#include "core/archive/ds_iof_w.h"
#include "core/archive/resource_buffer.h"
#include "core/registry/read_by_name.h"
#include "fx/layer/ds_blure_fx.h"
#include "fx/light/ds_light_fx.h"
#include "fx/water/ds_water_fx.h"
#include "objects/sprites/ds_base_sprite_prop.h"
#include "objects/text3d/ds_3d_in_2d_array_constructor.h"
#include "objects/text3d/ds_3d_obj_ctrl.h"
#include "objects/text3d/ds_butterfly_constructor.h"
#include "objects/text3d/ds_static_text_constructor.h"
#include "objects/text3d/zkw_3d_tex.h"
#include "particles/classic/control/particle_system_ctrl.h"
#include "particles/tree/group_constructor.h"
#include "particles/tree/ptclsys_constructor.h"
#include "player/document/doc_res_manager.h"
#include "player/scene/ds_slide_container.h"
#include "player/scene/ds_slide_show_light.h"
#include "player/sound/ds_mp3_constructor.h"
#include "player/sound/ds_wav_constructor.h"
#include "renderers/brush/ds_fx_constructor.h"
#include "renderers/light/ds_2d_light.h"
#include "tools/project_writer/model_meshes.h"
#include "tools/project_writer/photo_slides.h"

namespace {

using Object = std::unique_ptr<DS_ABObj_Constructor>;
using Objects = std::vector<Object>;

constexpr size_t kMostObjects = 15, kMostBrushes = 4;
// The widened corpus: the most brushes of a slide (the demo's most), slides of a show, copies of
// the slide's objects.
constexpr size_t kMostBrushesWidened = 5, kMostSlides = 3, kMostCopies = 3;
constexpr float kShowFadeSeconds = 0.5f;
// The photos' sizes, as cameras and phones give them.
constexpr std::pair<uint32_t, uint32_t> kPhotoSizes[] = {{1024, 768},  {1600, 1200}, {2048, 1536},
                                                         {3000, 2000}, {3264, 2448}, {4000, 3000}};
// The torus of the drifting copies (whose size is in pixels of the slide) and of a butterfly's
// body (the body the demo's butterflies have is 60 long).
constexpr float kDriftingTorusRadius = 0.6f, kBodyTorusRadius = 25.0f;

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
  // True once in `n`.
  bool OneIn(size_t n) { return Below(n) == 0; }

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

bool IsBrush(const DS_ABObj_Constructor& object) {
  return dynamic_cast<const DS_FX_Constructor*>(&object) != nullptr;
}

// A 3D model or a text: drifting copies, a 3D object, 3D or flat text.
bool IsModelOrText(const DS_ABObj_Constructor& object) {
  return dynamic_cast<const DS_3D_in_2D_array_Constructor*>(&object) != nullptr ||
         dynamic_cast<const DS_3D_Obj_Ctrl*>(&object) != nullptr ||
         dynamic_cast<const ZKW_Text*>(&object) != nullptr ||
         dynamic_cast<const DS_StaticTextConstructor*>(&object) != nullptr;
}

// Particles: the classic systems, the node trees and the sprite families' systems (the sprite
// text aside).
bool IsParticles(const DS_ABObj_Constructor& object) {
  return dynamic_cast<const ZKW_ParticleSystemCtrl*>(&object) != nullptr ||
         dynamic_cast<const ZKW_PtclSys_Constructor*>(&object) != nullptr ||
         (dynamic_cast<const DS_ParticleSystemCtrl*>(&object) != nullptr &&
          dynamic_cast<const DS_StaticTextConstructor*>(&object) == nullptr);
}

// A copy of `object` as an author's copy and paste makes it: its record written and read back,
// with a GUID of its own where it has one.
Object CopyOf(const DS_ABObj_Constructor& object) {
  auto writer = std::make_unique<DS_IOF_W>();
  DS_IOF_W& w = *writer;
  DS_IOF_Archive out(std::move(writer));
  object.Save(out);
  const std::vector<uint8_t> bytes = w.TakeBytes();
  ResourceBuffer source;
  source.SetMemory(bytes.data(), bytes.size());
  DS_IOF_Archive in(std::make_unique<DS_IOF_R<ResourceBuffer>>(&source));
  Object copy = ReadByName(in, GetObjectRegistry());
  if (!copy || in.Failed()) return nullptr;
  if (!copy->guid.IsNull()) copy->guid = GUID::Create();
  return copy;
}

// What the demo offers the scenes: its slides by renderer kind, its objects and its brushes, all
// taken out of its slides in their order.
class DemoPool {
 public:
  explicit DemoPool(DS_SlideShow_Light& root) {
    for (const auto& slide : root.slides) {
      if (!slide || !slide->renderer) continue;
      const std::string kind = KindOf(*slide->renderer);
      const auto at = std::find(kinds.begin(), kinds.end(), kind);
      if (at == kinds.end()) {
        kinds.push_back(kind);
        slidesOfKind.push_back({slide});
      } else {
        slidesOfKind[size_t(at - kinds.begin())].push_back(slide);
      }
    }
    for (const auto& slide : root.slides) {
      if (!slide) continue;
      for (Object& object : slide->savedObjects) {
        if (!object) continue;
        if (const auto* model = dynamic_cast<const DS_3D_in_2D_array_Constructor*>(object.get()))
          drifting = model;
        if (butterfly == nullptr)
          butterfly = dynamic_cast<const DS_ButterflyConstructor*>(object.get());
        if (IsBrush(*object)) {
          brushes.push_back(std::move(object));
        } else if (TakesPart(*object)) {
          objects.push_back(std::move(object));
        }
      }
    }
  }

  // The first unused slide of kind `kind`, or of the kinds after it; null when every slide is
  // used.
  DS_SafePtr<DS_SlideContainer> TakeSlide(size_t kind, std::string& kindName) {
    for (size_t k = 0; k < kinds.size(); ++k) {
      const size_t at = (kind + k) % kinds.size();
      for (const auto& slide : slidesOfKind[at]) {
        if (std::find(used_.begin(), used_.end(), slide.Get()) != used_.end()) continue;
        used_.push_back(slide.Get());
        kindName = kinds[at];
        return slide;
      }
    }
    return {};
  }

  // A fresh copy of brush `at`, in `mode`.
  std::unique_ptr<DS_FX_Constructor> Brush(size_t at, int mode) const {
    std::unique_ptr<DS_FX_Constructor> copy =
        dynamic_cast<const DS_FX_Constructor&>(*brushes.at(at)).Clone();
    copy->guid = GUID::Create();
    copy->mode.RawValue() = mode;
    return copy;
  }
  // The first brush of class T; brushes.size() when there is none.
  template <class T>
  size_t BrushOf() const {
    for (size_t i = 0; i < brushes.size(); ++i)
      if (dynamic_cast<const T*>(brushes[i].get()) != nullptr) return i;
    return brushes.size();
  }

  std::vector<std::string> kinds;
  std::vector<std::vector<DS_SafePtr<DS_SlideContainer>>> slidesOfKind;
  std::vector<std::unique_ptr<DS_ABObj_Constructor>> brushes;  // each a DS_FX_Constructor
  Objects objects;                                             // those not placed yet
  const DS_3D_in_2D_array_Constructor* drifting = nullptr;
  const DS_ButterflyConstructor* butterfly = nullptr;

 private:
  std::vector<const DS_SlideContainer*> used_;
};

// A slide being made: its objects in order, each with what its description adds to its kind.
struct SlideMaking {
  DS_SafePtr<DS_SlideContainer> slide;
  OrdinarySlide made;
  Objects placed;
  std::map<const DS_ABObj_Constructor*, std::string> notes;
  // The brushes the widening placed, which no later brush of it takes out.
  std::vector<const DS_ABObj_Constructor*> kept;
  uint32_t sheetCopies = 0;                     // of the drifting sheet; 0 without one
  const DS_ABObj_Constructor* sheet = nullptr;  // the drifting sheet, while the slide has it
  // What the widening added: the first part's objects give way to it.
  std::vector<const DS_ABObj_Constructor*> added;
  bool torus = false;

  // Puts `object` at `at` (0: drawn last, over everything).
  void Insert(size_t at, Object object, std::string note = {}) {
    if (!note.empty()) notes[object.get()] = std::move(note);
    placed.insert(placed.begin() + std::ptrdiff_t(at), std::move(object));
  }
  // Places a brush of the widening at a place from 0 to `last`: a brush of the first part goes
  // when the slide has the most brushes already (the one drawn first).
  void AddBrush(Draws& draws, size_t last, std::unique_ptr<DS_FX_Constructor> brush) {
    const size_t brushes = size_t(std::count_if(placed.begin(), placed.end(),
                                                [](const Object& o) { return o && IsBrush(*o); }));
    if (brushes >= kMostBrushesWidened) {
      for (size_t i = placed.size(); i-- > 0;) {
        if (!IsBrush(*placed[i]) ||
            std::find(kept.begin(), kept.end(), placed[i].get()) != kept.end())
          continue;
        placed.erase(placed.begin() + std::ptrdiff_t(i));
        if (i < last) --last;
        break;
      }
    }
    kept.push_back(brush.get());
    const size_t at = draws.Below(std::min(last, placed.size()) + 1);
    Insert(at, std::move(brush));
  }
  // Takes out the object at `at`. It lives on with the slide being made: the demo's pool may
  // still make copies of it for the slides after.
  void Remove(size_t at) {
    if (placed[at].get() == sheet) {
      sheet = nullptr;
      sheetCopies = 0;
    }
    notes.erase(placed[at].get());
    removed.push_back(std::move(placed[at]));
    placed.erase(placed.begin() + std::ptrdiff_t(at));
  }
  Objects removed;
  // The places of the objects for which `is` holds.
  template <class Is>
  std::vector<size_t> PlacesOf(Is is) const {
    std::vector<size_t> places;
    for (size_t i = 0; i < placed.size(); ++i)
      if (placed[i] && is(*placed[i])) places.push_back(i);
    return places;
  }

  // Ends the slide: its objects, their kinds and its timing.
  void Finish(float seconds, float fade) {
    for (const Object& object : placed) {
      std::string kind = KindOf(*object);
      if (const auto* brush = dynamic_cast<const DS_FX_Constructor*>(object.get()))
        kind += " (mode " + std::to_string(brush->mode.Value()) + ")";
      if (const auto note = notes.find(object.get()); note != notes.end())
        kind += " (" + note->second + ")";
      made.objects.push_back(std::move(kind));
    }
    slide->savedObjects = std::move(placed);
    slide->savedExtraObjects.clear();
    slide->hold.RawValue() = seconds;
    slide->fadeIn.RawValue() = fade;
    slide->fadeOut.RawValue() = fade;
  }
};

// Stores `records` in the current document under `key`, as the project carries a link's files.
void StoreRecords(const LinkKey& key, std::vector<ResourceDataRecord> records) {
  if (DS_DocResManager* document = CurrentDocument())
    document->resourceRecords[key] = std::move(records);
}

// The slide of the first corpus: the renderer's slide, up to kMostBrushes brushes, the drifting
// sheet of `sheetFaces` faces (none at 0), 1 to kMostObjects objects of the pool, in the order
// the first corpus draws them.
SlideMaking FirstSlide(DemoPool& demo, Draws& draws, uint32_t sheetFaces) {
  SlideMaking making;
  making.slide = demo.TakeSlide(draws.Below(demo.kinds.size()), making.made.renderer);
  std::vector<std::unique_ptr<DS_FX_Constructor>> brushCopies;
  const size_t brushCount = draws.Below(kMostBrushes + 1);
  for (size_t i = 0; i < brushCount && !demo.brushes.empty(); ++i) {
    const size_t at = draws.Below(demo.brushes.size());
    const int mode = int(draws.Below(3));
    brushCopies.push_back(demo.Brush(at, mode));
  }
  std::unique_ptr<DS_3D_in_2D_array_Constructor> model;
  if (sheetFaces > 0 && demo.drifting != nullptr) {
    model = std::make_unique<DS_3D_in_2D_array_Constructor>(*demo.drifting);
    model->guid = GUID::Create();
    model->mesh.path = u"model.x";
    model->mesh.bytes = ModelMesh(sheetFaces);
    making.sheetCopies = draws.Between(1, kOrdinaryModelCopies);
    model->count.RawValue() = making.sheetCopies;
    making.sheet = model.get();
  }
  const size_t objectCount = 1 + draws.Below(kMostObjects);
  for (size_t i = 0; i < objectCount && !demo.objects.empty(); ++i) {
    const size_t at = draws.Below(demo.objects.size());
    making.placed.push_back(std::move(demo.objects[at]));
    demo.objects.erase(demo.objects.begin() + std::ptrdiff_t(at));
  }
  if (model) {
    const size_t at = draws.Below(making.placed.size() + 1);
    making.Insert(at, std::move(model));
  }
  for (auto& brush : brushCopies) {
    const size_t at = draws.Below(making.placed.size() + 1);
    making.Insert(at, std::move(brush));
  }
  return making;
}

// Puts a torus of `faces` faces at `at`: `copies` drifting copies, or the bodies of as many
// butterflies. `name` names its file.
void PlaceTorus(const DemoPool& demo, SlideMaking& making, size_t at, uint32_t faces,
                uint32_t copies, bool butterflies, const std::string& name) {
  const std::string note =
      "a torus of " + std::to_string(faces) + " faces, " + std::to_string(copies) + " copies";
  if (butterflies && demo.butterfly != nullptr) {
    std::unique_ptr<DS_3D_Obj_Ctrl> model = demo.butterfly->Clone();
    auto* body = static_cast<DS_ButterflyConstructor*>(model.get());
    body->guid = GUID::Create();
    body->count.RawValue() = copies;
    const zkw_string file = FromUtf8(name + "_torus.x");
    body->bodyMesh = DS_MeshFile(file, 1);
    ResourceDataRecord mesh;
    mesh.path = file;
    mesh.bytes = TorusMesh(faces, kBodyTorusRadius);
    StoreRecords(body->bodyMesh.Key(), {std::move(mesh)});
    making.added.push_back(model.get());
    making.torus = true;
    making.Insert(at, std::move(model), note);
  } else if (demo.drifting != nullptr) {
    auto model = std::make_unique<DS_3D_in_2D_array_Constructor>(*demo.drifting);
    model->guid = GUID::Create();
    model->mesh.path = FromUtf8(name + "_torus.x");
    model->mesh.bytes = TorusMesh(faces, kDriftingTorusRadius);
    model->count.RawValue() = copies;
    making.added.push_back(model.get());
    making.torus = true;
    making.Insert(at, std::move(model), note);
  }
}

// Makes a photo of `width` x `height` the slide's picture: carried in the project, or a file of
// its own in `options.folder` (`outside`). `name` names its file.
void PlacePhoto(SlideMaking& making, uint32_t width, uint32_t height, bool outside,
                uint32_t photoSeed, const std::string& name, const OrdinaryOptions& options,
                OrdinaryScene& scene) {
  const std::string file = name + "_photo.jpg";
  ResourceDataRecord photo;
  std::vector<uint8_t> bytes = PhotoJpeg(int(width), int(height), photoSeed);
  if (outside) {
    const std::filesystem::path path = options.folder / file;
    photo.path = FromUtf8(path.string());
    scene.files.push_back({path, std::move(bytes)});
  } else {
    photo.path = FromUtf8(file);
    photo.bytes = std::move(bytes);
  }
  making.slide->renderer->backgroundLink = DS_ImageFileLink(photo.path, 1);
  StoreRecords(making.slide->renderer->backgroundLink.Key(), {std::move(photo)});
  making.made.photo = "a photo of " + std::to_string(width) + " x " + std::to_string(height) +
                      (outside ? ", a file" : ", carried");
}

// What the widened corpus adds to a slide of the first: see OrdinaryCorpus. `name` names the
// slide's files, `torus` says whether it has a torus whatever the draws say.
void Widen(DemoPool& demo, Draws& draws, SlideMaking& making, const std::string& name, bool torus,
           const OrdinaryOptions& options, OrdinaryScene& scene) {
  // Kinds more than once.
  if (draws.OneIn(2)) {
    const size_t copies = draws.Between(1, kMostCopies);
    for (size_t i = 0; i < copies; ++i) {
      const std::vector<size_t> objects =
          making.PlacesOf([](const DS_ABObj_Constructor& o) { return !IsBrush(o); });
      if (objects.empty() || objects.size() > kMostObjects) break;
      const size_t of = objects[draws.Below(objects.size())];
      const size_t at = draws.Below(making.placed.size() + 1);
      if (Object copy = CopyOf(*making.placed[of])) {
        making.added.push_back(copy.get());
        making.Insert(at, std::move(copy), "again");
      }
    }
  }
  // A torus: drifting copies, or the bodies of butterflies.
  const bool drawnTorus = draws.Below(5) < 2;
  if (torus || drawnTorus) {
    const uint32_t faces = draws.Between(kOrdinaryTorusFaces[0], kOrdinaryTorusFaces[1]);
    const uint32_t copies = draws.Between(kOrdinaryTorusCopies[0], kOrdinaryTorusCopies[1]);
    const bool butterflies = draws.OneIn(2) && demo.butterfly != nullptr;
    const size_t at = draws.Below(making.placed.size() + 1);
    PlaceTorus(demo, making, at, faces, copies, butterflies, name);
  }
  // A photo for the slide's picture, carried or a file of its own.
  if (draws.OneIn(2) && making.slide->renderer) {
    const auto [width, height] = kPhotoSizes[draws.Below(std::size(kPhotoSizes))];
    const bool outside = draws.OneIn(2);
    const uint32_t photoSeed = uint32_t(draws.Below(1u << 30));
    PlacePhoto(making, width, height, outside, photoSeed, name, options, scene);
  }
  // Two blurs, at times with a water or light brush drawn over them.
  if (const size_t blur = demo.BrushOf<DS_BlureFX>();
      draws.OneIn(4) && blur < demo.brushes.size()) {
    for (int i = 0; i < 2; ++i) {
      const int mode = int(draws.Below(3));
      making.AddBrush(draws, making.placed.size(), demo.Brush(blur, mode));
    }
    if (draws.OneIn(2)) {
      const bool water = draws.OneIn(2);
      const size_t over = water ? demo.BrushOf<DS_WaterFX>() : demo.BrushOf<DS_LightFX>();
      const int mode = int(draws.Below(3));
      const std::vector<size_t> blurs = making.PlacesOf(
          [](const DS_ABObj_Constructor& o) { return dynamic_cast<const DS_BlureFX*>(&o); });
      if (over < demo.brushes.size() && !blurs.empty())
        making.AddBrush(draws, blurs.front(), demo.Brush(over, mode));
    }
  }
  // A brush in mode 2 drawn over a 3D model or a text.
  if (draws.OneIn(3) && !demo.brushes.empty()) {
    const std::vector<size_t> under = making.PlacesOf(IsModelOrText);
    const size_t brush = draws.Below(demo.brushes.size());
    if (!under.empty()) {
      const size_t over = under[draws.Below(under.size())];
      making.AddBrush(draws, over, demo.Brush(brush, 2));
    }
  }
  // A brush drawn over particles.
  if (draws.OneIn(3) && !demo.brushes.empty()) {
    const std::vector<size_t> under = making.PlacesOf(IsParticles);
    const size_t brush = draws.Below(demo.brushes.size());
    const int mode = int(draws.Below(3));
    if (!under.empty()) {
      const size_t over = under[draws.Below(under.size())];
      making.AddBrush(draws, over, demo.Brush(brush, mode));
    }
  }
  // A slide holds kMostObjects objects in all, brushes and models counted, and one large model:
  // the torus takes the sheet's place, and the first part's objects give way to the widening's.
  if (making.torus && making.sheet != nullptr) {
    const std::vector<size_t> sheet =
        making.PlacesOf([&](const DS_ABObj_Constructor& o) { return &o == making.sheet; });
    making.Remove(sheet.front());
  }
  while (making.placed.size() > kMostObjects) {
    const std::vector<size_t> first = making.PlacesOf([&](const DS_ABObj_Constructor& o) {
      return std::find(making.added.begin(), making.added.end(), &o) == making.added.end() &&
             std::find(making.kept.begin(), making.kept.end(), &o) == making.kept.end();
    });
    if (first.empty()) break;
    making.Remove(first[draws.Below(first.size())]);
  }
}

// A slide of an ordinary show (MakeOrdinaryShow): the renderer's slide and objects of the pool,
// a model, a photo and brushes, as much of each as `heavy` says. `name` names its files.
SlideMaking ShowSlide(DemoPool& demo, Draws& draws, bool heavy, const std::string& name,
                      const OrdinaryOptions& options, OrdinaryScene& scene) {
  SlideMaking making;
  making.slide = demo.TakeSlide(draws.Below(demo.kinds.size()), making.made.renderer);
  if (!making.slide) return making;
  const size_t objectCount = heavy ? draws.Between(8, 9) : draws.Between(6, 8);
  for (size_t i = 0; i < objectCount && !demo.objects.empty(); ++i) {
    const size_t at = draws.Below(demo.objects.size());
    making.placed.push_back(std::move(demo.objects[at]));
    demo.objects.erase(demo.objects.begin() + std::ptrdiff_t(at));
  }
  const size_t modelAt = draws.Below(making.placed.size() + 1);
  if (heavy) {
    PlaceTorus(demo, making, modelAt, kOrdinaryShowTorus[0], kOrdinaryShowTorus[1], false, name);
  } else if (demo.drifting != nullptr) {
    auto model = std::make_unique<DS_3D_in_2D_array_Constructor>(*demo.drifting);
    model->guid = GUID::Create();
    model->mesh.path = FromUtf8(name + "_sheet.x");
    model->mesh.bytes = ModelMesh(kOrdinaryShowSheet[0]);
    const uint32_t copies = draws.Between(1, kOrdinaryShowSheet[1]);
    model->count.RawValue() = copies;
    making.Insert(modelAt, std::move(model),
                  "a sheet of " + std::to_string(kOrdinaryShowSheet[0]) + " faces, " +
                      std::to_string(copies) + " copies");
  }
  if (making.slide->renderer) {
    if (heavy) {
      PlacePhoto(making, kOrdinaryShowPhoto[0], kOrdinaryShowPhoto[1], false,
                 uint32_t(draws.Below(1u << 30)), name, options, scene);
    } else {
      const auto [width, height] = kPhotoSizes[draws.Below(std::size(kPhotoSizes))];
      const bool outside = draws.OneIn(2);
      PlacePhoto(making, width, height, outside, uint32_t(draws.Below(1u << 30)), name, options,
                 scene);
    }
  }
  if (demo.brushes.empty()) return making;
  if (!heavy) {
    const size_t brush = draws.Below(demo.brushes.size());
    const int mode = int(draws.Below(2));
    making.AddBrush(draws, making.placed.size(), demo.Brush(brush, mode));
    return making;
  }
  // A blur with a water brush over it, and a brush over the torus.
  if (const size_t blur = demo.BrushOf<DS_BlureFX>(); blur < demo.brushes.size()) {
    making.AddBrush(draws, making.placed.size(), demo.Brush(blur, int(draws.Below(2))));
    const std::vector<size_t> blurs = making.PlacesOf(
        [](const DS_ABObj_Constructor& o) { return dynamic_cast<const DS_BlureFX*>(&o); });
    if (const size_t water = demo.BrushOf<DS_WaterFX>(); water < demo.brushes.size())
      making.AddBrush(draws, blurs.front(), demo.Brush(water, int(draws.Below(2))));
  }
  const std::vector<size_t> torus = making.PlacesOf([](const DS_ABObj_Constructor& o) {
    return dynamic_cast<const DS_3D_in_2D_array_Constructor*>(&o) != nullptr;
  });
  if (!torus.empty())
    making.AddBrush(draws, torus.front(),
                    demo.Brush(draws.Below(demo.brushes.size()), int(draws.Below(2))));
  return making;
}

// The slides made become the root's, in their order, each of `seconds` with fades of `fade`, and
// what was made of each goes into `scene`.
void PutSlides(DS_SlideShow_Light& root, std::vector<SlideMaking>& slides, float seconds,
               float fade, OrdinaryScene& scene) {
  root.slides.clear();
  for (SlideMaking& making : slides) {
    making.Finish(seconds, fade);
    scene.slides.push_back(std::move(making.made));
    root.slides.push_back(making.slide);
  }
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
  std::string line = "scene " + std::to_string(seed);
  for (size_t s = 0; s < slides.size(); ++s) {
    const OrdinarySlide& slide = slides[s];
    line += s == 0 ? " on " : line.back() == ';' ? " then on " : "; then on ";
    line += slide.renderer;
    if (!slide.photo.empty()) line += " over " + slide.photo;
    line += ":";
    for (const std::string& object : slide.objects)
      line += " " + object + ";";
    if (s == 0 && modelCopies > 0)
      line += " a model of " + std::to_string(modelFaces) + " faces, " +
              std::to_string(modelCopies) + " copies";
  }
  return line;
}

bool OrdinaryScene::Shows(const std::string& renderer) const {
  return std::any_of(slides.begin(), slides.end(),
                     [&](const OrdinarySlide& slide) { return slide.renderer == renderer; });
}

uint32_t OrdinaryModelFaces(uint32_t seed) {
  Draws draws(seed ^ 0x5eedu);
  if (draws.Below(2) == 0) return 0;
  return draws.Between(1'000, kOrdinaryModelFaces);
}

OrdinaryScene MakeOrdinaryScene(DS_SlideShow_Light& root, uint32_t seed,
                                const OrdinaryOptions& options) {
  OrdinaryScene scene;
  scene.seed = seed;
  DemoPool demo(root);
  Draws draws(seed);
  std::vector<SlideMaking> slides;
  slides.push_back(FirstSlide(demo, draws, OrdinaryModelFaces(seed)));
  if (options.corpus == OrdinaryCorpus::kWidened) {
    // The widening draws apart from the first corpus's draws, and so do the show's other slides.
    Draws widening(seed ^ 0x9e3779b9u);
    const size_t more = widening.OneIn(3) ? widening.Between(1, kMostSlides - 1) : 0;
    for (size_t s = 1; s <= more; ++s) {
      Draws draws(seed * 7919u + uint32_t(s) * 104729u + 0x51de5u);
      SlideMaking next = FirstSlide(demo, draws, 0);
      if (!next.slide) break;
      slides.push_back(std::move(next));
    }
    const std::string stem = "scene" + std::to_string(seed);
    for (size_t s = 0; s < slides.size(); ++s)
      Widen(demo, widening, slides[s], stem + "_slide" + std::to_string(s), s == 0 && more > 0,
            options, scene);
  }
  if (slides.front().sheetCopies > 0) {
    scene.modelFaces = OrdinaryModelFaces(seed);
    scene.modelCopies = slides.front().sheetCopies;
  }
  const float fade = slides.size() > 1 ? kShowFadeSeconds : 0.0f;
  PutSlides(root, slides, options.seconds, fade, scene);
  return scene;
}

OrdinaryScene MakeOrdinaryShow(DS_SlideShow_Light& root, uint32_t seed, size_t heavy,
                               const OrdinaryOptions& options) {
  OrdinaryScene scene;
  scene.seed = seed;
  DemoPool demo(root);
  Draws draws(seed ^ 0x5110e5u);
  std::vector<SlideMaking> slides;
  const std::string stem = "show" + std::to_string(seed) + "_" + std::to_string(heavy);
  for (size_t s = 0; s < kOrdinaryShowSlides; ++s) {
    SlideMaking making =
        ShowSlide(demo, draws, s == heavy, stem + "_slide" + std::to_string(s), options, scene);
    if (!making.slide) break;
    slides.push_back(std::move(making));
  }
  PutSlides(root, slides, options.seconds, kShowFadeSeconds, scene);
  return scene;
}
