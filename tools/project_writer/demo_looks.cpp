/*
 * Holds the steps the demo's slide builders share: dressing a particle look, fading its colours,
 * adding a slide with a background and giving an object random shown and hidden phases. Each
 * helper changes the object it is given, or the project, and keeps no state of its own.
 */
#include "tools/project_writer/demo_looks.h"

#include "core/link/builtin_effects.h"
#include "core/timing/random_timeline.h"
#include "particles/classic/appearance/particle_appearance.h"
#include "player/scene/ds_slide_container.h"
#include "renderers/light/ds_2d_light.h"
#include "tools/project_writer/project_builder.h"

void DressLook(ParticleAppearance& look, const DS_ImageFileLink& picture, uint32_t columns,
               uint32_t rows) {
  DS_NamedFileLinkData data({picture});
  // The atlas layout travels with the picture link, so both counts are filled in before the data
  // is handed to the look.
  data.valueA = columns;
  data.valueB = rows;
  look.picture.SetValue(data);
  look.effectLink = BuiltinEffect(kBlurGlowEffect);
}

void FadeColours(ParticleAppearance& look, uint32_t from, uint32_t to) {
  look.colorSet.colors.RawValue() = {from, to};
  look.colorSet.mode1.SetValue(1);
  look.colorSet.mode2.SetValue(0);
}

DS_SlideContainer& AddSlideOn(ProjectBuilder& project, const DS_ImageFileLink& background,
                              float fade, float hold) {
  DS_SlideContainer& slide = project.AddSlide(fade, hold, fade);
  // When there is no such renderer the slide is still added and returned, only without the
  // background.
  if (DS_2D_Light* renderer = ProjectBuilder::RendererOf(slide))
    renderer->backgroundLink = background;
  return slide;
}

void RandomPhases(DS_ABObj_Constructor& object, unsigned hiddenMin, unsigned hiddenMax,
                  unsigned fadeIn, unsigned shownMin, unsigned shownMax, unsigned fadeOut) {
  object.timing.SetValue(1);
  // Choosing kind 1 comes first, because the cast looks at the timeline now current. If that is
  // not a random one, the durations are dropped without notice.
  auto* timeline = dynamic_cast<ZKW_RandomTimeLine*>(object.timing.Current());
  if (timeline == nullptr) return;
  timeline->params.hiddenMin.SetValue(hiddenMin);
  timeline->params.hiddenMax.SetValue(hiddenMax);
  timeline->params.shownMin.SetValue(shownMin);
  timeline->params.shownMax.SetValue(shownMax);
  timeline->params.fadeIn.SetValue(fadeIn);
  timeline->params.fadeOut.SetValue(fadeOut);
}
