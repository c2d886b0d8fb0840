#!/usr/bin/env bash
# Installs the Debian packages the demo and its tests need (only those missing)
# and copies the font the text labels use. Safe to run any number of times.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build pkg-config
          libglfw3-dev libglew-dev libglm-dev libfreetype-dev libstb-dev
          libtinyobjloader-dev libimgui-dev libjpeg62-turbo-dev libgtest-dev
          xvfb xauth xdotool imagemagick x11-utils fonts-liberation
          libgl1-mesa-dri mesa-utils ccache
          clang clang-format libclang-rt-14-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The labels load Resources/Fonts/ARIAL.ttf; Liberation Sans is metric-compatible.
mkdir -p Resources/Fonts
font=/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf
cmp -s "$font" Resources/Fonts/ARIAL.ttf 2>/dev/null || cp "$font" Resources/Fonts/ARIAL.ttf
