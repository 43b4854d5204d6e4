/*
 * Compares how many target switches an object announced with how many it made, and passes a
 * message naming the object to a replaceable handler when they differ. One process-wide slot holds
 * that handler; until another is set, builds with NDEBUG write the message and go on, while others
 * write it and abort.
 */
#include "renderers/light/picture_below_check.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <typeinfo>

#include "core/scene/ds_abobj.h"
#include "core/zkw_string.h"
#include "platform/sys/stderr_lines.h"

namespace {

#ifdef NDEBUG
// Each message once: a breach repeats every frame.
void SayOnceOnBreach(const std::string& message) {
  static std::set<std::string> said;
  // The size test comes first, so once 64 different messages are stored, new ones are dropped
  // unwritten and the set stops growing.
  if (said.size() < 64 && said.insert(message).second) sys::WriteStderrLines(message);
}
#else
void AbortOnBreach(const std::string& message) {
  sys::WriteStderrLines(message);
  std::abort();
}
#endif

PictureBelowBreachHandler DefaultHandler() {
#ifdef NDEBUG
  return SayOnceOnBreach;
#else
  return AbortOnBreach;
#endif
}

// Built on first use, so a handler can be set even during static initialisation.
PictureBelowBreachHandler& Handler() {
  static PictureBelowBreachHandler handler = DefaultHandler();
  return handler;
}

// The run-time kind's class name, readable.
std::string KindName(const ZKW_RenderObj& object) {
  const char* mangled = typeid(object).name();
  int status = 0;
  // The demangler allocates its result with malloc, hence free as the deleter; the name is copied
  // into the returned string before that happens.
  std::unique_ptr<char, decltype(&std::free)> readable(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
  return status == 0 && readable ? readable.get() : mangled;
}

// "Name" (Kind), or the kind alone for an object without a description.
std::string ObjectName(const ZKW_RenderObj& object) {
  const auto* abObject = dynamic_cast<const DS_ABObj*>(&object);
  const DS_ABObj_Constructor* description = abObject ? abObject->Description() : nullptr;
  if (description == nullptr) return KindName(object);
  return '"' + ToUtf8(description->name) + "\" (" + KindName(object) + ")";
}

}  // namespace

PictureBelowBreachHandler SetPictureBelowBreachHandler(PictureBelowBreachHandler handler) {
  PictureBelowBreachHandler previous = std::move(Handler());
  // An empty handler restores the default, so the slot can always be called.
  Handler() = handler ? std::move(handler) : DefaultHandler();
  return previous;
}

void CheckPictureBelowContract(const ZKW_RenderObj& object, bool drawn, int announced,
                               int switched) {
  // Leaves before any name is demangled or text built, so a matching count costs one comparison.
  if (announced == switched) return;
  const std::string what = ObjectName(object);
  const std::string message =
      drawn ? "Picture-below contract broken: object " + what + " announced " +
                  std::to_string(announced) + " reader(s) of the picture below but switched the " +
                  "target " + std::to_string(switched) + " time(s)"
            : "Picture-below contract broken: object " + what + " is not drawn but announced " +
                  std::to_string(announced) + " reader(s) of the picture below";
  Handler()(message);
}
