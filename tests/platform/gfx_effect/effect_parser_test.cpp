/*
 * Feeds effect source text to ParseEffect and checks the description that comes back, or the error
 * text when parsing is refused. Some of the text is read from the asset folder under
 * SCENE_SOURCE_DIR and the rest is written inline, so these tests need the source tree at run
 * time. A parse returns an optional-like result and fills an error string; the tests assert the
 * result before reading it, so a failure prints the parser's message instead of dereferencing
 * nothing. IsEffectText is checked separately, as it looks at raw bytes and yields just yes or no.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/gfx/effect/effect_parser.h"
#include "platform/text_bytes.h"

namespace gfx {
namespace {

// Binary mode keeps line endings as they are on disk. A file that cannot be opened yields an empty
// string, not an error, so the caller has to check for that.
std::string ReadAsset(const char* path) {
  std::ifstream in(std::string(SCENE_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(EffectParser, ReadsTheSampleEffect) {
  const std::string text = ReadAsset("assets/effects/textured_blend.effect");
  ASSERT_FALSE(text.empty());
  EXPECT_TRUE(IsEffectText(TextBytes(text)));
  std::string error;
  const auto desc = ParseEffect("textured_blend", text, &error);
  ASSERT_TRUE(desc) << error;
  ASSERT_EQ(desc->techniques.size(), 2u);
  EXPECT_EQ(desc->techniques[0].name, "BlendNormal");
  EXPECT_EQ(desc->techniques[1].name, "BlendSum");
  // With at(0), a technique that has no passes throws and fails the test, where plain indexing
  // would be undefined.
  const EffectPassDesc& sum = desc->techniques[1].passes.at(0);
  EXPECT_EQ(sum.fragment, "Modulate");
  EXPECT_TRUE(sum.vertex.empty());
  const std::pair<RenderState, uint32_t> additive[] = {{RenderState::AlphaBlendEnable, 1},
                                                       {RenderState::SrcBlend, Blend::SrcAlpha},
                                                       {RenderState::DestBlend, Blend::One}};
  // The states are compared as a sequence, so they must come out in the order listed above. The
  // parentheses matter: braces would deduce a vector of two pointers instead of copying the range.
  EXPECT_EQ(sum.states, std::vector(std::begin(additive), std::end(additive)));
  ASSERT_EQ(desc->samplers.size(), 1u);
  EXPECT_EQ(desc->samplers[0].texture, "Texture0");
  // The outer parentheses keep the macro from splitting its arguments at the comma inside the
  // template argument list.
  EXPECT_EQ(desc->samplers[0].unset, (std::array<float, 4>{1, 1, 1, 1}));
  ASSERT_EQ(desc->code.size(), 1u);
  EXPECT_NE(desc->code[0].text.find("gfx_Diffuse"), std::string::npos);
}

TEST(EffectParser, ParametersTakeLeadingDefaultsAndStatesTakeNamesOrNumbers) {
  // The marker follows the opening parenthesis directly, because it has to stand on the very first
  // line of the text.
  const char* text = R"(#vornview effect 1
float Opacity = 0.5;
FLOAT4 Color = 1, 0.25;   /* the rest 0 */
float2 Offsets[3] = -1, 2e-1, 0x10;
float4x4 Transform = identity;
float4x4 Zero;
texture Picture;
technique T {
  pass First {
    colorwriteenable = Red | Alpha; CullMode = 1; BlendFactor = 0xFF00FF00;
    SeparateAlphaBlendEnable = True; SrcBlendAlpha = One; DestBlendAlpha = InvSrcAlpha;
    BlendOpAlpha = Max;
  }
  pass { }
}
)";
  std::string error;
  const auto desc = ParseEffect("values", text, &error);
  ASSERT_TRUE(desc) << error;
  const auto& p = desc->parameters;
  ASSERT_EQ(p.size(), 6u);
  EXPECT_EQ(p[0].values, std::vector<float>{0.5f});
  EXPECT_EQ(p[1].values, (std::vector<float>{1, 0.25f, 0, 0}));
  EXPECT_EQ(p[2].arraySize, 3u);
  // Three float2 elements make 6 floats. The three defaults, -1, 2e-1 (0.2) and 0x10 (16), run on
  // across elements: they fill the first element and half of the second, and zeros fill the rest.
  EXPECT_EQ(p[2].values, (std::vector<float>{-1, 0.2f, 16, 0, 0, 0}));
  // Of the 16 floats, indices 0 and 5 (1 * 4 + 1) lie on the diagonal and index 1 lies off it,
  // which tells identity from a matrix filled with ones.
  EXPECT_EQ(p[3].values[0], 1.0f);
  EXPECT_EQ(p[3].values[5], 1.0f);
  EXPECT_EQ(p[3].values[1], 0.0f);
  EXPECT_EQ(p[4].values, std::vector<float>(16, 0.0f));
  EXPECT_EQ(p[5].type, EffectParamType::Texture);
  const EffectPassDesc& first = desc->techniques[0].passes[0];
  EXPECT_EQ(first.name, "First");
  // State names match whatever their case, as colorwriteenable shows. Flags joined by | are
  // combined into one value, True becomes 1, and numbers may be decimal or hexadecimal.
  const std::pair<RenderState, uint32_t> states[] = {
      {RenderState::ColorWriteEnable, ColorWrite::Red | ColorWrite::Alpha},
      {RenderState::CullMode, 1},
      {RenderState::BlendFactor, 0xFF00FF00},
      {RenderState::SeparateAlphaBlendEnable, 1},
      {RenderState::SrcBlendAlpha, Blend::One},
      {RenderState::DestBlendAlpha, Blend::InvSrcAlpha},
      {RenderState::BlendOpAlpha, BlendOp::Max}};
  EXPECT_EQ(first.states, std::vector(std::begin(states), std::end(states)));
  EXPECT_TRUE(desc->techniques[0].passes[1].fragment.empty());  // fixed function
}

// Fragment code says what a pixel of it costs the frame's draw budget; 1 when it says nothing.
TEST(EffectParser, FragmentCodeMaySayWhatAPixelCosts) {
  const char* text = R"(#vornview effect 1
technique T { pass { Fragment = Heavy; } pass { Fragment = Plain; } }
code fragment Heavy cost 12
out vec4 color;
void main() { color = vec4(1.0); }
endcode
code fragment Plain
out vec4 color;
void main() { color = vec4(0.0); }
endcode
)";
  std::string error;
  const auto desc = ParseEffect("costs", text, &error);
  ASSERT_TRUE(desc) << error;
  ASSERT_EQ(desc->code.size(), 2u);
  EXPECT_EQ(desc->code[0].name, "Heavy");
  EXPECT_EQ(desc->code[0].cost, 12u);
  EXPECT_EQ(desc->code[1].cost, 1u);
  // 256 is the most a pixel may say it costs; 257 is refused (ErrorsNameTheEffectAndTheLine).
  const std::string most =
      std::string(text).replace(std::string(text).find("cost 12"), 7, "cost 256");
  const auto costliest = ParseEffect("costs", most, &error);
  ASSERT_TRUE(costliest) << error;
  // The upper bound itself is accepted, so the range of costs is inclusive.
  EXPECT_EQ(costliest->code[0].cost, 256u);
}

// What the player's own effects say their pixels cost, as bench/platform/draw_cost_bench.cpp
// measures them against a plain pixel: the blur's passes 8, the costliest; none more.
TEST(EffectParser, ThePlayersEffectsSayWhatTheirPixelsCost) {
  // Directory order is unspecified, so the maximum is gathered over the whole folder and compared
  // after the loop.
  uint32_t costliest = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(SCENE_SOURCE_DIR) + "/assets/effects")) {
    if (entry.path().extension() != ".effect") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    const auto desc = ParseEffect(entry.path().stem().string(), text.str(), &error);
    ASSERT_TRUE(desc) << error;
    for (const EffectCodeDesc& code : desc->code) {
      costliest = std::max(costliest, code.cost);
      if (entry.path().filename() == "blur_layer.effect" &&
          (code.name == "BlurMasked" || code.name == "BlurWhole")) {
        EXPECT_EQ(code.cost, 8u) << code.name;
      }
    }
  }
  // Equality checks both sides: no effect costs more than 8, and at least one reaches it. A folder
  // without effects would leave 0 and fail here.
  EXPECT_EQ(costliest, 8u);
}

TEST(EffectParser, ErrorsNameTheEffectAndTheLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"float x;\n", "bad(1): the first line must be"},
      {"#vornview effect 1\nfloat x\ntechnique T { pass { } }\n", "bad(3): expected ';'"},
      {"#vornview effect 1\n\nvector x;\n", "bad(3): unknown parameter type 'vector'"},
      {"#vornview effect 1\nfloat2 x = 1, 2, 3;\n", "bad(2): more default values"},
      {"#vornview effect 1\ntechnique T {\n pass { SrcBlend = Sideways; }\n}\n",
       "bad(3): unknown value 'Sideways'"},
      {"#vornview effect 1\ntechnique T {\n pass { Wobble = 1; }\n}\n",
       "bad(3): unknown render state 'Wobble'"},
      {"#vornview effect 1\ntechnique T { pass { Fragment = Missing; } }\n",
       "bad(2): no fragment code 'Missing'"},
      {"#vornview effect 1\nsampler S { Texture = Nothing; }\ntechnique T { pass { } }\n",
       "bad(2): no texture parameter 'Nothing'"},
      {"#vornview effect 1\ncode fragment F\nvoid main() {}\n", "bad(2): code block without"},
      {"#vornview effect 1\nfloat a;\nfloat a;\ntechnique T { pass { } }\n",
       "bad(3): parameter 'a' is declared twice"},
      {"#vornview effect 1\nfloat gfx_x;\ntechnique T { pass { } }\n", "bad(2): names starting"},
      {"#vornview effect 1\nfloat a;\n", "bad(1): an effect needs a technique"},
      {"#vornview effect 1\n/* open\n\n", "bad(2): unterminated comment"},
      {"#vornview effect 1\ntexture t;\ntexture u, t;\ntechnique T { pass { } }\n",
       "bad(3): parameter 't' is declared twice"},
      {"#vornview effect 1\nfloat f, g;\ntechnique T { pass { } }\n", "bad(2): expected ';'"},
      {"#vornview effect 1\ncode fragment F costs 2\nendcode\n", "bad(2): expected 'cost N'"},
      {"#vornview effect 1\ncode fragment F cost 0\nendcode\n", "bad(2): expected 'cost N'"},
      {"#vornview effect 1\ncode fragment F cost 257\nendcode\n", "bad(2): expected 'cost N'"},
      {"#vornview effect 1\ncode fragment F cost 1.5\nendcode\n", "bad(2): expected 'cost N'"},
      {"#vornview effect 1\ncode vertex V cost 2\nendcode\n", "bad(2): expected 'code common'"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseEffect("bad", c.text, &error)) << c.text;
    // Comparing just the start pins the effect's name, the line and the main wording, and leaves
    // the rest of the message free to change.
    EXPECT_TRUE(error.starts_with(c.error)) << "got: " << error << "\nwanted: " << c.error;
  }
}

TEST(EffectParser, RecognisesItsFirstLine) {
  EXPECT_TRUE(IsEffectText(TextBytes("#vornview effect 1\n")));
  // A UTF-8 byte order mark before the marker and a carriage return after it are both tolerated.
  EXPECT_TRUE(IsEffectText(TextBytes("\xEF\xBB\xBF#vornview effect 1\r\nfloat x;")));
  EXPECT_FALSE(IsEffectText(TextBytes("#vornview effect 2\n")));
  // The length is given explicitly because the bytes contain zeros, at which a plain C string
  // would end.
  EXPECT_FALSE(IsEffectText(TextBytes(std::string_view("\x01\x09\xFF\xFE\0\0", 6))));  // compiled
  EXPECT_FALSE(IsEffectText(TextBytes("")));
}

}  // namespace
}  // namespace gfx
