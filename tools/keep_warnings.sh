#!/usr/bin/env bash
# Compiler launcher of the Release build: keep_warnings.sh <compiler> <arguments>...
# Runs the compiler as given and keeps what it said of the object it makes (-o <object>) in
# <object>.said, so that a build that compiles nothing anew still knows every warning of its
# objects (tools/test.sh reads them); what it said still reaches the build's output.
set -uo pipefail
object=
previous=
for argument in "$@"; do
  [ "$previous" = "-o" ] && object=$argument
  previous=$argument
done
[ -n "$object" ] || exec "$@"
mkdir -p "$(dirname -- "$object")"
"$@" 2>"$object.said"
status=$?
cat -- "$object.said" >&2
exit "$status"
