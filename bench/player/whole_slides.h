#pragma once

// What a show's frames showed of its slides, as the swap clock sees them with
// SWAP_CLOCK_PIXELS=hues (swap_clock_preload.cpp): each slide on a grey background of a level of
// its own, its pictures and models each of a hue of its own. A frame of a slide is whole when every
// hue the slide's files have shows in it; the share of a slide's time its files were on screen is
// that of its frames after the first at its level (its fades aside), and a wait is the time between
// two slides past their fades.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <vector>

// A frame as the swap clock tells it.
struct HueFrame {
  double at = 0;         // seconds from the player's start
  double processor = 0;  // the player's processor seconds until then
  double drawing = 0;    // its drawing thread's
  double drawCalls = 0;  // the drawing thread's inside the GL's draw calls
  int level = -1;        // the commonest level of its grey pixels; -1: none
  std::array<int, 6> hues{};
};

// The slides of a show in their order, as the show was written.
struct ShowPlan {
  struct Slide {
    // Its background's grey level; -1 for a first slide whose picture covers it (its frames are
    // those before the next slide's).
    int level = -1;
    std::vector<int> hues;  // of its files
    double fadeIn = 0, fadeOut = 0;
  };
  std::vector<Slide> slides;
};

struct Wholeness {
  int showings = 0;
  int wholeFromFirstFrame = 0;  // showings whose first frame showed every file
  double leastShare = 1;        // of a showing's time after its first frame, its files shown
  double meanShare = 0;
  double waits = 0, longestWait = 0;      // seconds between slides past their fades
  std::optional<double> firstWhole;       // seconds from the start to slide 0 whole
  double longestGap = 0, gapDrawing = 0;  // between two frames, and its drawing thread's time
  double mostDrawing = 0;                 // drawing thread's time between two frames, waits aside
  double medianDrawing = 0;               // the same, the median: what drawing a frame takes
  // The most the player's own work in a frame (its drawing thread's time outside the GL's draw
  // calls, whose cost follows what is on screen) passed what that work takes on its slide (1.5
  // times the lower median of its showing's frames; the show's median outside showings) or the
  // frame goal, whichever is more. 0: none passed.
  double drawingOverGoal = 0;
};

// The lower median of `values` (the smaller of two), 0 for none: one long frame of two does not
// make itself the norm.
inline double LowerMedian(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + std::ptrdiff_t(values.size() - 1) / 2;
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

inline Wholeness SeeWholeness(const std::vector<HueFrame>& frames, const ShowPlan& plan,
                              double frameGoal) {
  Wholeness seen;
  const auto slideAt = [&plan](const HueFrame& frame) {
    for (size_t s = 0; s < plan.slides.size(); ++s)
      if (plan.slides[s].level >= 0 && std::abs(frame.level - plan.slides[s].level) <= 1)
        return int(s);
    return -1;
  };
  // Showings: runs of at least two frames at a slide's level (the first slide's may be the show's
  // first frame alone); a first slide without one takes the frames before the first showing found.
  struct Showing {
    int slide;
    size_t first, last;
  };
  std::vector<Showing> showings;
  for (size_t i = 0; i < frames.size(); ++i) {
    const int slide = slideAt(frames[i]);
    if (slide < 0) continue;
    if (!showings.empty() && showings.back().slide == slide && showings.back().last + 1 == i) {
      showings.back().last = i;
    } else {
      showings.push_back({slide, i, i});
    }
  }
  // The show's first frame alone at a slide's level is that slide's showing: a first slide
  // shorter than two of its frames (its first frame takes long) is seen all the same. A fade
  // passes through the levels of other slides, two frames at one at most, in well under 30 ms.
  std::erase_if(showings, [&frames](const Showing& s) {
    if (s.first == 0 && s.slide == 0) return false;
    return s.last == s.first || frames[s.last].at - frames[s.first].at < 0.03;
  });
  if (!plan.slides.empty() && plan.slides[0].level < 0 && !frames.empty()) {
    const double next = showings.empty() ? frames.back().at : frames[showings.front().first].at;
    const double before =
        next - plan.slides[0].fadeOut - (plan.slides.size() > 1 ? plan.slides[1].fadeIn : 0);
    size_t last = 0;
    while (last + 1 < frames.size() && frames[last + 1].at < before)
      ++last;
    if (last > 0) showings.insert(showings.begin(), {0, 0, last});
  }
  double shares = 0;
  // The gaps in which a slide waited for its files: the player draws no frame then, and what
  // its drawing thread does meanwhile is spread over the frames it moved without drawing.
  std::vector<bool> inWait(frames.size(), false);
  int firstWithFiles = -1;
  for (size_t i = 0; i < plan.slides.size() && firstWithFiles < 0; ++i)
    if (!plan.slides[i].hues.empty()) firstWithFiles = int(i);
  for (size_t k = 0; k < showings.size(); ++k) {
    const Showing& s = showings[k];
    // The frame by which each of its files has shown; past the last when one never did.
    size_t whole = s.first;
    for (const int hue : plan.slides[size_t(s.slide)].hues) {
      size_t at = s.first;
      while (at <= s.last && frames[at].hues[size_t(hue)] == 0)
        ++at;
      whole = std::max(whole, at);
    }
    const bool shown = whole <= s.last;
    const double all = frames[s.last].at - frames[s.first].at;
    // A showing the watch's end cuts within its first second tells nothing of its files: a
    // drifting model may not have come into view yet.
    const bool cut = k + 1 == showings.size() && s.last + 1 == frames.size() && all < 1;
    if (!cut) {
      ++seen.showings;
      if (whole == s.first) ++seen.wholeFromFirstFrame;
      const double onScreen = shown ? frames[s.last].at - frames[whole].at : 0;
      const double share = all > 0 ? onScreen / all : shown ? 1 : 0;
      shares += share;
      seen.leastShare = std::min(seen.leastShare, share);
    }
    if (s.slide == firstWithFiles && shown && !seen.firstWhole) seen.firstWhole = frames[whole].at;
    if (k > 0) {
      const Showing& before = showings[k - 1];
      const double fades =
          plan.slides[size_t(before.slide)].fadeOut + plan.slides[size_t(s.slide)].fadeIn;
      const double wait = frames[s.first].at - frames[before.last].at - fades;
      // A frame's time either side is no wait: a frame within each showing, since the frame
      // that crosses between them may be the wait itself (a slide that waits draws no frame).
      const double frame =
          std::max(frames[s.first + 1].at - frames[s.first].at,
                   before.last > 0 ? frames[before.last].at - frames[before.last - 1].at : 0.0);
      if (wait > frame) {
        seen.waits += wait;
        seen.longestWait = std::max(seen.longestWait, wait);
        for (size_t i = before.last + 1; i <= s.first; ++i)
          if (frames[i].at - frames[i - 1].at > frame) inWait[i] = true;
      }
    }
  }
  seen.meanShare = seen.showings > 0 ? shares / seen.showings : 0;
  std::vector<double> drawings, ownWorks;
  // Each frame's showing (-1: none), and each showing's own work.
  std::vector<int> showingOf(frames.size(), -1);
  std::vector<std::vector<double>> showingOwn(showings.size());
  for (size_t k = 0; k < showings.size(); ++k)
    for (size_t i = showings[k].first; i <= showings[k].last; ++i)
      showingOf[i] = int(k);
  const auto ownWork = [&frames](size_t i) {
    return frames[i].drawing - frames[i - 1].drawing -
           (frames[i].drawCalls - frames[i - 1].drawCalls);
  };
  for (size_t i = 2; i < frames.size(); ++i) {
    const double gap = frames[i].at - frames[i - 1].at;
    const double drawing = frames[i].drawing - frames[i - 1].drawing;
    if (gap > seen.longestGap) seen.longestGap = gap, seen.gapDrawing = drawing;
    if (inWait[i]) continue;
    seen.mostDrawing = std::max(seen.mostDrawing, drawing);
    drawings.push_back(drawing);
    ownWorks.push_back(ownWork(i));
    if (showingOf[i] >= 0) showingOwn[size_t(showingOf[i])].push_back(ownWork(i));
  }
  if (!drawings.empty()) {
    std::nth_element(drawings.begin(), drawings.begin() + drawings.size() / 2, drawings.end());
    seen.medianDrawing = drawings[drawings.size() / 2];
  }
  const double medianOwn = LowerMedian(ownWorks);
  std::vector<double> slideMedians;
  for (const std::vector<double>& each : showingOwn)
    slideMedians.push_back(LowerMedian(each));
  for (size_t i = 2; i < frames.size(); ++i) {
    if (inWait[i]) continue;
    const double norm = showingOf[i] >= 0 ? slideMedians[size_t(showingOf[i])] : medianOwn;
    seen.drawingOverGoal =
        std::max(seen.drawingOverGoal, ownWork(i) - std::max(frameGoal, 1.5 * norm));
  }
  return seen;
}
