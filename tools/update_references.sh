#!/usr/bin/env bash
# Rewrites the reference images (tests/data/reference/scene<N>.png, and
# scene<N>-<view>.png for the other views that have one) that the scene
# picture test compares each scene's start view with, from this build's
# pictures. A scene whose promise row fails is not written. Run it only when a change is meant to alter what a scene shows,
# look at the new images, and say in the commit why they changed.
#
#   tools/update_references.sh          every scene
#   tools/update_references.sh 1 4      only scenes 1 and 4
#
# BUILD_DIR selects the build folder (default: build). The full-size start
# views can be kept for a look by also setting RENDERDEMO_SAVE_FRAMES=<folder>.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}

filter='AllScenes/SceneReference.*:SceneViewReference.*'
if (($#)); then
  filter=''
  for id in "$@"; do
    [[ $id =~ ^[0-9]+$ ]] || { echo "not a scene id: $id" >&2; exit 2; }
    filter+="AllScenes/SceneReference.*/Scene${id}_*:SceneViewReference.Scene${id}_*:"
  done
fi

nice -n 10 cmake --build "$build" --target scene_promises_test
[ -d Resources/Textures/Cubemaps ] || nice -n 10 cmake --build "$build" --target assets

export MESA_GL_VERSION_OVERRIDE=4.6 MESA_GLSL_VERSION_OVERRIDE=460 LP_NUM_THREADS=${LP_NUM_THREADS:-1}
export RENDERDEMO_UPDATE_REFERENCES=1
run=()
[ -n "${DISPLAY:-}" ] || run=(xvfb-run -a -s "-screen 0 1920x1080x24")
"${run[@]}" "$build/tests/scene_promises_test" --gtest_filter="$filter"
