#!/usr/bin/env python3
"""Sums up a run of the ordinary scenes' corpus (tools/ordinary_corpus.sh): the JSON lines of
FOLDER/shard*.jsonl, one a scene and size, the last of a scene and size counting.

Usage: tools/ordinary_corpus_summary.py FOLDER [--first=0] [--scenes=1000]
           [--sizes=640x480,1024x768,1920x1080]

For each size: the scenes played and those missing, the costliest frame (in millions of units,
against the level the run had) with its scene and processor time, the most a slide's objects
held together and its scene, the slowest frame, the share of scenes under a few fractions of
the level, the heaviest slide of each renderer kind, and every scene the budget cut, that told of
the budget on stderr or whose frames differ from those drawn without the budget.
"""

import glob
import json
import os
import sys


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    options = {"first": "0", "scenes": "1000", "sizes": "640x480,1024x768,1920x1080"}
    for arg in sys.argv[2:]:
        name, _, value = arg.lstrip("-").partition("=")
        if name not in options:
            sys.exit("ordinary_corpus_summary.py: unknown argument " + arg)
        options[name] = value
    first, count = int(options["first"]), int(options["scenes"])
    sizes = options["sizes"].split(",")
    lines = {}
    for path in sorted(glob.glob(os.path.join(folder, "shard*.jsonl"))):
        with open(path) as shard:
            for text in shard:
                try:
                    line = json.loads(text)
                except ValueError:
                    continue  # a line cut short by a worker's end
                lines[(line["seed"], line["size"])] = line
    mega = 1e6
    overall = None
    for size in sizes:
        played = [lines[(s, size)] for s in range(first, first + count) if (s, size) in lines]
        missing = [s for s in range(first, first + count) if (s, size) not in lines]
        print("== %s: %d scenes played of %d" % (size, len(played), count))
        if missing:
            print("  missing: %s" % " ".join(map(str, missing[:50])))
        if not played:
            continue
        level = played[0]["level"]
        costliest = max(played, key=lambda l: l["most"])
        held = max(played, key=lambda l: l["held"])
        slowest = max(played, key=lambda l: l["most_cpu_ms"])
        print("  level: %.1f M" % (level / mega))
        print("  costliest frame: %.1f M (%.3f of the level) in scene %d, %.0f ms of processor"
              % (costliest["most"] / mega, costliest["most"] / level, costliest["seed"],
                 costliest["most_cpu_ms"]))
        print("    %s" % costliest["description"])
        print("  most held: %.1f M (%.3f of the level) in scene %d"
              % (held["held"] / mega, held["held"] / level, held["seed"]))
        print("    %s" % held["description"])
        print("  slowest of the costliest frames: %.0f ms in scene %d (%.1f M)"
              % (slowest["most_cpu_ms"], slowest["seed"], slowest["most"] / mega))
        costs = sorted(l["most"] for l in played)
        print("  costliest frames: median %.1f M, 90 %% %.1f M, 99 %% %.1f M"
              % (costs[len(costs) // 2] / mega, costs[int(len(costs) * 0.9)] / mega,
                 costs[min(len(costs) - 1, int(len(costs) * 0.99))] / mega))
        for share in (0.5, 0.75, 0.9, 1.0):
            over = sum(1 for l in played if l["most"] > share * level)
            held_over = sum(1 for l in played if l["held"] > share * level)
            print("  over %.2f of the level: %d scenes by their costliest frame, %d by what they"
                  " held" % (share, over, held_over))
        heaviest = {}
        for line in played:
            for renderer, most in zip(line["renderers"], line.get("slide_most", [])):
                if renderer not in heaviest or most > heaviest[renderer][0]:
                    heaviest[renderer] = (most, line["seed"])
        print("  heaviest slide of each renderer kind:")
        for renderer, (most, seed) in sorted(heaviest.items(), key=lambda i: -i[1][0]):
            print("    %-22s %7.1f M  scene %d" % (renderer, most / mega, seed))
        cut = [l for l in played if l["cut"]]
        told = [l for l in played if l["told"]]
        differ = [l for l in played if l["differing_frames"] > 0]
        print("  cut: %d, told of the budget: %d, frames differing: %d"
              % (len(cut), len(told), len(differ)))
        for line in sorted({id(l): l for l in cut + told + differ}.values(),
                           key=lambda l: l["seed"]):
            print("    scene %d: %.1f M, held %.1f M, %s%d frames differ (%d pixels at most%s)%s"
                  % (line["seed"], line["most"] / mega, line["held"] / mega,
                     "cut, " if line["cut"] else "", line["differing_frames"],
                     line["most_pixels_differing"],
                     ", against a play of its own" if line.get("played_twice") else "",
                     "; " + line["budget_lines"].strip().replace("\n", " | ")
                     if line["budget_lines"] else ""))
        if overall is None or costliest["most"] > overall["most"]:
            overall = costliest
    if overall is not None:
        print("== the costliest frame of all: %.1f M, scene %d at %s"
              % (overall["most"] / mega, overall["seed"], overall["size"]))


if __name__ == "__main__":
    main()
