/*
 * Adds slides to a project, each with its own butterfly object over one dark picture. The picture
 * is stored before the loop, so the slides share a single link to it.
 */
#include "tools/project_writer/butterfly_bomb.h"

#include <memory>

#include "objects/text3d/ds_butterfly_constructor.h"
#include "player/scene/ds_slide_container.h"
#include "renderers/light/ds_2d_light.h"
#include "tools/project_writer/dds_picture.h"
#include "tools/project_writer/project_builder.h"

void AddButterflySlides(ProjectBuilder& project, unsigned slides, uint32_t count) {
  const DS_ImageFileLink dark = project.StorePicture(
      u"dark.dds", DdsPicture(320, 160, [](uint32_t, uint32_t) { return 0xFF101020u; }));
  for (unsigned i = 0; i < slides; ++i) {
    DS_SlideContainer& slide = project.AddSlide(1.0f, 60.0f, 1.0f);
    slide.name.RawValue() = u"Butterflies";
    // With no renderer returned, the slide still gets its butterflies but not the dark picture.
    if (DS_2D_Light* renderer = ProjectBuilder::RendererOf(slide)) renderer->backgroundLink = dark;
    auto butterflies = std::make_unique<DS_ButterflyConstructor>();
    butterflies->name = u"Butterflies";
    // Stored unclamped: 0xC4FFFFFF reaches the project whole.
    butterflies->count.RawValue() = count;
    butterflies->size.RawValue() = 70;
    butterflies->picture = DS_ImageFileLink(u"glimres.dll", 69);
    slide.savedObjects.push_back(std::move(butterflies));
  }
}
