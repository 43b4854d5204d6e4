#include "player/shell/player_window.h"

#include <SDL.h>

#include <climits>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "core/ds_error.h"
#include "core/scene/ds_abobj.h"
#include "core/text_helpers.h"
#include "platform/app/dxut.h"
#include "platform/app/message_pump.h"
#include "platform/ending/player_ending.h"
#include "platform/gfx/device.h"
#include "platform/res/resource_module.h"
#include "platform/sys/background_work.h"
#include "platform/sys/command_line.h"
#include "platform/sys/temp_directory.h"
#include "player/scene/ds_slide_container.h"
#include "player/scene/ds_slide_show_light.h"
#include "player/shell/error_report.h"
#include "player/shell/scene_player.h"

namespace {

constexpr app::WindowSize kDeliveredSize{460, 215};

std::unique_ptr<app::Window>& OwnedWindow() {
  static std::unique_ptr<app::Window> window;
  return window;
}

app::Window* playerWindow = nullptr;
WhenClosed whenClosed = WhenClosed::TakeApart;

// For the player's own process, a thread looks at the window's events while the main thread does
// not, from the window's making on: the loading, the window's showing and long frames.
std::optional<ending::BusyWindowWatch>& Watch() {
  static std::optional<ending::BusyWindowWatch> watch;
  return watch;
}

ErrorBox& ErrorBoxSlot() {
  static ErrorBox box;
  return box;
}

bool DeviceLost() {
  gfx::Device* device = app::DXUTGetD3D9Device();
  return device != nullptr && device->TestCooperativeLevel() == gfx::kDeviceLost;
}

void RunFrame() {
  // A frame drawn holds the work beside it back; one that draws nothing while a slide waits for
  // its files leaves the processor to that work.
  std::optional<sys::FrameDrawn> drawn;
  if (!app::DXUTIsRenderingPaused()) drawn.emplace();
  app::DXUTRender3DEnvironment();
}

// The run-time objects of the current slide, last first. A copy: a click may change slides
// while they are asked.
RuntimeObjectList CurrentObjectsLastFirst() {
  const auto& scene = GetScenePlayer().scene;
  if (!scene || !scene->currentSlide) return {};
  RuntimeObjectList walk(scene->currentSlide->objects.rbegin(),
                         scene->currentSlide->objects.rend());
  return walk;
}

// SDL falls back to a driver that shows nothing when it finds no display; the player takes such
// a driver only when it was asked for (SDL_VIDEODRIVER, as tests do).
bool HasDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  const std::string_view name(driver);
  return (name != "offscreen" && name != "dummy") || SDL_getenv("SDL_VIDEODRIVER") != nullptr;
}

bool HasCurrentSlide() {
  const auto& scene = GetScenePlayer().scene;
  return scene && scene->currentSlide;
}

}  // namespace

int ParseLeadingInt(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    if (value > INT_MAX) {
      value = negative ? -(long long)INT_MIN : INT_MAX;
      break;
    }
  }
  return static_cast<int>(negative ? -value : value);
}

app::WindowSize PlayerWindowSize(std::u16string_view width, std::u16string_view height,
                                 app::WindowSize area) {
  app::WindowSize wanted{ParseLeadingInt(width), ParseLeadingInt(height)};
  if (wanted.width <= 0 || wanted.height <= 0) wanted = kDeliveredSize;
  return app::FitWindowSize(wanted, area);
}

void SetErrorBox(ErrorBox box) {
  ErrorBoxSlot() = std::move(box);
}

app::Window* PlayerWindow() {
  return playerWindow;
}

namespace {

// The line for a refused project: the refusal's own text where it has one (an outdated or
// unsupported file), else the box's (or the one for memory that ran out), then what it concerns
// and what exactly was wrong; no text twice.
std::string RefusalLine(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const DS_Error& e) {
    if (!e.Message().empty() && ToUtf8(e.Message()) != kOpenErrorText) {
      const DS_Error message(e.Code(), e.Message());
      const DS_Error detail(e.Code(), u"", e.Reason(), e.Source());
      return std::string(message.what()) + " (" + detail.what() + ")";
    }
  } catch (...) {
  }
  const char* text = RanOutOfMemory(error) ? kOutOfMemoryText : kOpenErrorText;
  return std::string(text) + " (" + DescribeException(error, text) + ")";
}

// Runs a step of opening the project: what it answers, or, when it throws, false once the error
// message has shown and stderr has said what was wrong.
bool OpenOrRefuse(const std::function<bool()>& step) {
  try {
    return step();
  } catch (...) {
    // Refused: nothing of the project is in use any more, its copies go now. While the box is
    // open, whose loop hears no quit request, a signal ends the player at once as refused.
    sys::TempDirectory::Player().Clear();
    const ending::OnEndingSignal endOnSignal(ending::EndAtOnce{1});
    // The message box shows the one fixed text; its line in the log says what was wrong.
    ReportError(RefusalLine(std::current_exception()));
    if (ErrorBoxSlot()) {
      ErrorBoxSlot()(kOpenErrorCaption, kOpenErrorText);
    } else {
      app::ShowErrorBox(nullptr, kOpenErrorCaption, kOpenErrorText);
    }
    return false;
  }
}

}  // namespace

bool CreatePlayerWindow(const std::optional<std::filesystem::path>& projectPath) {
  // From the first connection to the display on.
  ending::EndOnLostDisplay(ErrorLine("the display is gone"));
  if (!app::InitVideo()) {
    ReportEnding(std::string("there is no display to show the player on: ") + SDL_GetError());
    return false;
  }
  if (!HasDisplay()) {
    ReportEnding("there is no display to show the player on");
    return false;
  }
  // The project is read first, so that its first slide's files are read while the window and
  // the device are made (the display's driver loads with the window).
  if (!OpenOrRefuse([&] {
        ReadProjectAhead(projectPath);
        return true;
      }))
    return false;
  const app::WindowSize size = PlayerWindowSize(
      res::LoadString(nullptr, 7), res::LoadString(nullptr, 8), app::UsableDisplayArea());
  OwnedWindow() = app::Window::Create(ToUtf8(res::LoadString(nullptr, 6)), size, PlayerWndProc);
  if (!OwnedWindow()) {
    ReportEnding(std::string("the player window cannot be created: ") + SDL_GetError());
    return false;
  }
  if (whenClosed == WhenClosed::EndTheProcess) Watch().emplace(OwnedWindow()->Sdl());
  return InitPlayer(OwnedWindow().get(), projectPath);
}

bool InitPlayer(app::Window* window, const std::optional<std::filesystem::path>& projectPath) {
  playerWindow = window;
  return OpenOrRefuse([&] {
    if (OpenProjectAndStart(window, projectPath)) return true;
    ReportEnding("the drawing device cannot be set up");
    return false;
  });
}

intptr_t PlayerWndProc(app::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case app::msg::Destroy:
      // The device draws through the window: it goes, with everything made on it, while the
      // window still exists.
      if (window == playerWindow) GetScenePlayer().Shutdown();
      app::MessageQueue::Main().PostQuit(0);
      return 0;
    case app::msg::Paint:
      RunFrame();
      if (DeviceLost()) SDL_Delay(50);
      return 1;
    case app::msg::SetCursor: {
      if (!HasCurrentSlide()) break;
      const app::WindowSize at = window->CursorPosition();
      int sum = 0;
      for (const auto& object : CurrentObjectsLastFirst())
        if (auto* made = dynamic_cast<DS_ABObj*>(object.Get()))
          sum += made->HoverTest(at.width, at.height);
      if (sum > 0) return 0;
      break;
    }
    case app::msg::LButtonDown: {
      if (!HasCurrentSlide()) break;
      const app::WindowSize at = window->CursorPosition();
      WithHeldJumps([&] {
        for (const auto& object : CurrentObjectsLastFirst())
          if (auto* made = dynamic_cast<DS_ABObj*>(object.Get())) made->Click(at.width, at.height);
      });
      break;
    }
    case app::msg::KeyDown:
      if (app::Window* player = PlayerWindow()) player->Send(app::msg::Close);
      return 0;
    case app::msg::Close:
      if (window == playerWindow && whenClosed == WhenClosed::EndTheProcess)
        ending::EndProcessNow(0);
      break;
    case app::msg::Command:
      if (wParam == app::kCloseCommand) {
        if (app::Window* player = PlayerWindow()) player->Send(app::msg::Close);
      }
      return 0;
    case app::msg::Music: {
      ScenePlayer& player = GetScenePlayer();
      player.OnMediaEvent(player.TakeMusicEvent());
      break;
    }
    default:
      break;
  }
  return app::DefWindowProc(window, message, wParam, lParam);
}

int RunPlayer(int argc, const char* const* argv, WhenClosed closed) {
  whenClosed = closed;
  int code = 1;
  try {
    const sys::CommandLine commandLine(argc, argv);
    std::optional<std::filesystem::path> project;
    if (auto first = commandLine.FirstArgument()) project = std::filesystem::path(*first);
    if (CreatePlayerWindow(project)) {
      app::LoopHooks hooks;
      hooks.frame = RunFrame;
      hooks.deviceLost = DeviceLost;
      // Until the loop runs, an ending signal ends the player at once (as refused while the
      // message box shows); in the loop it closes the window as a key does, which for the
      // player's own process is to end at once: then the signal ends it itself, since the main
      // thread may be deep in a frame (compiling its shaders takes a tenth of a second).
      const ending::OnEndingSignal onSignal = whenClosed == WhenClosed::EndTheProcess
                                                  ? ending::OnEndingSignal(ending::EndAtOnce{0})
                                                  : ending::OnEndingSignal(ending::AskToClose{});
      // So does a key that closes the window, or a request to close it, while a frame is long:
      // the watch made with the window looks at its events while the loop does not.
      code = app::RunMessageLoop(hooks);
    }
  } catch (...) {
    ReportEnding("stopped: " + DescribeException(std::current_exception()));
    code = 1;
  }
  // The watch goes before the window and its display.
  Watch().reset();
  // A signal while it tears down ends it at once, as it was going to end.
  const ending::OnEndingSignal endAsDecided(ending::EndAtOnce{code});
  GetScenePlayer().Shutdown();
  playerWindow = nullptr;
  OwnedWindow().reset();
  return code;
}
