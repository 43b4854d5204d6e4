#pragma once

// Scenes an author makes (tools/project_writer/ordinary_scenes.h) written as a user's project and
// its files, and played by the player as users start it with the frame's draw budget and without
// it: for the test that holds them under the budget and the benchmark that measures the corpus.
// The caller chooses the video driver (the offscreen one) and registers the classes first.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_time.h"
#include "core/crt_rand.h"
#include "platform/gfx/frame_draw_budget.h"
#include "platform/stderr_capture.h"
#include "platform/sys/local_time.h"
#include "player/document/doc_res_manager.h"
#include "player/resources/texture_cache.h"
#include "player/support/demo_inputs.h"
#include "player/support/whole_demo_player.h"
#include "renderers/light/ds_2d_light.h"
#include "tools/project_writer/ordinary_scenes.h"

// Scene `seed` of `corpus` written into `folder`: the project and the files it names outside
// itself, removed with it.
class WrittenScene {
 public:
  WrittenScene(uint32_t seed, const std::filesystem::path& folder,
               OrdinaryCorpus corpus = OrdinaryCorpus::kWidened) {
    const OrdinaryOptions options{.corpus = corpus, .folder = folder};
    const DemoInputs& inputs = DemoInputs::Get();
    const std::vector<uint8_t> bytes = WriteDemoProject(
        inputs.backgrounds, nullptr, inputs.pictures, inputs.meshes,
        [&](DS_SlideShow_Light& root) { scene_ = MakeOrdinaryScene(root, seed, options); });
    project_ =
        folder / ("ordinary_" + std::to_string(seed) + "_" + std::to_string(getpid()) + ".zrt");
    Write(project_, bytes);
    for (const OutsideFile& file : scene_.files)
      Write(file.path, file.bytes);
  }
  ~WrittenScene() {
    std::error_code ignored;
    std::filesystem::remove(project_, ignored);
    for (const OutsideFile& file : scene_.files)
      std::filesystem::remove(file.path, ignored);
  }
  WrittenScene(const WrittenScene&) = delete;
  WrittenScene& operator=(const WrittenScene&) = delete;

  const OrdinaryScene& Scene() const { return scene_; }
  const std::filesystem::path& Project() const { return project_; }

 private:
  static void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  OrdinaryScene scene_;
  std::filesystem::path project_;
};

// What a play of a scene drew with the budget, against the same frames drawn without it.
struct ScenePlay {
  size_t frames = 0;                // measured
  uint64_t most = 0;                // the costliest frame, in budget units
  double mostSeconds = 0;           // the processor time of that frame
  uint64_t held = 0;                // the most a slide's objects and ground held together
  std::vector<uint64_t> slideMost;  // each slide's costliest frame
  bool cut = false;                 // the budget refused or cut a draw
  std::string said;                 // on stderr
  size_t framesDiffering = 0;       // from the frame drawn without the budget
  size_t mostPixelsDiffering = 0;
  int firstDiffering = -1;   // the first such frame, from 0
  bool playedTwice = false;  // against a play of its own without the budget
};

namespace ordinary_play {

using Budget = gfx::FrameDrawBudget;

// The renderer that steps as it draws: its scenes are played twice rather than each frame drawn
// twice.
inline constexpr char kStepsAsItDraws[] = "DS_MatrixCodeLight";
// The time between two measured frames.
inline constexpr double kStep = 0.5;

inline size_t PixelsDiffering(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size()) return std::max(a.size(), b.size());
  size_t differing = 0;
  for (size_t i = 0; i < a.size(); ++i)
    differing += a[i] != b[i] ? 1 : 0;
  return differing;
}

// The index of the slide that shows.
inline size_t ShowingSlide(const WholeDemoPlayer& player) {
  const auto& slides = player.Scene().slides;
  const auto at = std::find(slides.begin(), slides.end(), player.Scene().currentSlide);
  return size_t(at - slides.begin());
}

// One play with the budget at `level`: a frame every kStep seconds from the first through each
// slide of the show to its end (a show of one slide to the end of its hold), each moved, then
// drawn by `draw(player, slide)` once the slide's pictures and every mesh asked for are ready
// (what a frame costs does not depend on when its files arrive), then presented. Random numbers and
// the time of day start alike at every play. Answers what the player wrote on stderr.
template <class Draw>
std::string PlayThrough(const WrittenScene& written, int width, int height, uint64_t level,
                        Draw draw) {
  const uint64_t usersLevel = Budget::PerFrame();
  Budget::SetPerFrame(level);
  crt_srand(1);
  sys::SetLocalTimeSource([] { return sys::LocalTimeOfDay{10, 8, 30}; });
  std::string out;
  {
    StderrCapture said;
    WholeDemoPlayer player(width, height, written.Project(), WholeDemoPlayer::InWindow{});
    if (player.Ready()) {
      GetScenePlayer().music.Release();
      TextureCache* cache = TextureCache::Current();
      const size_t slides = player.Scene().slides.size();
      size_t showing = 0;
      for (int frame = 0; frame <= 40; ++frame) {
        const double t = frame * kStep;
        player.Move(t);
        const size_t now = ShowingSlide(player);
        const DS_SlideContainer& slide = *player.Scene().slides.at(now);
        const double length =
            slides == 1 ? slide.hold.Value()
                        : double(slide.fadeIn.Value()) + slide.hold.Value() + slide.fadeOut.Value();
        if (now < showing || t - player.Scene().slideStart > length + 1e-6) break;
        showing = now;
        if (cache == nullptr) cache = TextureCache::Current();
        if (cache != nullptr) cache->WaitForMeshes();
        // The slide's pictures too: a slide whose files are late is not drawn, and the frame
        // measured would be the one before.
        if (DS_DocResManager* document = CurrentDocument()) {
          for (int wait = 0; wait < 1200 && !document->LateFiles(&slide).empty(); ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            player.Move(t);  // as the player's frames do while they wait: decoded pictures written
          }
        }
        draw(player, now);
        player.Device()->Present();
      }
    }
    out = said.Take();
  }
  Budget::SetPerFrame(usersLevel);
  sys::SetLocalTimeSource(nullptr);
  return out;
}

}  // namespace ordinary_play

// The scene in a window of `width` x `height` with the budget as users have it, each frame
// against the same frame drawn without the budget (SetPerFrame(UINT64_MAX)): the frame moved once
// and drawn without the budget, then with it. A scene whose renderer steps as it draws is played
// twice instead, first without the budget. Without a cut the frames drawn without the budget are
// those of a player without one; a cut made holds for its slide also in them, so that the frames
// after it compare alike (ScenePlay::cut tells of it).
inline ScenePlay PlayOrdinaryScene(const WrittenScene& written, int width, int height) {
  using namespace ordinary_play;
  const uint64_t level = Budget::PerFrame();
  ScenePlay play;
  // A frame drawn with the budget, measured and compared with `unbounded`.
  const auto measure = [&](WholeDemoPlayer& player, size_t slide,
                           const std::vector<uint32_t>* unbounded) {
    const double start = ProcessSeconds();
    player.Redraw();
    player.Device()->Gl().Finish();
    const double took = ProcessSeconds() - start;
    const Budget::Spending spent = Budget::LastFrame();
    if (spent.cost > play.most) play.most = spent.cost, play.mostSeconds = took;
    play.cut = play.cut || spent.cut;
    play.slideMost.resize(std::max(play.slideMost.size(), slide + 1));
    play.slideMost[slide] = std::max(play.slideMost[slide], spent.cost);
    if (const auto& renderer = player.Scene().slides.at(slide)->renderer)
      play.held = std::max(play.held, renderer->BudgetSlide().Held());
    const size_t f = play.frames++;
    const size_t differing = unbounded != nullptr ? PixelsDiffering(player.Pixels(), *unbounded)
                                                  : size_t(width) * size_t(height);
    if (differing == 0) return;
    ++play.framesDiffering;
    play.mostPixelsDiffering = std::max(play.mostPixelsDiffering, differing);
    if (play.firstDiffering < 0) play.firstDiffering = int(f);
  };
  play.playedTwice = written.Scene().Shows(kStepsAsItDraws);
  if (play.playedTwice) {
    std::vector<std::vector<uint32_t>> unbounded;
    (void)PlayThrough(written, width, height, UINT64_MAX, [&](WholeDemoPlayer& player, size_t) {
      player.Redraw();
      unbounded.push_back(player.Pixels());
    });
    play.said =
        PlayThrough(written, width, height, level, [&](WholeDemoPlayer& player, size_t slide) {
          const size_t f = play.frames;
          measure(player, slide, f < unbounded.size() ? &unbounded[f] : nullptr);
        });
    if (unbounded.size() > play.frames) play.framesDiffering += unbounded.size() - play.frames;
  } else {
    play.said =
        PlayThrough(written, width, height, level, [&](WholeDemoPlayer& player, size_t slide) {
          Budget::SetPerFrame(UINT64_MAX);
          player.Redraw();
          const std::vector<uint32_t> unbounded = player.Pixels();
          Budget::SetPerFrame(level);
          measure(player, slide, &unbounded);
        });
  }
  return play;
}
