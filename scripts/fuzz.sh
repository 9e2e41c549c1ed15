#!/usr/bin/env bash
# Runs a libFuzzer campaign on one target of fuzz/:
#   scripts/fuzz.sh TARGET [SECONDS=1800] [WORKERS=2] [-- more libFuzzer flags]
#   e.g. scripts/fuzz.sh fbx_import_fuzzer 1800 2 -- -max_len=65536
# Installs clang and its runtime through apt when missing, builds TARGET in build-fuzz/
# (clang, libFuzzer, ASan and UBSan) and fuzzes a copy of the seed corpus
# fuzz/corpus/NAME/ with the dictionary fuzz/NAME.dict when there is one; NAME is the
# target's first word (fbx for fbx_import_fuzzer) unless FUZZ_CORPUS names another.
# The grown corpus, the workers' logs (fuzz-N.log) and any crash-*, leak-*, oom-* or
# timeout-* input stay in build-fuzz/campaign-TARGET/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?usage: scripts/fuzz.sh TARGET [SECONDS] [WORKERS] [-- libFuzzer flags]}
seconds=${2:-1800}
workers=${3:-2}
shift $(($# < 3 ? $# : 3))
[ "${1:-}" = "--" ] && shift

"$root/scripts/install-deps.sh" clang libclang-rt-14-dev
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DVELOTREX_FUZZ=ON \
  -DVELOTREX_TESTS=OFF -DVELOTREX_BENCH=OFF >/dev/null
cmake --build "$build" -j"${FUZZ_BUILD_JOBS:-4}" --target "$target"

name=${FUZZ_CORPUS:-${target%%_*}}
campaign="$build/campaign-$target"
mkdir -p "$campaign/corpus"
if [ -d "$root/fuzz/corpus/$name" ]; then
  cp -n "$root/fuzz/corpus/$name"/* "$campaign/corpus/"
fi
flags=(-jobs="$workers" -workers="$workers" -max_total_time="$seconds" -rss_limit_mb=2048
       -timeout=60 -print_final_stats=1 -artifact_prefix="$campaign/")
if [ -f "$root/fuzz/$name.dict" ]; then
  flags+=(-dict="$root/fuzz/$name.dict")
fi
cd "$campaign"
"$build/fuzz/$target" "${flags[@]}" "$@" corpus
