#!/usr/bin/env bash
# Measures what a hostile node tree costs: tools/tree_bomb.sh [level[:explode]...]
# (default: 0 3 5 3:explode). The tree (write_tree_bomb, AddTreeBombSlide) asks for 131,072
# blank particles, each with a fractal line of `level` levels and a random line of 2^level
# segments; ":explode" adds an exploding picture of 10 pieces with lines of its own. For each
# case it prints the headless probe's first frame, time a frame and peak (tree_bomb_probe, 1920 x
# 1080, built in build/bench) and the peak resident size of the Release player playing the project
# for TREE_BOMB_SECONDS (20) under xvfb-run. Every run's address space is bounded by
# TREE_BOMB_LIMIT_GB (10), so that a tree that asks for more ends in a failed load instead of
# taking the machine's memory.
set -euo pipefail
cd "$(dirname "$0")/.."
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(0 3 5 3:explode)
seconds=${TREE_BOMB_SECONDS:-20}
limit_kb=$(( ${TREE_BOMB_LIMIT_GB:-10} * 1024 * 1024 ))
source tools/release_options.sh
cmake -S . -B build/release "${release_options[@]}" > /dev/null
cmake --build build/release --target scene_player write_tree_bomb
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCENE_BENCH=ON > /dev/null
cmake --build build/bench --target tree_bomb_probe
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for c in "${cases[@]}"; do
  level=${c%%:*}
  explode=()
  [[ "$c" == *:explode ]] && explode=(explode)
  echo "== level $level ${explode[*]}"
  ( ulimit -v "$limit_kb"; /usr/bin/time -v -o "$work/probe.txt" \
      build/bench/bench/tree_bomb_probe "$level" "${explode[@]}" ) || true
  build/release/write_tree_bomb "$work/bomb.bin" "$level" "${explode[@]}" > /dev/null
  status=0
  ( ulimit -v "$limit_kb"; SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1920x1080x24" \
      /usr/bin/time -v -o "$work/player.txt" timeout -s TERM -k 10 "$seconds" \
      build/release/scene_player "$work/bomb.bin" ) 2> "$work/player.err" || status=$?
  peak_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/player.txt")
  if [ "$status" -eq 124 ]; then
    echo "player: played ${seconds} s, peak resident size $((peak_kb / 1024)) MiB"
  else
    echo "player: ended with exit code $status, peak resident size $((peak_kb / 1024)) MiB"
  fi
  grep -v '^$' "$work/player.err" | head -3 || true
done
