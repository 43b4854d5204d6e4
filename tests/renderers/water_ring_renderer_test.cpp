/*
 * Checks the water ring renderer as a whole: its record, the surface and light it sets up, the
 * timing of drops, its projection, and pixels on a 64 x 64 target. Most pixel checks compare
 * frames that differ in one respect, such as water against a plain DS_2D_Light or lit against
 * unlit. The picture is provided before StartSlide, which sizes the surface from it. Drops and the
 * drifting camera share crt_rand, so the place of the seeding call decides which draws a test
 * controls.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/crt_rand.h"
#include "core/link/builtin_pictures.h"
#include "player/render/fit_mode.h"
#include "player/render/matrix_values.h"
#include "renderer_fixture.h"
#include "renderers/water_ring/ds_water_ring_light.h"

namespace renderer_test {
namespace {

using gfx::RenderState;

class WaterRingTest : public RendererTest {
 protected:
  WaterRingTest() : RendererTest(64, 64) {}

  // The ramp as a picture of `width` x `height` units under the default background link.
  void ProvideRamp(uint32_t width, uint32_t height) {
    // The ramp has 64 x 64 pixels whatever the size in units; width and height change the aspect
    // and the fitting, not the pixel data.
    ProvidePicture(BuiltinPicture(kDefaultBackgroundPicture), width, height, 64, 64, Ramp(64));
  }

  // A water ring that shows the picture unbent and unlit: no refraction, no highlight.
  static void MakeStill(DS_WaterRingLight& renderer) {
    // The surface still carries its waves and is drawn in the usual way; only what would make them
    // visible is turned off.
    renderer.refraction.SetValue(0);
    renderer.specular.SetValue(0);
  }

  // Starts the renderer in fit mode `fit`, runs its camera (mode `cameraMode`) for four seconds
  // from a fixed seed and draws one frame.
  std::vector<uint32_t> Shown(DS_2D_Light& renderer, int cameraMode,
                              const RuntimeObjectList& objects = {}, int fit = kFitInside) {
    renderer.camera.mode.SetValue(cameraMode);
    StartSlide(renderer);
    renderer.SetFitMode(fit);
    // Seeded after StartSlide, because sizing the water surface already draws numbers for its
    // first drop and the plain renderer has no such drop. Seeding earlier would give the two
    // different camera moves.
    crt_srand(3);
    for (int i = 0; i <= 40; ++i)
      renderer.Update(0.1f * float(i));
    // Green where nothing draws: the water ring clears nothing before its water.
    device_->Clear(0, nullptr, gfx::ClearFlags::Target, 0xFF00FF00, 1, 0);
    // The parallax the nearest object of a frame before leaves behind.
    Context().cameraOffsetTranslation = TranslationMatrix(24, 12, 0);
    Frame(renderer, objects);
    return BackBufferPixels();
  }
};

TEST_F(WaterRingTest, RecordsOfBothVersions) {
  DS_WaterRingLight renderer;
  renderer.mode.SetValue(1);
  renderer.waveSpeed.SetValue(10);
  renderer.rows.SetValue(20);
  renderer.resolution.SetValue(30);
  renderer.dropStrength.SetValue(40);
  renderer.damping.SetValue(60);
  renderer.refraction.SetValue(70);
  // Stored by the minute and scaled to the second: 120 becomes 2.
  renderer.dropsPerMinute.SetValue(120);
  renderer.specular.SetValue(50);
  renderer.shininess.SetValue(10);
  const auto bytes = Written([&](DS_IOF_Archive& a) { renderer.Save(a); });
  auto back = ReadRenderer(bytes);
  auto* read = dynamic_cast<DS_WaterRingLight*>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->mode.Value(), 1);
  EXPECT_EQ(read->waveSpeed.Value(), 10u);
  EXPECT_EQ(read->rows.Value(), 20u);
  EXPECT_EQ(read->resolution.Value(), 30u);
  EXPECT_EQ(read->dropStrength.Value(), 40u);
  EXPECT_EQ(read->damping.Value(), 60u);
  EXPECT_EQ(read->refraction.Value(), 70u);
  EXPECT_FLOAT_EQ(read->dropsPerMinute.Scaled(), 2.0f) << "the scaled values follow";
  EXPECT_FLOAT_EQ(read->specular.Scaled(), 0.5f);
  EXPECT_FLOAT_EQ(read->shininess.Scaled(), 8.0f);
  EXPECT_EQ(Written([&](DS_IOF_Archive& a) { read->Save(a); }), bytes);

  // Version 1 holds only the mode.
  const auto v1 = Written([](DS_IOF_Archive& a) {
    a.io().WriteWideString(u"DS_WaterRingLight");
    a.io().WriteDword(1);
    a.io().WriteInt32(1);
    // The base record follows the renderer's own fields, here just the mode.
    DS_2D_Light().Save(a);
  });
  back = ReadRenderer(v1);
  read = dynamic_cast<DS_WaterRingLight*>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->mode.Value(), 1);
  // Mode 1 lays the water over the finished picture, which therefore has to be drawn off screen
  // first.
  EXPECT_TRUE(read->NeedsOffscreenPass());
  EXPECT_EQ(read->dropStrength.Value(), 50u);
  // Half a drop a second, which is one every 2 seconds.
  EXPECT_FLOAT_EQ(read->dropsPerMinute.Scaled(), 0.5f);
  EXPECT_FLOAT_EQ(read->shininess.Scaled(), 40.0f);
}

TEST_F(WaterRingTest, SurfaceValuesLightAndMaterial) {
  // Height over width is 0.5, which gives 128 x 0.5 = 64 rows and a surface 30 / 0.5 = 60 wide.
  ProvideRamp(800, 400);
  DS_WaterRingLight renderer;
  renderer.waveSpeed.SetValue(50);
  renderer.dropStrength.SetValue(100);
  renderer.refraction.SetValue(50);
  StartSlide(renderer);
  // A reference, so the checks further down see each change the renderer makes to its surface.
  const WaterHeightField& surface = renderer.surface;
  EXPECT_FLOAT_EQ(surface.waveSpeed, 2.0f);
  EXPECT_FLOAT_EQ(surface.dropStrength, 0.8f);
  EXPECT_FLOAT_EQ(surface.damping, 0.99f);
  EXPECT_FLOAT_EQ(surface.refraction, 0.5f);
  EXPECT_EQ(surface.columns, 128u);
  EXPECT_EQ(surface.rows, 64u) << "the picture's aspect";
  EXPECT_FLOAT_EQ(surface.extentX, 60.0f);
  EXPECT_TRUE(surface.vertices && surface.indices);
  // The curve flattens towards 0.999: raw 0 to 25 adds 0.045, raw 25 to 100 only 0.054.
  for (const auto& [raw, damping] : {std::pair{0u, 0.9f}, {25u, 0.945f}, {100u, 0.999f}}) {
    renderer.damping.SetValue(raw);
    // Carries a value that was set after the start over to the surface.
    renderer.ApplySurfaceValues();
    EXPECT_FLOAT_EQ(surface.damping, damping) << raw;
  }

  gfx::Material material;
  ASSERT_EQ(device_->GetMaterial(&material), gfx::kOk);
  // Diffuse and ambient are black, so the light adds nothing but its specular highlight.
  EXPECT_EQ(material.diffuse, (gfx::ColorValue{0, 0, 0, 1}));
  EXPECT_EQ(material.ambient, gfx::ColorValue{});
  EXPECT_FLOAT_EQ(material.specular.r, 0.9f);
  EXPECT_EQ(material.specular.a, 0.0f);
  EXPECT_FLOAT_EQ(material.power, 40.0f);
  gfx::Light light;
  bool enabled = false;
  ASSERT_EQ(device_->GetLight(0, &light), gfx::kOk);
  ASSERT_EQ(device_->GetLightEnable(0, &enabled), gfx::kOk);
  EXPECT_TRUE(enabled);
  EXPECT_EQ(light.type, gfx::LightType::Directional);
  EXPECT_EQ(light.direction, (D3DXVECTOR3{0.5f, 1.0f, -1.0f}));
  EXPECT_EQ(light.specular, (gfx::ColorValue{1, 1, 1, 0}));
  // The light is set up and enabled, but lighting stays off outside the draw of the water itself.
  EXPECT_EQ(device_->State().Get(RenderState::Lighting), 0u);

  // The device loses the surface's buffers and gets them back at the reset.
  renderer.ReleaseDeviceObjects();
  EXPECT_FALSE(surface.vertices || surface.indices);
  renderer.ResetDeviceState();
  EXPECT_TRUE(surface.vertices && surface.indices);
}

TEST_F(WaterRingTest, DropsFallEveryIntervalAndNeverWithoutDropsAMinute) {
  ProvideRamp(256, 64);  // a small grid: 128 x 32
  // Each drop draws two numbers; the camera stands still and draws none.
  auto drawsOver = [&](unsigned perMinute, float seconds) {
    DS_WaterRingLight renderer;
    renderer.dropsPerMinute.SetValue(perMinute);
    StartSlide(renderer);
    // Seeded after the start, so the drop made while sizing the surface is not counted.
    crt_srand(5);
    // Quarter seconds are exact in binary, so t gathers no rounding error and the 2-second limit
    // is met exactly.
    for (float t = 0.0f; t <= seconds; t += 0.25f)
      renderer.Update(t);
    const int next = crt_rand();
    crt_srand(5);
    for (int draws = 0; draws < 100; ++draws)
      if (crt_rand() == next) return draws;
    return -1;
  };
  EXPECT_EQ(drawsOver(30, 2.0f), 0) << "2 seconds have not passed";
  EXPECT_EQ(drawsOver(30, 2.25f), 2);
  // A drop needs more than 2 seconds since the last one, and the wait starts anew at each drop:
  // after 2.25 s, the update at 4.25 s is exactly 2 seconds on and gives none. Four drops of two
  // draws make 8.
  EXPECT_EQ(drawsOver(30, 9.0f), 8) << "at 2.25, 4.5, 6.75 and 9 s";
  EXPECT_EQ(drawsOver(0, 60.0f), 0);
}

TEST_F(WaterRingTest, AViewWithoutAreaLeavesTheWaterProjection) {
  ProvideRamp(800, 400);
  DS_WaterRingLight renderer;
  StartSlide(renderer);
  // Copies of the projection and the view, taken before the call that must leave both alone.
  const D3DXMATRIX projection = renderer.waterProjection;
  const QuadCorners view = renderer.viewQuad;
  QuadCorners flat;
  // A rectangle of height 64 but no width.
  flat.SetRect(0, 0, 0, 64);
  renderer.SetViewQuad(flat);
  EXPECT_EQ(renderer.waterProjection, projection);
  EXPECT_EQ(renderer.viewQuad.Right(), view.Right());
  // The projection spans the water's width (30 / aspect) scaled as the picture is to the
  // target: 60 x 64 / 800 wide from -30.
  D3DXMATRIX expected;
  // With 800 x 400 units the width is 2 x 64 / 800 x 30 = 4.8, from -30 to -25.2, and the height 2
  // x 64 / 400 x 15 = 4.8, from 15 down to 10.2: a square section for a square target.
  D3DXMatrixOrthoOffCenterRH(&expected, -30.0f, -30.0f + 2 * 64.0f / 800 * 30,
                             15 - 2 * 64.0f / 400 * 15, 15, -1, 2000);
  EXPECT_EQ(projection, expected);
}

TEST_F(WaterRingTest, ModeZeroShowsThePictureOnlyThroughTheWater) {
  ProvideRamp(64, 64);
  DS_WaterRingLight renderer;
  StartSlide(renderer);
  renderer.Update(0.1f);
  ClearLog();
  Frame(renderer);
  bool water = false;
  for (size_t i = 0; i < Log().size(); ++i) {
    const gfx::FrameLogEntry& entry = Log()[i];
    if (entry.kind != gfx::FrameLogEntry::Kind::Draw) {
      EXPECT_EQ(i, 0u) << "only the frame's ground is cleared, before the water";
      continue;
    }
    EXPECT_NE(entry.vertexBuffer, renderer.background.vertices.buffer->Id())
        << "no flat background";
    // The vertex format tells the water's draw from the others.
    if (entry.state.fvf != WaterHeightField::kFvf) continue;
    water = true;
    EXPECT_TRUE(entry.indexed);
    EXPECT_EQ(entry.primitiveType, gfx::PrimitiveType::TriangleStrip);
    // A triangle strip has two triangles fewer than indices: 2 x 128 x 128 - 2 = 32,766.
    EXPECT_EQ(entry.primitiveCount, 2 * 128 * 128 - 2);
    EXPECT_EQ(entry.textures[0], renderer.picture.texture->Id());
    EXPECT_EQ(entry.state.Get(RenderState::Lighting), 1u);
    EXPECT_EQ(entry.state.Get(RenderState::SpecularEnable), 1u);
  }
  EXPECT_TRUE(water);
  EXPECT_EQ(device_->State().Get(RenderState::Lighting), 0u) << "off after the frame";

  // Unbent and unlit, the water shows the picture as the plain renderer does.
  DS_2D_Light plain;
  const auto picture = Shown(plain, 0);
  DS_WaterRingLight still;
  MakeStill(still);
  EXPECT_LE(MaxDifference(Shown(still, 0), picture), 6);
}

// The water lies where the picture does, however it is fitted and wherever the camera looks
// (the offset of the view and of the camera is carried by the pan alone), also when an object
// reads the picture and the water is drawn off screen.
TEST_F(WaterRingTest, TheWaterFollowsTheFitAndTheCamera) {
  // Twice as wide as high, so fitting it inside the square target leaves bars and filling the
  // target cuts off its sides.
  ProvideRamp(500, 250);
  ComRef<gfx::Effect> copy = MakeEffect();
  for (int fit : {kFitInside, kFitFill}) {
    for (int cameraMode : {0, 1}) {
      // An object that reads the picture forces the off-screen path, so both ways of drawing the
      // water are compared.
      for (bool read : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << "fit " << fit << ", " << (cameraMode == 0 ? "still" : "drifting")
                     << (read ? ", read by an object" : ""));
        RuntimeObjectList objects;
        if (read)
          objects.emplace_back(std::unique_ptr<ZKW_RenderObj>(new PictureReader(copy.Get())));
        DS_2D_Light plain;
        const auto picture = Shown(plain, cameraMode, objects, fit);
        DS_WaterRingLight water;
        MakeStill(water);
        water.dropsPerMinute.SetValue(0);  // the same random camera moves as the plain renderer's
        const auto shown = Shown(water, cameraMode, objects, fit);
        // Counts the pixels that differ clearly. The limit of 64 is one side of the target, room
        // for an edge that lands a pixel off but not for a shifted picture.
        int off = 0;
        for (size_t i = 0; i < shown.size(); ++i)
          off += MaxDifference({shown[i]}, {picture[i]}) > 12;
        EXPECT_LE(off, 64) << "at most the pixels of one edge differ";
        EXPECT_LE(MaxDifference({shown[32 * 64 + 32]}, {picture[32 * 64 + 32]}), 6);
        if (fit == kFitInside) {
          // Fitted to 64 pixels of width the picture is 32 high, leaving 16 rows above and below;
          // row 2 lies in the upper bar.
          EXPECT_EQ(shown[2 * 64 + 32], 0xFF000000u) << "the bars stay black";
        }
        EXPECT_EQ(Context().fitMode, fit) << "the frame keeps its fit mode";
      }
    }
  }
}

TEST_F(WaterRingTest, TheLightHighlightsTheRipples) {
  ProvideRamp(64, 64);
  std::vector<uint32_t> frames[2];
  // Two runs with the same drops and times, which differ only in the specular value, so any
  // difference between the frames is the highlight.
  for (int lit = 0; lit < 2; ++lit) {
    DS_WaterRingLight renderer;
    renderer.specular.SetValue(lit == 0 ? 0 : 90);
    renderer.dropStrength.SetValue(400);
    // Seeded before StartSlide, so that the drop made while sizing is the same in both runs as
    // well.
    crt_srand(1);
    StartSlide(renderer);
    for (int i = 0; i < 5; ++i)
      renderer.surface.Drop();
    for (float t : {0.1f, 0.2f, 0.3f, 0.4f})
      renderer.Update(t);
    Frame(renderer);
    frames[lit] = BackBufferPixels();
  }
  int highlighted = 0;
  for (size_t i = 0; i < frames[0].size(); ++i) {
    // Goes through the three colour channels. The + 1 leaves room for rounding, so a channel may
    // come out darker by one step at most.
    for (int shift : {0, 8, 16})
      ASSERT_GE(Channel(frames[1][i], shift) + 1, Channel(frames[0][i], shift)) << "only lighter";
    highlighted += MaxDifference({frames[1][i]}, {frames[0][i]}) > 10;
  }
  EXPECT_GT(highlighted, 20);
  EXPECT_LT(highlighted, 64 * 64 / 2) << "where the ripples face the light";
}

TEST_F(WaterRingTest, ObjectsDrawUnlitAndScreenQuadsUnblended) {
  ProvideRamp(64, 64);
  DS_WaterRingLight renderer;
  StartSlide(renderer);
  RedSquare square;
  // Turned on by hand, as it is while the water is drawn, to show that both object draws switch it
  // off for themselves and restore it.
  device_->SetRenderState(RenderState::Lighting, 1);
  ClearLog();
  renderer.DrawSpriteLayer(square.layer);
  renderer.DrawIndexedMesh(square.batch, nullptr, 0, 1);
  ASSERT_EQ(Log().size(), 2u);
  for (const gfx::FrameLogEntry& entry : Log())
    EXPECT_EQ(entry.state.Get(RenderState::Lighting), 0u);
  EXPECT_EQ(device_->State().Get(RenderState::Lighting), 1u) << "on again after";

  ColorQuadMesh overlay;
  QuadCorners whole;
  whole.FromBackBuffer();
  // A half-transparent colour, yet blending must be off once the overlay has been drawn.
  overlay.InitScreen(whole, 0x80000000);
  renderer.DrawFadeOverlay(&overlay);
  EXPECT_EQ(device_->State().Get(RenderState::AlphaBlendEnable), 0u);
  TexturedScreenQuad quad;
  quad.ClearTexture(whole);
  ClearLog();
  renderer.DrawScreenQuad(quad);
  ASSERT_EQ(Log().size(), 1u);
  // SelectArg1 passes the first argument on alone, so nothing is mixed into the quad's texture.
  EXPECT_EQ(Log()[0].state.Get(0, gfx::TextureStageState::ColorOp), gfx::TextureOp::SelectArg1);
  EXPECT_EQ(device_->State().Get(RenderState::AlphaBlendEnable), 0u);
  EXPECT_EQ(device_->State().Get(RenderState::ZEnable), 0u);
}

TEST_F(WaterRingTest, ADropRipplesThePictureAroundIt) {
  ProvideRamp(64, 64);
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode == 0 ? "over the picture" : "over the finished picture");
    DS_WaterRingLight renderer;
    renderer.mode.SetValue(mode);
    renderer.specular.SetValue(0);
    // A strong drop with timed drops turned off: the ripple is plain to see and no second one
    // disturbs the counts.
    renderer.dropStrength.SetValue(400);
    renderer.dropsPerMinute.SetValue(0);
    StartSlide(renderer);
    // Calm the surface, then drop once at a known node.
    std::fill(renderer.surface.nodes.begin(), renderer.surface.nodes.end(),
              WaterHeightField::Node{});
    renderer.Update(0.0f);
    Frame(renderer);
    // Taken with a flat surface, this is the frame that the later ones are measured against.
    const auto calm = BackBufferPixels();
    // Reads the two numbers Drop will draw, column first, and seeds again so that Drop gets the
    // same ones.
    crt_srand(1);
    const int column = crt_rand() % 126 + 1, row = crt_rand() % 126 + 1;
    crt_srand(1);
    renderer.surface.Drop();
    // Nodes lie half a pixel apart; a ripple travels at most a node a sub-step.
    const int x = column / 2, y = row / 2;
    int before = 0;
    for (float t : {0.1f, 0.2f, 0.3f}) {
      renderer.Update(t);
      Frame(renderer);
      const auto rippled = BackBufferPixels();
      int near = 0, far = 0;
      for (int py = 0; py < 64; ++py) {
        for (int px = 0; px < 64; ++px) {
          const size_t i = size_t(py) * 64 + px;
          const bool changed = MaxDifference({rippled[i]}, {calm[i]}) > 3;
          // The larger of the two offsets, so near and far are bounded by squares. Pixels between
          // 9 and 16 away count as neither, as the ripple may or may not have reached them.
          const int distance = std::max(std::abs(px - x), std::abs(py - y));
          if (distance <= 8) near += changed;
          if (distance > 16) far += changed;
        }
      }
      // The changed area has to grow from one time to the next, not merely exist.
      EXPECT_GT(near, before) << "at " << t << " s around (" << x << ", " << y << ")";
      EXPECT_EQ(far, 0) << "nothing changes far from the drop yet";
      before = near;
    }
  }
}

TEST_F(WaterRingTest, ModeOneShowsTheObjectsThroughTheWater) {
  ProvideRamp(64, 64);
  RuntimeObjectList objects;
  objects.emplace_back(std::unique_ptr<ZKW_RenderObj>(new RedSquare));
  DS_2D_Light plain;
  const auto picture = Shown(plain, 0, objects);
  // Makes sure the red square covers the centre of the reference; without it the comparison would
  // say nothing about objects.
  ASSERT_EQ(picture[32 * 64 + 32], 0xFFFF0000u);

  DS_WaterRingLight still;
  MakeStill(still);
  // The object must now come through the water, so the still surface has to reproduce the plain
  // frame with the square in it.
  still.mode.SetValue(1);
  EXPECT_LE(MaxDifference(Shown(still, 0, objects), picture), 6);

  EXPECT_EQ(device_->State().Get(RenderState::Lighting), 0u);
}

}  // namespace
}  // namespace renderer_test
