#!/usr/bin/env bash
# Plays the corpus of scenes an author makes (bench/player/ordinary_scenes_bench.cpp) in shards,
# one worker a core, and sums it up:
#   tools/ordinary_corpus.sh FOLDER [--first=0] [--scenes=1000]
#       [--sizes=640x480,1024x768,1920x1080] [--cores=0-4] [--chunk=10] [--corpus=widened]
# Each worker runs on its core alone (taskset, nice, LP_NUM_THREADS=1), as the budget's figures
# are measured, and takes every n-th chunk of seeds, each played at every size: each scene at each
# size is a JSON line of FOLDER/shard<core>.jsonl, what the worker printed is FOLDER/shard<core>.log.
# The summary (tools/ordinary_corpus_summary.py) goes to FOLDER/summary.txt and stdout. Started
# again on the same folder, a run goes on where it stopped: a chunk played to its end is not
# played again. The benchmark is built in build/release (with SCENE_BENCH) unless the variable
# BENCH names the program to run.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { sed -n '2,12p' "$0" >&2; exit 2; }
out=$1
shift
first=0 scenes=1000 sizes=640x480,1024x768,1920x1080 cores=0-4 chunk=10 corpus=widened
for arg in "$@"; do
  case "$arg" in
    --first=*) first=${arg#*=} ;;
    --scenes=*) scenes=${arg#*=} ;;
    --sizes=*) sizes=${arg#*=} ;;
    --cores=*) cores=${arg#*=} ;;
    --chunk=*) chunk=${arg#*=} ;;
    --corpus=*) corpus=${arg#*=} ;;
    *) echo "ordinary_corpus.sh: unknown argument $arg" >&2; exit 2 ;;
  esac
done
# "0-4" or "0,2,3" as a list of cores.
core_list=()
IFS=, read -ra parts <<< "$cores"
for part in "${parts[@]}"; do
  if [[ "$part" == *-* ]]; then
    for ((c = ${part%-*}; c <= ${part#*-}; c++)); do core_list+=("$c"); done
  else
    core_list+=("$part")
  fi
done
bench=${BENCH:-}
if [ -z "$bench" ]; then
  source tools/release_options.sh
  nice cmake -S . -B build/release "${release_options[@]}" -DSCENE_BENCH=ON > /dev/null
  nice cmake --build build/release --target ordinary_scenes_bench -j 4
  bench=build/release/bench/ordinary_scenes_bench
fi
mkdir -p "$out/done"
chunks=$(((scenes + chunk - 1) / chunk))
workers=${#core_list[@]}
# worker <core> <index>: chunks index, index + workers, ...
worker() {
  local core=$1 index=$2 c start count status
  for ((c = index; c < chunks; c += workers)); do
    start=$((first + c * chunk))
    count=$((first + scenes - start < chunk ? first + scenes - start : chunk))
    [ -e "$out/done/$start" ] && continue
    status=0
    LP_NUM_THREADS=1 nice -n 10 taskset -c "$core" "$bench" --first="$start" --scenes="$count" \
      --sizes="$sizes" --corpus="$corpus" --out="$out/shard$core.jsonl" \
      --benchmark_color=false >> "$out/shard$core.log" 2>&1 || status=$?
    # 1: a scene the budget changed, which the lines tell; anything else ended the chunk early.
    echo "== chunk $start+$count ended with exit code $status" >> "$out/shard$core.log"
    [ "$status" -le 1 ] && touch "$out/done/$start"
  done
}
for i in "${!core_list[@]}"; do
  worker "${core_list[$i]}" "$i" &
done
wait
python3 tools/ordinary_corpus_summary.py "$out" --first="$first" --scenes="$scenes" \
  --sizes="$sizes" | tee "$out/summary.txt"
