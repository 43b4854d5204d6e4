#pragma once

#include <cstdint>
#include <vector>

class DS_SlideContainer;
class ProjectBuilder;

// The brushes of the demo project, put on slides the demo has made; positions are in pixels of
// the slide's picture, `width` x `height`.

// The title card's brushes over its title, the first object of `slide`: a background copy
// linked to the title mirrors it below itself, fading downwards; and a ripple runs through the
// title: a brush in copy mode right above it redraws the title alone, drawn on a layer of its
// own, rippled, over the picture, which stays still around it.
void AddTitleBrushes(ProjectBuilder& project, DS_SlideContainer& slide, float width, float height);

// Straight waves over the whole sea and rings spreading out of its middle, fading away from it
// under the radial mask (the PNG `radialMask`; none when empty).
void AddSeaWaves(ProjectBuilder& project, DS_SlideContainer& slide, float width, float height,
                 const std::vector<uint8_t>& radialMask);

// The picture distorted five ways at once: a lens swelling and shrinking on the hills, then four
// brushes each redrawing all drawn under it: the picture rocking about the sun, a swirl in the
// middle under the radial mask (the PNG `radialMask`; none when empty), a breath up and down from
// the horizon and a tilt to and fro.
void AddDistortions(ProjectBuilder& project, DS_SlideContainer& slide, float width, float height,
                    const std::vector<uint8_t>& radialMask);

// A hue that swings a little, a band of warm light sweeping across the picture and a glow
// pulsing in its middle (the PNG `radialMask` as the glow's mask; none when empty), all graded
// towards night and back over the slide.
void AddColourBrushes(ProjectBuilder& project, DS_SlideContainer& slide, float width, float height,
                      const std::vector<uint8_t>& radialMask);

// The picture worked on in layers: a relief of the player's bump picture 89 on the sky to its
// left, a haze shimmering over its skyline, stars laid over it as a pattern on a layer of their
// own, which an erase keeps over the sky alone, fading out above the hills, and its middle blurred
// under the radial mask (the PNG `radialMask`; none when empty).
void AddLayerBrushes(ProjectBuilder& project, DS_SlideContainer& slide, float width, float height,
                     const std::vector<uint8_t>& radialMask);

// The sky and the sea alive: clouds drifting over the sky (picture 87), mirrored upside down into
// the sea by a copy of the cloud layer, the sun's glitter streaming down the water (noise 86), the
// water surface rippling, and the sea swaying gently.
void AddSkyAndWater(ProjectBuilder& project, DS_SlideContainer& slide, float width, float height);

// Fire burning along the lower edge of the picture. `flameTongues` is the player's flame pattern
// (the PNG of picture 93): the fire burns with a copy of it whose heat dies away towards its
// foot, so that its base fades into the ground; without it (empty or not a picture) the fire
// burns with picture 93 itself, its foot at full heat.
void AddFireAlongTheFoot(ProjectBuilder& project, DS_SlideContainer& slide, float width,
                         float height, const std::vector<uint8_t>& flameTongues);

// Brushes over the particle slide's glowing systems (demo_particles.h): the upper half of the
// sparks' arc, and their glow, turn blue under a hue shift in copy mode right above them, the
// night around them staying as it is; and the light beams, screening their glow over the sky,
// are seen again further left through a copy linked to them, screening the sky where it lands.
void AddParticleBrushes(ProjectBuilder& project, DS_SlideContainer& slide, float width,
                        float height);
