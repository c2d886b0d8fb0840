#!/usr/bin/env bash
# Installs what is missing, builds the demo (the program, its generated
# resources and its shaders; not the tests) and runs it from the repository
# root. Arguments go to the program: ./scripts/run.sh --scene 4, ./scripts/run.sh --benchmark
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
# The compiler cache keys on paths relative to this checkout, so a fresh
# clone anywhere on the machine reuses what an earlier build compiled.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake -S . -B build -G Ninja > /dev/null
cmake --build build --target renderdemo assets

# Mesa's software renderer (llvmpipe) reports GL 4.5; these let it grant the
# 4.6 core context the demo asks for. Other drivers ignore them.
export MESA_GL_VERSION_OVERRIDE=4.6 MESA_GLSL_VERSION_OVERRIDE=460

if [ -n "${DISPLAY:-}" ]; then
  echo "Running the demo on display $DISPLAY. Stop it with Escape in its window, or Ctrl+C here."
  exec ./build/renderdemo "$@"
fi

# No display: a virtual 1920x1080 screen of its own, on the first free display number.
number=99
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
Xvfb ":$number" -screen 0 1920x1080x24 -nolisten tcp > /dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2> /dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$number" ] && break; sleep 0.1; done
export DISPLAY=":$number"
echo "No display found: running the demo under Xvfb on the virtual display $DISPLAY."
echo "  See it:  DISPLAY=$DISPLAY import -window root shot.png"
echo "  Keys:    DISPLAY=$DISPLAY xdotool search --name 'Assessment 3' key F1"
echo "  Stop it: Ctrl+C here, or DISPLAY=$DISPLAY xdotool search --name 'Assessment 3' key Escape"
status=0
./build/renderdemo "$@" || status=$?
exit $status
