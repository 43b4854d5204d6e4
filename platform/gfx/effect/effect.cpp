/*
 * Builds an effect from parsed text and applies its techniques to a device. Create parses the
 * text, and Build turns the result into parameters, samplers and one program per pair of code
 * blocks; these lists then keep their size, so indexes and name pointers into them hold for the
 * effect's life. Drawing runs Begin, then BeginPass, optional CommitChanges and EndPass for each
 * pass, then End. Setters change only stored values, which BeginPass and CommitChanges send. Each
 * parameter carries a version and each program remembers the version it last got, so values it
 * already holds are skipped.
 */
#include "platform/gfx/effect/effect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/effect/effect_glsl.h"
#include "platform/gfx/effect/effect_parser.h"
#include "platform/gfx/refusal_log.h"

namespace gfx {

namespace {

// Name and stage must both match, so a vertex block and a fragment block may share a name. The
// result points into desc and lives no longer than it.
const EffectCodeDesc* FindCode(const EffectDesc& desc, const std::string& name,
                               EffectCodeDesc::Stage stage) {
  for (const EffectCodeDesc& c : desc.code)
    if (c.name == name && c.stage == stage) return &c;
  return nullptr;
}

// A 1 x 1 texture of the colour an unset sampler reads.
ComPtr<Texture> SolidTexture(Device* device, const std::array<float, 4>& rgba) {
  ComPtr<Texture> t;
  if (Failed(device->CreateTexture(1, 1, 1, 0, Format::A8R8G8B8, Pool::Managed, t.Put())))
    return nullptr;
  // Clamping first keeps the cast in range, and lround goes to the nearest byte: 0.5 gives 127.5
  // and so 128, while 1.7 gives 255.
  auto byte = [](float f) { return uint8_t(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
  // A8R8G8B8 is a little-endian 32-bit word, so its bytes lie in memory as blue, green, red,
  // alpha: {0, 0, 0, 1} becomes 0, 0, 0, 255.
  const uint8_t bgra[4] = {byte(rgba[2]), byte(rgba[1]), byte(rgba[0]), byte(rgba[3])};
  LockedRect r;
  if (Failed(t->LockRect(0, &r, nullptr, 0))) return nullptr;
  std::memcpy(r.bits, bgra, 4);
  t->UnlockRect(0);
  return t;
}

}  // namespace

// The errors string is written only when parsing or a program fails. Success and the other
// failures leave it as it was, so a caller that reuses one must clear it.
HResult Effect::Create(Device* device, std::string_view name, std::string_view text, Effect** out,
                       std::string* errors) {
  if (!out) return kInvalidCall;
  *out = nullptr;
  if (!device) return kInvalidCall;
  std::string error;
  const auto desc = ParseEffect(name, text, &error);
  if (!desc) {
    if (errors) *errors = error + "\n";
    return kFail;
  }
  // Owned here until Detach, so a failed Build releases the half-built effect.
  auto effect = ComPtr<Effect>::Attach(new Effect(device, name));
  if (const HResult hr = effect->Build(*desc, errors); Failed(hr)) return hr;
  *out = effect.Detach();
  return kOk;
}

Effect::Effect(Device* device, std::string_view name)
    : device_(ComPtr<Device>::Copy(device)), name_(name) {}

HResult Effect::Build(const EffectDesc& desc, std::string* errors) {
  for (const EffectParamDesc& p : desc.parameters) {
    // The index is the size before the push, and a second name maps to the same entry. As emplace
    // keeps what is there, a name that occurs twice finds the earlier parameter.
    parameterIndex_.emplace(p.name, int(parameters_.size()));
    if (!p.secondName.empty()) parameterIndex_.emplace(p.secondName, int(parameters_.size()));
    parameters_.push_back({p, nullptr, 1});
  }
  // Parameters must be in place first, since each sampler resolves its texture by name here. A
  // sampler's position in this list is its texture stage from now on.
  for (const EffectSamplerDesc& s : desc.samplers) {
    Sampler sampler{s, FindParameter(s.texture.c_str()), SolidTexture(device_.Get(), s.unset)};
    if (!sampler.unset) return kOutOfVideoMemory;
    samplers_.push_back(std::move(sampler));
  }

  // One program per pair of code blocks, however many passes use it.
  std::map<std::pair<std::string, std::string>, int> programIndex;
  // Errors gather over all programs before Build fails, so one run reports every pair that does
  // not compile.
  std::string log;
  for (const EffectTechniqueDesc& t : desc.techniques) {
    Technique technique{t.name, {}};
    for (const EffectPassDesc& p : t.passes) {
      Pass pass{p.name, p.states, -1};
      if (!p.fragment.empty()) {
        const auto key = std::make_pair(p.vertex, p.fragment);
        if (auto it = programIndex.find(key); it != programIndex.end()) {
          pass.program = it->second;
        } else {
          const EffectCodeDesc* vertex =
              p.vertex.empty() ? nullptr : FindCode(desc, p.vertex, EffectCodeDesc::Stage::Vertex);
          const EffectCodeDesc* fragment =
              FindCode(desc, p.fragment, EffectCodeDesc::Stage::Fragment);
          const std::string vertexSource =
              vertex ? EffectStageSource(desc, *vertex, false) : std::string();
          const std::string fragmentSource = EffectStageSource(desc, *fragment, !vertex);
          Program program;
          std::string programErrors;
          if (Failed(ShaderProgram::Create(device_.Get(), name_, vertexSource, fragmentSource,
                                           program.program.Put(), &programErrors))) {
            log += EffectCompileErrors(name_, programErrors);
          } else {
            program.program->SetFillCost(fragment->cost);
            // Handles run parallel to parameters_, so a texture takes a -1 to keep the indexes
            // aligned; it reaches the shader through its sampler.
            for (const Parameter& param : parameters_)
              program.parameterHandles.push_back(
                  param.desc.type == EffectParamType::Texture
                      ? -1
                      : program.program->UniformHandle(param.desc.name));
            // Versions start at 1, so a 0 here makes the first pass send every parameter that has
            // a handle.
            program.sent.assign(parameters_.size(), 0);
            for (size_t stage = 0; stage < samplers_.size(); ++stage) {
              // A sampler uniform holds the number of its texture unit: the third sampler reads
              // unit 2. The order is fixed, so setting it once is enough.
              const int32_t unit = int32_t(stage);
              program.program->SetInts(program.program->UniformHandle(samplers_[stage].desc.name),
                                       &unit, 1);
            }
          }
          // A failed program takes a slot too, so a later pass with the same pair finds it and
          // does not log the same errors again.
          pass.program = int(programs_.size());
          programIndex.emplace(key, pass.program);
          programs_.push_back(std::move(program));
        }
      }
      technique.passes.push_back(std::move(pass));
    }
    techniques_.push_back(std::move(technique));
  }
  if (!log.empty()) {
    if (errors) *errors = log;
    return kFail;
  }
  return kOk;
}

// ---- techniques ----

HResult Effect::SetTechnique(EffectHandle technique) {
  if (!technique) return kInvalidCall;
  for (size_t i = 0; i < techniques_.size(); ++i) {
    // A handle from GetTechnique matches by address; any other pointer is compared as text.
    if (techniques_[i].name.c_str() == technique || techniques_[i].name == technique) {
      // During an open Begin this leaves the running technique alone, as that one is held in
      // begunTechnique_; the choice counts from the next Begin.
      current_ = i;
      return kOk;
    }
  }
  return Miss("no technique \"" + std::string(technique) + "\"");
}

EffectHandle Effect::GetTechnique(uint32_t index) const {
  return index < techniques_.size() ? techniques_[index].name.c_str() : nullptr;
}

EffectHandle Effect::GetCurrentTechnique() const {
  return techniques_[current_].name.c_str();
}

// ---- drawing ----

HResult Effect::Begin(uint32_t* passes, uint32_t flags) {
  // Begins do not nest: a second one would overwrite the values that End has to restore.
  if (begun_) return kInvalidCall;
  const Technique& technique = techniques_[current_];
  saved_ = {};
  if (!(flags & EffectBegin::DoNotSaveState)) {
    // All passes are scanned up front, as any of them may run before End. A state that several
    // passes set is saved once.
    for (const Pass& pass : technique.passes) {
      for (const auto& entry : pass.states) {
        const RenderState state = entry.first;
        const bool known = std::any_of(saved_.renderStates.begin(), saved_.renderStates.end(),
                                       [&](const auto& s) { return s.first == state; });
        uint32_t old = 0;
        // A state that cannot be read is left out, so End does not touch it.
        if (!known && Succeeded(device_->GetRenderState(state, &old)))
          saved_.renderStates.emplace_back(state, old);
      }
    }
    for (uint32_t stage = 0; stage < samplers_.size(); ++stage) {
      Texture* texture = nullptr;
      // Textures are saved even under DoNotSaveSamplerState, which skips only the states read
      // below.
      if (Succeeded(device_->GetTexture(stage, &texture)))
        saved_.textures.emplace_back(stage, ComPtr<Texture>::Attach(texture));
      if (flags & EffectBegin::DoNotSaveSamplerState) continue;
      for (const auto& [state, value] : samplers_[stage].desc.states) {
        uint32_t old = 0;
        if (Succeeded(device_->GetSamplerState(stage, state, &old)))
          saved_.samplerStates.emplace_back(stage, state, old);
      }
    }
    // The optional tells "not saved" from a saved null, which End must set again to return to the
    // fixed-function pipeline.
    if (!(flags & EffectBegin::DoNotSaveShaderState))
      saved_.program = ComPtr<ShaderProgram>::Copy(device_->GetShaderProgram());
  }
  begun_ = true;
  begunTechnique_ = current_;
  activePass_ = -1;
  if (passes) *passes = uint32_t(technique.passes.size());
  return kOk;
}

HResult Effect::BeginPass(uint32_t index) {
  const Technique& technique = techniques_[begunTechnique_];
  // Passes do not overlap: the previous one needs its EndPass first. They may run in any order, or
  // be skipped or repeated.
  if (!begun_ || activePass_ >= 0 || index >= technique.passes.size()) return kInvalidCall;
  const Pass& pass = technique.passes[index];
  Program* program = pass.program >= 0 ? &programs_[size_t(pass.program)] : nullptr;
  // A pass without a program sets null, so the program of the pass before it does not stay on.
  device_->SetShaderProgram(program ? program->program.Get() : nullptr);
  for (const auto& [state, value] : pass.states)
    device_->SetRenderState(state, value);
  // Every sampler is applied in every pass, whether or not the pass's program reads it.
  for (uint32_t stage = 0; stage < samplers_.size(); ++stage)
    for (const auto& [state, value] : samplers_[stage].desc.states)
      device_->SetSamplerState(stage, state, value);
  SendTextures();
  if (program) SendValues(*program);
  device_->SetTechniqueLabel(technique.name);
  activePass_ = int(index);
  return kOk;
}

// Render and sampler states are not sent again, so changes the caller made to them since BeginPass
// stay in force.
HResult Effect::CommitChanges() {
  if (activePass_ < 0) return kInvalidCall;
  SendTextures();
  const Pass& pass = techniques_[begunTechnique_].passes[size_t(activePass_)];
  if (pass.program >= 0) SendValues(programs_[size_t(pass.program)]);
  return kOk;
}

// Puts nothing back but the label; program, states and textures stay on the device until the next
// BeginPass or End.
HResult Effect::EndPass() {
  if (activePass_ < 0) return kInvalidCall;
  activePass_ = -1;
  device_->SetTechniqueLabel({});
  return kOk;
}

HResult Effect::End() {
  if (!begun_) return kInvalidCall;
  // Closing an open pass first keeps its label from outliving the technique.
  if (activePass_ >= 0) EndPass();
  for (const auto& [state, value] : saved_.renderStates)
    device_->SetRenderState(state, value);
  for (const auto& [stage, state, value] : saved_.samplerStates)
    device_->SetSamplerState(stage, state, value);
  for (const auto& [stage, texture] : saved_.textures)
    device_->SetTexture(stage, texture.Get());
  if (saved_.program) device_->SetShaderProgram(saved_.program->Get());
  // Drops the references that kept the saved textures and program alive since Begin.
  saved_ = {};
  begun_ = false;
  return kOk;
}

// Binds without a version check, unlike SendValues, because a stage belongs to the device and
// others may have bound something there since.
void Effect::SendTextures() {
  for (uint32_t stage = 0; stage < samplers_.size(); ++stage) {
    const Sampler& s = samplers_[stage];
    if (s.parameter < 0) {
      // A sampler of no parameter reads what the caller binds at its stage, as D3DX leaves it.
      ComPtr<Texture> bound;
      if (Succeeded(device_->GetTexture(stage, bound.Put())) && !bound)
        device_->SetTexture(stage, s.unset.Get());
      continue;
    }
    Texture* texture = parameters_[size_t(s.parameter)].texture.Get();
    device_->SetTexture(stage, texture ? texture : s.unset.Get());
  }
}

// Three setter calls between two passes raise a version from 1 to 4 but cost one upload, after
// which sent holds 4. The record is kept per program because uniforms belong to a program, so each
// one catches up when its own pass runs.
void Effect::SendValues(Program& program) {
  for (size_t i = 0; i < parameters_.size(); ++i) {
    const Parameter& p = parameters_[i];
    const int handle = program.parameterHandles[i];
    if (handle < 0 || program.sent[i] == p.version) continue;
    // The whole parameter is sent, even when a setter changed only its first component.
    program.program->SetFloats(handle, p.desc.values.data(), uint32_t(p.desc.values.size()));
    program.sent[i] = p.version;
  }
}

// ---- parameters ----

int Effect::FindParameter(EffectHandle name) const {
  // Null and unknown names both give -1, and no miss is recorded here, which lets the const
  // getters ask freely. The map's transparent comparison takes the string_view without building a
  // std::string.
  if (!name) return -1;
  const auto it = parameterIndex_.find(std::string_view(name));
  return it == parameterIndex_.end() ? -1 : it->second;
}

Effect::Parameter* Effect::FloatParameter(EffectHandle name) {
  const int i = FindParameter(name);
  if (i < 0) {
    // A null name fails without a miss, as there is no text to record.
    if (name) Miss("no parameter \"" + std::string(name) + "\"");
    return nullptr;
  }
  if (parameters_[size_t(i)].desc.type == EffectParamType::Texture) {
    Miss("\"" + std::string(name) + "\" as a texture, not values");
    return nullptr;
  }
  return &parameters_[size_t(i)];
}

// Every call is counted but its text is kept once: ten sets of one unknown name count ten, store
// one entry and call the listener once.
HResult Effect::Miss(std::string miss) {
  refusal_detail::Count();
  if (std::find(misses_.begin(), misses_.end(), miss) == misses_.end()) {
    misses_.push_back(std::move(miss));
    if (missListener_) missListener_(*this, misses_.back());
  }
  return kInvalidCall;
}

EffectHandle Effect::GetParameterByName(EffectHandle parent, const char* name) const {
  if (parent) return nullptr;  // no structures or annotations
  const int i = FindParameter(name);
  // Asking by the second name returns the pointer to the first, so both names yield one handle.
  return i < 0 ? nullptr : parameters_[size_t(i)].desc.name.c_str();
}

HResult Effect::SetLeading(EffectHandle parameter, const float* values, uint32_t count) {
  Parameter* p = FloatParameter(parameter);
  if (!p || !values) return kInvalidCall;
  // Surplus values are dropped and missing ones keep their old content: SetFloat on a Float4
  // changes only its first component, and SetVector on a Float2 uses x and y.
  std::copy_n(values, std::min<size_t>(count, p->desc.values.size()), p->desc.values.begin());
  // Rises even when the new values equal the old, so the next SendValues uploads them again.
  ++p->version;
  return kOk;
}

HResult Effect::SetTexture(EffectHandle parameter, Texture* texture) {
  if (!parameter) return kInvalidCall;
  const int i = FindParameter(parameter);
  if (i < 0) return Miss("no parameter \"" + std::string(parameter) + "\"");
  if (parameters_[size_t(i)].desc.type != EffectParamType::Texture)
    return Miss("\"" + std::string(parameter) + "\" as values, not a texture");
  // The effect holds its own reference. No version is raised, since SendTextures binds every time.
  parameters_[size_t(i)].texture = ComPtr<Texture>::Copy(texture);
  return kOk;
}

HResult Effect::SetFloat(EffectHandle parameter, float value) {
  return SetLeading(parameter, &value, 1);
}

HResult Effect::SetFloatArray(EffectHandle parameter, const float* values, uint32_t count) {
  return SetLeading(parameter, values, count);
}

HResult Effect::SetVector(EffectHandle parameter, const D3DXVECTOR4* vector) {
  if (!vector) return kInvalidCall;
  const float values[4] = {vector->x, vector->y, vector->z, vector->w};
  return SetLeading(parameter, values, 4);
}

// Values are stored row by row: index 6 is row 1, column 2. GetMatrix reads the same layout.
HResult Effect::SetMatrix(EffectHandle parameter, const D3DXMATRIX* matrix) {
  if (!matrix) return kInvalidCall;
  float values[16];
  for (int i = 0; i < 16; ++i)
    values[i] = (*matrix)(i / 4, i % 4);
  return SetLeading(parameter, values, 16);
}

HResult Effect::SetInt(EffectHandle parameter, int32_t value) {
  // A float holds whole numbers exactly up to 16777216 in magnitude; beyond that the value may be
  // rounded.
  const float f = float(value);
  return SetLeading(parameter, &f, 1);
}

HResult Effect::SetBool(EffectHandle parameter, bool value) {
  const float f = value ? 1.0f : 0.0f;
  return SetLeading(parameter, &f, 1);
}

// Getters record no miss. Asking for 8 values of a Float4 writes 4 and leaves the rest of the
// buffer as it was.
HResult Effect::GetFloatArray(EffectHandle parameter, float* values, uint32_t count) const {
  const int i = FindParameter(parameter);
  if (i < 0 || !values) return kInvalidCall;
  const EffectParamDesc& desc = parameters_[size_t(i)].desc;
  if (desc.type == EffectParamType::Texture) return kInvalidCall;
  std::copy_n(desc.values.begin(), std::min<size_t>(count, desc.values.size()), values);
  return kOk;
}

HResult Effect::GetMatrix(EffectHandle parameter, D3DXMATRIX* matrix) const {
  const int i = FindParameter(parameter);
  if (i < 0 || !matrix || parameters_[size_t(i)].desc.type != EffectParamType::Float4x4)
    return kInvalidCall;
  // For an array of matrices this reads the first element.
  const std::vector<float>& values = parameters_[size_t(i)].desc.values;
  for (int k = 0; k < 16; ++k)
    (*matrix)(k / 4, k % 4) = values[size_t(k)];
  return kOk;
}

HResult Effect::GetTexture(EffectHandle parameter, Texture** texture) const {
  const int i = FindParameter(parameter);
  if (!texture) return kInvalidCall;
  *texture = nullptr;
  if (i < 0 || parameters_[size_t(i)].desc.type != EffectParamType::Texture) return kInvalidCall;
  *texture = ComPtr<Texture>::Copy(parameters_[size_t(i)].texture.Get()).Detach();
  return kOk;
}

// ---- linked programs ----

void Effect::DropPrograms() {
  for (Program& program : programs_)
    if (program.program) program.program->DropLinked();
}

void Effect::LinkPrograms() {
  // A program that fails here is tried again, and said, by the pass that draws with it.
  for (Program& program : programs_)
    if (program.program) (void)program.program->LinkAhead(nullptr);
}

// An effect without programs answers true, as all_of does on an empty range.
bool Effect::ProgramsLinked() const {
  return std::all_of(programs_.begin(), programs_.end(), [](const Program& program) {
    return !program.program || program.program->Linked();
  });
}

// ---- device loss ----

HResult Effect::OnLostDevice() {
  // End also empties saved_, whose references would otherwise be held across the reset.
  if (begun_) End();
  return kOk;
}

HResult Effect::OnResetDevice() {
  // No version is ever 0, so this forces a resend; the values themselves stay in parameters_.
  for (Program& program : programs_)
    std::fill(program.sent.begin(), program.sent.end(), 0);
  return kOk;
}

}  // namespace gfx

// The text is bounded by size and needs no terminating null.
gfx::HResult D3DXCreateEffect(gfx::Device* device, const void* data, uint32_t size,
                              std::string_view name, gfx::Effect** out, std::string* errors) {
  if (!out) return gfx::kInvalidCall;
  *out = nullptr;
  if (!data || size == 0) return gfx::kInvalidCall;
  return gfx::Effect::Create(device, name, {static_cast<const char*>(data), size}, out, errors);
}
