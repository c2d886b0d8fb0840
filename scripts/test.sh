#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: a normal build,
# then a build with AddressSanitizer and UndefinedBehaviorSanitizer. All GL
# tests share one Xvfb server; each test binary makes one hidden GL window.
# Then the fuzz targets run for a bounded time each (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

# The compiler cache keys on paths relative to this checkout, so a fresh
# clone anywhere on the machine reuses what an earlier build compiled.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true

cmake -S . -B build -G Ninja > /dev/null
cmake --build build
cmake -S . -B build-sanitize -G Ninja -DRENDERDEMO_SANITIZE=ON -DRENDERDEMO_ASSETS=OFF > /dev/null
cmake --build build-sanitize

export MESA_GL_VERSION_OVERRIDE=4.6 MESA_GLSL_VERSION_OVERRIDE=460
export LP_NUM_THREADS=1  # tests run two at a time on llvmpipe
# Every shader is compiled afresh: a program the driver's disk cache already
# holds is not compiled, so its compiler warnings (which fail the GL tests)
# would show only on a machine that had never run it.
export MESA_SHADER_CACHE_DISABLE=true
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Left set in a shell, these would make the reference-picture test rewrite
# the references instead of checking them, or save every frame it takes.
unset RENDERDEMO_UPDATE_REFERENCES RENDERDEMO_SAVE_FRAMES

# -noreset: by default the server closes and reopens the display whenever its
# last client leaves, and a test binary connecting in that moment is refused.
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bash -c '
  set -e
  ctest --test-dir build --output-on-failure -j2 --timeout 900
  ctest --test-dir build-sanitize --output-on-failure -j2 --timeout 900
'

./scripts/fuzz.sh
