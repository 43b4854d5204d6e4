// The scenes an author makes (tools/project_writer/ordinary_scenes.h) as they are written: a seed
// gives the same scene in every build, the first corpus stays as it was, and the widened one stays
// within what authors make; the tori it draws load as closed models wound outwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/mesh/mesh.h"
#include "player/support/every_class.h"
#include "player/support/ordinary_scene_play.h"
#include "tools/project_writer/model_meshes.h"

namespace scene_test {
namespace {

class OrdinaryCorpusTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterEveryClass(); }
};

// Scenes as the two corpora made them when their figures were measured: a draw that moves, or one
// whose order follows the compiler's order of a call's arguments, changes a scene of one build.
TEST_F(OrdinaryCorpusTest, ASeedGivesItsSceneInEveryBuild) {
  const struct {
    OrdinaryCorpus corpus;
    uint32_t seed;
    const char* scene;
  } kScenes[] = {
      {OrdinaryCorpus::kFirst, 22,
       "scene 22 on DS_GlassBallLight: DS_RayOfLight; DS_ButterflyConstructor; "
       "ZKW_PtclSys_Builder; ZKW_PSTree_Root; DS_WaterFX (mode 1); DS_DischargeFXConstructor; "
       "DS_3D_in_2D_array_Constructor; DS_FallingStars; DS_GhostConstructor; "
       "ZKW_PtclSys_Constructor; DS_TextLinkConstructor; ZKW_Firefly; DS_FogConstructor; "
       "DS_Plant; ZKW_StaticObject; a model of 152536 faces, 8 copies"},
      {OrdinaryCorpus::kFirst, 54,
       "scene 54 on DS_MatrixCodeLight: DS_FireworkSimple; DS_GhostConstructor; "
       "DS_RainConstructor; DS_MoveFX (mode 2); DS_HeatDistortion (mode 0); DS_Bling; "
       "ZKW_PtclSys_Constructor; DS_RainOnGlass; DS_StaticText; ZKW_PtclSys_Constructor; "
       "DS_GodRayConstructor; ZKW_SplashPtclSys; DS_StretchFX (mode 2); DS_Plant; "
       "DS_3D_in_2D_array_Constructor; a model of 150634 faces, 8 copies"},
      {OrdinaryCorpus::kWidened, 4,
       "scene 4 on DS_FlameLight over a photo of 3264 x 2448, carried: DS_TwinklingStars; "
       "DS_BumpFX (mode 1); DS_WaterfallFX (mode 0); DS_RadialWaveFX (mode 2); "
       "DS_3D_in_2D_array_Constructor; DS_LightBeams; ZKW_3DTex; DS_GhostConstructor; "
       "DS_BlureFX (mode 2); DS_StaticAnimation; DS_FlowerConstructor; DS_TextLink; "
       "ZKW_PSTree_Root; DS_BlureFX (mode 1); DS_Plant; a model of 162674 faces, 4 copies"},
      {OrdinaryCorpus::kWidened, 2,
       "scene 2 on DS_MatrixCodeLight: DS_RadialWaveFX (mode 2); DS_PtclFog; DS_BumpFX (mode "
       "2); DS_3D_in_2D_array_Constructor (a torus of 122081 faces, 7 copies); DS_FireFX (mode "
       "2); DS_3D_in_2D_array_Constructor (again); DS_Bling; DS_PtclFog (again); "
       "DS_3D_in_2D_array_Constructor; ZKW_SigleObjectPath; DS_WavesFX (mode 2); then on "
       "FakeUndervater: DS_RadialWaveFX (mode 2); ZKW_WavingLine; ZKW_StaticObject; "
       "DS_QuorbelVortical (mode 2); ZKW_GrovingLine; DS_HeatDistortion (mode 1); "
       "DS_ClockConstructor; DS_PtclSmoke; ZKW_PtclSys_Builder; ZKW_GrovingLine; "
       "DS_FogConstructor; ZKW_BrownAnimation; ZKW_SlidingLine; ZKW_PtclSys_Builder; "
       "DS_ExplosionConstructor; then on DS_WaterRingLight over a photo of 3000 x 2000, "
       "carried: DS_ScrollingTextConstructor; DS_WaterJet; DS_FireworkSimple; "
       "ZKW_ThroughSpaceCtrl; DS_LightWaveFX (mode 0); ZKW_ThroughSpaceCtrl (again); "
       "ZKW_PSTree_Root; DS_CloudFX (mode 2); DS_ExpandFX (mode 0); ZKW_PtclSys_Constructor; "
       "DS_FireFX (mode 1); DS_TextLink; DS_PtclFireStream; DS_ButterflyConstructor (a torus of "
       "134732 faces, 5 copies);"},
  };
  for (const auto& [corpus, seed, scene] : kScenes) {
    const WrittenScene written(seed, ::testing::TempDir(), corpus);
    EXPECT_EQ(written.Scene().Describe(), scene);
  }
}

// What the widened corpus adds stays at what authors make, the files a scene names are there to
// be written, and each addition is made by some of these scenes.
TEST_F(OrdinaryCorpusTest, WidenedScenesStayWithinWhatAuthorsMake) {
  std::set<std::string> made;
  // 16: a show whose first slide draws no torus of its own.
  for (const uint32_t seed : {0u, 1u, 2u, 3u, 4u, 16u}) {
    const WrittenScene written(seed, ::testing::TempDir());
    const OrdinaryScene& scene = written.Scene();
    SCOPED_TRACE(scene.Describe());
    ASSERT_GE(scene.slides.size(), 1u);
    EXPECT_LE(scene.slides.size(), 3u);
    if (scene.slides.size() > 1) made.insert("a show");
    size_t files = 0;
    for (size_t s = 0; s < scene.slides.size(); ++s) {
      const OrdinarySlide& slide = scene.slides[s];
      size_t brushes = 0, blurs = 0, tori = 0;
      for (const std::string& object : slide.objects) {
        brushes += object.find(" (mode ") != std::string::npos ? 1 : 0;
        blurs += object.rfind("DS_BlureFX", 0) == 0 ? 1 : 0;
        if (object.find("(again)") != std::string::npos) made.insert("a kind again");
        unsigned faces = 0, copies = 0;
        const size_t torus = object.find("(a torus of ");
        if (torus == std::string::npos) continue;
        ++tori;
        made.insert(object.substr(0, object.find(' ')) + " torus");
        ASSERT_EQ(std::sscanf(object.c_str() + torus, "(a torus of %u faces, %u copies)", &faces,
                              &copies),
                  2);
        EXPECT_GE(faces, kOrdinaryTorusFaces[0]);
        EXPECT_LE(faces, kOrdinaryTorusFaces[1]);
        EXPECT_GE(copies, kOrdinaryTorusCopies[0]);
        EXPECT_LE(copies, kOrdinaryTorusCopies[1]);
      }
      EXPECT_LE(brushes, 5u) << "slide " << s;
      EXPECT_LE(slide.objects.size(), 15u) << "slide " << s;
      EXPECT_LE(tori + (s == 0 && scene.modelCopies > 0 ? 1 : 0), 1u) << "one large model";
      if (blurs >= 2) made.insert("two blurs");
      if (s == 0 && scene.slides.size() > 1) {
        EXPECT_GT(tori, 0u) << "the first slide is heavy";
      }
      unsigned width = 0, height = 0;
      if (slide.photo.empty()) continue;
      ASSERT_EQ(std::sscanf(slide.photo.c_str(), "a photo of %u x %u", &width, &height), 2);
      EXPECT_LE(width, 4000u);
      EXPECT_LE(height, 3000u);
      const bool file = slide.photo.ends_with(", a file");
      made.insert(file ? "a photo file" : "a photo carried");
      files += file ? 1 : 0;
    }
    ASSERT_EQ(scene.files.size(), files);
    for (const OutsideFile& file : scene.files) {
      ASSERT_TRUE(std::filesystem::is_regular_file(file.path)) << file.path;
      EXPECT_TRUE(std::filesystem::equivalent(file.path.parent_path(), ::testing::TempDir()));
      ASSERT_GT(file.bytes.size(), 2u);
      EXPECT_EQ(file.bytes[0], 0xFF) << "a JPEG";
      EXPECT_EQ(file.bytes[1], 0xD8) << "a JPEG";
    }
  }
  EXPECT_EQ(made,
            (std::set<std::string>{"a show", "a kind again", "DS_3D_in_2D_array_Constructor torus",
                                   "DS_ButterflyConstructor torus", "two blurs", "a photo file",
                                   "a photo carried"}));
}

// A torus loads as the player reads it: all its faces on 16-bit indices, wound so that their
// first two edges' cross product points out of it (its signed volume is positive), also with
// more faces than 65,535 vertices close, which are its faces again.
TEST_F(OrdinaryCorpusTest, ATorusLoadsWoundOutwardsOnSixteenBitIndices) {
  for (const uint32_t faces : {1'000u, 140'000u}) {
    SCOPED_TRACE(faces);
    const std::vector<uint8_t> x = TorusMesh(faces, 1.0f);
    gfx::Mesh mesh;
    std::string error;
    ASSERT_TRUE(gfx::Succeeded(gfx::LoadMeshFromXInMemory(x, &mesh, &error))) << error;
    EXPECT_EQ(mesh.FaceCount(), faces);
    EXPECT_TRUE(mesh.Fits16BitIndices()) << mesh.VertexCount();
    double volume = 0;
    for (size_t f = 0; f < mesh.FaceCount(); ++f) {
      const D3DXVECTOR3& a = mesh.vertices[mesh.indices[3 * f]].position;
      const D3DXVECTOR3& b = mesh.vertices[mesh.indices[3 * f + 1]].position;
      const D3DXVECTOR3& c = mesh.vertices[mesh.indices[3 * f + 2]].position;
      volume += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) -
                 double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
                 double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) /
                6.0;
    }
    // A tube a third of the radius round: 2 pi^2 R r^2, about 2.2, at least once over.
    EXPECT_GT(volume, 1.5) << "the faces look into the torus";
  }
}

}  // namespace
}  // namespace scene_test
