#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <typeinfo>
#include <vector>

class DS_SlideShow_Light;

// Scenes an author makes in the editor, generated from the demo's own descriptions so that every
// object comes at the count and size the demo gives it. Scene `seed` is the same on every machine
// and in every build. Two corpora:
// - the first: one slide on one of the seven renderer kinds, up to 15 objects of any kinds
//   (pictures, text, particles, sprites, 3D objects...), up to four brushes of any kinds in any
//   of the three modes, in any order (a blur below others among them), and at times a drifting
//   3D model (a bent sheet) of up to 200,000 faces with up to 8 copies;
// - the widened one: each scene of the first, with more that authors make, drawn apart from it
//   (so that the first's part of a scene stays as it was): kinds more than once (copies of the
//   slide's objects), a torus of 100,000 to 250,000 faces with 2 to 8 copies (drifting copies,
//   or butterflies whose bodies are the torus), the slide's picture a photo of up to 4,000 x
//   3,000 carried in the project or a file it names, two blurs with a water or light brush over
//   them, a brush in mode 2 over a 3D model or a text, a brush over particles; and shows of two
//   or three slides, each made so (but for the first corpus's part), the first with a torus.
//   A widened slide holds at most 15 objects in all, brushes and models counted, and one large
//   model: the first part's objects give way to what the widening adds, the sheet to the torus.
enum class OrdinaryCorpus : uint8_t { kFirst, kWidened };

// How scenes are made.
struct OrdinaryOptions {
  OrdinaryCorpus corpus = OrdinaryCorpus::kWidened;
  float seconds = 3.0f;  // each slide's hold; the slides of a show fade in and out in 0.5 s
  // Where the files a scene names outside itself are to lie.
  std::filesystem::path folder = std::filesystem::temp_directory_path();
};

// One slide of a scene.
struct OrdinarySlide {
  std::string renderer;  // the renderer's class
  // The slide's picture when it is a photo ("a photo of 4000 x 3000, a file"); empty for the
  // demo's.
  std::string photo;
  // The kinds of the objects, in the slide's order: a brush with its mode, a torus with its faces
  // and copies, a copy of another object of the slide marked so.
  std::vector<std::string> objects;
};

// A file a scene names outside itself, to be written at `path` before the scene plays.
struct OutsideFile {
  std::filesystem::path path;
  std::vector<uint8_t> bytes;
};

struct OrdinaryScene {
  uint32_t seed = 0;
  std::vector<OrdinarySlide> slides;
  uint32_t modelFaces = 0, modelCopies = 0;  // the first slide's drifting sheet
  std::vector<OutsideFile> files;

  // One line: the seed, and each slide's renderer, photo and objects.
  std::string Describe() const;
  // Whether a slide of the scene is drawn by the renderer of class `renderer`.
  bool Shows(const std::string& renderer) const;
};

// The class `type` names, as the compiler writes it in full (DS_BlureFX, ...).
std::string DemangledName(const std::type_info& type);

// The largest drifting sheet of the scenes and its largest count of copies; the tori's least and
// most faces and copies.
inline constexpr uint32_t kOrdinaryModelFaces = 200'000, kOrdinaryModelCopies = 8;
inline constexpr uint32_t kOrdinaryTorusFaces[] = {100'000, 250'000};
inline constexpr uint32_t kOrdinaryTorusCopies[] = {2, 8};

// Turns the demo `root` (as WriteDemoProject hands it to its edit, its document the current one)
// into the ordinary scene `seed` of `options.corpus`. The project carries the meshes and photos
// it draws, but for the photos it names in `options.folder` (OrdinaryScene::files). Answers what
// the scene holds.
OrdinaryScene MakeOrdinaryScene(DS_SlideShow_Light& root, uint32_t seed,
                                const OrdinaryOptions& options = {});

// The faces of scene `seed`'s drifting sheet: 0 when it has none.
uint32_t OrdinaryModelFaces(uint32_t seed);

// Shows an author makes of kOrdinaryShowSlides slides, slide `heavy` of them heavy: its photo of
// 6,000 x 4,000 carried in the project, a torus of 260,000 faces in 2 drifting copies, a blur
// with a water brush over it and a brush over the torus (each in mode 0 or 1), beside 8 or 9
// objects of the demo; each other slide a photo of up to 4,000 x 3,000 (carried, or a file), a
// bent sheet of 50,000 faces in 1 to 8 copies, a brush in mode 0 or 1 and 6 to 8 objects. Each
// slide holds `options.seconds` and fades in and out in 0.5 s; `options.corpus` plays no part. Show
// `seed` is the same on every machine and in every build.
inline constexpr size_t kOrdinaryShowSlides = 3;
inline constexpr uint32_t kOrdinaryShowTorus[] = {260'000, 2};  // faces, copies
inline constexpr uint32_t kOrdinaryShowSheet[] = {50'000, 8};   // faces, the most copies
inline constexpr uint32_t kOrdinaryShowPhoto[] = {6'000, 4'000};
OrdinaryScene MakeOrdinaryShow(DS_SlideShow_Light& root, uint32_t seed, size_t heavy,
                               const OrdinaryOptions& options = {});
