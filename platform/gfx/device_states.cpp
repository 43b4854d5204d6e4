// The state setters and getters of the device: values are stored as given and read back
// unchanged; what the fixed-function uniforms depend on bumps its serial.
#include <string>

#include "platform/gfx/device.h"
#include "platform/gfx/shader_program.h"

namespace gfx {

namespace {

// Shared by SetStreamSource and GetStreamSource, since the device holds one buffer, offset and
// stride rather than an array of them.
constexpr char kOnlyStream0[] = "only stream 0 exists";

// Called, like NoStage and NoLight, from inside the lambdas handed to Refuse, so an accepted call
// builds no string.
std::string UnknownState(uint32_t index) {
  return "state " + std::to_string(index) + " is not known";
}
// Serves the sampler calls too: samplers share the kMaxTextureStages limit, so a bad sampler index
// is worded as a stage.
std::string NoStage(uint32_t stage) {
  return "stage " + std::to_string(stage) + " does not exist (there are " +
         std::to_string(kMaxTextureStages) + ")";
}
std::string NoLight(uint32_t index) {
  return "light " + std::to_string(index) + " does not exist (there are " +
         std::to_string(kMaxLights) + ")";
}

}  // namespace

HResult Device::SetRenderState(RenderState state, uint32_t value, CallSite site) {
  const uint32_t index = static_cast<uint32_t>(state);
  // The enum may carry any number the caller cast to it, so the range is checked before it indexes
  // the array. The value itself is stored unchecked.
  if (index >= kRenderStateCount)
    return Refuse(kInvalidCall, site, "SetRenderState", [&] { return UnknownState(index); });
  state_.renderStates[index] = value;
  // Ambient counts as a light input, so it moves the same serial as SetLight and SetMaterial. No
  // comparison with the old value is made: setting the same ambient twice moves the serial twice.
  if (state == RenderState::Ambient) ++serials_.light;
  return kOk;
}

HResult Device::GetRenderState(RenderState state, uint32_t* value, CallSite site) const {
  const uint32_t index = static_cast<uint32_t>(state);
  // A refused getter returns before the write, so the caller's variable keeps what it held.
  if (!value) return Refuse(kInvalidCall, site, "GetRenderState", kNoPlace);
  if (index >= kRenderStateCount)
    return Refuse(kInvalidCall, site, "GetRenderState", [&] { return UnknownState(index); });
  *value = state_.renderStates[index];
  return kOk;
}

HResult Device::SetTextureStageState(uint32_t stage, TextureStageState type, uint32_t value,
                                     CallSite site) {
  const uint32_t index = static_cast<uint32_t>(type);
  // The stage is checked before the state, so when both are out of range the message names the
  // stage.
  if (stage >= kMaxTextureStages)
    return Refuse(kInvalidCall, site, "SetTextureStageState", [&] { return NoStage(stage); });
  if (index >= kStageStateCount)
    return Refuse(kInvalidCall, site, "SetTextureStageState", [&] { return UnknownState(index); });
  state_.stageStates[stage][index] = value;
  // The range test relies on the enum order: a state declared between BumpEnvMat00 and
  // BumpEnvMat11 would move the serial as well. Other stage states are stored without touching it.
  if (type >= TextureStageState::BumpEnvMat00 && type <= TextureStageState::BumpEnvMat11)
    ++serials_.stage;
  return kOk;
}

HResult Device::GetTextureStageState(uint32_t stage, TextureStageState type, uint32_t* value,
                                     CallSite site) const {
  const uint32_t index = static_cast<uint32_t>(type);
  if (!value) return Refuse(kInvalidCall, site, "GetTextureStageState", kNoPlace);
  if (stage >= kMaxTextureStages)
    return Refuse(kInvalidCall, site, "GetTextureStageState", [&] { return NoStage(stage); });
  if (index >= kStageStateCount)
    return Refuse(kInvalidCall, site, "GetTextureStageState", [&] { return UnknownState(index); });
  *value = state_.stageStates[stage][index];
  return kOk;
}

HResult Device::SetSamplerState(uint32_t sampler, SamplerState type, uint32_t value,
                                CallSite site) {
  const uint32_t index = static_cast<uint32_t>(type);
  if (sampler >= kMaxTextureStages)
    return Refuse(kInvalidCall, site, "SetSamplerState", [&] { return NoStage(sampler); });
  if (index >= kSamplerStateCount)
    return Refuse(kInvalidCall, site, "SetSamplerState", [&] { return UnknownState(index); });
  // No serial moves here, so a sampler change can't be noticed through serials_.
  state_.samplerStates[sampler][index] = value;
  return kOk;
}

HResult Device::GetSamplerState(uint32_t sampler, SamplerState type, uint32_t* value,
                                CallSite site) const {
  const uint32_t index = static_cast<uint32_t>(type);
  if (!value) return Refuse(kInvalidCall, site, "GetSamplerState", kNoPlace);
  if (sampler >= kMaxTextureStages)
    return Refuse(kInvalidCall, site, "GetSamplerState", [&] { return NoStage(sampler); });
  if (index >= kSamplerStateCount)
    return Refuse(kInvalidCall, site, "GetSamplerState", [&] { return UnknownState(index); });
  *value = state_.samplerStates[sampler][index];
  return kOk;
}

namespace {

// The slot of a transform state, or null for one the device does not keep.
template <typename State>
auto* TransformSlot(State& s, TransformState t) {
  // State deduces to DeviceState in SetTransform and to const DeviceState in GetTransform, so one
  // switch yields a writable slot for the first and a read-only one for the second.
  switch (t) {
    case TransformState::World:
      return &s.world;
    case TransformState::View:
      return &s.view;
    case TransformState::Projection:
      return &s.projection;
    case TransformState::Texture0:
    case TransformState::Texture1:
    case TransformState::Texture2:
    case TransformState::Texture3:
      // The subtraction needs the four texture values to be consecutive: Texture2 minus Texture0
      // is 2, which picks texture[2].
      return &s.texture[uint32_t(t) - uint32_t(TransformState::Texture0)];
  }
  // Reached by values without a case above. The cast gives null the same pointer type as the other
  // returns, which a deduced return type requires.
  return static_cast<decltype(&s.world)>(nullptr);
}

}  // namespace

HResult Device::SetTransform(TransformState state, const D3DXMATRIX* matrix, CallSite site) {
  // The slot may be null at this point; it is written only after both checks below have passed.
  D3DXMATRIX* slot = TransformSlot(state_, state);
  if (!matrix) return Refuse(kInvalidCall, site, "SetTransform", "no matrix");
  if (!slot) {
    return Refuse(kInvalidCall, site, "SetTransform",
                  [&] { return "transform " + std::to_string(uint32_t(state)) + " is not kept"; });
  }
  *slot = *matrix;
  // Texture matrices count as stage inputs. World, view and projection take the other branch, as
  // states without a slot have already been refused. Setting the view therefore moves two serials,
  // transform and light, while setting the world moves one.
  if (state >= TransformState::Texture0 && state <= TransformState::Texture3) {
    ++serials_.stage;
  } else {
    ++serials_.transform;
    if (state == TransformState::View) ++serials_.light;  // lights turn with the view
  }
  return kOk;
}

HResult Device::GetTransform(TransformState state, D3DXMATRIX* matrix, CallSite site) const {
  const D3DXMATRIX* slot = TransformSlot(state_, state);
  if (!matrix) return Refuse(kInvalidCall, site, "GetTransform", kNoPlace);
  if (!slot) {
    return Refuse(kInvalidCall, site, "GetTransform",
                  [&] { return "transform " + std::to_string(uint32_t(state)) + " is not kept"; });
  }
  *matrix = *slot;
  return kOk;
}

HResult Device::SetViewport(const Viewport* viewport, CallSite site) {
  if (!viewport) return Refuse(kInvalidCall, site, "SetViewport", "no viewport");
  // One zero side is enough to refuse, so 640 x 0 fails and the previous viewport stays in force.
  // The other fields are stored as given.
  if (viewport->width == 0 || viewport->height == 0) {
    return Refuse(kInvalidCall, site, "SetViewport", [&] {
      return "an empty viewport of " + std::to_string(viewport->width) + " x " +
             std::to_string(viewport->height);
    });
  }
  state_.viewport = *viewport;
  ++serials_.viewport;
  return kOk;
}

HResult Device::GetViewport(Viewport* viewport, CallSite site) const {
  if (!viewport) return Refuse(kInvalidCall, site, "GetViewport", kNoPlace);
  *viewport = state_.viewport;
  return kOk;
}

HResult Device::SetLight(uint32_t index, const Light* light, CallSite site) {
  if (!light) return Refuse(kInvalidCall, site, "SetLight", "no light");
  if (index >= kMaxLights)
    return Refuse(kInvalidCall, site, "SetLight", [&] { return NoLight(index); });
  // Stored whether or not the light is enabled, so a light can be set up first and switched on
  // later with LightEnable.
  state_.lights[index] = *light;
  ++serials_.light;
  return kOk;
}

HResult Device::GetLight(uint32_t index, Light* light, CallSite site) const {
  if (!light) return Refuse(kInvalidCall, site, "GetLight", kNoPlace);
  if (index >= kMaxLights)
    return Refuse(kInvalidCall, site, "GetLight", [&] { return NoLight(index); });
  *light = state_.lights[index];
  return kOk;
}

HResult Device::LightEnable(uint32_t index, bool enable, CallSite site) {
  if (index >= kMaxLights)
    return Refuse(kInvalidCall, site, "LightEnable", [&] { return NoLight(index); });
  // Switching a light off leaves its values in lights[index], so enabling it again brings the same
  // light back.
  state_.lightEnabled[index] = enable;
  ++serials_.light;
  return kOk;
}

HResult Device::GetLightEnable(uint32_t index, bool* enable, CallSite site) const {
  if (!enable) return Refuse(kInvalidCall, site, "GetLightEnable", kNoPlace);
  if (index >= kMaxLights)
    return Refuse(kInvalidCall, site, "GetLightEnable", [&] { return NoLight(index); });
  *enable = state_.lightEnabled[index];
  return kOk;
}

HResult Device::SetMaterial(const Material* material, CallSite site) {
  if (!material) return Refuse(kInvalidCall, site, "SetMaterial", "no material");
  state_.material = *material;
  // The material shares the light serial; whoever watches that serial can't tell a material change
  // from a light change.
  ++serials_.light;
  return kOk;
}

HResult Device::GetMaterial(Material* material, CallSite site) const {
  if (!material) return Refuse(kInvalidCall, site, "GetMaterial", kNoPlace);
  *material = state_.material;
  return kOk;
}

HResult Device::SetTexture(uint32_t stage, Texture* texture, CallSite site) {
  if (stage >= kMaxTextureStages)
    return Refuse(kInvalidCall, site, "SetTexture", [&] { return NoStage(stage); });
  // The ComPtr holds the texture while it is bound, and assigning a new one lets go of the one
  // bound before.
  textures_[stage] = ComPtr<Texture>::Copy(texture);
  return kOk;
}

HResult Device::GetTexture(uint32_t stage, Texture** texture, CallSite site) const {
  if (!texture) return Refuse(kInvalidCall, site, "GetTexture", kNoPlace);
  if (stage >= kMaxTextureStages)
    return Refuse(kInvalidCall, site, "GetTexture", [&] { return NoStage(stage); });
  *texture = ComPtr<Texture>(textures_[stage]).Detach();
  return kOk;
}

HResult Device::SetFVF(uint32_t fvf) {
  // Stored without a check, which is why this setter takes no CallSite: it has nothing to refuse.
  state_.fvf = fvf;
  return kOk;
}

HResult Device::GetFVF(uint32_t* fvf, CallSite site) const {
  if (!fvf) return Refuse(kInvalidCall, site, "GetFVF", kNoPlace);
  *fvf = state_.fvf;
  return kOk;
}

HResult Device::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset,
                                uint32_t stride, CallSite site) {
  // Checked before anything is assigned, so a refused call leaves buffer, offset and stride as the
  // matching set they were.
  if (stream != 0) return Refuse(kInvalidCall, site, "SetStreamSource", kOnlyStream0);
  stream_ = ComPtr<VertexBuffer>::Copy(buffer);
  streamOffset_ = offset;
  streamStride_ = stride;
  return kOk;
}

HResult Device::GetStreamSource(uint32_t stream, VertexBuffer** buffer, uint32_t* offset,
                                uint32_t* stride, CallSite site) const {
  // All three outputs are required, and they are checked together so that none is written when one
  // is missing.
  if (!buffer || !offset || !stride) return Refuse(kInvalidCall, site, "GetStreamSource", kNoPlace);
  if (stream != 0) return Refuse(kInvalidCall, site, "GetStreamSource", kOnlyStream0);
  *buffer = ComPtr<VertexBuffer>(stream_).Detach();
  *offset = streamOffset_;
  *stride = streamStride_;
  return kOk;
}

HResult Device::SetIndices(IndexBuffer* indices) {
  // Like SetFVF, this can't fail. The getter below hands out a counted reference in the same way
  // as GetTexture.
  indices_ = ComPtr<IndexBuffer>::Copy(indices);
  return kOk;
}

HResult Device::GetIndices(IndexBuffer** indices, CallSite site) const {
  if (!indices) return Refuse(kInvalidCall, site, "GetIndices", kNoPlace);
  *indices = ComPtr<IndexBuffer>(indices_).Detach();
  return kOk;
}

// The parameter type admits nothing but nullptr, so the call can only select the fixed vertex
// stage. It leaves program_ bound.
HResult Device::SetVertexShader(std::nullptr_t) {
  fixedVertexStage_ = true;
  return kOk;
}

HResult Device::SetShaderProgram(ShaderProgram* program) {
  program_ = ComPtr<ShaderProgram>::Copy(program);
  // The later call wins: binding a program cancels an earlier SetVertexShader(nullptr). To have
  // both a program and the fixed vertex stage, bind the program first and then call
  // SetVertexShader(nullptr).
  fixedVertexStage_ = false;
  return kOk;
}

}  // namespace gfx
