#!/usr/bin/env bash
# Sets up what is missing and runs every test twice: first built with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang, so that the fuzz targets build too; the benchmarks too, so
# that they cannot rot), then built as tools/play.sh builds the player users run (Release, the
# system's default compiler, no sanitizers). The two compilers evaluate a call's arguments in
# opposite orders and optimise differently, so a fault can pass one run and fail the other.
# Each run ends with CTest's summary; the command fails when either run fails. The time of each
# phase is printed at the end, so that a slow phase shows at once.
set -euo pipefail
cd "$(dirname "$0")/.."

phases=()
phase_start=$SECONDS
# end_phase <name>: records the time since the previous phase ended.
end_phase() {
  phases+=("$(printf '%-26s %5d s' "$1" $((SECONDS - phase_start)))")
  phase_start=$SECONDS
}
print_phases() {
  echo "== Phase times"
  printf '  %s\n' "${phases[@]}"
  printf '  %-26s %5d s\n' "total" "$SECONDS"
}
trap print_phases EXIT

tools/setup.sh
end_phase "set-up"
source tools/release_options.sh

# The sanitizer build treats every compiler warning as an error, so that no change adds one.
build=build/test
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DSCENE_SANITIZE=ON -DSCENE_FUZZ=ON -DSCENE_BENCH=ON -DSCENE_WARNINGS_AS_ERRORS=ON
cmake --build "$build"
end_phase "sanitizer build"

# The Release build, configured as tools/play.sh configures it (tools/release_options.sh), so
# that one after the other rebuilds nothing. The Windows plug-in is cross-built and checked under
# wine by the first run only. A compiler warning does not stop this build, so that a newer
# compiler still builds the player; each object keeps what its compiler said, and any warning
# kept fails the test command here, also one of an object that an earlier build compiled.
release=build/release
cmake -S . -B "$release" "${release_options[@]}" > /dev/null
cmake --build "$release"
warned=0
while IFS= read -r -d '' said; do
  # What a compiler said of an object the build no longer makes does not count.
  [ -e "${said%.said}" ] && grep -q 'warning:' "$said" || continue
  cat -- "$said" >&2
  warned=1
done < <(find "$release" -name '*.said' -size +0 -print0)
if [ "$warned" -ne 0 ]; then
  echo "test.sh: the Release build has compiler warnings (above)" >&2
  exit 1
fi
end_phase "Release build"

# The tests a run skipped, with the reason each gave: each test program runs as a few shards, and
# a shard that passes counts as passed, so CTest's summary does not name them. A test that CTest
# itself skips (its skip expression matched) is named with the line "Skipped: <reason>" it printed.
print_skipped() {
  local log="$1/Testing/Temporary/LastTest.log"
  [ -f "$log" ] || return 0
  awk '/: Skipped$/ { getline reason } /^\[  SKIPPED \] [^ ]+ \([0-9]+ ms\)$/ { print "  " $4 ": " reason; reason = "" }
       /^"[^"]+" start time:/ { test = $0; sub(/^"/, "", test); sub(/" start time:.*/, "", test); said = "" }
       /^Skipped: / { said = substr($0, 10) }
       /^Skip regular expression found in output/ { print "  " test ": " said }' "$log" |
    sort -u | sed '1i Skipped tests:'
}

# What each failed test said: its failed assertions with the lines that explain them, sanitizer
# reports and timeouts. A failing shard's whole output can be long, and a log shown cut in the
# middle would hide the line that matters.
print_failures() {
  local log="$1/Testing/Temporary/LastTest.log"
  [ -f "$log" ] || return 0
  awk '/^[0-9]+\/[0-9]+ Testing: / { test = $3; n = 0; keep = 0; delete out }
       /: Failure$|^\[  FAILED  \] [^ ]+ \(|ERROR: [A-Za-z]+Sanitizer|runtime error:|^SUMMARY: / { keep = 6 }
       keep > 0 && n < 60 { out[++n] = "    " $0; keep-- }
       /^\[ +(OK|FAILED|SKIPPED) +\]/ { keep = 0 }
       /^Test time = / { took = $0 }
       /^Test Failed\./ {
         print "  " test ":"
         for (i = 1; i <= n; i++) print out[i]
         if (n == 0) print "    no failed assertion in its output (a crash or a timeout?); " took
         n = 0 }' "$log" | sed '1i Failed tests, as they said:'
}

jobs=$(nproc)
failed=()
echo "== Tests with AddressSanitizer and UndefinedBehaviorSanitizer ($build)"
ctest --test-dir "$build" --output-on-failure -j "$jobs" || {
  failed+=("sanitizer build")
  print_failures "$build"
}
print_skipped "$build"
end_phase "sanitizer tests"
echo "== Tests of the Release build ($release)"
ctest --test-dir "$release" --output-on-failure -j "$jobs" || {
  failed+=("Release build")
  print_failures "$release"
}
print_skipped "$release"
end_phase "Release tests"
if [ ${#failed[@]} -gt 0 ]; then
  echo "test.sh: tests failed in: ${failed[*]}" >&2
  exit 1
fi
echo "test.sh: every test passed in both builds"
