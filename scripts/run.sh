#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo from the repository root.
# Arguments go to the program: ./scripts/run.sh --scene 4, ./scripts/run.sh --benchmark
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -G Ninja > /dev/null
cmake --build build

# Mesa's software renderer (llvmpipe) reports GL 4.5; these let it grant the
# 4.6 core context the demo asks for. Other drivers ignore them.
export MESA_GL_VERSION_OVERRIDE=4.6 MESA_GLSL_VERSION_OVERRIDE=460

if [ -z "${DISPLAY:-}" ]; then
  echo "No display found: running the demo under Xvfb on a virtual 1920x1080 screen."
  exec xvfb-run -a -s "-screen 0 1920x1080x24" ./build/renderdemo "$@"
fi
exec ./build/renderdemo "$@"
