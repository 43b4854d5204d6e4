#pragma once

// A show's slide changes as the swap clock sees them with SWAP_CLOCK_PIXELS=hues
// (swap_clock_preload.cpp): a timed slide fades out to black and the next one fades in from it,
// its first frame wholly black, so each change is a run of dark frames. What a viewer sees of a
// change is the longest time between two frames about it: the slide before held on screen while
// the player works on the one coming. The new slide's own frame is the median time between its
// frames after the change, up to the next one: what drawing the slide takes.
#include <algorithm>
#include <cstddef>
#include <vector>

// A frame as the swap clock tells it.
struct LitFrame {
  double at = 0;       // seconds from the player's start
  double drawing = 0;  // its drawing thread's processor seconds until then
  double light = 0;    // the mean brightness of its pixels, 0 to 255
};

struct SlideChange {
  int slide = 0;          // the slide that came, from 0, in the show's order
  double at = 0;          // when its first frame showed
  double longest = 0;     // the longest time between two frames about the change
  double drawing = 0;     // the drawing thread's processor time in that time
  double own = 0;         // the median time between the new slide's frames after the change
  double ownDrawing = 0;  // the median drawing thread's processor time of those frames
};

// The median of `values`, 0 for none; reorders them.
inline double MedianOf(std::vector<double>& values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2),
                   values.end());
  return values[values.size() / 2];
}

// The changes of a show of `slides` slides that plays them in order from the first, its first
// frame the first slide's. A frame is dark when its brightness is at most 2 % of the show's
// median; a change is a run of dark frames, and its time between frames runs from the frame
// before the run's first wholly black frame (the new slide's first) to the one after the run: a
// fade-out frame that is dark but not black is still the slide before drawing at its own pace.
// The last change is left out where its slide showed fewer than three frames before the watch
// ended: its slide's own frame is not known.
inline std::vector<SlideChange> SeeChanges(const std::vector<LitFrame>& frames, int slides) {
  std::vector<SlideChange> changes;
  if (frames.size() < 3 || slides < 2) return changes;
  std::vector<double> lights;
  for (const LitFrame& frame : frames)
    lights.push_back(frame.light);
  std::nth_element(lights.begin(), lights.begin() + std::ptrdiff_t(lights.size() / 2),
                   lights.end());
  const double dark = 0.02 * lights[lights.size() / 2];
  const auto isDark = [&](size_t i) { return frames[i].light <= dark; };
  // The runs of dark frames after the first frame: [first, last].
  std::vector<std::pair<size_t, size_t>> runs;
  for (size_t i = 1; i < frames.size(); ++i) {
    if (!isDark(i)) continue;
    if (!runs.empty() && runs.back().second + 1 == i) {
      runs.back().second = i;
    } else {
      runs.emplace_back(i, i);
    }
  }
  for (size_t k = 0; k < runs.size(); ++k) {
    const auto [first, last] = runs[k];
    const size_t end = std::min(last + 1, frames.size() - 1);
    SlideChange change;
    change.slide = int((k + 1) % size_t(slides));
    size_t black = first;
    while (black < last && frames[black].light != 0)
      ++black;
    if (frames[black].light != 0) black = first;
    change.at = frames[black].at;
    for (size_t i = black; i <= end; ++i) {
      const double gap = frames[i].at - frames[i - 1].at;
      if (gap > change.longest) {
        change.longest = gap;
        change.drawing = frames[i].drawing - frames[i - 1].drawing;
      }
    }
    // The new slide's frames: from the one after the run to the next run.
    const size_t until = k + 1 < runs.size() ? runs[k + 1].first : frames.size();
    std::vector<double> gaps, drawings;
    const auto add = [&](size_t i) {
      gaps.push_back(frames[i].at - frames[i - 1].at);
      drawings.push_back(frames[i].drawing - frames[i - 1].drawing);
    };
    for (size_t i = last + 2; i < until; ++i)
      add(i);
    if (k + 1 == runs.size() && gaps.size() < 2) break;
    // A slide of a frame or two: its frames after the run, up to the next change.
    for (size_t i = last + 1; gaps.empty() && i < until; ++i)
      add(i);
    if (gaps.empty()) {
      gaps.push_back(change.longest);
      drawings.push_back(change.drawing);
    }
    change.own = MedianOf(gaps);
    change.ownDrawing = MedianOf(drawings);
    changes.push_back(change);
  }
  return changes;
}

// The changes of several plays of one show, each figure of the k-th change the median of the
// plays that saw it: a single play's slide change swings by tens of milliseconds with what the
// system does beside it. The changes run as far as the play that saw the most.
inline std::vector<SlideChange> MedianChanges(const std::vector<std::vector<SlideChange>>& plays) {
  std::vector<SlideChange> changes;
  for (size_t k = 0;; ++k) {
    std::vector<double> longest, drawing, own, ownDrawing;
    SlideChange change;
    for (const std::vector<SlideChange>& play : plays) {
      if (k >= play.size()) continue;
      if (longest.empty()) change = play[k];
      longest.push_back(play[k].longest);
      drawing.push_back(play[k].drawing);
      own.push_back(play[k].own);
      ownDrawing.push_back(play[k].ownDrawing);
    }
    if (longest.empty()) return changes;
    change.longest = MedianOf(longest);
    change.drawing = MedianOf(drawing);
    change.own = MedianOf(own);
    change.ownDrawing = MedianOf(ownDrawing);
    changes.push_back(change);
  }
}
