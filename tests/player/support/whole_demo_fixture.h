#pragma once

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/scene/ds_abobj.h"
#include "core/timing/smart_timing.h"
#include "objects/sprites/ds_base_sprite_prop.h"
#include "objects/sprites/ds_sprite_array_obj.h"
#include "objects/sprites/generators/ds_particles_obj.h"
#include "platform/gfx/refusal_log.h"
#include "platform/headless_sdl.h"
#include "player/support/every_class.h"
#include "player/support/whole_demo_player.h"
#include "renderers/light/ds_2d_light.h"

namespace scene_test {

// The player as users start it, on its own demo, in an offscreen window of full-HD size
// (WholeDemoPlayer); the error message and refusals of the graphics layer are recorded.
class WholeDemoTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 1920;
  static constexpr int kHeight = 1080;
  // The levels by which a pixel's channel may differ between two frames and still count as the
  // same: more than a level or two of rounding.
  static constexpr int kTolerance = 8;

  void SetUp() override {
    UseHeadlessSdl();
    RegisterEveryClass();
    if (!app::InitVideo()) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
    SetErrorBox([this](const std::string& caption, const std::string& text) {
      errors_.push_back(caption + ": " + text);
    });
    previousSink_ =
        gfx::SetRefusalSink([this](const std::string& line) { refusals_.push_back(line); });
    player_ = std::make_unique<WholeDemoPlayer>(kWidth, kHeight);
    ASSERT_TRUE(player_->Ready()) << ::testing::PrintToString(errors_);
    device_ = player_->Device();
  }

  void TearDown() override {
    player_.reset();
    SetErrorBox(nullptr);
    gfx::SetRefusalSink(std::move(previousSink_));
  }

  DS_SlideShow_Light& Scene() const { return player_->Scene(); }
  std::string SlideName(size_t index) const { return player_->SlideName(index); }
  uint32_t Frame(double t) { return player_->Frame(t); }
  void Move(double t) { player_->Move(t); }

  std::vector<uint32_t> BackBufferPixels() { return player_->Pixels(); }

  // The last frame drawn again through the player's render callback with `objects` in place of
  // the showing slide's list, which is put back after. Objects and renderers move and draw their
  // random numbers in the frame move, which is not called: on every slide of the demo with
  // objects the frame drawn again is the last one pixel for pixel (the matrix-code renderer steps
  // its glyphs as it draws; its slide has no objects), so the two differ by what the objects
  // left out draw.
  std::vector<uint32_t> FrameWith(RuntimeObjectList objects) {
    DS_SlideContainer& slide = *Scene().currentSlide;
    std::swap(slide.objects, objects);
    player_->Redraw();
    std::swap(slide.objects, objects);
    return BackBufferPixels();
  }

  // The frame at the time of the last frame move, drawn through the player's render callback.
  std::vector<uint32_t> DrawNow() {
    player_->Redraw();
    return BackBufferPixels();
  }

  // The last frame drawn again without the showing slide's objects `left`.
  std::vector<uint32_t> FrameWithout(std::initializer_list<size_t> left) {
    const RuntimeObjectList& objects = Scene().currentSlide->objects;
    RuntimeObjectList others;
    for (size_t k = 0; k < objects.size(); ++k)
      if (std::find(left.begin(), left.end(), k) == left.end()) others.push_back(objects[k]);
    return FrameWith(std::move(others));
  }

  // "X hides Y" for the showing slide's object Y at `index`, which left out changes no more than
  // `pixels` pixels of the last frame: X is the object drawn last (the slide draws its list from
  // the last to the first) of those drawn after Y with which left out Y, left out too, changes
  // more. Empty when none does that: Y itself draws nothing to be seen.
  std::string HiddenBy(size_t index, size_t pixels) {
    const RuntimeObjectList& objects = Scene().currentSlide->objects;
    for (size_t after = 0; after < index; ++after) {
      if (objects[after].Get() == nullptr || !Draws(*objects[after])) continue;
      const std::vector<uint32_t> without = FrameWithout({after});
      if (PixelsApart(without, FrameWithout({after, index}), kTolerance) > pixels)
        return ObjectName(after) + " hides " + ObjectName(index);
    }
    return {};
  }

  // What the showing slide draws without its objects, at the time of the last frame: its
  // renderer's picture alone.
  std::vector<uint32_t> BackgroundAlone() { return FrameWith({}); }

  // Whether the object draws at all: a sound has no drawing.
  static bool Draws(ZKW_RenderObj& object) {
    auto* abObject = dynamic_cast<DS_ABObj*>(&object);
    return abObject == nullptr || abObject->GetObjectKind() != DS_ABObj_Constructor::kSoundKind;
  }

  // Why the drawing object, by what its code does, draws nothing that a comparison at
  // kTolerance can see at this moment; empty when it is to be seen: the reason of
  // HeldByItsDrawing, or else a timeline that has not come up to kTolerance levels of 255, which
  // leaves every pixel within them (for the kinds other than sprite arrays and particle
  // generators the timeline's value is how visible the object is).
  static std::string DrawsNothingNow(ZKW_RenderObj& object) {
    if (std::string why = HeldByItsDrawing(object); !why.empty()) return why;
    if (const ZKW_SmartTiming* timing = object.GetSmartTiming();
        timing != nullptr && timing->TimelineValue() * 255.0f <= float(kTolerance))
      return "its timeline holds it below " + std::to_string(kTolerance) + " levels";
    return {};
  }

  // Why the drawing object draws nothing at this moment whatever its timeline; empty when
  // nothing of that holds it back. The renderer passes over an inactive object; a sprite array
  // draws each sprite with the alpha its preset gives it, and one of at most kTolerance changes
  // no pixel by more; a particle generator without a quad lays nothing on the picture.
  static std::string HeldByItsDrawing(ZKW_RenderObj& object) {
    if (!object.IsActive()) return "inactive";
    if (auto* sprites = dynamic_cast<DS_SpriteArrayObj*>(&object)) {
      if (sprites->Preset() == nullptr) return "a sprite array without a preset";
      const size_t drawn = std::min<size_t>(sprites->DrawnQuads(), sprites->Sprites().size());
      for (size_t i = 0; i < drawn; ++i)
        if ((sprites->Preset()->ApplyOpacity(sprites->Sprites()[i].colour) >> 24) >
            uint32_t(kTolerance))
          return {};
      return "every sprite dark";
    }
    if (auto* generator = dynamic_cast<DS_ParticlesObj*>(&object)) {
      bool quads = false;
      for (unsigned layer = 0; layer < generator->LayerCount(); ++layer)
        quads = quads || generator->DrawnQuads(layer) > 0;
      if (!quads) return "no particle quad yet";
    }
    return {};
  }

  // Whether the object's timeline has brought it at least half up (an object without one is
  // always up).
  static bool HalfUp(ZKW_RenderObj& object) {
    const ZKW_SmartTiming* timing = object.GetSmartTiming();
    return timing == nullptr || timing->TimelineValue() >= 0.5f;
  }

  // The showing slide's object `index` for messages: its index, name and run-time kind.
  std::string ObjectName(size_t index) const {
    const ZKW_RenderObj* object = Scene().currentSlide->objects.at(index).Get();
    std::string name = "object " + std::to_string(index);
    if (object == nullptr) return name;
    const auto* abObject = dynamic_cast<const DS_ABObj*>(object);
    if (abObject != nullptr && abObject->Description() != nullptr &&
        !abObject->Description()->name.empty())
      name += " \"" + ToUtf8(abObject->Description()->name) + "\"";
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> kind(
        abi::__cxa_demangle(typeid(*object).name(), nullptr, nullptr, &status), &std::free);
    return name + " (" + (status == 0 && kind ? kind.get() : typeid(*object).name()) + ")";
  }

  // Pixels whose colour differs by more than `tolerance` in any channel. Written for the
  // unoptimised build: the frames hold two million pixels, and most of them are equal.
  static size_t PixelsApart(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                            int tolerance) {
    const size_t n = std::min(a.size(), b.size());
    const uint32_t* p = a.data();
    const uint32_t* q = b.data();
    size_t count = 0;
    for (size_t i = 0; i < n; ++i) {
      const uint32_t x = p[i], y = q[i];
      if (((x ^ y) & 0xFFFFFF) == 0) continue;
      const int c0 = int(x & 0xFF) - int(y & 0xFF);
      const int c1 = int((x >> 8) & 0xFF) - int((y >> 8) & 0xFF);
      const int c2 = int((x >> 16) & 0xFF) - int((y >> 16) & 0xFF);
      if (c0 > tolerance || -c0 > tolerance || c1 > tolerance || -c1 > tolerance ||
          c2 > tolerance || -c2 > tolerance)
        ++count;
    }
    return count;
  }

  // Jumps to slide `index` after the frame at `now` and draws a frame at each of `offsets`
  // (seconds after the jump). Answers the time of the last frame.
  double PlaySlide(size_t index, double now, const std::vector<double>& offsets) {
    Scene().JumpTo(unsigned(index));
    double t = now;
    for (const double offset : offsets) {
      t = now + offset;
      const uint32_t error = Frame(t);
      EXPECT_EQ(error, uint32_t(GL_NO_ERROR))
          << SlideName(index) << " at +" << offset << " s: GL error 0x" << std::hex << error;
    }
    return t;
  }

  std::unique_ptr<WholeDemoPlayer> player_;
  gfx::Device* device_ = nullptr;
  std::vector<std::string> errors_;
  std::vector<std::string> refusals_;
  gfx::RefusalSink previousSink_;
};

}  // namespace scene_test
