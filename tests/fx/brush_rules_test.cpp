// The rules every brush kind keeps, over every entry of BrushKinds(): values of its own give the
// picture back, a brush of a hidden object draws nothing (or its entry says why it still
// draws), it reads the picture below exactly when its entry and its effect's manifest line say
// so, and its effect holds every name it sets or selects. The picture is in colour, so that a
// brush that mixes up its channels shows.
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/link/builtin_effects.h"
#include "fx/brush_rules.h"
#include "platform/res/resource_module.h"
#include "platform/res/resource_name.h"

namespace fx_test {
namespace {

class BrushRulesTest : public ReadersTest {
 protected:
  void SetUp() override {
    ReadersTest::SetUp();
    // What the drawers draw with: a cloud picture whose brightness passes the threshold in
    // places, the fire's own pattern and noise.
    std::vector<uint32_t> clouds(64 * 64);
    for (uint32_t i = 0; i < clouds.size(); ++i)
      clouds[i] = (i % 64 / 8 + i / 64 / 8) % 2 == 0 ? 0xFFFFFFFF : 0xFF404040;
    ProvidePicture(kCloudPicture, 64, 64, 64, 64, clouds);
    const DS_FireFX fire;
    ProvidePicture(fire.patternLink, 64, 64, 64, 64, renderer_test::Ramp(64));
    ProvidePicture(fire.noiseLink, 64, 64, 64, 64, renderer_test::Ramp(64));
  }

  // Each entry of BrushKinds() with the values that show it at work; a kind without them fails
  // and is left out.
  static std::vector<std::pair<const BrushKind*, Reader>> KindsAtWork() {
    std::vector<std::pair<const BrushKind*, Reader>> kinds;
    for (const BrushKind& kind : BrushKinds()) {
      std::optional<Reader> reader = AtWork(kind);
      if (reader) {
        kinds.emplace_back(&kind, std::move(*reader));
      } else {
        ADD_FAILURE() << ToUtf8(kind.className)
                      << " has no values that show it at work: Readers() holds a kind that reads "
                         "the picture below, BrushRules() the drawer of one that does not";
      }
    }
    return kinds;
  }

  // The entry of a kind; fails naming the kind without one.
  static const KindRules* Rules(const BrushKind& kind) {
    const KindRules* rules = RulesOf(kind.className);
    EXPECT_NE(rules, nullptr) << ToUtf8(kind.className) << " has no entry in BrushRules()";
    return rules;
  }

  // One mode of each technique a kind draws with: 0 ("Main") and 1 ("MainFX"); both target
  // modes of the blended light kinds, which have no base mode.
  static std::vector<int> Techniques(const Reader& reader) {
    std::vector<int> modes;
    for (int mode : reader.modes)
      if (mode != 2 || reader.modes.front() != 0) modes.push_back(mode);
    return modes;
  }
};

TEST(BrushRulesTableTest, TheTableHoldsEveryBrushKindOnce) {
  std::set<std::u16string_view> listed;
  for (const BrushKind& kind : BrushKinds())
    listed.insert(kind.className);
  std::set<std::u16string_view> tabled;
  for (const KindRules& rules : BrushRules()) {
    EXPECT_TRUE(listed.count(rules.kind))
        << ToUtf8(rules.kind) << " has an entry in BrushRules() but is no brush kind";
    EXPECT_TRUE(tabled.insert(rules.kind).second) << ToUtf8(rules.kind) << " twice";
    EXPECT_TRUE(rules.neutral) << ToUtf8(rules.kind) << " has no neutral values";
  }
  for (const BrushKind& kind : BrushKinds())
    EXPECT_TRUE(tabled.count(kind.className))
        << ToUtf8(kind.className) << " has no entry in BrushRules() (tests/fx/brush_rules.h)";
}

// Each kind at work changes the picture; with its neutral values it gives it back, and so it does
// at timeline value 0, the object hidden, unless its entry says why it draws then.
TEST_F(BrushRulesTest, NeutralValuesAndAHiddenObjectGiveThePictureBack) {
  KindsChecked checked;
  for (const auto& [kind, reader] : KindsAtWork()) {
    const KindRules* rules = Rules(*kind);
    if (rules == nullptr) continue;
    checked.Checked(*kind);
    const Timeline& timeline = rules->timeline;
    const auto hidden = [&](DS_FX_Constructor& brush) {
      if (timeline.follow) timeline.follow(brush);
      brush.timing.SetTiming(std::make_unique<FixedTimeline>(0.0f));
    };
    for (int mode : Techniques(reader)) {
      SCOPED_TRACE(ToUtf8(kind->className) + " in mode " + std::to_string(mode));
      const bool shows = reader.changesOver(mode, true);
      if (shows) {
        EXPECT_GT(MaxDifference(Shown({Made(reader, mode)}), picture_), 20) << "at work";
      }
      EXPECT_LE(MaxDifference(Shown({Made(reader, mode, rules->neutral)}), picture_), 2)
          << "with its neutral values";
      const int hiddenApart = MaxDifference(Shown({Made(reader, mode, hidden)}), picture_);
      if (timeline.fades) {
        EXPECT_LE(hiddenApart, 2) << "at timeline value 0";
      } else if (shows) {
        // The entry's reason must still hold.
        EXPECT_GT(hiddenApart, 20)
            << "its entry says it draws at timeline value 0: " << timeline.why;
      }
    }
  }
  checked.Every();
}

// "RT_RCDATA <id> <language> effects/<file> with effects/picture_below.part" in the manifest: the
// built-in effects that read the picture below through Below, by id.
std::set<int64_t> EffectsWithThePictureBelow() {
  std::ifstream in(std::string(SCENE_SOURCE_DIR) + "/assets/resources.manifest");
  std::set<int64_t> ids;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string type, language, path, with, part;
    int64_t id = 0;
    if (words >> type >> id >> language >> path >> with >> part && type == "RT_RCDATA" &&
        with == "with" && part == "effects/picture_below.part")
      ids.insert(id);
  }
  return ids;
}

// A kind reads the picture below when what it draws changes with the picture in the canvas's
// target slot, all else the same; its entry in BrushKinds() says so, and so does its effect's
// line in the manifest, which gives its effect Below.
TEST_F(BrushRulesTest, AKindReadsThePictureBelowWhenItsEntryAndItsEffectSaySo) {
  const std::set<int64_t> withBelow = EffectsWithThePictureBelow();
  ASSERT_FALSE(withBelow.empty()) << "no effect line with the part in assets/resources.manifest";
  // The picture below with its channels turned.
  std::vector<uint32_t> turned = picture_;
  for (uint32_t& texel : turned)
    texel = 0xFF000000 | (texel & 0xFFFF) << 8 | (texel >> 16 & 0xFF);
  const ComRef<gfx::Texture> pictures[2] = {MakeTexture(64, 64, picture_),
                                            MakeTexture(64, 64, turned)};
  KindsChecked checked;
  for (const auto& [kind, reader] : KindsAtWork()) {
    SCOPED_TRACE(ToUtf8(kind->className));
    checked.Checked(*kind);
    // Drawn in mode 1 (redrawing the whole picture, where the kind has modes) over the frame
    // of the picture alone, once with each picture in the target slot.
    const DS_SafePtr<ZKW_RenderObj> object = Made(reader, 1);
    std::vector<uint32_t> drawn[2];
    for (int i : {0, 1}) {
      renderer_.below = pictures[i];
      Shown({});
      object->Draw(renderer_);
      drawn[i] = BackBufferPixels();
    }
    renderer_.below = {};
    const bool reads = MaxDifference(drawn[0], drawn[1]) > 20;
    EXPECT_EQ(kind->pictureBelow == PictureBelow::Read, reads)
        << (reads ? "what it draws follows the picture below, yet BrushKinds() marks it as "
                    "reading none"
                  : "what it draws does not follow the picture below, yet BrushKinds() marks it "
                    "as reading it");
    EXPECT_EQ(withBelow.count(kind->effect) > 0, reads)
        << "its effect " << kind->effect
        << (reads ? " reads the picture below, yet its line in assets/resources.manifest does "
                    "not end with effects/picture_below.part"
                  : " reads no picture below, yet its line in assets/resources.manifest places "
                    "effects/picture_below.part in it");
  }
  checked.Every();
}

// The first error of the kind's built-in effect as the effect runtime compiles it.
std::string CompileErrors(gfx::Device* device, int64_t id) {
  const auto bytes = res::FindResource(nullptr, res::kRtRcData, static_cast<uint16_t>(id));
  if (!bytes) return "no built-in effect of that id";
  gfx::ComPtr<gfx::Effect> effect;
  std::string errors;
  if (gfx::Succeeded(D3DXCreateEffect(device, bytes->data(), uint32_t(bytes->size()), "built-in",
                                      effect.Put(), &errors)))
    return "it compiles alone";
  return errors.substr(0, errors.find('\n'));
}

// Drawn with its built-in effect in a mode of each technique and with each of its variants, a kind
// sets and selects only names its effect holds: what it lacks would change nothing, silently in
// D3DX.
TEST_F(BrushRulesTest, EveryEffectHoldsWhatItsKindSetsAndSelects) {
  KindsChecked checked;
  for (const auto& [kind, reader] : KindsAtWork()) {
    checked.Checked(*kind);
    const KindRules* rules = Rules(*kind);
    std::vector<Change> changes = {kAsItIs};
    if (rules != nullptr)
      changes.insert(changes.end(), rules->variants.begin(), rules->variants.end());
    for (int mode : Techniques(reader)) {
      for (size_t variant = 0; variant < changes.size(); ++variant) {
        const std::string name = ToUtf8(kind->className);
        SCOPED_TRACE(name + " in mode " + std::to_string(mode) + ", variant " +
                     std::to_string(variant));
        // The document's effect of the kind, which its brush shares.
        const ComRef<gfx::Effect> effect = Doc().GetEffect(BuiltinEffect(kind->effect));
        if (!effect) {
          ADD_FAILURE() << name << ": its effect " << kind->effect
                        << " cannot be compiled: " << CompileErrors(device_.Get(), kind->effect);
          continue;
        }
        const size_t before = effect->Misses().size();
        const DS_SafePtr<ZKW_RenderObj> object = Made(reader, mode, changes[variant]);
        EXPECT_EQ(Brushed(object).Brush().effect.Get(), effect.Get());
        Frame(renderer_, {object});
        for (size_t i = before; i < effect->Misses().size(); ++i)
          ADD_FAILURE() << name << " sets or selects what its effect " << effect->Name()
                        << " lacks: it has " << effect->Misses()[i];
      }
    }
  }
  checked.Every();
}

}  // namespace
}  // namespace fx_test
