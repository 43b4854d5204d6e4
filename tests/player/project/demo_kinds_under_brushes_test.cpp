// Every scene-object kind of the registry, made as the demo makes it, under brushes in copy mode
// and as the object of a linked copy; and a glowing particle system on every renderer kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/archive/ds_iof_w.h"
#include "core/crt_rand.h"
#include "core/registry/read_by_name.h"
#include "core/scene/ds_abobj.h"
#include "fx/colour/ds_color_shift_fx.h"
#include "fx/colour/ds_day_to_night.h"
#include "fx/colour/ds_saturation_fx.h"
#include "fx/colour/ds_saturation_wave_fx.h"
#include "fx/copy/ds_background_copy.h"
#include "fx/distortion/ds_rotation_fx.h"
#include "fx/fx_class_list.h"
#include "fx/layer/ds_erase_layer_fx.h"
#include "fx/light/ds_light_fx.h"
#include "fx/light/ds_light_fx_ii.h"
#include "fx/light/ds_light_wave_fx.h"
#include "fx/water/ds_water_fx.h"
#include "particles/classic/appearance/particle_appearance.h"
#include "particles/classic/control/particle_system_ctrl.h"
#include "platform/gfx/refusal_log.h"
#include "player/device/device_values.h"
#include "player/resources/texture_cache.h"
#include "player/support/demo_files.h"
#include "player/support/scene_fixture.h"
#include "renderers/brush/ds_brush_obj.h"
#include "renderers/lake/fake_lake_2d.h"
#include "renderers/matrix_code/ds_matrix_code_light.h"
#include "renderers/renderer_fixture.h"
#include "tools/project_writer/demo_project.h"

namespace scene_test {
namespace {

// The pictures the renderers show: of the demo's backgrounds' size (575 x 269) rounded up to
// twice the back buffer's, so that a picture pixel is half a pixel of the frame and of every
// target. The brushes' regions are found on a picture of one colour, a blue grey that a colour
// brush changes; everything else is drawn over a landscape: a ramp of colour crossed by stripes,
// which a brush that changes what it should not, or a copy that lands in the wrong place, cannot
// hide.
constexpr uint32_t kPictureWidth = 576, kPictureHeight = 272;
constexpr uint32_t kPictureColour = 0xFF5A6E82;
// The copy's offset in picture units: 8 and 4 pixels of the frame.
constexpr int kOffsetX = 16, kOffsetY = 8;
// How far a pixel's channel may lie from what it must be: 2 levels. A layer holds colour
// premultiplied in 8 bits, and each translucent pass over it rounds once more than over the
// picture: where a kind's translucent quads lie dozens deep (fog, smoke) some pixels come to 3 or
// 4 levels, at most one in twenty of those it covers.
constexpr int kLevels = 2, kRoundedLevels = 4;
// What a colour or light brush in copy mode keeps, inside its mask, of the light the objects
// right below it lay over the picture (LightInside): it recolours, desaturates or lights them,
// and does not lose them, whatever their blend.
constexpr double kLightKept = 0.5;
// The light below which an object is looked past there: a few pixels of white.
constexpr double kVisibleLight = 5000;

// The landscape at picture unit (x, y): red grows to the right and green downwards, crossed by
// black stripes 24 units wide across the diagonal, on which what objects show is their light.
uint32_t LandscapeTexel(int x, int y) {
  if ((x + y + 4 * kPictureWidth) / 24 % 2 != 0) return 0xFF000000u;
  const auto ramp = [](int at, int size) {
    return uint32_t(40 + 180 * std::clamp(at, 0, size - 1) / (size - 1));
  };
  return 0xFF000090u | ramp(x, kPictureWidth) << 16 | ramp(y, kPictureHeight) << 8;
}

// The landscape moved by (dx, dy) picture units.
std::vector<uint32_t> Landscape(int dx, int dy) {
  std::vector<uint32_t> texels(size_t(kPictureWidth) * kPictureHeight);
  for (int y = 0; y < int(kPictureHeight); ++y)
    for (int x = 0; x < int(kPictureWidth); ++x)
      texels[size_t(y) * kPictureWidth + x] = LandscapeTexel(x - dx, y - dy);
  return texels;
}

// The kinds that take no part, and why.
const std::map<std::u16string, std::string> kTakesNoPart = {
    {u"DS_MP3_Constructor", "a sound: it draws nothing"},
    {u"DS_WAV_Constructor", "a sound: it draws nothing"},
    {u"ProbeObject", "the tests' own probe, no kind of the player's"},
};

// Kinds inside whose brush's mask the frame is not what the brush makes of the object alone, and
// why: outside it the brush still changes nothing, and the copy still shows the object.
const std::map<std::u16string, std::string> kNotAloneUnderTheBrush = {
    {u"ZKW_Group_Constructor",
     "a group draws its members as objects of the slide's own, and a brush in copy mode takes the "
     "one drawn right before it, the others lying under what it takes"},
};

// The brushes' mask: white in bands of 24 pixels of the frame (48 picture units), from the left.
bool InMask(uint32_t x) {
  return x / 24 % 2 == 0;
}

int ChannelsApart(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift : {0, 8, 16})
    most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  return most;
}

// How much a pixel lies apart from another, its three channels summed.
int SummedApart(uint32_t a, uint32_t b) {
  int sum = 0;
  for (int shift : {0, 8, 16})
    sum += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
  return sum;
}

// A timeline held at one value.
class HeldTimeline : public ZKW_Timing {
 public:
  explicit HeldTimeline(float value) { value_ = value; }
};

class DemoKindsUnderBrushesTest : public SceneTest {
 protected:
  DemoKindsUnderBrushesTest() : SceneTest(kPictureWidth / 2, kPictureHeight / 2) {}

  void SetUp() override {
    SceneTest::SetUp();
    // Offscreen targets of the frame's size: what is read through them is read texel for texel.
    GetDeviceValues().targetScaleLimit = 1;
  }

  // The demo with every picture and mesh its objects take and the text art the build draws.
  std::vector<uint8_t> Demo() {
    const std::filesystem::path source(SCENE_SOURCE_DIR);
    std::vector<NamedFile> pictures;
    for (const auto& folder : {source / "assets/pictures", source / "assets/demo"})
      for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".png") pictures.push_back(FileNamed(entry.path()));
    for (const auto& entry : std::filesystem::directory_iterator(SCENE_DEMO_TEXT_ART_DIR))
      pictures.push_back(FileNamed(entry.path()));
    return WriteDemoProject(DemoBackgrounds(), nullptr, pictures,
                            {FileNamed(source / "assets/demo/leaf.x")});
  }

  ComRef<gfx::Texture> Texture(uint32_t width, uint32_t height,
                               const std::vector<uint32_t>& texels) {
    return ComRef<gfx::Texture>(MakeTexture(width, height, texels).Detach());
  }

  // The demo's descriptions as read, and the test's pictures in its document.
  void LoadDemo() {
    // The objects draw the same random numbers whatever the tests run before in the process drew.
    crt_srand(1);
    scene_ = LoadProject(Save(Demo()));
    DS_DocResManager& document = *CurrentDocument();
    ImageTextureSet& set = document.imageTextureSets[kPicture.Key()];
    oneColour_ = Texture(2, 2, std::vector<uint32_t>(4, kPictureColour));
    set.textures = {oneColour_};
    set.width = kPictureWidth;
    set.height = kPictureHeight;
    set.aspect = float(kPictureHeight) / float(kPictureWidth);
    landscape_ = Texture(kPictureWidth, kPictureHeight, Landscape(0, 0));
    landscapeMoved_ = Texture(kPictureWidth, kPictureHeight, Landscape(kOffsetX, kOffsetY));
    std::vector<uint32_t> bands(size_t(width_) * height_);
    for (size_t i = 0; i < bands.size(); ++i)
      bands[i] = InMask(uint32_t(i % width_)) ? 0xFFFFFFFF : 0xFF000000;
    bands_ = Texture(width_, height_, bands);
  }

  // `texture` becomes the picture `renderer` shows and its objects read below, the document's
  // picture for its link too. A lake keeps a copy of its picture for its reflection: it takes the
  // picture again, as it does when its link changes.
  void ShowPicture(DS_2D_Light& renderer, const ComRef<gfx::Texture>& texture) {
    CurrentDocument()->imageTextureSets[kPicture.Key()].textures = {texture};
    renderer.picture.texture = texture;
    renderer.background.texture = texture;
    if (dynamic_cast<FakeLake2D*>(&renderer) != nullptr) renderer.RefreshView();
  }

  // A copy of the first description of kind `name` the demo's slides hold, whole or else as the
  // part of another's record (a base kind, the member of a group); none when none holds it.
  std::unique_ptr<DS_ABObj_Constructor> DemoDescription(const zkw_string& name) const {
    DS_IOF_W writer;
    writer.WriteWideString(name);
    const std::vector<uint8_t> header = writer.TakeBytes();
    for (bool whole : {true, false}) {
      for (const auto& slide : scene_->slides) {
        for (const auto* list : {&slide->savedObjects, &slide->savedExtraObjects}) {
          for (const auto& description : *list) {
            const std::vector<uint8_t> record = Record(*description);
            const auto at =
                whole ? record.begin()
                      : std::search(record.begin(), record.end(), header.begin(), header.end());
            if (size_t(record.end() - at) >= header.size() &&
                std::equal(header.begin(), header.end(), at))
              return ReadRecord(std::vector<uint8_t>(at, record.end()));
          }
        }
      }
    }
    return nullptr;
  }

  // `renderer` on the test's picture, viewed whole and still.
  void Show(DS_2D_Light& renderer) {
    renderer.backgroundLink = kPicture;
    renderer.camera.mode.SetValueSilently(0);
    renderer_test::ReadyRenderer(renderer);
  }

  // One frame of `objects` drawn by `renderer` as a slide draws them; answers its pixels.
  std::vector<uint32_t> Drawn(DS_2D_Light& renderer, const RuntimeObjectList& objects) {
    EXPECT_EQ(device_->BeginScene(), gfx::kOk);
    renderer_test::DrawSlideFrame(renderer, objects);
    device_->EndScene();
    return BackBufferPixels();
  }

  // The frame of `objects` drawn off screen, under a brush that redraws the picture as it is: a
  // quad edge through the middle of a row of pixels lands on one side of it in the frame and on
  // the other side in a target, and the brushes read the objects in targets.
  std::vector<uint32_t> DrawnOffscreen(DS_2D_Light& renderer, RuntimeObjectList objects) {
    if (!redraw_) {
      DS_BackgroundCopy redraw;
      redraw.mode.SetValue(1);
      redraw_ = Brush(redraw, false);
    }
    objects.insert(objects.begin(), redraw_);
    return Drawn(renderer, objects);
  }

  // A brush's run-time object over the whole picture, through the bands or unmasked, seen whole,
  // its clock run half a second.
  DS_SafePtr<ZKW_RenderObj> Brush(DS_FX_Constructor& brush, bool banded) {
    brush.maskQuad.SetRect(float(kPictureWidth), float(kPictureHeight),
                           D3DXVECTOR3(kPictureWidth / 2.0f, kPictureHeight / 2.0f, 0));
    brush.timing.SetTiming(std::make_unique<HeldTimeline>(1.0f));
    if (banded) CurrentDocument()->guidTextures[GuidPictureKey{brush.maskId, {}, 1}] = bands_;
    DS_SafePtr<ZKW_RenderObj> object(brush.CreateRuntimeObject());
    for (float t = 0.0f; t < 0.55f; t += 0.1f)
      object->AdvanceTime(t);
    return object;
  }

  // The brushes in copy mode through the bands: a distortion, the colour and light kinds, water,
  // and a layer kind.
  struct Reader {
    const char* name;
    // A colour or light kind recolours or lights what it reads and keeps its light (the water
    // lights and moves it); a distortion moves it; an erase takes it away.
    enum Kind { kDistortion, kColour, kErase } kind;
    DS_SafePtr<ZKW_RenderObj> object;
    bool moves = false;
  };
  // Where the frames of `renderer` show what the brushes take of the picture through their
  // bands: a hue shift that reads the whole picture through them changes the picture inside them
  // whole and nothing outside; pixels on their edges, changed in part, are neither, nor are those
  // of the renderer's own parts of the frame. Renderers
  // that move the picture as they show it move the bands with it.
  enum Region : int8_t { kEdge, kInside, kOutside };
  void FindRegion(DS_2D_Light& renderer, const std::vector<uint32_t>& picture) {
    auto hue = LinkedBrush<DS_ColorShiftFX>();
    hue->hueMode.SetValue(0);
    hue->hueShift.SetValue(33);
    hue->mode.SetValue(1);
    const std::vector<uint32_t> shifted = Drawn(renderer, {Brush(*hue, true)});
    std::vector<int> apart(picture.size());
    for (size_t i = 0; i < picture.size(); ++i)
      apart[i] = ChannelsApart(shifted[i], picture[i]);
    // The change the shift makes of the picture's colour, the most common one: a renderer's own
    // parts of the frame in another colour (a fire along the foot) change by other amounts.
    std::map<int, size_t> counts;
    for (const int d : apart)
      if (d != 0) ++counts[d];
    int whole = 0;
    size_t most = 0;
    for (const auto& [d, count] : counts)
      if (count > most) std::tie(whole, most) = std::pair{d, count};
    region_.assign(picture.size(), kEdge);
    for (size_t i = 0; i < picture.size(); ++i)
      region_[i] = apart[i] == 0 ? kOutside : std::abs(apart[i] - whole) <= 1 ? kInside : kEdge;
    // A pixel beside one of another region is an edge too: a renderer that resamples the
    // finished picture (a heat haze) mixes the two there.
    const std::vector<Region> found = region_;
    for (size_t i = 0; i < found.size(); ++i) {
      const size_t x = i % width_, y = i / width_;
      for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        const size_t nx = x + size_t(dx), ny = y + size_t(dy);
        if (nx < width_ && ny < height_ && found[ny * width_ + nx] != found[i]) region_[i] = kEdge;
      }
    }
  }

  std::vector<Reader> Readers() {
    const D3DXVECTOR3 middle(kPictureWidth / 2.0f, kPictureHeight / 2.0f, 0);
    auto rotation = LinkedBrush<DS_RotationFX>();
    rotation->centre.SetValue(middle);
    rotation->ellipseRatio.SetValue(1000);
    rotation->angleOffset.SetValue(20);
    auto hue = LinkedBrush<DS_ColorShiftFX>();
    hue->hueMode.SetValue(0);
    hue->hueShift.SetValue(33);
    auto saturationWave = LinkedBrush<DS_SaturationWaveFX>();
    saturationWave->bandWidth.SetValue(400);
    auto dayToNight = LinkedBrush<DS_DayToNight>();
    dayToNight->multiplyColor.SetValue(0x00FFE0C0);
    dayToNight->desaturation.SetValue(50);
    dayToNight->softLight.SetHSB(0, 0, 50);  // a grey that softens nothing
    auto light = LinkedBrush<DS_LightFX>();
    light->strength.SetValue(80);
    auto lightII = LinkedBrush<DS_LightFX_II>();
    lightII->strength.SetValue(70);
    lightII->lightColor.SetValue(0x00336699);
    lightII->targetMode.SetValue(1);
    auto lightWave = LinkedBrush<DS_LightWaveFX>();
    lightWave->strength.SetValue(100);
    lightWave->lightColor.SetValue(0x00FFFFFF);
    lightWave->startPoint.SetValue(D3DXVECTOR3(kPictureWidth, kPictureHeight / 2.0f, 0));
    lightWave->endPoint.SetValue(D3DXVECTOR3(0, kPictureHeight / 2.0f, 0));
    lightWave->bandWidth.SetValue(kPictureWidth);
    lightWave->targetMode.SetValue(1);
    auto water = LinkedBrush<DS_WaterFX>();
    water->surface.SetValue(1000);
    water->bumpScale.SetValue(100);
    std::vector<std::pair<Reader, std::unique_ptr<DS_FX_Constructor>>> made;
    made.emplace_back(Reader{"rotation", Reader::kDistortion, {}}, std::move(rotation));
    made.emplace_back(Reader{"hue shift", Reader::kColour, {}}, std::move(hue));
    made.emplace_back(Reader{"saturation", Reader::kColour, {}}, LinkedBrush<DS_SaturationFX>());
    made.emplace_back(Reader{"saturation wave", Reader::kColour, {}}, std::move(saturationWave));
    made.emplace_back(Reader{"day to night", Reader::kColour, {}}, std::move(dayToNight));
    made.emplace_back(Reader{"light", Reader::kColour, {}}, std::move(light));
    made.emplace_back(Reader{"light II", Reader::kColour, {}}, std::move(lightII));
    made.emplace_back(Reader{"light wave", Reader::kColour, {}}, std::move(lightWave));
    made.emplace_back(Reader{"water", Reader::kColour, {}, true}, std::move(water));
    made.emplace_back(Reader{"erase", Reader::kErase, {}}, LinkedBrush<DS_EraseLayerFX>());
    std::vector<Reader> readers;
    for (auto& [reader, brush] : made) {
      // The light kinds read through a copy by their target mode, set above.
      if (dynamic_cast<DS_LightFX_II*>(brush.get()) == nullptr) brush->mode.SetValue(2);
      reader.object = Brush(*brush, true);
      EXPECT_TRUE(reader.object->NeedsTargetCopy()) << reader.name << " reads through a copy";
      readers.push_back(reader);
    }
    return readers;
  }

  // A linked copy of `object`, shifted by the offset or in place, unmasked.
  DS_SafePtr<ZKW_RenderObj> CopyOf(const ZKW_RenderObj& object, bool shifted) {
    DS_BackgroundCopy copy;
    copy.source.SetValue(dynamic_cast<const DS_ABObj&>(object).Description()->guid);
    copy.rectangle.extra1.SetValue(shifted ? kOffsetX : 0);
    copy.rectangle.extra2.SetValue(shifted ? kOffsetY : 0);
    return Brush(copy, false);
  }

  // The run-time objects a slide's start makes of `description` (a group and its members), with
  // the meshes they ask for read: a mesh taken between two of the frames compared would change
  // the later one.
  static RuntimeObjectList Started(DS_ABObj_Constructor& description) {
    RuntimeObjectList objects;
    RuntimeObjectsByGuid made;
    description.GetOrCreateRuntimeObject(objects, made);
    if (TextureCache* cache = TextureCache::Current()) cache->WaitForMeshes();
    for (const auto& object : objects)
      object->BindTiming();
    return objects;
  }

  // `objects` played until they show over `picture` (up to 8 s); answers the frame.
  std::vector<uint32_t> Shown(DS_2D_Light& renderer, const RuntimeObjectList& objects,
                              const std::vector<uint32_t>& picture) {
    const auto advance = [&](float t) {
      for (const auto& object : objects)
        object->AdvanceTime(t);
    };
    for (float t = 0.2f; t < 2.0f; t += 0.2f)
      advance(t);
    // Sprites and particles make their quads as they are drawn: every step is drawn. A brush
    // over a picture of one colour may show nothing, whatever its time.
    const bool brush = dynamic_cast<DS_BrushObj*>(objects.front().Get()) != nullptr;
    std::vector<uint32_t> frame = DrawnOffscreen(renderer, objects);
    for (float t = 2.0f; t < 8.0f && frame == picture && !brush; t += 0.2f) {
      advance(t);
      frame = DrawnOffscreen(renderer, objects);
    }
    return frame;
  }

  static std::vector<uint8_t> Record(const DS_IOF_Item& item) {
    return renderer_test::Bytes([&](DS_IOF_Archive& archive) { item.Save(archive); });
  }

  // The description a record reads into through the object registry; none when it fails.
  static std::unique_ptr<DS_ABObj_Constructor> ReadRecord(std::vector<uint8_t> bytes) {
    renderer_test::ReadArchive source(std::move(bytes));
    auto read = ReadByName(source.archive(), GetObjectRegistry());
    return source.archive().Failed() ? nullptr : std::move(read);
  }

  void ExpectUnderBrushes(DS_2D_Light& renderer, const RuntimeObjectList& objects,
                          const std::vector<uint32_t>& picture, const zkw_string& kind,
                          bool shifted);
  bool MakeRenderer(const zkw_string& name, DS_SafePtr<DS_2D_Light>& renderer);

  const DS_ImageFileLink kPicture{u"one colour.png", 1};
  ComRef<gfx::Texture> oneColour_, landscape_, landscapeMoved_;
  ComRef<gfx::Texture> bands_;
  std::vector<Reader> readers_;
  std::vector<Region> region_;
  DS_SafePtr<ZKW_RenderObj> redraw_;
};

// How far a frame lies from the frame it must be, on the pixels where `where` holds: how many lie
// more than kLevels apart and by how much the farthest does.
struct Apartness {
  size_t pixels = 0;
  int most = 0;
};
template <class Where>
Apartness Compared(const std::vector<uint32_t>& frame, const std::vector<uint32_t>& expected,
                   Where where) {
  Apartness apart;
  for (size_t i = 0; i < frame.size() && i < expected.size(); ++i) {
    if (!where(i)) continue;
    const int d = ChannelsApart(frame[i], expected[i]);
    apart.pixels += d > kLevels;
    apart.most = std::max(apart.most, d);
  }
  return apart;
}

// Whether `apart` is no more than rounding where objects cover `covered` pixels.
bool Rounded(const Apartness& apart, size_t covered) {
  return apart.most <= kRoundedLevels && apart.pixels <= covered / 20;
}

// The light `frame` lays over `picture` on the pixels where `where` holds: each pixel's channels'
// distances from the picture, summed.
template <class Where>
double LightOver(const std::vector<uint32_t>& frame, const std::vector<uint32_t>& picture,
                 Where where) {
  double sum = 0;
  for (size_t i = 0; i < frame.size() && i < picture.size(); ++i)
    if (where(i)) sum += SummedApart(frame[i], picture[i]);
  return sum;
}

// The objects a slide's start made of one description (`kind`, of the table), drawn by
// `renderer` over the landscape: played until they show, then under each brush in copy mode
// through the bands of its mask. Outside the bands the frame is the objects' frame; inside them
// the erase shows the picture again, and a colour or light brush leaves the picture where the
// objects do not cover it and keeps at least kLightKept of the light they lay over it: an object
// that reads the picture below it lies on no layer of its own, and such a brush acts on what it
// reads, the picture too; a brush redraws the picture itself. Then a copy linked to the first
// object, with the objects not on the slide, shifted by the offset or in place: at p it shows what
// the objects show at p + offset over the picture as it lies at p.
void DemoKindsUnderBrushesTest::ExpectUnderBrushes(DS_2D_Light& renderer,
                                                   const RuntimeObjectList& objects,
                                                   const std::vector<uint32_t>& picture,
                                                   const zkw_string& kind, bool shifted) {
  const std::vector<uint32_t> alone = Shown(renderer, objects, picture);
  size_t covered = 0;
  for (size_t i = 0; i < alone.size(); ++i)
    covered += alone[i] != picture[i];
  bool readsBelow = false, redrawsThePicture = false;
  for (const auto& object : objects) {
    readsBelow = readsBelow || object->NeedsPictureBelow() != 0;
    redrawsThePicture = redrawsThePicture || dynamic_cast<DS_BrushObj*>(object.Get()) != nullptr;
  }
  const auto inside = [&](size_t i) { return region_[i] == kInside; };
  // The light of the objects where they lie over black inside the mask.
  const auto onBlack = [&](size_t i) { return inside(i) && (picture[i] & 0xFFFFFF) == 0; };
  const double light = LightOver(alone, picture, onBlack);
  for (const Reader& reader : readers_) {
    SCOPED_TRACE(reader.name);
    RuntimeObjectList stack = objects;
    stack.insert(stack.begin(), reader.object);
    const std::vector<uint32_t> with = Drawn(renderer, stack);
    const Apartness outside =
        Compared(with, alone, [&](size_t i) { return region_[i] == kOutside; });
    EXPECT_TRUE(Rounded(outside, covered))
        << "outside its mask the brush changes " << outside.pixels << " pixels, by up to "
        << outside.most;
    if (kNotAloneUnderTheBrush.count(kind)) continue;
    if (reader.kind == Reader::kErase) {
      const Apartness erased = Compared(with, picture, inside);
      EXPECT_TRUE(Rounded(erased, covered)) << "inside its mask the erase leaves " << erased.pixels
                                            << " pixels off the picture, by up to " << erased.most;
    } else if (reader.kind == Reader::kColour) {
      if (!readsBelow && !redrawsThePicture && !reader.moves) {
        // Light too faint to show over the picture still shows on a layer, to a brush that
        // brightens or shifts it: a few pixels by a few levels more than rounding.
        const Apartness bare =
            Compared(with, picture, [&](size_t i) { return inside(i) && alone[i] == picture[i]; });
        EXPECT_TRUE(bare.most <= 2 * kRoundedLevels && bare.pixels <= covered / 20)
            << "inside its mask the brush changes " << bare.pixels
            << " pixels the objects do not cover, by up to " << bare.most;
      }
      const double kept = LightOver(with, picture, onBlack);
      if (light >= kVisibleLight) {
        EXPECT_GE(kept / light, kLightKept)
            << "inside its mask the brush keeps " << kept << " of the objects' light " << light;
      }
    }
  }
  // What the objects show over the picture moved by the offset, which is what the copy shows
  // where the picture lies unmoved. A brush redraws the picture it reads, the slide's own, where
  // it weighs, drawn alone at the size of the targets: its copy is looked at over the picture of
  // one colour, moved whole, which no sampling of another size changes.
  const uint32_t dx = shifted ? kOffsetX / 2 : 0, dy = shifted ? kOffsetY / 2 : 0;
  std::vector<uint32_t> overMoved = alone;
  // Where the renderer shows its picture, away from what it draws of its own over it (a fire
  // along the foot, a lake): a brush's copy redraws the slide's picture alone, while the brush
  // on the slide redraws those parts too, and a brush that moves the picture moves them by up to
  // kMovedBy pixels.
  constexpr int kMovedBy = 32;
  std::vector<bool> showsPicture(alone.size(), true);
  if (shifted || redrawsThePicture) {
    ShowPicture(renderer, redrawsThePicture ? oneColour_ : landscapeMoved_);
    overMoved = DrawnOffscreen(renderer, objects);
  }
  if (redrawsThePicture) {
    const std::vector<uint32_t> bare = DrawnOffscreen(renderer, {});
    for (size_t i = 0; i < bare.size(); ++i) {
      if (ChannelsApart(bare[i], kPictureColour) <= kLevels) continue;
      const int x = int(i % width_), y = int(i / width_);
      for (int ny = std::max(0, y - kMovedBy); ny <= std::min(int(height_) - 1, y + kMovedBy); ++ny)
        for (int nx = std::max(0, x - kMovedBy); nx <= std::min(int(width_) - 1, x + kMovedBy);
             ++nx)
          showsPicture[size_t(ny) * width_ + size_t(nx)] = false;
    }
  }
  ShowPicture(renderer, redrawsThePicture ? oneColour_ : landscape_);
  const std::vector<uint32_t> copied = Drawn(renderer, {CopyOf(*objects.front(), shifted)});
  ShowPicture(renderer, landscape_);
  std::vector<uint32_t> moved(alone.size(), kPictureColour);
  for (uint32_t y = 0; y + dy < height_; ++y)
    for (uint32_t x = 0; x + dx < width_; ++x)
      moved[size_t(y) * width_ + x] = overMoved[size_t(y + dy) * width_ + x + dx];
  const Apartness copy = Compared(copied, moved, [&](size_t i) {
    return i % width_ + dx < width_ && i / width_ + dy < height_ && showsPicture[i];
  });
  EXPECT_TRUE(Rounded(copy, covered))
      << "the copy lies " << copy.pixels << " pixels off the objects at the offset, by up to "
      << copy.most;
}

// The renderer of the class `name`, as the demo makes it (or with its defaults when the demo has
// none), showing the test's picture of one colour still; its matrix of glyphs, which steps on in
// every frame it draws so that no two frames would match, draws none. Answers whether it keeps the
// picture in place, so that a copy shifted over it lies at its offset in the frame.
bool DemoKindsUnderBrushesTest::MakeRenderer(const zkw_string& name,
                                             DS_SafePtr<DS_2D_Light>& renderer) {
  const DS_SafePtr<DS_2D_Light> made(CreateByName(GetRendererRegistry(), name));
  EXPECT_TRUE(made);
  if (!made) return false;
  renderer = made;
  for (const auto& slide : scene_->slides) {
    if (!slide->renderer) continue;
    const DS_2D_Light &demos = *slide->renderer, &kind = *made;
    if (typeid(demos) == typeid(kind) && typeid(kind) != typeid(DS_2D_Light))
      renderer = slide->renderer;
  }
  CurrentDocument()->imageTextureSets[kPicture.Key()].textures = {oneColour_};
  Show(*renderer);
  if (auto* matrix = dynamic_cast<DS_MatrixCodeLight*>(renderer.Get()))
    matrix->settings.glyphCount = 0;
  const DS_2D_Light& shown = *renderer;
  return typeid(shown) == typeid(DS_2D_Light);
}

// Every kind the object registry holds, made as the demo makes it (its first description on the
// demo's slides, or the part of one that holds it), or, for a brush kind the demo leaves out,
// with its defaults, on every renderer kind: under each copy reader, the erase among them, and
// as the object of a linked copy. A kind that takes no part says why (kTakesNoPart).
class DemoKindsOnRenderer : public DemoKindsUnderBrushesTest,
                            public ::testing::WithParamInterface<const char16_t*> {};

TEST_P(DemoKindsOnRenderer, EveryKindUnderCopyReadersAndAsALinkedCopy) {
  LoadDemo();
  // The renderer shows before the objects are made, as on a slide that starts.
  DS_SafePtr<DS_2D_Light> made;
  const bool inPlace = MakeRenderer(GetParam(), made);
  ASSERT_TRUE(made);
  DS_2D_Light& renderer = *made;
  const uint64_t refused = gfx::RefusalCount();
  FindRegion(renderer, DrawnOffscreen(renderer, {}));
  ShowPicture(renderer, landscape_);
  const std::vector<uint32_t> picture = DrawnOffscreen(renderer, {});
  readers_ = Readers();
  for (const zkw_string& name : GetObjectRegistry().Names()) {
    const std::string kind = ToUtf8(name);
    SCOPED_TRACE(kind);
    if (kTakesNoPart.count(name)) continue;
    std::unique_ptr<DS_ABObj_Constructor> description = DemoDescription(name);
    if (!description) {
      std::unique_ptr<DS_ABObj_Constructor> made = CreateByName(GetObjectRegistry(), name);
      if (auto* brush = dynamic_cast<DS_FX_Constructor*>(made.get())) {
        LinkEffect(*brush);
        description = std::move(made);
      }
    }
    ASSERT_TRUE(description) << kind << ": the demo holds none and the table says nothing of it";
    const RuntimeObjectList objects = Started(*description);
    ASSERT_FALSE(objects.empty());
    ExpectUnderBrushes(renderer, objects, picture, name, inPlace);
  }
  EXPECT_EQ(gfx::RefusalCount(), refused) << "the device refused a call of its drawing";
}

std::string RendererName(const ::testing::TestParamInfo<const char16_t*>& info) {
  return ToUtf8(info.param);
}

// The plain renderer in every build; the others, whose frames cost more, in the Release build
// (tests/CMakeLists.txt).
constexpr const char16_t* kPlainRenderer = u"DS_2D_Light";
constexpr const char16_t* kOtherRenderers[] = {u"DS_WaterRingLight", u"DS_GlassBallLight",
                                               u"DS_FlameLight",     u"FakeUndervater",
                                               u"FakeLake2D",        u"DS_MatrixCodeLight"};
INSTANTIATE_TEST_SUITE_P(Plain, DemoKindsOnRenderer, ::testing::Values(kPlainRenderer),
                         RendererName);
INSTANTIATE_TEST_SUITE_P(OtherRenderers, DemoKindsOnRenderer, ::testing::ValuesIn(kOtherRenderers),
                         RendererName);

// The table above runs on every renderer kind the registry holds.
TEST_F(DemoKindsUnderBrushesTest, TheTableRunsOnEveryRendererKind) {
  std::vector<zkw_string> tested = {kPlainRenderer};
  tested.insert(tested.end(), std::begin(kOtherRenderers), std::end(kOtherRenderers));
  std::vector<zkw_string> registered = GetRendererRegistry().Names();
  std::sort(tested.begin(), tested.end());
  std::sort(registered.begin(), registered.end());
  EXPECT_EQ(tested, registered);
}

// A particle system with a glow, the first the demo makes, on every renderer kind the registry
// holds, each as the demo makes it (or with its defaults when the demo has none), showing the
// test's picture. Renderers that distort the whole picture do so to the copy too: it lies in
// place.
TEST_F(DemoKindsUnderBrushesTest, AGlowingParticleSystemOnEveryRendererKind) {
  LoadDemo();
  std::unique_ptr<DS_ABObj_Constructor> glowing;
  for (const auto& slide : scene_->slides)
    for (const auto& description : slide->savedObjects)
      if (auto* system = dynamic_cast<ZKW_ParticleSystemCtrl*>(description.get());
          !glowing && system != nullptr &&
          system->appearance.glowMode.Value() == ParticleAppearance::kGlow)
        glowing = ReadRecord(Record(*system));
  ASSERT_TRUE(glowing) << "the demo has a particle system with a glow";
  for (const zkw_string& name : GetRendererRegistry().Names()) {
    SCOPED_TRACE(ToUtf8(name));
    DS_SafePtr<DS_2D_Light> renderer;
    MakeRenderer(name, renderer);
    ASSERT_TRUE(renderer);
    readers_ = Readers();
    const uint64_t refused = gfx::RefusalCount();
    FindRegion(*renderer, DrawnOffscreen(*renderer, {}));
    ShowPicture(*renderer, landscape_);
    const std::vector<uint32_t> picture = DrawnOffscreen(*renderer, {});
    ExpectUnderBrushes(*renderer, Started(*glowing), picture, name, false);
    EXPECT_EQ(gfx::RefusalCount(), refused) << "the device refused a call of its drawing";
  }
}

}  // namespace
}  // namespace scene_test
