// What the frame's draw budget leaves out of a slide, on every renderer kind: the slide draws as
// it does without it, in every frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/com_ref.h"
#include "core/crt_rand.h"
#include "core/link/builtin_effects.h"
#include "core/link/builtin_links.h"
#include "core/registry/class_registries.h"
#include "fx/colour/ds_color_shift_fx.h"
#include "platform/gfx/frame_draw_budget.h"
#include "platform/gfx/lowered_budget.h"
#include "platform/headless_sdl.h"
#include "platform/stderr_capture.h"
#include "player/support/demo_files.h"
#include "player/support/scene_fixture.h"
#include "player/support/whole_demo_player.h"

namespace scene_test {
namespace {

class BudgetDecisions : public SceneTest {
 protected:
  BudgetDecisions() : SceneTest(96, 64) {}

  // Four frames of a slide on the dawn on `renderer`, with a hue-shifting brush of `mode` over it
  // when `mode` is not negative.
  std::vector<std::vector<uint32_t>> Frames(const char16_t* renderer, int mode) {
    ProjectBuilder project;
    DS_SlideContainer& slide = project.AddSlide(0.0f, 60.0f, 1.0f, renderer);
    if (DS_2D_Light* drawn = ProjectBuilder::RendererOf(slide))
      drawn->backgroundLink = project.StorePicture(u"dawn.png", DemoBackgrounds()[0].bytes);
    if (mode >= 0) {
      auto brush = std::make_unique<DS_ColorShiftFX>();
      brush->effectLink = BuiltinEffect(kColorShiftEffect);
      brush->mode.SetValue(mode);
      brush->hueMode.SetValue(0);
      brush->hueShift.SetValue(33);
      // Over the whole picture (575 x 269), through a white mask.
      brush->maskQuad.SetRect(575.0f, 269.0f, D3DXVECTOR3(287.5f, 134.5f, 0));
      project.StoreGuidPicture(brush->maskId, SolidPng(0xFFFFFFFF));
      slide.savedObjects.push_back(std::move(brush));
    }
    crt_srand(1);
    Play(project.Write());
    std::vector<std::vector<uint32_t>> frames;
    for (int frame = 1; frame <= 4; ++frame) {
      Frame(0.2 * frame);
      frames.push_back(BackBufferPixels());
    }
    return frames;
  }
};

// A brush of each mode that a budget of one unit leaves out of its slide leaves each frame as
// the slide draws it without the brush under that budget, on every renderer kind the player
// registers: no frame shows a target nothing was drawn into. With the budget, the brush shows.
TEST_F(BudgetDecisions, ABrushLeftOutLeavesEveryRendererAsWithoutIt) {
  const std::vector<zkw_string> renderers = GetRendererRegistry().Names();
  EXPECT_GE(renderers.size(), 7u);
  for (const zkw_string& name : renderers) {
    const char16_t* renderer = name.c_str();
    SCOPED_TRACE(ToUtf8(renderer));
    const std::vector<std::vector<uint32_t>> shown = Frames(renderer, 1);
    const LoweredBudget lowered(1);
    const std::vector<std::vector<uint32_t>> without = Frames(renderer, -1);
    EXPECT_TRUE(shown != without) << "the brush shows within the budget";
    for (const int mode : {0, 1, 2}) {
      SCOPED_TRACE(mode);
      const std::vector<std::vector<uint32_t>> leftOut = Frames(renderer, mode);
      for (size_t f = 0; f < leftOut.size(); ++f)
        EXPECT_TRUE(leftOut[f] == without[f]) << "frame " << f + 1;
    }
  }
}

// What a line of the player says the frame's budget took from an object: the line with its numbers
// taken out, and the numbers.
struct BudgetLine {
  std::string words;
  std::vector<double> numbers;
};

std::vector<BudgetLine> BudgetLines(const std::string& said) {
  std::vector<BudgetLine> lines;
  std::istringstream in(said);
  for (std::string line; std::getline(in, line);) {
    if (line.find("budget") == std::string::npos) continue;
    BudgetLine parsed;
    for (size_t at = 0; at < line.size();) {
      if (std::isdigit(static_cast<unsigned char>(line[at])) != 0) {
        size_t end = at;
        while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])) != 0)
          ++end;
        parsed.numbers.push_back(std::stod(line.substr(at, end - at)));
        parsed.words += '#';
        at = end;
      } else {
        parsed.words += line[at++];
      }
    }
    lines.push_back(std::move(parsed));
  }
  return lines;
}

// The budget took the same from the same objects: the same lines, their numbers (prices, counts
// made, what was left) within a two-thousandth and a thousandth of the budget's level, what a
// triangle's sides along the edges of a window of another shape change.
void ExpectCutAlike(const std::string& a, const std::string& b) {
  const double level = double(gfx::FrameDrawBudget::PerFrame());
  const std::vector<BudgetLine> first = BudgetLines(a), second = BudgetLines(b);
  ASSERT_EQ(first.size(), second.size()) << a << "\nagainst\n" << b;
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].words, second[i].words);
    ASSERT_EQ(first[i].numbers.size(), second[i].numbers.size());
    for (size_t n = 0; n < first[i].numbers.size(); ++n)
      EXPECT_NEAR(first[i].numbers[n], second[i].numbers[n],
                  0.002 * first[i].numbers[n] + 0.001 * level)
          << first[i].words;
  }
}

// A slide of twelve brushes that redraw the whole picture, under a budget that takes only some of
// them, played by the player as users start it at 640 x 480, 1024 x 768 and 1920 x 1080 (where its
// offscreen targets are twice the window, not three times, and where its 16:9 picture fills the
// window rather than leaving bars above and below it): the same brushes are left out at every
// size, at the same prices, since a pixel counts its share of the picture as the window shows it.
TEST(BudgetAtEachSize, ASceneIsCutAlikeAtEverySize) {
  UseHeadlessSdl();
  RegisterEveryClass();
  if (!app::InitVideo()) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
  ProjectBuilder project;
  DS_SlideContainer& slide = project.AddSlide(0.0f, 60.0f, 1.0f);
  ProjectBuilder::RendererOf(slide)->backgroundLink =
      project.StorePicture(u"dawn.png", DemoBackgrounds()[0].bytes);
  for (int i = 0; i < 12; ++i) {
    auto brush = std::make_unique<DS_ColorShiftFX>();
    brush->effectLink = BuiltinEffect(kColorShiftEffect);
    brush->name = FromUtf8("Hue " + std::to_string(i + 1));
    brush->mode.SetValue(1);
    brush->hueShift.SetValue(10);
    brush->maskQuad.SetRect(575.0f, 269.0f, D3DXVECTOR3(287.5f, 134.5f, 0));
    project.StoreGuidPicture(brush->maskId, SolidPng(0xFFFFFFFF));
    slide.savedObjects.push_back(std::move(brush));
  }
  const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) /
                                     ("twelve_brushes_" + std::to_string(getpid()) + ".zrt");
  project.WriteFile(file);
  const LoweredBudget lowered(40'000'000);
  const auto said = [&](int width, int height) {
    StderrCapture capture;
    {
      WholeDemoPlayer player(width, height, file, WholeDemoPlayer::InWindow{});
      EXPECT_TRUE(player.Ready());
      if (player.Ready()) {
        GetScenePlayer().music.Release();
        player.Frame(0.0);
        player.Frame(0.1);
      }
    }
    return capture.Take();
  };
  const std::string small = said(640, 480);
  EXPECT_NE(small.find("is left out"), std::string::npos) << small;
  EXPECT_NE(small.find("\"Hue 1\""), std::string::npos) << "the first drawn: the last listed";
  for (const auto& [width, height] : {std::pair{1024, 768}, {1920, 1080}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    ExpectCutAlike(small, said(width, height));
  }
  std::filesystem::remove(file);
}

// The player counts its picture's part of the window as the budget's whole screen, the bars beside
// or above it nothing: after a frame, a quad over the picture alone costs what one over the whole
// window does, a 16:9 picture in a 4:3 window and a 4:3 one in a 16:9 window alike.
TEST(BudgetAtEachSize, ThePicturesPartOfTheWindowIsTheWholeScreen) {
  UseHeadlessSdl();
  RegisterEveryClass();
  if (!app::InitVideo()) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
  struct Vertex {
    float x, y, z, rhw;
    uint32_t colour;
  };
  const struct {
    int windowWidth, windowHeight, pictureWidth, pictureHeight;
    float left, top, right, bottom;  // the picture in the window
  } cases[] = {{640, 480, 1280, 720, 0, 60, 640, 420}, {1920, 1080, 640, 480, 240, 0, 1680, 1080}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.windowWidth) + " x " + std::to_string(c.windowHeight));
    ProjectBuilder project;
    DS_SlideContainer& slide = project.AddSlide(0.0f, 60.0f, 1.0f);
    ProjectBuilder::RendererOf(slide)->backgroundLink =
        project.StorePicture(u"picture.png", SolidPng(0xFF406080, c.pictureWidth, c.pictureHeight));
    const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) /
                                       ("picture_screen_" + std::to_string(getpid()) + ".zrt");
    project.WriteFile(file);
    {
      WholeDemoPlayer player(c.windowWidth, c.windowHeight, file, WholeDemoPlayer::InWindow{});
      ASSERT_TRUE(player.Ready());
      GetScenePlayer().music.Release();
      player.Frame(0.0);
      gfx::Device& device = *player.Device();
      gfx::Surface* surface = nullptr;
      ASSERT_FALSE(gfx::Failed(device.GetBackBuffer(0, 0, gfx::BackBufferType::Mono, &surface)));
      const ComRef<gfx::Surface> back(surface);
      device.SetRenderTarget(0, back.Get());
      device.SetRenderState(gfx::RenderState::CullMode, gfx::Cull::None);
      constexpr uint32_t kFvf = gfx::Fvf::XyzRhw | gfx::Fvf::Diffuse;
      device.SetFVF(kFvf);
      // What a quad from (left, top) to (right, bottom) on the back buffer costs in pixels.
      const auto cost = [&](float left, float top, float right, float bottom) {
        gfx::VertexBuffer* made = nullptr;
        EXPECT_FALSE(gfx::Failed(device.CreateVertexBuffer(
            4 * sizeof(Vertex), gfx::Usage::WriteOnly, kFvf, gfx::Pool::Managed, &made)));
        const ComRef<gfx::VertexBuffer> quad(made);
        if (!quad) return 0.0;
        void* p = nullptr;
        EXPECT_FALSE(gfx::Failed(quad->Lock(0, 0, &p, 0)));
        const Vertex corners[4] = {{left, bottom, 0.5f, 1, 0xFFFFFFFF},
                                   {left, top, 0.5f, 1, 0xFFFFFFFF},
                                   {right, bottom, 0.5f, 1, 0xFFFFFFFF},
                                   {right, top, 0.5f, 1, 0xFFFFFFFF}};
        if (p != nullptr) std::memcpy(p, corners, sizeof corners);
        quad->Unlock();
        device.SetStreamSource(0, quad.Get(), 0, sizeof(Vertex));
        const gfx::FrameDrawBudget::Frame frame;
        device.DrawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
        return double(gfx::FrameDrawBudget::ThisFrame().pixels);
      };
      const double window = cost(0, 0, float(c.windowWidth), float(c.windowHeight));
      EXPECT_GT(window, 0.0);
      EXPECT_NEAR(cost(c.left, c.top, c.right, c.bottom), window, 0.01 * window);
    }
    std::filesystem::remove(file);
  }
}

}  // namespace
}  // namespace scene_test
