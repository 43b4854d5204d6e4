// The reader program's sanitizer defaults in sanitizer builds, under whatever ASAN_OPTIONS and
// UBSAN_OPTIONS add. Its error output goes nowhere, so a report is never read: damaged data that
// crashes assimp ends the program at once, without the sanitizers' handlers, symbolizing (a
// quarter of a second over libassimp) or leak check.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "symbolize=0:detect_leaks=0:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:"
         "handle_sigill=0:handle_abort=0";
}
#endif
#if __has_feature(undefined_behavior_sanitizer)
extern "C" __attribute__((visibility("default"), used)) const char* __ubsan_default_options() {
  return "symbolize=0";
}
#endif
#endif
