/*
 * Checks the colour parameters and their archived form: hue, saturation and brightness turned into
 * RGB, a transparency percentage turned into an alpha byte, the stops of a gradient, and the
 * colour set record. Watchers attached to a parameter append their name to a log when told of a
 * change, so an empty log proves a silent store. The record tests write through an in-memory
 * archive, read the bytes back into fresh parameters and compare the two. Each test builds its own
 * objects, so none relies on another having run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/archive/archive_fixture.h"
#include "core/archive/ds_iof_w.h"
#include "core/param/color_params.h"
#include "core/param/color_set_params.h"
#include "core/param/recording_control.h"
#include "core/param/smart_color_hsb.h"
#include "core/param/smart_gradient_color.h"

namespace {

using Log = std::vector<std::string>;
using Stops = std::vector<SmartGradientColor::Stop>;

// The three channels allow for rounding in the conversion, while alpha must be exactly 1 because
// hue, saturation and brightness play no part in it. The label identifies the case, since a
// failure is reported at a line inside this helper.
void ExpectColor(const D3DXCOLOR& c, float r, float g, float b, const std::string& what) {
  EXPECT_NEAR(c.r, r, 1e-6f) << what;
  EXPECT_NEAR(c.g, g, 1e-6f) << what;
  EXPECT_NEAR(c.b, b, 1e-6f) << what;
  EXPECT_EQ(c.a, 1.0f) << what;
}

TEST(SmartColorHSB, ConvertsBySector) {
  struct Case {
    unsigned h, s, v;
    float r, g, b;
  };
  // The largest channel equals the brightness and the smallest is brightness * (1 - saturation).
  // For 180/50/50 that is 0.5 and 0.5 * 0.5 = 0.25, hence (0.25, 0.5, 0.5). Hue 30 lies halfway
  // from red to yellow, so green is 0.5.
  const Case cases[] = {
      {0, 100, 100, 1, 0, 0},           {120, 100, 100, 0, 1, 0},       {240, 100, 100, 0, 0, 1},
      {30, 100, 100, 1, 0.5f, 0},       {200, 0, 40, 0.4f, 0.4f, 0.4f},  // no saturation: grey
      {300, 50, 100, 1, 0.5f, 1},       {360, 100, 100, 1, 0, 1},  // 360 falls into the last rule
      {180, 50, 50, 0.25f, 0.5f, 0.5f},
  };
  SmartColorHSB color;
  for (const Case& c : cases) {
    const std::string what =
        std::to_string(c.h) + "/" + std::to_string(c.s) + "/" + std::to_string(c.v);
    color.SetHSB(c.h, c.s, c.v);
    ExpectColor(color.Color(), c.r, c.g, c.b, what);
    // The free function must agree with the parameter object, so both are held to the same row.
    ExpectColor(HsbToColor(c.h, c.s, c.v), c.r, c.g, c.b, what);
  }
}

TEST(SmartColorHSB, FollowsEachParameterAndSetsSilently) {
  SmartColorHSB color;
  ExpectColor(color.Color(), 0, 0, 0, "default");
  // Saturation alone leaves the colour black because brightness is still 0; the next change brings
  // out red, the colour of hue 0.
  color.saturation.SetValue(100);
  color.brightness.SetValue(100);
  ExpectColor(color.Color(), 1, 0, 0, "after two changes");
  color.hue.SetValue(240);
  ExpectColor(color.Color(), 0, 0, 1, "after the hue");

  Log log;
  RecordingControl watcher("hue", &log, &color.hue);
  // No observer hears of SetHSB, yet the undo copy and the computed colour must both follow it.
  color.SetHSB(120, 100, 100);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(color.hue.UndoControl().Saved(), 120u);
  ExpectColor(color.Color(), 0, 1, 0, "SetHSB");

  SmartColorHSB copy(color);
  ExpectColor(copy.Color(), 0, 1, 0, "copy");
  copy.hue.SetValue(0);
  ExpectColor(copy.Color(), 1, 0, 0, "the copy watches its own parameters");
  ExpectColor(color.Color(), 0, 1, 0, "the original is untouched");
}

TEST(ColorAlphaParam, TransparencyBecomesAlpha) {
  ColorAlphaParam color;
  EXPECT_EQ(color.Value(), 0xFFFFFFu);
  EXPECT_EQ(color.alpha.Scaled(), 255);
  color.alpha.SetValue(100);
  EXPECT_EQ(color.alpha.Scaled(), 0);
  // 255 * (100 - 50) / 100 is 127.5, and the fraction is dropped.
  color.alpha.SetValue(50);
  EXPECT_EQ(color.alpha.Scaled(), 127);
  ColorAlphaParam copy(color);
  EXPECT_EQ(copy.alpha.Scaled(), 127);
  // Above 100 % the alpha stays 0 instead of wrapping to a nearly opaque byte.
  for (unsigned percent : {101u, 150u, 200u, 4000000000u}) {
    copy.alpha.SetValue(percent);
    EXPECT_EQ(copy.alpha.Scaled(), 0) << percent;
  }
}

TEST(SmartGradientColor, DefaultStopsAndInsertion) {
  SmartGradientColor gradient;
  EXPECT_EQ(gradient.Value().first, 2);
  EXPECT_EQ(gradient.Value().second, (Stops{{0.0f, 0xFFFFFF}, {0.5f, 0x7F7F7F}, {1.0f, 0x000000}}));

  Log log;
  RecordingControl watcher("w", &log, &gradient);
  // The value is a pair of selected index and stops. An insertion selects the new stop and returns
  // the index it really received. The four insertions take the gradient from three stops to seven,
  // with one notification for each.
  EXPECT_EQ(gradient.InsertStop(1, {0.25f, 0x0000FF}), 1);
  EXPECT_EQ(gradient.Value().first, 1);
  EXPECT_EQ(gradient.Value().second[1], (SmartGradientColor::Stop{0.25f, 0x0000FF}));
  EXPECT_EQ(gradient.InsertStop(4, {0.9f, 1}), 4) << "at the end when the index is the count";
  EXPECT_EQ(gradient.InsertStop(99, {1.0f, 2}), 5) << "an index past the end appends";
  EXPECT_EQ(gradient.InsertStop(-3, {0.0f, 3}), 0) << "a negative index inserts first";
  EXPECT_EQ(gradient.Value().second.size(), 7u);
  EXPECT_EQ(log.size(), 4u);

  // Equality covers the selected index, positions and colours.
  auto value = gradient.Value();
  EXPECT_FALSE(gradient.SetValue(value));
  value.first = 3;
  EXPECT_TRUE(gradient.SetValue(value));
  value.second[2].first = 0.3f;
  EXPECT_TRUE(gradient.SetValue(value));
}

// The cast holds because the archive was built on a DS_IOF_W two lines earlier. Returning the
// vector by value lets the bytes outlive the local archive.
std::vector<uint8_t> WrittenColorSet(const ColorSetParams& params) {
  DS_IOF_Archive out(std::make_unique<DS_IOF_W>());
  WriteColorSetParams(out, params);
  return static_cast<DS_IOF_W&>(out.io()).Bytes();
}

TEST(ColorSetParams, DefaultsAndRoundTrip) {
  ColorSetParams params;
  EXPECT_EQ(params.colors.Value(), (std::vector<uint32_t>{0xFFFFFF, 0x000000}));
  EXPECT_EQ(params.colors.currentIndex.Value(), 1);
  EXPECT_EQ(params.opacity.Scaled(), 255);

  ColorSetParams source;
  // Index 2 equals the count, so the colour is appended.
  source.colors.Insert(2, 0x00FF00);
  source.mode1.SetValue(2);
  source.mode2.SetValue(-1);
  source.opacity.SetValue(40);
  const auto bytes = WrittenColorSet(source);
  // One word, the colour count, three colours of 4 bytes each, then three more words: 32 bytes in
  // all.
  EXPECT_EQ(bytes.size(), 4u + 4u + 12u + 4u + 4u + 4u);

  ColorSetParams read;
  Log log;
  RecordingControl onColors("colors", &log, &read.colors), onMode("mode", &log, &read.mode1),
      onOpacity("opacity", &log, &read.opacity);
  ArchiveSource in(SourceMode::Memory, bytes);
  ReadColorSetParams(in.archive(), read);
  EXPECT_FALSE(in.archive().Failed());
  EXPECT_EQ(read.colors.Value(), (std::vector<uint32_t>{0xFFFFFF, 0x000000, 0x00FF00}));
  EXPECT_EQ(read.colors.currentIndex.Value(), 1) << "the current index is not touched";
  EXPECT_EQ(read.mode1.Value(), 2);
  EXPECT_EQ(read.mode2.Value(), -1);
  // 255 * (100 - 40) / 100 = 153.
  EXPECT_EQ(read.opacity.Scaled(), 153);
  EXPECT_EQ(log, Log{"opacity"}) << "only the transparency is announced";

  log.clear();
  ArchiveSource again(SourceMode::Memory, bytes);
  ReadColorSetParams(again.archive(), read);
  EXPECT_TRUE(log.empty()) << "an unchanged transparency is not announced";
}

TEST(ColorSetParams, ColourCountBeyondTheDataFailsTheStream) {
  DS_IOF_W w;
  w.WriteInt32(1);
  w.WriteDword(1000000);  // colours that are not there
  w.WriteDword(5);
  ColorSetParams read;
  ArchiveSource in(SourceMode::Memory, w.Bytes());
  ReadColorSetParams(in.archive(), read);
  EXPECT_TRUE(in.archive().Failed());
  // The two default colours are gone as well, so a failed read does not leave the previous list in
  // place.
  EXPECT_TRUE(read.colors.Value().empty());
  EXPECT_EQ(read.opacity.Value(), 0u) << "later fields read nothing";
}

}  // namespace
