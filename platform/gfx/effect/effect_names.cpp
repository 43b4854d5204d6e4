/*
 * Translates the names written in effect text into device states and their numeric values,
 * ignoring case. Lookup takes two steps: a state name gives the state and the kind of value it
 * takes, and that kind then selects the table in which the value's name is sought. So "zfunc"
 * gives ZFunc with kind Cmp, and "lessequal" under Cmp gives Cmp::LessEqual. The tables are
 * constant and the functions keep no state, so an unknown name simply yields nullopt.
 */
#include "platform/gfx/effect/effect_names.h"

#include <algorithm>
#include <cctype>

namespace gfx {

namespace {

// One table row. The name points to a string literal, so rows own nothing.
template <typename T>
struct Named {
  const char* name;
  T value;
};

// The table's length N is deduced from the array, so a new row needs no count changed. The scan is
// linear and the first match wins, which means names in one table must differ by more than case.
template <typename T, size_t N>
std::optional<T> Find(const Named<T> (&table)[N], std::string_view name) {
  for (const auto& entry : table)
    if (EqualsIgnoringCase(entry.name, name)) return entry.value;
  return std::nullopt;
}

using K = EffectValueKind;

// The kind beside each state decides which value names it accepts, so a wrong kind would refuse
// valid names or take foreign ones. States of kind Number, such as Ambient, have no value names at
// all.
const Named<EffectRenderStateName> kRenderStates[] = {
    {"ZEnable", {RenderState::ZEnable, K::Bool}},
    {"ShadeMode", {RenderState::ShadeMode, K::ShadeMode}},
    {"ZWriteEnable", {RenderState::ZWriteEnable, K::Bool}},
    {"SrcBlend", {RenderState::SrcBlend, K::Blend}},
    {"DestBlend", {RenderState::DestBlend, K::Blend}},
    {"CullMode", {RenderState::CullMode, K::Cull}},
    {"ZFunc", {RenderState::ZFunc, K::Cmp}},
    {"DitherEnable", {RenderState::DitherEnable, K::Bool}},
    {"AlphaBlendEnable", {RenderState::AlphaBlendEnable, K::Bool}},
    {"SpecularEnable", {RenderState::SpecularEnable, K::Bool}},
    {"Lighting", {RenderState::Lighting, K::Bool}},
    {"Ambient", {RenderState::Ambient, K::Number}},
    {"NormalizeNormals", {RenderState::NormalizeNormals, K::Bool}},
    {"ClipPlaneEnable", {RenderState::ClipPlaneEnable, K::Number}},
    {"ColorWriteEnable", {RenderState::ColorWriteEnable, K::ColorWrite}},
    {"BlendOp", {RenderState::BlendOp, K::BlendOp}},
    {"BlendFactor", {RenderState::BlendFactor, K::Number}},
    {"SeparateAlphaBlendEnable", {RenderState::SeparateAlphaBlendEnable, K::Bool}},
    {"SrcBlendAlpha", {RenderState::SrcBlendAlpha, K::Blend}},
    {"DestBlendAlpha", {RenderState::DestBlendAlpha, K::Blend}},
    {"BlendOpAlpha", {RenderState::BlendOpAlpha, K::BlendOp}},
};

// Kept apart from the render states, so a name is looked up only among the states of its own sort.
const Named<EffectSamplerStateName> kSamplerStates[] = {
    {"AddressU", {SamplerState::AddressU, K::Address}},
    {"AddressV", {SamplerState::AddressV, K::Address}},
    {"AddressW", {SamplerState::AddressW, K::Address}},
    {"BorderColor", {SamplerState::BorderColor, K::Number}},
    {"MagFilter", {SamplerState::MagFilter, K::Filter}},
    {"MinFilter", {SamplerState::MinFilter, K::Filter}},
    {"MipFilter", {SamplerState::MipFilter, K::Filter}},
};

// States of kind Bool get exactly 1 or 0 from a name.
const Named<uint32_t> kBools[] = {{"True", 1}, {"False", 0}};
// Serves the colour and the alpha blend factors alike. "BlendFactor" is a value here and a state
// in kRenderStates; separate tables keep the two from clashing.
const Named<uint32_t> kBlends[] = {
    {"Zero", Blend::Zero},
    {"One", Blend::One},
    {"SrcColor", Blend::SrcColor},
    {"InvSrcColor", Blend::InvSrcColor},
    {"SrcAlpha", Blend::SrcAlpha},
    {"InvSrcAlpha", Blend::InvSrcAlpha},
    {"DestAlpha", Blend::DestAlpha},
    {"InvDestAlpha", Blend::InvDestAlpha},
    {"DestColor", Blend::DestColor},
    {"InvDestColor", Blend::InvDestColor},
    {"SrcAlphaSat", Blend::SrcAlphaSat},
    {"BothSrcAlpha", Blend::BothSrcAlpha},
    {"BothInvSrcAlpha", Blend::BothInvSrcAlpha},
    {"BlendFactor", Blend::BlendFactor},
    {"InvBlendFactor", Blend::InvBlendFactor},
};
const Named<uint32_t> kBlendOps[] = {{"Add", BlendOp::Add},
                                     {"Subtract", BlendOp::Subtract},
                                     {"RevSubtract", BlendOp::RevSubtract},
                                     {"Min", BlendOp::Min},
                                     {"Max", BlendOp::Max}};
// "None" also appears in kFilters with its own value, which is why a value name means nothing
// without its kind.
const Named<uint32_t> kCulls[] = {{"None", Cull::None}, {"CW", Cull::CW}, {"CCW", Cull::CCW}};
const Named<uint32_t> kCmps[] = {{"Never", Cmp::Never},
                                 {"Less", Cmp::Less},
                                 {"Equal", Cmp::Equal},
                                 {"LessEqual", Cmp::LessEqual},
                                 {"Greater", Cmp::Greater},
                                 {"NotEqual", Cmp::NotEqual},
                                 {"GreaterEqual", Cmp::GreaterEqual},
                                 {"Always", Cmp::Always}};
const Named<uint32_t> kShadeModes[] = {{"Flat", ShadeMode::Flat}, {"Gouraud", ShadeMode::Gouraud}};
// Each row gives a single value; joining several channels is left to the caller.
const Named<uint32_t> kColorWrites[] = {{"Red", ColorWrite::Red},
                                        {"Green", ColorWrite::Green},
                                        {"Blue", ColorWrite::Blue},
                                        {"Alpha", ColorWrite::Alpha},
                                        {"All", ColorWrite::All}};
const Named<uint32_t> kAddresses[] = {{"Wrap", TextureAddress::Wrap},
                                      {"Mirror", TextureAddress::Mirror},
                                      {"Clamp", TextureAddress::Clamp},
                                      {"Border", TextureAddress::Border}};
// All three filter states share this table, so "None" is found for MagFilter and MinFilter as well
// as for MipFilter.
const Named<uint32_t> kFilters[] = {{"None", TextureFilter::None},
                                    {"Point", TextureFilter::Point},
                                    {"Linear", TextureFilter::Linear}};

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // Giving both ends makes lengths count: "Zero" does not match "ZeroX", and the shorter text is
  // not read past its end.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // The casts are needed because tolower is undefined for negative values, which a plain char
    // above 127 may have.
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

std::optional<EffectRenderStateName> FindRenderStateName(std::string_view name) {
  return Find(kRenderStates, name);
}

std::optional<EffectSamplerStateName> FindSamplerStateName(std::string_view name) {
  return Find(kSamplerStates, name);
}

// Searches only the table of the given kind, so "Clamp" is found under Address but gives nullopt
// under Filter. A new kind needs a case here, or its names are not found.
std::optional<uint32_t> FindValueName(EffectValueKind kind, std::string_view name) {
  switch (kind) {
    case K::Bool:
      return Find(kBools, name);
    case K::Blend:
      return Find(kBlends, name);
    case K::BlendOp:
      return Find(kBlendOps, name);
    case K::Cull:
      return Find(kCulls, name);
    case K::Cmp:
      return Find(kCmps, name);
    case K::ShadeMode:
      return Find(kShadeModes, name);
    case K::ColorWrite:
      return Find(kColorWrites, name);
    case K::Address:
      return Find(kAddresses, name);
    case K::Filter:
      return Find(kFilters, name);
    // Numbers have no names, so nullopt here does not make the text invalid; the caller has to
    // read the digits itself.
    case K::Number:
      break;
  }
  return std::nullopt;
}

}  // namespace gfx
