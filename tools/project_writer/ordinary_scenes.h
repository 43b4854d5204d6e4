#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

class DS_SlideShow_Light;

// Scenes an author makes in the editor, generated from the demo's own descriptions so that every
// object comes at the count and size the demo gives it: one slide on one of the seven renderer
// kinds, up to 15 objects of any kinds (pictures, text, particles, sprites, 3D objects...), up to
// four brushes of any kinds in any of the three modes, in any order (a blur below others among
// them), and at times a drifting 3D model of up to 200,000 faces with up to 8 copies. Scene `seed`
// is the same on every machine and in every build.
struct OrdinaryScene {
  uint32_t seed = 0;
  std::string renderer;              // the renderer's class
  std::vector<std::string> objects;  // the kinds of the objects, in the slide's order
  uint32_t modelFaces = 0, modelCopies = 0;

  // One line: the seed, the renderer and the objects (a brush with its mode).
  std::string Describe() const;
};

// The class `type` names, as the compiler writes it in full (DS_BlureFX, ...).
std::string DemangledName(const std::type_info& type);

// The largest model of the scenes and its largest count of copies.
inline constexpr uint32_t kOrdinaryModelFaces = 200'000, kOrdinaryModelCopies = 8;

// Turns the demo `root` (as WriteDemoProject hands it to its edit) into the ordinary scene
// `seed`: one slide, held `seconds`. The model, when the scene has one, draws `modelMesh` (.x
// data of OrdinaryModelFaces(seed) faces, ModelMesh). Answers what the scene holds.
OrdinaryScene MakeOrdinaryScene(DS_SlideShow_Light& root, uint32_t seed, float seconds,
                                const std::vector<uint8_t>& modelMesh);

// The faces of scene `seed`'s model: 0 when it has none.
uint32_t OrdinaryModelFaces(uint32_t seed);
