/*
 * Each scope saves its thread's current pointer and puts it back, so nested scopes must end
 * innermost first.
 */
#include "player/document/asking_slide.h"

namespace {

thread_local const void* askingSlide = nullptr;

}  // namespace

AskingSlide::AskingSlide(const void* slide) : previous_(askingSlide) {
  askingSlide = slide;
}

AskingSlide::~AskingSlide() {
  askingSlide = previous_;
}

const void* AskingSlide::Current() {
  return askingSlide;
}
