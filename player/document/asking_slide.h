#pragma once

// While one exists on a thread, what the objects made there ask of the document (pictures,
// meshes, module resources) is asked for `slide`, the slide whose objects are being made;
// without one it is asked for the slide that shows. The scope that was in force before it takes
// over again when it ends.
class AskingSlide {
 public:
  explicit AskingSlide(const void* slide);
  ~AskingSlide();
  AskingSlide(const AskingSlide&) = delete;
  AskingSlide& operator=(const AskingSlide&) = delete;

  // The slide of the innermost scope of this thread; null outside every scope.
  static const void* Current();

 private:
  const void* previous_;
};
