// The sanitizer defaults of the test and fuzz programs, and of the player in sanitizer builds,
// under whatever ASAN_OPTIONS and UBSAN_OPTIONS add: a program run alone or by CTest behaves as
// the test command runs it. A report ends the program by SIGABRT, as a fault of the player's own
// would end it by a signal (the fault tests expect an ending by a signal, not an exit code).
//
// The leak check scans the dynamic TLS blocks of every thread, which it learns of by
// intercepting __tls_get_addr. Under this glibc (2.36) the runtime of clang 14 takes a block that
// malloc placed 16 bytes into a page for one of the old glibc layout, reads a made-up start and
// size from the bytes before it, and crashes at exit; whether a program meets that depends on
// where its blocks happen to land. Without the interception those blocks go unscanned: the only
// libraries with dynamic TLS are Mesa's, which the tests keep loaded (platform/headless_sdl.h)
// and whose allocations stay reachable from their own data.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0:detect_leaks=1:abort_on_error=1:strict_string_checks=1";
}

// D-Bus, which SDL's X11 video uses, keeps a buffer to the end that the leak check would report
// at every normal exit of the player.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options() {
  return "print_suppressions=0";
}
// The sanitizer build runs UndefinedBehaviorSanitizer beside AddressSanitizer.
extern "C" __attribute__((visibility("default"), used)) const char* __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1";
}
#endif
#endif
