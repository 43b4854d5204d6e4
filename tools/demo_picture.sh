#!/usr/bin/env bash
# Draws the README's picture, docs/demo.png: tools/demo_picture.sh [build folder]
# Builds frame_shot (by default in build/release, configured as tools/play.sh configures it), which
# plays the demo headless as the player does and writes its title slide 4 s in, at 960 x 540.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
tools/setup.sh
if [ ! -f "$build/CMakeCache.txt" ]; then
  source tools/release_options.sh
  cmake -S . -B "$build" "${release_options[@]}" > /dev/null
fi
cmake --build "$build" --target frame_shot
"$build/frame_shot" --size 960x540 docs/demo.png 0 4
