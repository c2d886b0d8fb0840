#!/usr/bin/env bash
# Side-by-side timing of two builds of the demo on the same machine.
#
#   tools/bench_compare.sh OLD_ROOT NEW_ROOT [scenes] [runs]
#
# Each root is a checkout holding build/renderdemo and Resources/. The two
# builds run alternately, each from its own root, `runs` times each (default
# 3, at least 3), over the same scene list (default: every scene, in the tour order of
# tools/scene_tour.sh) with
# BENCH_FRAMES timed frames per scene (default 5). Alternating spreads the
# load of a shared machine over both. The old build also runs a second time
# in every round as if it were a third build ("twin"): old / twin is the
# ratio two identical builds show, the noise floor printed beside every
# ratio. The order within a round turns (old new twin, new twin old, twin
# old new, ...), so no build always goes first, and the driver's shader
# cache is off (MESA_SHADER_CACHE_DISABLE): with it, whichever build runs
# second finds its shaders compiled by the first.
# Each build reads a private copy of its Resources/, and every run starts
# from the same height file Resources/Textures/Generated/PerlinMap.raw (the
# one in NEW_ROOT, else OLD_ROOT): scene 8 writes a new random one each time
# it runs, and scenes 1, 4 and 5 draw it, so without this the two builds
# would time different terrains. Neither root is written to.
# The table gives, per scene, the median over the runs of the median frame,
# of the enter time and of the resident memory after leaving the scene, and
# the peak resident memory of the whole tour, with old / new ratios
# (above 1: the new build is faster or smaller) and, beside each, the old /
# twin ratio and its range over the rounds: a ratio inside that range says
# nothing.
# BENCH_NEW_ARGS adds program arguments to the new build's runs only: the
# same root twice with BENCH_NEW_ARGS=--panel times the settings panel
# shown against hidden.
set -euo pipefail

if [[ $# -lt 2 ]]; then
    echo "usage: $0 OLD_ROOT NEW_ROOT [scenes] [runs]" >&2
    exit 2
fi
old_root=$(cd "$1" && pwd)
new_root=$(cd "$2" && pwd)
scenes=${3:-}
runs=${4:-3}
frames=${BENCH_FRAMES:-5}
if ((runs < 3)); then
    echo "$0: at least 3 runs each (a median of fewer says little on a shared machine)" >&2
    exit 2
fi
for root in "$old_root" "$new_root"; do
    if [[ ! -x $root/build/renderdemo || ! -d $root/Resources ]]; then
        echo "$0: $root has no build/renderdemo or no Resources/" >&2
        exit 2
    fi
done
[[ -n $scenes ]] || scenes=$("$(dirname "$0")/scene_tour.sh" "$new_root/build/renderdemo")

out=$(mktemp -d "${TMPDIR:-/tmp}/bench_compare.XXXXXX")
export MESA_GL_VERSION_OVERRIDE=4.6 MESA_GLSL_VERSION_OVERRIDE=460 MESA_SHADER_CACHE_DISABLE=true

generated=Resources/Textures/Generated
for root in "$new_root" "$old_root"; do
    if [[ -f $root/$generated/PerlinMap.raw ]]; then
        cp "$root/$generated/PerlinMap.raw" "$out/PerlinMap.raw"
        break
    fi
done
mkdir -p "$out/old" "$out/new" "$out/twin"
cp -r "$old_root/Resources" "$out/old/"
cp -r "$new_root/Resources" "$out/new/"
cp -r "$old_root/Resources" "$out/twin/"

run_one() {  # label root run
    local csv=$out/$1-$3.csv data=$out/$1 extra=()
    if [[ $1 == new && -n ${BENCH_NEW_ARGS:-} ]]; then read -ra extra <<<"$BENCH_NEW_ARGS"; fi
    echo "run $3: $1 ($2)" >&2
    find "$data/$generated" -type f ! -name .gitkeep -delete
    if [[ -f $out/PerlinMap.raw ]]; then cp "$out/PerlinMap.raw" "$data/$generated/"; fi
    if [[ -n ${DISPLAY:-} ]]; then
        (cd "$2" && ./build/renderdemo --benchmark --frames "$frames" --scenes "$scenes" --csv "$csv" \
            --resources "$data" "${extra[@]}" >"$out/$1-$3.log" 2>&1)
    else
        (cd "$2" && xvfb-run -a -s "-screen 0 1920x1080x24" ./build/renderdemo --benchmark --frames "$frames" \
            --scenes "$scenes" --csv "$csv" --resources "$data" "${extra[@]}" >"$out/$1-$3.log" 2>&1)
    fi || { echo "$0: $1 build failed in run $3, see $out/$1-$3.log" >&2; exit 1; }
}

labels=(old new twin)
declare -A roots=([old]=$old_root [new]=$new_root [twin]=$old_root)
for ((r = 1; r <= runs; ++r)); do
    for ((k = 0; k < 3; ++k)); do
        label=${labels[$(((r - 1 + k) % 3))]}
        run_one "$label" "${roots[$label]}" "$r"
    done
done

python3 - "$out" "$runs" "$frames" <<'EOF'
import csv, os, statistics, sys

out, runs, frames = sys.argv[1], int(sys.argv[2]), sys.argv[3]

def load(label):
    """Per scene: lists of frame medians, enter times and after-leave RSS; plus the tour peaks."""
    per_scene, peaks, order, empty = {}, [], [], []
    for r in range(1, runs + 1):
        with open(os.path.join(out, f"{label}-{r}.csv"), newline="") as f:
            rows = list(csv.DictReader(f))
        for row in rows:
            s = row["scene"]
            if s not in per_scene:
                per_scene[s] = {"median": [], "enter": [], "after": []}
                order.append(s)
            per_scene[s]["median"].append(float(row["median_ms"]))
            per_scene[s]["enter"].append(float(row["enter_ms"]))
            if "after_leave_mb" in row:
                per_scene[s]["after"].append(float(row["after_leave_mb"]) - float(row["before_mb"]))
        peaks.append(max(float(row["peak_mb"]) for row in rows))
        empty.append(float(rows[0]["empty_frame_ms"]))
    return per_scene, peaks, order, empty

old, old_peaks, order, old_empty = load("old")
new, new_peaks, _, new_empty = load("new")
twin, twin_peaks, _, _ = load("twin")
med = statistics.median

def ratio(a, b):
    return f"{a / b:6.2f}x" if b > 0 else "     -"

def floor(key, s):
    """old / twin over the medians, and its range over the rounds."""
    a, b = old[s][key], twin[s][key]
    each = [x / y for x, y in zip(a, b) if y > 0]
    if not each or med(b) <= 0:
        return f"{'-':>17}"
    return f"{med(a) / med(b):5.2f} ({min(each):4.2f}-{max(each):4.2f})"

print(f"{runs} rounds, the order turning within each (old new twin, new twin old, twin old new), "
      f"{frames} timed frames per scene; medians over the runs; shader cache off")
print("twin: the old build run once more per round; 'floor' is old / twin, with its range over the rounds")
print(f"empty frame ms: old {med(old_empty):.1f}, new {med(new_empty):.1f}")
print(f"{'scene':>5} | {'frame old':>10} {'frame new':>10} {'ratio':>7} {'floor':>17} | {'enter old':>10} "
      f"{'enter new':>10} {'ratio':>7} {'floor':>17} | {'new /empty':>10} | {'left MB new':>11}")
for s in order:
    o, n = old[s], new[s]
    left = f"{med(n['after']):+11.0f}" if n["after"] else f"{'-':>11}"
    print(f"{s:>5} | {med(o['median']):10.1f} {med(n['median']):10.1f} {ratio(med(o['median']), med(n['median']))} "
          f"{floor('median', s)} | {med(o['enter']):10.1f} {med(n['enter']):10.1f} "
          f"{ratio(med(o['enter']), med(n['enter']))} {floor('enter', s)} | "
          f"{med(n['median']) / med(new_empty):9.1f}x | {left}")
print(f"peak RSS over the tour MB: old {med(old_peaks):.0f}, new {med(new_peaks):.0f} "
      f"({ratio(med(old_peaks), med(new_peaks)).strip()}), twin {med(twin_peaks):.0f}")
print("'left MB new': resident memory after leaving the scene minus before entering it")
print(f"raw CSVs and logs: {out}")
EOF
