#!/usr/bin/env bash
# Measures the player's peak resident size on sound bombs: tools/sound_bomb.sh [seconds] [kinds...]
# Builds a Release scene_player and, for each kind (all of them by default; write_sound_bomb lists
# them: lying-mp3, twelve-mp3, low-rate-wave, five-slides, eight-first, eight-first-wave), a project
# whose sound objects ask for a lot of sound, plays it headless (SDL's offscreen video driver, the
# dummy sound driver) under /usr/bin/time -v, ends the player after `seconds` (15 by default), and
# prints the peak resident size and the player's lines on stderr. Sound files stream in a few
# hundred kilobytes each; WAVE sounds are decoded within 128 MiB each and all of them within
# 512 MiB, a slide's only while it shows: the target is a peak well under 1 GB for every kind.
set -euo pipefail
seconds=${1:-15}
[ $# -gt 0 ] && shift
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(lying-mp3 twelve-mp3 low-rate-wave five-slides eight-first
                                 eight-first-wave)
cd "$(dirname "$0")/.."
tools/setup.sh
build=build/release
source tools/release_options.sh
cmake -S . -B "$build" "${release_options[@]}" > /dev/null
cmake --build "$build" --target scene_player write_sound_bomb
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for kind in "${kinds[@]}"; do
  "$build/write_sound_bomb" "$work/$kind.bin" "$kind"
  # The player takes SIGTERM as a request to quit; KILL follows if it does not within 10 s.
  status=0
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy /usr/bin/time -v -o "$work/time.txt" \
    timeout -s TERM -k 10 "$seconds" "$build/scene_player" "$work/$kind.bin" \
    2> "$work/stderr.txt" || status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 124 ]; then
    echo "sound_bomb.sh: scene_player ended with exit code $status on $kind" >&2
    cat "$work/stderr.txt" "$work/time.txt" >&2
    exit 1
  fi
  peak_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
  echo "$kind: peak resident size $((peak_kb / 1024)) MiB over ${seconds} s"
  sed 's/^/  /' "$work/stderr.txt"
done
