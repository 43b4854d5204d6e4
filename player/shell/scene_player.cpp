#include "player/shell/scene_player.h"

#include <new>
#include <string>
#include <utility>

#include "core/chrono/chrono_clock.h"
#include "core/ds_error.h"
#include "core/startup/thread_slots.h"
#include "platform/app/dxut.h"
#include "platform/app/message_pump.h"
#include "platform/app/window.h"
#include "platform/gfx/device.h"
#include "platform/res/resource_module.h"
#include "platform/sys/file_paths.h"
#include "platform/sys/temp_directory.h"
#include "player/device/device_values.h"
#include "player/device/drawing_state.h"
#include "player/document/doc_res_manager.h"
#include "player/project/load_project.h"
#include "player/render/fit_mode.h"
#include "player/render/render_context.h"
#include "player/render/shared_targets.h"
#include "player/resources/file_writes.h"
#include "player/resources/texture_cache.h"
#include "player/scene/ds_slide_container.h"
#include "player/scene/ds_slide_show_light.h"
#include "player/shell/device_callbacks.h"
#include "player/shell/error_report.h"
#include "renderers/light/ds_2d_light.h"

ScenePlayer& GetScenePlayer() {
  // Made first so that it goes last: the scene's tracks and sounds delete their copies there.
  sys::TempDirectory::Player();
  static ScenePlayer player;
  return player;
}

RenderContext& MainRenderContext() {
  static RenderContext context;
  return context;
}

ChronoClock& MainChronoClock() {
  static ChronoClock clock;
  return clock;
}

bool ScenePlayer::InitDevice(app::Window* playerWindow, bool windowed) {
  window = playerWindow;
  if (!textureCache) textureCache = std::make_unique<TextureCache>();
  InstallDeviceCallbacks();
  if (app::DXUTInit(false, false, nullptr, false) != gfx::kOk) return false;
  app::DXUTSetCursorSettings(true, true);
  if (app::DXUTSetWindow(window, window, window, false) != gfx::kOk) return false;
  if (gfx::Failed(app::DXUTCreateDevice(windowed)) || app::DXUTGetD3D9Device() == nullptr)
    return false;
  SetPlayerDrawingState(*app::DXUTGetD3D9Device());
  CreateMusicGraph();
  SetCallbackPlayer(this);
  return true;
}

void ScenePlayer::LoadEmbeddedProject(int resourceId) {
  embeddedId = resourceId;
  scene.reset();
  auto context = std::make_unique<RenderContext>();
  RenderContextTlsSlot::Set(context.get());
  const std::string source =
      "the program's own project (resource \"DDS\" " + std::to_string(resourceId) + ")";
  try {
    const auto bytes = res::FindResource(nullptr, u"DDS", static_cast<uint16_t>(resourceId));
    if (!bytes || bytes->empty()) {
      throw DS_Error(DS_ErrorCode::CannotOpenFile, u"",
                     bytes ? "the resource is empty" : "there is no such resource", source);
    }
    scene = LoadProjectFromMemory(*bytes);
  } catch (DS_Error& error) {
    RenderContextTlsSlot::Set(&MainRenderContext());
    error.SetSource(source);
    throw;
  } catch (...) {
    RenderContextTlsSlot::Set(&MainRenderContext());
    throw;
  }
  scene->AttachRenderContext(std::move(context));
  StartPlayback(source);
}

void ScenePlayer::StartPlayback(const std::string& source) {
  if (!scene) return;
  try {
    // The slides the show opens with; each later one is made as the show comes near it.
    scene->MakeFirstSlides();
  } catch (const std::bad_alloc&) {
    // What was made goes first: the error's own text needs memory.
    scene.reset();
    throw DS_Error(DS_ErrorCode::OutOfMemory, u"",
                   "memory ran out while its slides were made ready to play", source);
  }
  StartPlaylist();
}

void ScenePlayer::Shutdown() {
  SetCallbackPlayer(nullptr);
  firstSlideAhead.clear();
  projectReadAhead.reset();
  scene.reset();
  music.Release();
  RenderContextTlsSlot::Set(&MainRenderContext());
  DocumentTlsSlot::Reset();
  textureCache.reset();
  shared_targets::Clear();
  app::DXUTShutdown();
  GetDeviceValues() = DeviceValues{};
  embeddedId = 0;
  window = nullptr;
}

std::vector<std::shared_ptr<const void>> AskFirstSlideAhead(const DS_SlideShow_Light& scene) {
  std::vector<std::shared_ptr<const void>> holds;
  DS_DocResManager* document = CurrentDocument();
  unsigned first = 0;
  while (first < scene.slides.size() && !scene.CanJumpTo(first))
    ++first;
  if (document == nullptr || first == scene.slides.size()) return holds;
  const DS_SlideContainer& slide = *scene.slides[first];
  slide.AskAhead(holds);
  if (const DS_SafePtr<DS_2D_Light> renderer = slide.renderer)
    document->storedPictures.DecodeAhead(renderer->backgroundLink.Key());
  return holds;
}

void ReadProjectAhead(const std::optional<std::filesystem::path>& path) {
  ScenePlayer& player = GetScenePlayer();
  if (!path || !sys::PathExists(*path)) return;
  RenderContextTlsSlot::Set(&MainRenderContext());
  ChronoTlsSlot::Set(&MainChronoClock());
  // The player's cache comes first: the document's, made with it, is the current one.
  if (!player.textureCache) player.textureCache = std::make_unique<TextureCache>();
  player.projectReadAhead.reset();
  player.firstSlideAhead.clear();
  // The scene goes before its document, which the load replaces.
  player.scene.reset();
  player.scene = LoadProject(*path);
  // The document's cache, made with the scene, reads its meshes.
  if (TextureCache* cache = TextureCache::Current()) cache->ReadMeshesBeforeTheDevice();
  player.firstSlideAhead = AskFirstSlideAhead(*player.scene);
  player.projectReadAhead = *path;
}

bool OpenProjectAndStart(app::Window* window, const std::optional<std::filesystem::path>& path) {
  ScenePlayer& player = GetScenePlayer();
  const bool windowed = !path || !sys::PathExists(*path);
  RenderContextTlsSlot::Set(&MainRenderContext());
  ChronoTlsSlot::Set(&MainChronoClock());
  if (!windowed && player.projectReadAhead != path) ReadProjectAhead(path);
  player.projectReadAhead.reset();
  if (!player.InitDevice(window, windowed)) return false;
  if (!windowed) {
    player.StartPlayback(ProjectSourceName(*path));
  } else {
    player.LoadEmbeddedProject(kEmbeddedProjectId);
  }
  // The first slide's objects hold what it asked for ahead now.
  player.firstSlideAhead.clear();
  player.fitMode = kFitInside;
  for (const auto& slide : player.scene->slides)
    if (slide) slide->SetFitMode(player.fitMode);
  player.SetVolume(100, false);
  window->Show();
  return true;
}

void PlayerFrameMove(double time) {
  ScenePlayer& player = GetScenePlayer();
  FileWrites::NextFrame();
  if (player.scene) player.scene->Update(time);
  // What a slide change draws is written before it comes, a few megabytes a frame; the change's
  // own frames write nothing for the slides after it.
  DS_DocResManager* document = CurrentDocument();
  if (document != nullptr && (!player.scene || player.scene->WritesAhead())) document->WriteAhead();
  // While a slide's first frame waits for its files, the last frame drawn stays on screen and
  // the frames cost the reading nothing.
  app::DXUTPauseRendering(player.scene && player.scene->Holding());
}

gfx::HResult PlayerResetDevice() {
  ScenePlayer& player = GetScenePlayer();
  if (player.scene && player.embeddedId == 0) {
    // A project file is not read again: the renderer of the slide that shows restores the
    // device state and its targets, which the reset has put back to their defaults.
    player.scene->ResetRenderer(0);
  } else if (player.scene) {
    try {
      player.LoadEmbeddedProject(player.embeddedId);
      player.SetVolume(player.music.masterVolume, player.music.muted);
    } catch (...) {
      // Nothing is left to play.
      ReportError("the program's own project cannot be read again: " +
                  DescribeException(std::current_exception()));
      player.scene.reset();
      app::MessageQueue::Main().PostQuit(1);
    }
  }
  return gfx::kOk;
}

namespace {

// The slide asked for while jumps are held; null while they are not.
std::optional<unsigned>* heldJump = nullptr;

}  // namespace

void JumpToSlide(unsigned index) {
  const auto& scene = GetScenePlayer().scene;
  if (!scene) return;
  if (heldJump == nullptr) {
    scene->JumpTo(index);
  } else if (scene->CanJumpTo(index)) {
    *heldJump = index;
  }
}

void WithHeldJumps(const std::function<void()>& walk) {
  std::optional<unsigned> asked;
  {
    // Held until the walk ends, also when it throws.
    struct Restore {
      std::optional<unsigned>* outer;
      ~Restore() { heldJump = outer; }
    } restore{std::exchange(heldJump, &asked)};
    walk();
  }
  if (asked) JumpToSlide(*asked);
}
