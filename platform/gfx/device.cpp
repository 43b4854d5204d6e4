/*
 * Runs a Direct3D 9 style device on an OpenGL 3.3 core context: creation, loss and reset,
 * presenting, clears, targets, new objects and the frame log. The back buffer lives either in the
 * window's framebuffer or in a renderbuffer; the place is chosen after each Present, and needing
 * depth moves it offscreen in mid-frame. A full colour clear of it is only noted, and carried out
 * when the contents are needed. GL calls depend on the context being current on the calling
 * thread, and code that binds framebuffers past the GlCache invalidates the cache afterwards.
 */
#include "platform/gfx/device.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdio>
#include <string>

#include "platform/gfx/ff_shader.h"
#include "platform/gfx/fixed_function.h"
#include "platform/gfx/frame_draw_budget.h"
#include "platform/gfx/gl_cache.h"
#include "platform/gfx/shader_program.h"

namespace gfx {

namespace {

// A GL context is current per thread, so the note of whose it is must be per thread too.
thread_local const Device* currentDevice = nullptr;
// The devices made so far (Device::Number).
std::atomic<uint64_t> madeDevices{0};

// The largest vertex or index buffer the device makes.
constexpr uint32_t kMaxBufferBytes = 1u << 30;

std::string BadLength(uint32_t length) {
  return "a length of " + std::to_string(length) + " bytes is outside 1 to " +
         std::to_string(kMaxBufferBytes);
}

// SDL reads these attributes when a window or context is created and keeps them until changed, so
// each creation path sets them anew beforehand.
void RequestCoreContext() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

}  // namespace

// ---- creation and lifetime ----

void Device::PrepareWindowAttributes() {
  // Has to run before the window is created, since SDL picks the window's pixel format from these
  // attributes.
  RequestCoreContext();
  // The player's back buffer has no alpha; a window with alpha could show through on screen.
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
}

// The device owns the context made here, but the window stays the caller's, also on failure.
HResult Device::CreateOnWindow(SDL_Window* window, const PresentParameters& params, Device** out) {
  if (!out) return kInvalidCall;
  *out = nullptr;
  if (!window) return kInvalidCall;
  RequestCoreContext();
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    SDL_Log("cannot create an OpenGL 3.3 core context: %s", SDL_GetError());
    return kNotAvailable;
  }
  auto* device = new Device;
  // Initialise stores the context before it can fail, so the destructor finds it and deletes it.
  const HResult hr = device->Initialise(window, context, true, params);
  if (Failed(hr)) {
    device->Release();
    return hr;
  }
  // Before the first frame, where the viewer waits for the show anyway.
  device->MakeBackBufferMovesReady();
  *out = device;
  return kOk;
}

// Draws with a context the caller made and keeps: the destructor does not delete it.
HResult Device::CreateOnContext(SDL_Window* window, SDL_GLContext context,
                                const PresentParameters& params, Device** out) {
  if (!out) return kInvalidCall;
  *out = nullptr;
  if (!window || !context) return kInvalidCall;
  auto* device = new Device;
  const HResult hr = device->Initialise(window, context, false, params);
  if (Failed(hr)) {
    device->Release();
    return hr;
  }
  *out = device;
  return kOk;
}

HResult Device::CreateHeadless(uint32_t width, uint32_t height, Device** out,
                               Format backBufferFormat) {
  if (!out) return kInvalidCall;
  *out = nullptr;
  if (width == 0 || height == 0) return kInvalidCall;
  // Runs for the first headless device only. Where SDL video is already up, both steps are skipped
  // and its driver is kept.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    // The environment's SDL_VIDEODRIVER still wins, e.g. to watch the tests on a display.
    // Video stays up for the rest of the process: starting it again for every device would
    // reload the GL driver each time.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      SDL_Log("cannot start SDL video: %s", SDL_GetError());
      return kNotAvailable;
    }
    // Likewise the GL library: SDL unloads it with the last GL window otherwise.
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
      SDL_Log("cannot load the GL library: %s", SDL_GetError());
      return kNotAvailable;
    }
  }
  RequestCoreContext();
  // The hidden window holds the back buffer itself, alpha included when the format has it.
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, backBufferFormat == Format::A8R8G8B8 ? 8 : 0);
  SDL_Window* window =
      SDL_CreateWindow("gfx", 0, 0, int(width), int(height), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) {
    SDL_Log("cannot create a headless window: %s", SDL_GetError());
    return kNotAvailable;
  }
  PresentParameters params;
  params.backBufferWidth = width;
  params.backBufferHeight = height;
  params.backBufferFormat = backBufferFormat;
  params.presentationInterval = 0;
  Device* device = nullptr;
  const HResult hr = CreateOnWindow(window, params, &device);
  if (Failed(hr)) {
    // The device did not take the window over, so it is destroyed here; ownsWindow_ is set only on
    // success, which keeps it from being destroyed twice.
    SDL_DestroyWindow(window);
    return hr;
  }
  device->ownsWindow_ = true;
  *out = device;
  return kOk;
}

// The counter is raised before it is read, so the first device is number 1.
Device::Device() : number_(++madeDevices) {}

HResult Device::Initialise(SDL_Window* window, SDL_GLContext context, bool ownsContext,
                           const PresentParameters& params) {
  window_ = window;
  context_ = context;
  ownsContext_ = ownsContext;
  // Forces MakeCurrent below to bind. A device destroyed on another thread clears that thread's
  // note only, and this one may have been given the same address.
  currentDevice = nullptr;
  MakeCurrent();
  // Entry points are looked up in the current context, hence after MakeCurrent.
  if (!gl_.Load()) {
    SDL_Log("the OpenGL context lacks entry points of version 3.3");
    return kNotAvailable;
  }
  GLint major = 0, minor = 0;
  gl_.GetIntegerv(GL_MAJOR_VERSION, &major);
  gl_.GetIntegerv(GL_MINOR_VERSION, &minor);
  // Version 3.3 counts as 33 and 4.6 as 46, so 3.2 with its 32 is refused.
  if (major * 10 + minor < 33) {
    SDL_Log("OpenGL 3.3 is needed, the context offers %d.%d", major, minor);
    return kNotAvailable;
  }
  // Rows are packed without padding. GL's default of 4 would expect a row of 3 bytes to take 4.
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
  // SDL's offscreen driver keeps the surface it made with the window at that size, whatever
  // size the window takes later. A context's first viewport is its surface's size.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::string_view(driver) == "offscreen") {
    GLint viewport[4] = {};
    gl_.GetIntegerv(GL_VIEWPORT, viewport);
    // A foreign context may have changed its viewport already, so its surface size is unknown.
    // {-1, -1} matches no drawable size, and ChooseBackBufferPlace then keeps the back buffer
    // offscreen.
    fixedSurface_ =
        ownsContext ? std::array<int, 2>{viewport[2], viewport[3]} : std::array<int, 2>{-1, -1};
  }
  // What the window's own framebuffer offers for the back buffer (-1: none to draw into).
  gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE ||
      SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &windowAlphaBits_) != 0)
    windowAlphaBits_ = -1;
  // Drains errors left by the probes above, so that later error checks do not see them.
  while (gl_.GetError() != GL_NO_ERROR) {
  }
  // Must exist before CreateBackBuffer, which asks it for a framebuffer.
  cache_ = std::make_unique<GlCache>(gl_);
  fixedFunction_ = std::make_unique<FixedFunction>(*this);
  params_ = params;
  SDL_GL_SetSwapInterval(params.presentationInterval ? 1 : 0);
  const HResult hr = CreateBackBuffer();
  if (Failed(hr)) return hr;
  // Comes after CreateBackBuffer because it takes the viewport and the targets from the surfaces
  // made there.
  ResetStateToDefaults();
  return kOk;
}

Device::~Device() {
  if (context_) {
    // The device's own references go first, while the context is current and the cache can still
    // be told of deleted names.
    MakeCurrent();
    inFlight_.Forget(gl_);
    for (auto& t : textures_)
      t.Reset();
    stream_.Reset();
    indices_.Reset();
    renderTarget_.Reset();
    depthStencil_.Reset();
    backBuffer_.Reset();
    autoDepth_.Reset();
    program_.Reset();
    // Objects still held elsewhere outlive the device as empty shells.
    const std::vector<Resource*> alive(resources_.begin(), resources_.end());
    for (Resource* r : alive) {
      r->DropStorage();
      r->device_ = nullptr;
    }
    resources_.clear();
    fixedFunction_.reset();
    cache_.reset();
    // The context goes after the objects in it, and an owned window after the context made on it.
    if (ownsContext_) SDL_GL_DeleteContext(context_);
  }
  if (currentDevice == this) currentDevice = nullptr;
  if (ownsWindow_) SDL_DestroyWindow(window_);
}

void Device::MakeCurrent() const {
  // Relies on the note alone: a context made current on this thread by direct SDL calls goes
  // unnoticed here. Initialise clears the note for that reason.
  if (currentDevice == this) return;
  SDL_GL_MakeCurrent(window_, context_);
  currentDevice = this;
}

HResult Device::CreateBackBuffer() {
  // A clear noted for the old surface must not land on the new one.
  pendingBackBufferClear_.reset();
  uint32_t width = params_.backBufferWidth, height = params_.backBufferHeight;
  // A missing side is taken from the window by itself: 800 x 0 on a drawable of 1024 x 768 becomes
  // 800 x 768. At least 1 is used, as a drawable may report 0.
  if (width == 0 || height == 0) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    width = width ? width : uint32_t(std::max(w, 1));
    height = height ? height : uint32_t(std::max(h, 1));
  }
  params_.backBufferWidth = width;
  params_.backBufferHeight = height;
  // Whatever is not A8R8G8B8 is treated as the format without alpha.
  if (params_.backBufferFormat != Format::A8R8G8B8) params_.backBufferFormat = Format::X8R8G8B8;
  backBuffer_ = ComPtr<Surface>::Attach(
      new Surface(this, Surface::Kind::BackBuffer, width, height, params_.backBufferFormat));
  autoDepth_.Reset();
  if (params_.enableAutoDepthStencil)
    autoDepth_ = ComPtr<Surface>::Attach(
        new Surface(this, Surface::Kind::DepthStencil, width, height, Format::D24S8));
  // Asking now shows at once whether the driver accepts colour and depth together; 0 means it does
  // not. Present asks for the same pair.
  if (!cache_->Framebuffer(0, 0, backBuffer_->GlRenderbuffer(),
                           autoDepth_ ? autoDepth_->GlRenderbuffer() : 0))
    return kOutOfVideoMemory;
  depthOnBackBuffer_ = false;
  ChooseBackBufferPlace();
  return kOk;
}

// Blits one pixel each way, with the framebuffers and filters that MoveBackBufferOffscreen and
// Present use. What a driver prepares on the first such blit is then done before a frame needs it.
void Device::MakeBackBufferMovesReady() {
  MakeCurrent();
  const GLuint offscreen = cache_->Framebuffer(0, 0, backBuffer_->GlRenderbuffer(), 0);
  if (!offscreen) return;
  gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, offscreen);
  // The target's y runs from 1 to 0, upside down like the real moves.
  gl_.BlitFramebuffer(0, 0, 1, 1, 0, 1, 1, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  const GLuint presented = cache_->Framebuffer(0, 0, backBuffer_->GlRenderbuffer(),
                                               autoDepth_ ? autoDepth_->GlRenderbuffer() : 0);
  if (presented) {
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, presented);
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl_.BlitFramebuffer(0, 0, 1, 1, 0, 1, 1, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  }
  cache_->Invalidate();
  // A blit the driver refused is no error of the calls after it.
  while (gl_.GetError() != GL_NO_ERROR) {
  }
}

void Device::ChooseBackBufferPlace() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  // Drawing in the window spares Present its copy, but the window must hold exactly what the back
  // buffer would: the same size, and 8 bits of alpha where the format has alpha. A back buffer of
  // 800 x 600 in a window of 1024 x 768 stays offscreen and is scaled by Present.
  const bool fits = windowAlphaBits_ >= 0 && backBuffer_ && uint32_t(w) == backBuffer_->Width() &&
                    uint32_t(h) == backBuffer_->Height() &&
                    (!fixedSurface_ || *fixedSurface_ == std::array<int, 2>{w, h}) &&
                    (params_.backBufferFormat != Format::A8R8G8B8 || windowAlphaBits_ >= 8);
  // A frame that needed depth on the back buffer is likely followed by one that does too.
  backBufferInWindow_ = fits && !depthOnBackBuffer_;
  // Forgotten again, so after one frame that needs no depth the window is used once more.
  depthOnBackBuffer_ = false;
}

// Carries what the frame has drawn so far into the renderbuffer, where a depth surface can be
// attached beside it. It runs in mid-frame, so without the copy the earlier drawing would be
// missing.
void Device::MoveBackBufferOffscreen() {
  backBufferInWindow_ = false;
  const GLuint fbo = cache_->Framebuffer(0, 0, backBuffer_->GlRenderbuffer(), 0);
  if (!fbo) return;
  const GLint w = GLint(backBuffer_->Width()), h = GLint(backBuffer_->Height());
  gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
  // The window's first row is its bottom; the back buffer holds its top row first.
  gl_.BlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  cache_->Invalidate();
}

void Device::ResetStateToDefaults() {
  state_ = DeviceState::Defaults();
  // Depth testing starts on only when there is an automatic depth surface to test against.
  state_.renderStates[uint32_t(RenderState::ZEnable)] = autoDepth_ ? ZBuffer::True : ZBuffer::False;
  state_.viewport = {0, 0, backBuffer_->Width(), backBuffer_->Height(), 0.0f, 1.0f};
  for (auto& t : textures_)
    t.Reset();
  stream_.Reset();
  streamOffset_ = streamStride_ = 0;
  indices_.Reset();
  program_.Reset();
  technique_.clear();
  renderTarget_ = backBuffer_;
  depthStencil_ = autoDepth_;
  // The state was replaced as a whole, so each serial moves on; whoever compares a remembered
  // serial sees the change.
  ++serials_.transform, ++serials_.viewport, ++serials_.stage, ++serials_.light;
}

// ---- loss and reset ----

HResult Device::TestCooperativeLevel() const {
  switch (status_) {
    case Status::Lost:
      return kDeviceLost;
    case Status::NotReset:
      return kDeviceNotReset;
    default:
      return kOk;
  }
}

size_t Device::UnwrittenTargetBytes() const {
  size_t bytes = 0;
  for (const Resource* resource : resources_)
    if (const auto* texture = dynamic_cast<const Texture*>(resource))
      bytes += texture->UnwrittenTargetBytes();
  return bytes;
}

// The device lets go of its bindings first, then the Default pool loses its storage. Resources in
// other pools are unbound but keep theirs.
void Device::DropDefaultPool() {
  MakeCurrent();
  for (auto& t : textures_)
    t.Reset();
  stream_.Reset();
  indices_.Reset();
  renderTarget_.Reset();
  depthStencil_.Reset();
  const std::vector<Resource*> alive(resources_.begin(), resources_.end());
  for (Resource* r : alive)
    if (r->GetPool() == Pool::Default) r->DropStorage();
}

void Device::SimulateLoss() {
  // Both notes speak of contents that a loss destroys.
  lastClear_.reset();
  pendingBackBufferClear_.reset();
  // A second loss before a Reset changes nothing more and does not call the hooks again.
  if (status_ != Status::Operational) return;
  status_ = Status::Lost;
  inScene_ = false;
  // The hooks run before storage is dropped, so they can still use and release their objects. They
  // are walked in a copy, since a hook may add or remove hooks.
  for (const Hooks& h : std::vector<Hooks>(hooks_))
    if (h.onLost) h.onLost();
  DropDefaultPool();
}

void Device::EndSimulatedLoss() {
  // Only from here does Reset work again: the states go from Lost to NotReset to Operational.
  if (status_ == Status::Lost) status_ = Status::NotReset;
}

// Builds a new back buffer with the given parameters. If that fails the device stays NotReset, and
// Reset can be called again.
HResult Device::Reset(const PresentParameters& params) {
  if (status_ == Status::Lost) return kDeviceLost;
  // A working device goes through a full loss first, so its hooks and Default resources meet the
  // same steps as after a real one.
  if (status_ == Status::Operational) {
    SimulateLoss();
    EndSimulatedLoss();
  }
  MakeCurrent();
  summaries_.Clear();
  backBuffer_.Reset();
  autoDepth_.Reset();
  params_ = params;
  SDL_GL_SetSwapInterval(params.presentationInterval ? 1 : 0);
  const HResult hr = CreateBackBuffer();
  if (Failed(hr)) return hr;
  ResetStateToDefaults();
  cache_->Invalidate();
  // Set before the hooks run, since Clear and Present do nothing useful on a device that is not
  // Operational.
  status_ = Status::Operational;
  for (const Hooks& h : std::vector<Hooks>(hooks_))
    if (h.onReset) h.onReset();
  return kOk;
}

Device::HookId Device::AddLossHooks(std::function<void()> onLost, std::function<void()> onReset) {
  hooks_.push_back({nextHook_, std::move(onLost), std::move(onReset)});
  // Answers the id just stored and then moves on, so an id is not given twice.
  return nextHook_++;
}

void Device::RemoveLossHooks(HookId id) {
  std::erase_if(hooks_, [id](const Hooks& h) { return h.id == id; });
}

// ---- frames ----

HResult Device::BeginScene(CallSite site) {
  if (inScene_) return Refuse(kInvalidCall, site, "BeginScene", "a scene has begun already");
  inScene_ = true;
  return kOk;
}

HResult Device::EndScene(CallSite site) {
  if (!inScene_) return Refuse(kInvalidCall, site, "EndScene", "no scene has begun");
  inScene_ = false;
  return kOk;
}

HResult Device::Present(CallSite site) {
  // After a present the old contents no longer count, so the same Clear next frame must really
  // run.
  lastClear_.reset();
  if (status_ != Status::Operational) return kDeviceLost;
  if (inScene_) return Refuse(kInvalidCall, site, "Present", "the scene has not ended");
  MakeCurrent();
  // A noted clear that nothing has drawn over still has to reach the screen.
  FlushBackBufferClear();
  if (!backBufferInWindow_) {
    const GLuint fbo = cache_->Framebuffer(0, 0, backBuffer_->GlRenderbuffer(),
                                           autoDepth_ ? autoDepth_->GlRenderbuffer() : 0);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The scissor test would cut the blit as well.
    gl_.Disable(GL_SCISSOR_TEST);
    // The back buffer holds its top row first; the window's first row is its bottom.
    gl_.BlitFramebuffer(0, 0, GLint(backBuffer_->Width()), GLint(backBuffer_->Height()), 0, h, w, 0,
                        GL_COLOR_BUFFER_BIT, GL_LINEAR);
  }
  SDL_GL_SwapWindow(window_);
  ++presented_;
  // A buffer whose stamp is at least this was written after this present, that is, within the new
  // frame.
  frameStartStamp_ = BufferStorage::StampsGiven();
  cache_->Invalidate();
  // The contents have been shown, so the back buffer can change its place now without a copy.
  ChooseBackBufferPlace();
  lastLog_ = std::move(log_);
  // A vector that was moved from has no stated contents, so it is emptied explicitly.
  log_.clear();
  return kOk;
}

bool Device::BindTarget(bool needsDepth) {
  // False means that there is nothing to draw into: no target, a lost texture, or a surface
  // without storage. Clear then ends quietly.
  if (!renderTarget_) return false;
  const Surface* rt = renderTarget_.Get();
  const Texture* texture = rt->Container();
  if ((texture && (texture->IsLost() || !texture->GlName())) || (!texture && !rt->GlRenderbuffer()))
    return false;
  if (texture) texture->DefineUnwrittenLevels(Texture::Use::Read);
  GLuint depth = 0;
  if (depthStencil_ && depthStencil_->GlRenderbuffer()) depth = depthStencil_->GlRenderbuffer();
  // ClearTarget reads this to tell which way rows run, so it must match the framebuffer bound
  // here.
  targetInWindow_ = false;
  if (rt == backBuffer_.Get()) {
    // The window's framebuffer has no room for the depth surface.
    if (depth && needsDepth) {
      // Also noted when the back buffer is offscreen already, so that ChooseBackBufferPlace keeps
      // it there for the next frame.
      depthOnBackBuffer_ = true;
      if (backBufferInWindow_) MoveBackBufferOffscreen();
    }
    if (backBufferInWindow_) {
      targetInWindow_ = true;
      cache_->BindFramebuffer(0);
      return true;
    }
  }
  // Offscreen, the depth surface is attached even when it is not needed, so both kinds of draw
  // share one framebuffer.
  const GLuint fbo = texture ? cache_->Framebuffer(texture->GlName(), GLint(rt->Level()), 0, depth)
                             : cache_->Framebuffer(0, 0, rt->GlRenderbuffer(), depth);
  if (!fbo) return false;
  cache_->BindFramebuffer(fbo);
  return true;
}

bool Device::BindForRead(const Surface* surface) {
  MakeCurrent();
  // A reader has to see the colour of a clear that was only noted.
  if (surface == backBuffer_.Get()) FlushBackBufferClear();
  if (surface == backBuffer_.Get() && backBufferInWindow_) {
    cache_->BindFramebuffer(0);
    return true;
  }
  const Texture* texture = surface->Container();
  if (texture) texture->DefineUnwrittenLevels(Texture::Use::Read);
  const GLuint fbo = texture ? cache_->Framebuffer(texture->GlName(), GLint(surface->Level()), 0, 0)
                             : cache_->Framebuffer(0, 0, surface->GlRenderbuffer(), 0);
  if (!fbo) return false;
  cache_->BindFramebuffer(fbo);
  return true;
}

// Takes one of three ways: a repeat of the last full clear is skipped, a colour clear of the whole
// back buffer is noted for later, and the rest is done at once.
HResult Device::Clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t color,
                      float z, uint32_t stencil, CallSite site) {
  if ((flags & (ClearFlags::ZBuffer | ClearFlags::Stencil)) && !depthStencil_)
    return Refuse(kInvalidCall, site, "Clear", "depth or stencil without a depth surface");
  if (rectCount && !rects)
    return Refuse(kInvalidCall, site, "Clear", "a rectangle count without rectangles");
  // On a lost device a clear succeeds without doing anything, as does one that the draw budget
  // turns down below.
  if (status_ != Status::Operational) return kOk;
  // The viewport belongs to the record because it limits the clear: the same colour in another
  // viewport is another clear.
  const ClearRecord record{flags, color, stencil, z, state_.viewport};
  // lastClear_ is dropped by target changes, presents, losses and clears with rectangles, so
  // equality here means that nothing of that kind came between.
  const bool redundant = rectCount == 0 && lastClear_ == record;
  if (!redundant && !ChargeClear(rectCount, rects, flags)) return kOk;
  const Viewport& v = state_.viewport;
  const bool deferred = !redundant && rectCount == 0 && flags == ClearFlags::Target &&
                        renderTarget_.Get() == backBuffer_.Get() && v.x == 0 && v.y == 0 &&
                        v.width == backBuffer_->Width() && v.height == backBuffer_->Height();
  if (deferred) {
    // Replaces a colour still waiting: of two full clears in a row, the first is not carried out.
    pendingBackBufferClear_ = color;
    lastClear_ = record;
  } else if (!redundant) {
    lastClear_.reset();
    MakeCurrent();
    // An earlier noted clear goes first, or it would later wipe out this one. It binds a
    // framebuffer of its own, so BindTarget has to follow it.
    if (renderTarget_.Get() == backBuffer_.Get()) FlushBackBufferClear();
    if (!BindTarget(flags & (ClearFlags::ZBuffer | ClearFlags::Stencil))) return kOk;
    ClearTarget(*renderTarget_, state_.viewport, rectCount, rects, flags, color, z, stencil);
    if (rectCount == 0) lastClear_ = record;
  }
  if (logEnabled_) {
    FrameLogEntry e;
    e.kind = FrameLogEntry::Kind::Clear;
    e.clearFlags = flags;
    e.clearColor = color;
    e.redundant = redundant;
    e.deferred = deferred;
    Log(std::move(e));
  }
  return kOk;
}

// Charges the clear to the frame's draw budget; false means that it should be skipped.
bool Device::ChargeClear(uint32_t rectCount, const Rect* rects, uint32_t flags) {
  // Without a target nothing is cleared (BindTarget fails), and nothing is charged.
  if (!renderTarget_) return true;
  FrameDrawBudget::Charge charge(1);
  if (charge.Counts()) {
    // The pixels cleared: each rectangle (or the viewport) within the viewport and within the
    // part of the target the budget counts, at what such a pixel counts.
    const BudgetScale scale = TargetBudgetScale();
    const Viewport& v = state_.viewport;
    DrawArea::Source counted;
    counted.viewport = v;
    counted.counted = scale.counted;
    const DrawArea::Source::Counted bounds = counted.Bounds();
    const auto inside = [&bounds](double left, double top, double right, double bottom) {
      // Each side is held at 0 before multiplying, otherwise a rectangle outside on both axes
      // would turn two negatives into a positive area. Columns 10 to 60 against bounds of 0 to 40
      // count as 30 wide.
      return std::max(0.0, std::min(right, bounds.right) - std::max(left, bounds.left)) *
             std::max(0.0, std::min(bottom, bounds.bottom) - std::max(top, bounds.top));
    };
    double area = 0;
    if (rectCount == 0) {
      area = inside(bounds.left, bounds.top, bounds.right, bounds.bottom);
    } else {
      // Overlapping rectangles count twice, as ClearTarget clears them one after another.
      for (uint32_t i = 0; i < rectCount; ++i)
        area += inside(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
    }
    // Each flag is one bit, so colour, depth and stencil together count the area three times.
    const int buffers =
        std::popcount(flags & (ClearFlags::Target | ClearFlags::ZBuffer | ClearFlags::Stencil));
    // The rasteriser clears a whole target without drawing; a part of one it fills as a quad.
    const bool whole = rectCount == 0 && v.x == 0 && v.y == 0 &&
                       v.width == renderTarget_->Width() && v.height == renderTarget_->Height();
    const double perPixel =
        whole ? FrameDrawBudget::kPerWholeClearedPixel : FrameDrawBudget::kPerClearedPixel;
    // A clear is a draw of one primitive that fills no triangle of its own.
    charge.AddAll(0, 1, 0, 0, area * scale.x * scale.y * perPixel * buffers, area);
  }
  return charge.Finish() != 0;
}

void Device::FlushBackBufferClear() {
  if (!pendingBackBufferClear_) return;
  const uint32_t color = *pendingBackBufferClear_;
  // Taken out before the work, so one noted clear is carried out at most once.
  pendingBackBufferClear_.reset();
  MakeCurrent();
  if (backBufferInWindow_) {
    cache_->BindFramebuffer(0);
  } else {
    const GLuint fbo = cache_->Framebuffer(0, 0, backBuffer_->GlRenderbuffer(), 0);
    if (!fbo) return;
    cache_->BindFramebuffer(fbo);
  }
  // Set by hand because BindTarget was not used; ClearTarget turns the rows over by it.
  targetInWindow_ = backBufferInWindow_;
  // The clear was noted for the whole surface, while the current viewport may have changed since.
  const Viewport whole{0, 0, backBuffer_->Width(), backBuffer_->Height(), 0.0f, 1.0f};
  ClearTarget(*backBuffer_, whole, 0, nullptr, ClearFlags::Target, color, 1.0f, 0);
  // Log keeps a deferred clear from the observer, so it is told here, when the clear happens. The
  // log has its entry already and gets no second one.
  if (logEnabled_ && logObserver_) {
    FrameLogEntry e;
    e.kind = FrameLogEntry::Kind::Clear;
    e.clearFlags = ClearFlags::Target;
    e.clearColor = color;
    e.target = backBuffer_->Id();
    e.targetWidth = backBuffer_->Width();
    e.targetHeight = backBuffer_->Height();
    e.state = state_;
    logObserver_(e);
  }
}

// Clears rectangles of the bound framebuffer, each cut to `area`, or all of `area` when there are
// none. The caller must have bound the target and set targetInWindow_ to match.
void Device::ClearTarget(const Surface& target, const Viewport& area, uint32_t rectCount,
                         const Rect* rects, uint32_t flags, uint32_t color, float z,
                         uint32_t stencil) {
  GLbitfield mask = 0;
  if (flags & ClearFlags::Target) {
    // A back buffer without alpha keeps alpha 1 wherever it is stored.
    const bool opaque =
        &target == backBuffer_.Get() && params_.backBufferFormat != Format::A8R8G8B8;
    // The colour is packed as ARGB: 0xFF804020 gives red 128, green 64, blue 32 and alpha 255,
    // each over 255.
    gl_.ClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                   (color & 0xFF) / 255.0f, opaque ? 1.0f : (color >> 24) / 255.0f);
    gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);  // Clear ignores the colour write mask
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & ClearFlags::ZBuffer) {
    gl_.ClearDepth(std::clamp(z, 0.0f, 1.0f));
    // GL's clear obeys the depth and stencil masks, so they are opened whatever the last draw
    // left.
    gl_.DepthMask(GL_TRUE);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & ClearFlags::Stencil) {
    gl_.ClearStencil(GLint(stencil & 0xFF));
    gl_.StencilMask(0xFF);
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  if (mask) {
    const Viewport& v = area;
    // GL's clear ignores the viewport, so the scissor rectangle does the limiting.
    gl_.Enable(GL_SCISSOR_TEST);
    auto clearRect = [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
      left = std::max(left, int32_t(v.x));
      top = std::max(top, int32_t(v.y));
      right = std::min(right, int32_t(v.x + v.width));
      bottom = std::min(bottom, int32_t(v.y + v.height));
      // Nothing is left after the cut; GL would reject a negative scissor size.
      if (left >= right || top >= bottom) return;
      // Rows are stored top first, so GL's y is the row index; the window's rows run upwards.
      gl_.Scissor(left, targetInWindow_ ? int32_t(backBuffer_->Height()) - bottom : top,
                  right - left, bottom - top);
      gl_.Clear(mask);
    };
    if (rectCount == 0) {
      clearRect(int32_t(v.x), int32_t(v.y), int32_t(v.x + v.width), int32_t(v.y + v.height));
    } else {
      for (uint32_t i = 0; i < rectCount; ++i)
        clearRect(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
    }
    gl_.Disable(GL_SCISSOR_TEST);
    // Masks and scissor were changed past the cache, which would otherwise take its old values as
    // still set.
    cache_->Invalidate();
  }
}

// ---- targets ----

HResult Device::SetRenderTarget(uint32_t index, Surface* surface, CallSite site) {
  // The record does not name its target, so an equal clear on another surface must not pass for a
  // repeat.
  lastClear_.reset();
  if (index != 0) return Refuse(kInvalidCall, site, "SetRenderTarget", "only target 0 exists");
  if (!surface) return Refuse(kInvalidCall, site, "SetRenderTarget", "no surface");
  SurfaceDesc desc;
  if (Failed(surface->GetDesc(&desc, site)) || !(desc.usage & Usage::RenderTarget))
    return Refuse(kInvalidCall, site, "SetRenderTarget", "the surface is no render target");
  renderTarget_ = ComPtr<Surface>::Copy(surface);
  // A new target brings a viewport over its whole size, replacing one the caller had set.
  state_.viewport = {0, 0, desc.width, desc.height, 0.0f, 1.0f};
  ++serials_.viewport;
  return kOk;
}

// The answered surface carries a reference of its own, made by the copy and handed over by Detach;
// the caller has to release it. GetDepthStencilSurface and GetBackBuffer do likewise.
HResult Device::GetRenderTarget(uint32_t index, Surface** surface, CallSite site) const {
  if (!surface) return Refuse(kInvalidCall, site, "GetRenderTarget", "no place for the answer");
  *surface = nullptr;
  if (index != 0) return Refuse(kInvalidCall, site, "GetRenderTarget", "only target 0 exists");
  if (!renderTarget_) return kNotFound;
  *surface = ComPtr<Surface>(renderTarget_).Detach();
  return kOk;
}

HResult Device::SetDepthStencilSurface(Surface* surface, CallSite site) {
  lastClear_.reset();
  // Null is accepted and leaves the device without a depth surface; Clear then refuses depth and
  // stencil flags.
  if (surface && surface->GetKind() != Surface::Kind::DepthStencil)
    return Refuse(kInvalidCall, site, "SetDepthStencilSurface", "the surface is no depth surface");
  depthStencil_ = ComPtr<Surface>::Copy(surface);
  return kOk;
}

HResult Device::GetDepthStencilSurface(Surface** surface, CallSite site) const {
  if (!surface)
    return Refuse(kInvalidCall, site, "GetDepthStencilSurface", "no place for the answer");
  *surface = nullptr;
  if (!depthStencil_) return kNotFound;
  *surface = ComPtr<Surface>(depthStencil_).Detach();
  return kOk;
}

HResult Device::GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type, Surface** out,
                              CallSite site) const {
  if (!out) return Refuse(kInvalidCall, site, "GetBackBuffer", "no place for the answer");
  *out = nullptr;
  if (swapChain != 0 || index != 0 || type != BackBufferType::Mono)
    return Refuse(kInvalidCall, site, "GetBackBuffer", "only the one mono back buffer exists");
  if (!backBuffer_) return Refuse(kInvalidCall, site, "GetBackBuffer", "the device is lost");
  *out = ComPtr<Surface>(backBuffer_).Detach();
  return kOk;
}

// ---- objects ----

HResult Device::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                              Format format, Pool pool, Texture** out, CallSite site) {
  if (!out) return Refuse(kInvalidCall, site, "CreateTexture", "no place for the answer");
  *out = nullptr;
  // Stored with four bytes per pixel, so the checks below and the texture itself see X8R8G8B8.
  if (format == Format::R8G8B8) format = Format::X8R8G8B8;
  if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize) {
    return Refuse(kInvalidCall, site, "CreateTexture", [&] {
      return "a size of " + std::to_string(width) + " x " + std::to_string(height) +
             " is outside 1 to " + std::to_string(kMaxTextureSize);
    });
  }
  const TextureFormatInfo info = TextureFormatInfo::Of(format);
  if (!info.valid) {
    return Refuse(kInvalidCall, site, "CreateTexture",
                  [&] { return "format " + std::to_string(uint32_t(format)) + " is not known"; });
  }
  if ((usage & Usage::RenderTarget) && pool != Pool::Default)
    return Refuse(kInvalidCall, site, "CreateTexture", "a render target outside the Default pool");
  if ((usage & Usage::RenderTarget) && !info.renderTarget) {
    return Refuse(kInvalidCall, site, "CreateTexture", [&] {
      return "format " + std::to_string(uint32_t(format)) + " cannot be a render target";
    });
  }
  if ((usage & Usage::Dynamic) && pool == Pool::Managed)
    return Refuse(kInvalidCall, site, "CreateTexture", "a dynamic texture in the Managed pool");
  MakeCurrent();
  auto texture =
      ComPtr<Texture>::Attach(new Texture(this, width, height, levels, usage, format, pool));
  // On failure the ComPtr releases the half-made texture; on success Detach hands its reference to
  // the caller.
  if (!texture->CreateStorage()) return kOutOfVideoMemory;
  *out = texture.Detach();
  return kOk;
}

// Makes no GL call: the GL buffer is created by the first upload, so the context need not be
// current.
HResult Device::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                                   VertexBuffer** out, CallSite site) {
  if (!out) return Refuse(kInvalidCall, site, "CreateVertexBuffer", "no place for the answer");
  *out = nullptr;
  if (length == 0 || length > kMaxBufferBytes)
    return Refuse(kInvalidCall, site, "CreateVertexBuffer", [&] { return BadLength(length); });
  *out = new VertexBuffer(this, length, usage, fvf, pool);
  return kOk;
}

HResult Device::CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool,
                                  IndexBuffer** out, CallSite site) {
  if (!out) return Refuse(kInvalidCall, site, "CreateIndexBuffer", "no place for the answer");
  *out = nullptr;
  if (length == 0 || length > kMaxBufferBytes)
    return Refuse(kInvalidCall, site, "CreateIndexBuffer", [&] { return BadLength(length); });
  if (format != Format::Index16 && format != Format::Index32) {
    return Refuse(kInvalidCall, site, "CreateIndexBuffer", [&] {
      return "format " + std::to_string(uint32_t(format)) + " holds no indices";
    });
  }
  *out = new IndexBuffer(this, length, usage, format, pool);
  return kOk;
}

// ---- capabilities ----

HResult Device::GetDeviceCaps(Caps* caps, CallSite site) const {
  if (!caps) return Refuse(kInvalidCall, site, "GetDeviceCaps", "no place for the answer");
  *caps = {};
  for (uint32_t op : {TextureOp::Disable, TextureOp::SelectArg1, TextureOp::SelectArg2,
                      TextureOp::Modulate, TextureOp::Add, TextureOp::BumpEnvMap})
    caps->textureOpCaps |= TextureOpCap(op);
  caps->maxTextureWidth = caps->maxTextureHeight = kMaxTextureSize;
  caps->maxSimultaneousTextures = caps->maxTextureBlendStages = kMaxTextureStages;
  caps->maxActiveLights = kMaxLights;
  // Matches SetRenderTarget, which refuses other indices than 0.
  caps->numSimultaneousRTs = 1;
  caps->maxPrimitiveCount = 0xFFFFF;
  caps->maxVertexIndex = 0xFFFFFF;
  return kOk;
}

// Applies the same format rules as CreateTexture and CreateIndexBuffer, so a format can be asked
// about before creating anything.
HResult Device::CheckDeviceFormat(uint32_t usage, ResourceType type, Format format) const {
  const TextureFormatInfo info = TextureFormatInfo::Of(format);
  switch (type) {
    case ResourceType::Surface:
    case ResourceType::Texture:
      if (!info.valid) return kNotAvailable;
      if ((usage & Usage::RenderTarget) && !info.renderTarget) return kNotAvailable;
      // Depth surfaces are made by the device itself and not offered as textures.
      if (usage & Usage::DepthStencil) return kNotAvailable;
      return kOk;
    case ResourceType::IndexBuffer:
      return format == Format::Index16 || format == Format::Index32 ? kOk : kNotAvailable;
    default:
      return kNotAvailable;
  }
}

// ---- bookkeeping ----

void Device::BindForUpload(GLuint texture) {
  // Binds on kScratchUnit, so the bindings of the other units stay as they are.
  MakeCurrent();
  cache_->BindTexture(kScratchUnit, texture);
  // A cached binding leaves the active unit as the last draw left it.
  cache_->SelectUnit(kScratchUnit);
}

// Returns GL and the cache to a known state, for use after other code has worked on the context.
void Device::ResetGlStateCache() {
  MakeCurrent();
  cache_->Invalidate();
  // Enabled attributes belong to the vertex array, so it has to be bound before they are turned
  // off; enabledAttribs_ is then truly 0.
  gl_.BindVertexArray(cache_->VertexArray());
  for (GLuint location = 0; location < kAttribTexCoord0 + kMaxTexCoordSets; ++location)
    gl_.DisableVertexAttribArray(location);
  enabledAttribs_ = 0;
}

void Device::ForgetTexture(GLuint name) {
  // GL may give a deleted name to a new object, which the cache would take for the old one. The
  // cache is already gone when objects outlive the destructor's cleanup.
  if (cache_) cache_->ForgetTexture(name);
}

void Device::ForgetRenderbuffer(GLuint name) {
  if (cache_) cache_->ForgetRenderbuffer(name);
}

void Device::ForgetProgram(GLuint name) {
  if (cache_) cache_->ForgetProgram(name);
}

void Device::EnableFrameLog(bool enable) {
  logEnabled_ = enable;
  // Turning the log off also empties the last frame's log.
  if (!enable) log_.clear(), lastLog_.clear();
}

// Completes an entry with the device's current bindings and a copy of its state, so later changes
// do not alter it.
void Device::Log(FrameLogEntry entry) {
  entry.technique = technique_;
  entry.shaderProgram = program_ != nullptr;
  if (program_) entry.effect = program_->Name();
  if (renderTarget_) {
    entry.target = renderTarget_->Id();
    entry.targetWidth = renderTarget_->Width();
    entry.targetHeight = renderTarget_->Height();
  }
  entry.depthStencil = depthStencil_ ? depthStencil_->Id() : 0;
  for (int i = 0; i < kMaxTextureStages; ++i)
    entry.textures[i] = textures_[i] ? textures_[i]->Id() : 0;
  entry.vertexBuffer = stream_ ? stream_->Id() : 0;
  entry.stride = streamStride_;
  entry.state = state_;
  log_.push_back(std::move(entry));
  const FrameLogEntry& e = log_.back();
  // The observer hears of clears that really happen: a redundant one is left out, and a deferred
  // one comes from FlushBackBufferClear.
  if (logObserver_ && !e.redundant && !e.deferred) logObserver_(e);
}

// Holds references to the textures and the program, so they outlast their release elsewhere.
// Vertex stream, indices and targets are not part of the block.
Device::StateBlock Device::CaptureStateBlock() const {
  StateBlock block;
  block.state = state_;
  block.textures = textures_;
  block.program = program_;
  return block;
}

void Device::ApplyStateBlock(const StateBlock& block) {
  state_ = block.state;
  textures_ = block.textures;
  program_ = block.program;
  // Raises each serial without comparing, since the restored state may differ anywhere.
  ++serials_.transform, ++serials_.viewport, ++serials_.stage, ++serials_.light;
}

}  // namespace gfx
