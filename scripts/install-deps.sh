#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Velotrex need, and
# any further packages named as arguments (scripts/fuzz.sh asks for clang this way).
# Only what is missing is installed; nothing is downloaded outside apt.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  freeglut3-dev libx11-dev libglew-dev libdevil-dev libglu1-mesa-dev libgl1-mesa-dri
  libbullet-dev libopenal-dev libsndfile1-dev libmp3lame-dev zlib1g-dev libdeflate-dev
  libfreetype-dev libfontconfig-dev fonts-wine fonts-dejavu-core
  googletest libgtest-dev libgmock-dev libbenchmark-dev libassimp-dev
  xvfb xauth xdotool x11-utils
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo_cmd=(sudo)
  else
    echo "error: need root or sudo to install: ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
