#!/usr/bin/env bash
# Builds Velotrex and starts the game in its run directory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" -DVELOTREX_TESTS=OFF -DVELOTREX_BENCH=OFF
cd "$root/build/run"
exec ../velotrex "$@"
