#!/usr/bin/env bash
# GL calls per frame of every scene, from an apitrace trace of the benchmark
# mode: the program is traced once for all scenes, the trace is dumped, and
# for each scene the median number of GL calls per timed frame is printed,
# with the median number of those made while drawing text labels.
#
#   tools/gl_calls.sh [-f FRAMES] [-s SCENES] [-b BINARY] [-C DIR] [-o OUT]
#
# -b names the program (default build/renderdemo), -C the directory it runs
# in (default: the repository root, which holds Resources/), -o a folder
# for the trace and the table (default: a temporary one, removed after).
# apitrace is a measurement tool, not a build dependency; it is installed
# with apt-get when missing. Runs under xvfb-run when no display is set.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
frames=10
scenes=""  # default: every scene of the program, in its tour order
binary="$root/build/renderdemo"
workdir="$root"
out=""
while getopts "f:s:b:C:o:h" opt; do
    case "$opt" in
        f) frames="$OPTARG" ;;
        s) scenes="$OPTARG" ;;
        b) binary="$(realpath "$OPTARG")" ;;
        C) workdir="$(realpath "$OPTARG")" ;;
        o) out="$OPTARG" ;;
        *) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
    esac
done
[ -n "$scenes" ] || scenes=$("$root/tools/scene_tour.sh" "$binary")

if ! command -v apitrace >/dev/null; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get install -y apitrace >/dev/null || { $sudo_cmd apt-get update >/dev/null && $sudo_cmd apt-get install -y apitrace >/dev/null; }
fi

if [ -z "$out" ]; then
    out="$(mktemp -d)"
    trap 'rm -rf "$out"' EXIT
fi
mkdir -p "$out"
out="$(realpath "$out")"
trace="$out/renderdemo.trace"
rm -f "$trace"

run=(apitrace trace --api gl --output "$trace" "$binary" --benchmark --frames "$frames" --scenes "$scenes"
     --csv "$out/benchmark.csv")
export MESA_GL_VERSION_OVERRIDE=4.6 MESA_GLSL_VERSION_OVERRIDE=460
if [ -z "${DISPLAY:-}" ]; then
    run=(xvfb-run -a -s "-screen 0 1920x1080x24" "${run[@]}")
fi
(cd "$workdir" && "${run[@]}" >"$out/run.log" 2>&1) || { cat "$out/run.log" >&2; exit 1; }

# Frames in the trace, each ended by a buffer swap: the benchmark's empty
# frames, then per scene one first frame (which also holds the scene's
# construction) and the timed frames. Only the timed frames are counted.
apitrace dump --color=never --arg-names=yes "$trace" | python3 "$root/tools/gl_calls.py" "$frames" "$scenes" | tee "$out/calls.txt"
