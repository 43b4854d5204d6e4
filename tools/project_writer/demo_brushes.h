#pragma once

#include <cstdint>
#include <vector>

class DS_SlideContainer;
class ProjectBuilder;

// The brushes of the demo project, put on slides the demo has made; positions are in pixels of
// the slide's picture, `width` x `height`.

// Straight waves over the whole sea and rings spreading out of its middle, fading away from it
// under the radial mask (the PNG `radialMask`; none when empty).
void AddSeaWaves(ProjectBuilder& project, DS_SlideContainer& slide, float width, float height,
                 const std::vector<uint8_t>& radialMask);

// The picture distorted five ways at once: breathing up and down from the horizon, a lens
// swelling and shrinking on the hills, a swirl in the middle and the sun tilting to and fro,
// each of these three under a soft disc, and all of it rocking about the sun.
void AddDistortions(ProjectBuilder& project, DS_SlideContainer& slide, float width, float height);

// A hue that swings a little, a glow pulsing in the picture's middle (the PNG `radialMask` as the
// glow's mask; none when empty) and a band of warm light sweeping across it, all graded towards
// night and back over the slide.
void AddColourBrushes(ProjectBuilder& project, DS_SlideContainer& slide, float width, float height,
                      const std::vector<uint8_t>& radialMask);

// The picture worked on in layers: a relief of the player's bump picture 89 on the sky to its
// left, a haze shimmering over its skyline, stars laid over its sky as a pattern, fading out above
// the hills, and its middle blurred under the radial mask (the PNG `radialMask`; none when empty).
void AddLayerBrushes(ProjectBuilder& project, DS_SlideContainer& slide, float width, float height,
                     const std::vector<uint8_t>& radialMask);

// The sky and the sea alive: clouds drifting over the sky (picture 87), the sky mirrored faintly
// upside down into the sea, the sun's glitter streaming down the water (noise 86), the water
// surface rippling, and the sea swaying gently.
void AddSkyAndWater(ProjectBuilder& project, DS_SlideContainer& slide, float width, float height);

// Fire burning along the lower edge of the picture. `flameTongues` is the player's flame pattern
// (the PNG of picture 93): the fire burns with a copy of it whose heat dies away towards its
// foot, so that its base fades into the ground; without it (empty or not a picture) the fire
// burns with picture 93 itself, its foot at full heat.
void AddFireAlongTheFoot(ProjectBuilder& project, DS_SlideContainer& slide, float width,
                         float height, const std::vector<uint8_t>& flameTongues);
