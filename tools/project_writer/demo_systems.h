#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "core/link/ds_file_link.h"

class DS_ABObj_Constructor;
class ProjectBuilder;

// The pictures the demo's ready-made particle systems are drawn with.
struct DemoSystemPictures {
  DS_ImageFileLink softSpot;    // a white soft spot
  DS_ImageFileLink sparkAtlas;  // four white sparks, 2 x 2
  DS_ImageFileLink smokePuff;   // a grey puff
  DS_ImageFileLink dropAtlas;   // a sliding drop and three still drops, 2 x 2
  DS_ImageFileLink bokehDisc;   // an out-of-focus light
  DS_ImageFileLink lightBand;   // a soft band of light
};

// A ready-made system of the demo: the class name its kind is stored under, and how it is made.
struct DemoSystem {
  std::u16string_view className;
  std::unique_ptr<DS_ABObj_Constructor> (*make)(const DemoSystemPictures&);
};

// The ready-made systems slide by slide, as AddParticleSystemSlides adds them (the first object of
// a slide is drawn last, on top): rain on the glass; fireflies, a swarm, bokeh, a field of
// twinkling stars and a flight through space in a screen glow; mist with fog, a splash, a spray,
// shimmer, a vortex and three smokes; and a picture on a path, a spinning picture and rays of
// light. A new ready-made kind joins one of them.
const std::vector<std::vector<DemoSystem>>& DemoSystemSlides();

// The four slides of DemoSystemSlides, each on a 575 x 269 picture: the rain in front of `sea`,
// the second slide on `night`, the others on `dawn`.
void AddParticleSystemSlides(ProjectBuilder& project, const DS_ImageFileLink& sea,
                             const DS_ImageFileLink& night, const DS_ImageFileLink& dawn,
                             const DemoSystemPictures& pictures);
