#!/usr/bin/env bash
# Renders the README gallery: every scene, the six G-buffer views of scene 4
# and the six post-processing effects of scene 5, and every scene again with
# its settings panel open (F1; docs/sceneN-panel.jpg), as 960x540 JPEGs in docs/.
# Runs the built program (build/renderdemo) on its own virtual screen, presses
# F12 for each picture and Tab between the views, and scales the PNGs down.
#   tools/gallery.sh            all scenes
#   tools/gallery.sh 4 5        only these
# WARMUP (seconds, default 6) is how long a scene runs before its picture.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${GALLERY_ON_XVFB:-}" ]; then
  export GALLERY_ON_XVFB=1
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi

export MESA_GL_VERSION_OVERRIDE=4.6 MESA_GLSL_VERSION_OVERRIDE=460
binary=build/renderdemo
warmup=${WARMUP:-6}
scenes=("$@")
[ -x "$binary" ] || { echo "gallery: build the program first ($binary)" >&2; exit 1; }
[ ${#scenes[@]} -gt 0 ] || IFS=, read -ra scenes <<<"$(tools/scene_tour.sh "$binary")"
mkdir -p docs
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Waits until the program has printed `count` screenshot lines; echoes the latest path.
wait_for_shot() {
  local count=$1
  for _ in $(seq 600); do
    if [ "$(grep -c '^Screenshot saved: ' "$log")" -ge "$count" ]; then
      grep '^Screenshot saved: ' "$log" | tail -n 1 | cut -d' ' -f3-
      return 0
    fi
    sleep 0.2
  done
  echo "gallery: no screenshot after 120 s" >&2
  return 1
}

# Takes picture number `count` of the running program into docs/<name>.jpg.
shoot() {
  local window=$1 count=$2 name=$3 png
  xdotool key --window "$window" F12
  png=$(wait_for_shot "$count")
  convert "$png" -resize 960x540 -quality 85 "docs/$name.jpg"
  rm -f "$png"
  echo "docs/$name.jpg"
}

for scene in "${scenes[@]}"; do
  "$binary" --scene "$scene" > "$log" 2>&1 < /dev/null &
  pid=$!
  window=$(timeout 60 xdotool search --sync --name '^Assessment 3 - Quillbrook$' | head -n 1)
  # The mouse turns the camera by its distance from the window centre: keep it there.
  xdotool mousemove --window "$window" 960 540
  sleep "$warmup"
  # The compute-shader particles take a few of their slow frames to spread.
  if [ "$scene" = 3 ]; then sleep "$warmup"; fi
  # Scenes whose Tab key cycles views get one picture per view.
  case "$scene" in
    4) kind=view ;;
    5) kind=effect ;;
    *) kind="" ;;
  esac
  if [ -n "$kind" ]; then
    # The scene opens on its first view; Tab moves to the next.
    shoot "$window" 1 "scene$scene-${kind}1"
    for view in 2 3 4 5 6; do
      xdotool key --window "$window" Tab
      sleep 2
      shoot "$window" "$view" "scene$scene-$kind$view"
    done
    shots=6
    # Back to the first view for the panel's picture.
    xdotool key --window "$window" Tab
    sleep 2
  else
    shoot "$window" 1 "scene$scene"
    shots=1
  fi
  # The same scene with its panel open, the controls at their designed values.
  xdotool key --window "$window" F1
  sleep "$warmup"
  shoot "$window" $((shots + 1)) "scene$scene-panel"
  xdotool key --window "$window" Escape
  wait "$pid"
done
rmdir screenshots 2>/dev/null || true
