// Loads arbitrary bytes as a project, as the player reads its own (the signature is not
// compared), then plays a few frames of the first slides without a device, makes and releases the
// others and saves the scene.
// Inputs whose first byte is odd, other than the 0xFF that every written project begins with,
// are laid over one of the small valid projects of fuzz/project_templates.h, which that byte
// picks, at the offset their next four bytes give, so that the search reaches the records behind
// the header.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/archive/ds_iof_w.h"
#include "core/chrono/chrono_clock.h"
#include "core/ds_error.h"
#include "core/guid.h"
#include "core/list_limits.h"
#include "core/startup/thread_slots.h"
#include "fuzz/project_templates.h"
#include "particles/classic/control/particle_system_ctrl.h"
#include "player/entry/program_class_lists.h"
#include "player/project/load_project.h"
#include "player/render/render_context.h"
#include "player/scene/ds_slide_container.h"
#include "player/scene/ds_slide_show_light.h"

namespace {

// A run's play, bounded so that every input stays quick: the first slides, a few frames of each,
// short and long ones as the player's clock gives them. A slide is played for less time than the
// pre-warm its objects do themselves.
constexpr size_t kPlayedSlides = 4;
constexpr double kFrameSteps[] = {0.1, 1.5};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // A run reaches tens of thousands of features, and libFuzzer's entropic schedule looks each up
  // in its list of rare features, which it only prunes once a feature has been seen more often
  // than this threshold (255 by default): until then the look-ups took most of the time. The
  // flag goes first, so that one given on the command line still decides.
  static char threshold[] = "-entropic_feature_frequency_threshold=1";
  static std::vector<char*> args;
  args.assign(*argv, *argv + *argc);
  args.insert(args.begin() + std::min<ptrdiff_t>(1, *argc), threshold);
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size()) - 1;
  *argv = args.data();
  RegisterProgramClasses();
  // The same bytes on every run: GUIDs that objects make for themselves come in a fixed order.
  GUID::MakeCreationRepeatable(1);
  // Pre-warms of 30 s and 20,000 particle updates at most: the templates' systems warm whole,
  // and the counts and lifetimes the search makes large cannot take seconds a run.
  ZKW_ParticleSystemCtrl::LimitPrewarm(300, 20'000);
  // Emission fills a system's lists to 4,096 particles, not 131,072: the caps are still reached,
  // without an input whose rates the search raised taking tens of seconds.
  LowerEmittedParticleCap(4096);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<std::vector<uint8_t>> kTemplates = TemplateProjects();
  static RenderContext context;
  // A clock of this input's own: controllers made by a load that fails are never ticked away,
  // and a clock kept from input to input would hold them all, growing with every such input.
  ChronoClock clock;
  RenderContextTlsSlot::Set(&context);
  ChronoTlsSlot::Set(&clock);

  std::vector<uint8_t> bytes(data, data + size);
  if (size >= 5 && (data[0] & 1) != 0 && data[0] != 0xFF) {
    bytes = kTemplates[size_t(data[0] >> 1) % kTemplates.size()];
    uint32_t offset = 0;
    std::memcpy(&offset, data + 1, 4);
    offset %= bytes.size();
    const size_t n = std::min(size - 5, bytes.size() - offset);
    std::memcpy(bytes.data() + offset, data + 5, n);
  }
  try {
    std::unique_ptr<DS_SlideShow_Light> scene = LoadProjectFromMemory(bytes);
    scene->MakeFirstSlides();
    // The first slide as the player starts it, then each next one from a jump.
    double t = 0.0;
    for (size_t i = 0; i < std::min(scene->slides.size(), kPlayedSlides); ++i) {
      if (i > 0) scene->JumpTo(static_cast<unsigned>(i));
      for (double step : kFrameSteps) {
        scene->Update(t += step);
        scene->Render(0);
      }
    }
    // Every other slide is made and let go, as the show makes and releases it, playable or not.
    for (const auto& slide : scene->slides)
      if (slide && !slide->Started()) {
        slide->Start();
        slide->Release();
      }
    DS_IOF_Archive out(std::make_unique<DS_IOF_W>());
    scene->Save(out);
  } catch (const DS_Error&) {
  }
  DocumentTlsSlot::Reset();
  ChronoTlsSlot::Set(nullptr);
  return 0;
}
