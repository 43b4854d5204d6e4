#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ds_safe_ptr.h"
#include "core/object/ds_iof_item.h"
#include "core/param/media_param_tb.h"
#include "platform/sys/fresh_pages.h"
#include "player/document/coming_slides.h"
#include "player/render/quad_corners.h"

class ColorQuadMesh;
class DS_2D_Light;
class DS_AudioFile;
class DS_SlideContainer;
class RenderContext;

// The root of a played scene: its slides and its music playlist. Every frame it decides which
// slide shows and how far it has faded in or out, animates that slide, and draws it with a black
// fade overlay on top. Main thread only.
//
// The first slide opens without a fade; every later one fades in from black, holds, fades out and
// gives way to the next (after the last the first follows again). A slide's first frame waits
// until the files it shows (its pictures and meshes, DS_DocResManager::LateFiles) are ready,
// kLongestHold at most: meanwhile nothing is drawn (Holding), the last frame stays on screen, and
// past it the slide shows with one line that names what was late, each late file drawn whole from
// the frame it is ready in, faded only as the slide is (a file has no fade of its own). A slide's
// time runs from when its first frame shows: however long that frame took to make, the next one is
// at most kMaxClockStep later in the slide, so that a slow first frame takes nothing of its fade-in
// or its length. A slide whose mode is DS_SlideContainer::kStays stays until a jump; a show of one
// slide never fades. Slide entries without a slide or without a renderer are passed over; with none
// playable nothing is drawn.
//
// Only the slide that shows and the one that follows it are made (DS_SlideContainer::Start);
// each slide change makes the new follower and lets every other slide go (Release), so that
// what the objects hold follows the show, not its length; what slides let go goes back to the
// system once the new follower is made, where it is much (GiveBackFreedMemory). A jump makes its
// slide at once, and shows it as a slide change does.
class DS_SlideShow_Light : public DS_IOF_Item {
 public:
  static constexpr uint32_t kVersion = 2;

  DS_SlideShow_Light();
  ~DS_SlideShow_Light() override;
  DS_SlideShow_Light(const DS_SlideShow_Light&) = delete;
  DS_SlideShow_Light& operator=(const DS_SlideShow_Light&) = delete;

  // "DS_SlideShow_Light" version 2: the slides, the playlist, the setting.
  bool Save(DS_IOF_Archive& archive) const override;
  // The current slide and the fade overlay; `arg` is handed on to the slide's pass. Nothing while
  // the slide's first frame waits for its files (Holding).
  virtual void Render(int arg);
  // Every slide drops its device objects.
  virtual void OnLostDevice();
  // The current slide's renderer views the back buffer as it is after the reset and sets its
  // default device state again; the fade overlay covers the new back buffer.
  virtual void ResetRenderer(unsigned arg);
  // One frame at absolute time `time` in seconds: the chrono clock, the slide timing and fade,
  // then the renderer and every object with the time since the slide started.
  virtual void Update(double time);
  // Makes the current slide ready to play from its start; its time starts when its first frame
  // has shown. The slides made follow the slides coming (MakeComingSlides), and so do the
  // document's stores (DS_DocResManager::ShowSlides).
  virtual void RestartSlide();
  // The whole back buffer in pixels.
  virtual QuadCorners& GetScreenQuad(QuadCorners& out);

  // The scene takes the render context over and makes it the thread's current one.
  void AttachRenderContext(std::unique_ptr<RenderContext> context);
  // Shows slide `index` from its start; an index past the slides, or of a slide that cannot
  // play, is ignored.
  void JumpTo(unsigned index);
  // Whether JumpTo(index) would show a slide.
  bool CanJumpTo(unsigned index) const;
  // The slide that shows, then the ones that will follow it in the order they will show, with
  // when each shows and goes from the current time (ComingSlides); empty before a slide shows.
  ComingSlides Coming() const;
  // Before the first frame: makes the slides the show opens with, the first playable one and
  // the one that follows it, as its first frame would; what cannot be made throws here.
  void MakeFirstSlides();

  // The slides made at once: the one that shows and the one that follows it.
  static constexpr size_t kMadeSlides = 2;
  // The time an update gives to making the slide that follows (at least one object a step), so
  // that no frame makes a whole slide.
  static constexpr double kMakingStep = 0.004;
  // The slides after those that shows within this many seconds ask ahead for what takes long to
  // read (DS_SlideContainer::AskAhead), so that it is read by the time they show.
  static constexpr double kAskAheadSeconds = 120;

  // The overlay's alpha: 0 shows the slide, 1 hides it in black.
  float FadeAlpha() const { return fadeAlpha_; }
  // The frames of a slide change, which hold the work beside the frames back while they are drawn
  // (sys::HoldBackgroundWorkForTheWholeFrame): a slide's first kChangeFrames frames, and those
  // whose overlay hides at least kChangeFade of the slide.
  static constexpr int kChangeFrames = 2;
  static constexpr float kChangeFade = 0.9f;
  // Whether the frame to draw next writes ahead what the slides to come show
  // (DS_DocResManager::WriteAhead): not in the frames of a change, whose own files are written,
  // unless the show waits for files.
  bool WritesAhead();

  // This many seconds of a slide's time before its change, the memory the follower's render
  // targets will take at their first draw is written ahead and given back (sys::FreshPagesWriter),
  // within what the read-ahead budget leaves (DS_DocResManager::ReadAheadLeft): the change's
  // first frame then takes memory the system gave back a moment ago.
  // Well within the seconds after which a virtual machine's host takes such memory back.
  static constexpr double kFreshPagesAhead = 0.3;
  // What the show asked to have written ahead of its changes so far.
  sys::FreshPagesWriter::Asked FreshPagesAsked() const { return freshPages_.LastAsked(); }

  // What the slides a change lets go must free in the heap for it to go back to the system
  // (GiveBackFreedMemory). An ordinary slide frees tens of megabytes there, which the slides that
  // come take again: given back, it was faulted in again in 4 KiB pages, and the change back into
  // a light slide took 15-20 ms longer.
  static constexpr size_t kGiveBackFrom = size_t(128) << 20;

  // The longest a slide change waits for the files of the slide that comes.
  static constexpr double kLongestHold = 10;
  // Whether the show waits for files now, drawing nothing, so that the last frame drawn stays on
  // screen: the slide that shows has come to its fade-out while the next slide's files are not
  // all ready (its last whole frame stays), or the current slide's first frame waits for its
  // own. A change waits kLongestHold at most in all; the call that finds it has waited that long
  // says what was late, in one line.
  bool Holding();

  DS_SafePtr<DS_SlideContainer> currentSlide;
  std::vector<DS_SafePtr<DS_SlideContainer>> slides;
  std::vector<DS_SafePtr<DS_AudioFile>> playlist;
  // Kept and written back; the player gives it no meaning.
  MediaParamTB<int> setting{1};
  // Absolute times stay double: a float would lose the slide time's precision after hours.
  double slideStart = 0.0;
  unsigned nextSlide = 1;
  std::unique_ptr<ColorQuadMesh> fadeOverlay;
  double currentTime = 0.0;
  DS_SafePtr<RenderContext> renderContext;

 private:
  // The first playable slide from `from` on, wrapping; the slide count when none can play.
  size_t NextPlayable(size_t from) const;
  // The slides coming when `showing` shows and the slide after it is looked for from `next` on.
  ComingSlides ComingFrom(const DS_SlideContainer* showing, size_t next) const;
  // The first of `coming` is made, every slide past its first kMadeSlides lets its objects go.
  void MakeComingSlides(const ComingSlides& coming);
  // Once the current slide's first kChangeFrames frames have shown, each update makes the slide
  // that follows it for kMakingStep seconds (DS_SlideContainer::StartSome), until it is made.
  void MakeFollowerSome();
  // The slides of `coming` after those made that show within kAskAheadSeconds ask ahead; the
  // others let what they asked ahead go.
  void AskAhead(const ComingSlides& coming);
  // At the update after the one that drew a slide's first frame: the time since that update
  // counts as one clock step at most, and the slide starts that much later.
  void StartSlideTimeWhenShown(double time);
  size_t PlayableCount() const;
  void SetFade(float alpha);

  // The current slide's name in lines: its place and its name.
  std::string SlideName(const DS_SlideContainer& slide) const;

  float fadeAlpha_ = 0.0f;
  // The current slide restarted, and its first frame is not drawn yet: its time stays at
  // firstFrameOffset_ (its fade-in for the first slide, which opens without one; else 0).
  bool firstFrameDue_ = false;
  // The frames of the current slide's change still to draw (kChangeFrames).
  int changeFramesDue_ = 0;
  double firstFrameOffset_ = 0;
  // The time of the update before the current slide's first frame, until the next update.
  std::optional<double> firstFrameAt_;
  // The next slide's files are late: the slide that shows waits before its fade-out, its time
  // held at the fade-out's start (Update). False once the fade-out has begun.
  bool WaitsForNext(double time);
  // The current slide's first frame is due and some of its meshes' buffers are not whole yet.
  bool MeshesLate();
  // Fits the current slide's view and the fade to the back buffer; its renderer, or null.
  DS_2D_Light* ViewTheBackBuffer();
  // The frame to draw next is one of a slide change's (kChangeFrames, kChangeFade).
  bool InChangeFrames() const { return changeFramesDue_ > 0 || fadeAlpha_ >= kChangeFade; }
  // When the current slide's wait for its files began (its restart, or the wait of the slide
  // before it for them), and whether that wait is over.
  double restartedAt_ = 0;
  bool holdOver_ = false;
  // Some of the current slide's meshes were late when its objects last took theirs (they take
  // them in Update): a mesh whose buffers were made whole after that is drawn from the update
  // after, so the first frame waits for it. A picture is drawn once written into its texture.
  bool objectsBehindFiles_ = false;
  // When the slide that shows began waiting for the next slide's files before its fade-out;
  // whether it waits now, and whether its fade-out has begun (it waits no more).
  std::optional<double> nextWaitFrom_;
  bool waitingForNext_ = false;
  // Whether a wait has said that the pictures read ahead were full.
  bool saidReadAheadFull_ = false;
  bool fadingOut_ = false;
  // The slide that follows the current one is made (MakeFollowerSome).
  bool followerMade_ = false;
  // Slides were let go that freed kGiveBackFrom or more in the heap, and its free pages are still
  // to go back to the system (ReturnFreedMemoryToTheSystem). Not in the change's frames: the
  // follower made after them takes much of that memory again, which would be faulted in afresh (in
  // 4 KiB pages where large pages were split), and the walk through the heap costs a frame 5-25 ms.
  // So it goes at the end of the first drawn frame past the change's frames (InChangeFrames) once
  // the follower is made, or at the next update when a frame is not drawn.
  bool giveBackDue_ = false;
  // The memory for the follower's render targets was written ahead of this change.
  bool freshPagesWritten_ = false;
  void WriteFreshPagesForTheFollower();
  bool drewSinceUpdate_ = true;
  void GiveBackFreedMemory();
  // What the slides not made asked ahead, by slide.
  std::map<const void*, std::vector<std::shared_ptr<const void>>> askedAhead_;
  sys::FreshPagesWriter freshPages_;
};

// Reads a Dword count, then that many slide records by class name. An entry whose class is not
// registered stays in the list as an empty handle (and the stream stops there).
void ReadSlides(DS_IOF_Archive& archive, std::vector<DS_SafePtr<DS_SlideContainer>>& slides);

// Shows slide `index` of the player's scene (text links call it when clicked).
void JumpToSlide(unsigned index);
