#!/usr/bin/env bash
# Prints the scenes of the program's scene table in the order its benchmark
# tours them by default (start scene first), comma-separated, as its --help
# gives them:
#   tools/scene_tour.sh BINARY
set -euo pipefail
tour=$("$1" --help | sed -n 's/^ *--scenes LIST .*(default \([0-9,]*\))$/\1/p')
[ -n "$tour" ] || { echo "scene_tour: $1 --help names no scenes" >&2; exit 1; }
echo "$tour"
