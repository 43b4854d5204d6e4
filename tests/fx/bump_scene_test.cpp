// The bump brush in projects as a scene author writes them and the player plays them: its
// relief stored in the project in each way a project holds a picture, drawn over the mask quad
// (mode 0) and over the whole picture (mode 1).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "core/chrono/chrono_clock.h"
#include "core/link/builtin_effects.h"
#include "core/link/builtin_pictures.h"
#include "fx/fx_fixture.h"
#include "fx/relief/ds_bump_fx.h"
#include "player/document/doc_res_manager.h"
#include "player/project/load_project.h"
#include "player/scene/ds_slide_container.h"
#include "player/scene/ds_slide_show_light.h"
#include "player/support/scene_fixture.h"
#include "tools/project_writer/dds_picture.h"

namespace fx_test {
namespace {

constexpr uint32_t kGrey = 0xFF808080;

// A cone of heights over 64 x 64 texels, highest in the middle.
uint32_t Cone(uint32_t x, uint32_t y) {
  const float d = std::hypot(float(x) - 32.0f, float(y) - 32.0f);
  const auto h = static_cast<uint32_t>(std::max(0.0f, 255.0f - d * 8.0f));
  return 0xFF000000u | h << 16 | h << 8 | h;
}

std::vector<uint8_t> ConePng() {
  gfx_image_test::Words words(64 * 64);
  for (uint32_t i = 0; i < words.size(); ++i)
    words[i] = Cone(i % 64, i / 64);
  return gfx_image_test::EncodePicture(gfx_image_test::FileKind::Png, 64, 64, 4, words);
}

class BumpSceneTest : public FxTest {
 protected:
  void SetUp() override {
    FxTest::SetUp();
    ChronoTlsSlot::Set(&clock_);
  }
  void TearDown() override {
    scene_.reset();
    ChronoTlsSlot::Set(nullptr);
    FxTest::TearDown();
  }

  // The project of `bytes` loaded and started, and its frame at `t` seconds as the player
  // draws it.
  std::vector<uint32_t> Played(const std::vector<uint8_t>& bytes, double t) {
    scene_.reset();
    scene_ = LoadProjectFromMemory(bytes);
    scene_->MakeFirstSlides();
    scene_->Update(t);
    if (DS_DocResManager* document = CurrentDocument()) document->FinishFiles();
    EXPECT_EQ(device_->BeginScene(), gfx::kOk);
    device_->Clear(0, nullptr, gfx::ClearFlags::Target, 0xFF000000, 1.0f, 0);
    scene_->Render(0);
    device_->EndScene();
    return BackBufferPixels();
  }

  ChronoClock clock_;
  std::unique_ptr<DS_SlideShow_Light> scene_;
};

// Over a grey picture, a relief over the mask quad (16, 16)-(48, 48): inside the quad its slopes
// show, around it the picture stays grey.
TEST_F(BumpSceneTest, TheReliefShowsFromEveryPictureAProjectHolds) {
  struct Case {
    const char* name;
    std::function<DS_ImageFileLink(ProjectBuilder&)> store;
  };
  const Case cases[] = {
      {"a PNG stored as a picture",
       [](ProjectBuilder& p) { return p.StorePicture(u"relief.png", ConePng()); }},
      {"a DDS stored as a picture",
       [](ProjectBuilder& p) { return p.StorePicture(u"relief.dds", DdsPicture(64, 64, Cone)); }},
      {"a frame list",
       [](ProjectBuilder& p) { return p.StoreFramePicture(u"relief.png", ConePng()); }},
      {"the player's own relief",
       [](ProjectBuilder&) { return DS_ImageFileLink(BuiltinPicture(kReliefBumpPicture)); }},
  };
  for (const Case& c : cases) {
    for (int mode : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + " in mode " + std::to_string(mode));
      std::vector<uint8_t> bytes;
      {
        ProjectBuilder project;
        DS_SlideContainer& slide = project.AddSlide(0.0f, 10.0f, 0.0f);
        ProjectBuilder::RendererOf(slide)->backgroundLink =
            project.StorePicture(u"grey.png", scene_test::SolidPng(kGrey, 64, 64));
        auto bump = std::make_unique<DS_BumpFX>();
        bump->effectLink = BuiltinEffect(kBumpEffect);
        bump->bumpPicture = c.store(project);
        bump->maskQuad.SetRect(32, 32, D3DXVECTOR3(32, 32, 0));
        bump->bumpStrength.SetValue(300);
        bump->pulseMode.SetValue(0);
        bump->mode.SetValue(mode);
        slide.savedObjects.push_back(std::move(bump));
        bytes = project.Write();
      }
      const std::vector<uint32_t> frame = Played(bytes, 1.0);
      int inside = 0, outside = 0;
      for (uint32_t i = 0; i < frame.size(); ++i) {
        const uint32_t x = i % 64, y = i / 64;
        int& most = x >= 16 && x < 48 && y >= 16 && y < 48 ? inside : outside;
        most = std::max(most, MaxDifference({frame[i]}, {kGrey}));
      }
      EXPECT_GT(inside, 30) << "the relief shows";
      EXPECT_LE(outside, 2) << "around it the picture is as it was";
    }
  }
}

}  // namespace
}  // namespace fx_test
