#!/usr/bin/env bash
# Installs what is missing, configures and builds Velotrex into build/ (or $BUILD_DIR).
# The build also generates the run directory build/run with every data file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build_dir=${BUILD_DIR:-$root/build}
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S "$root" -B "$build_dir" -DVELOTREX_WERROR=$werror "$@" >/dev/null
cmake --build "$build_dir" -j"$(nproc)"
