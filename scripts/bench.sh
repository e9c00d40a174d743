#!/usr/bin/env bash
# Sets up, builds and runs every benchmark program against a throwaway MariaDB server.
#   scripts/bench.sh                               all benchmarks
#   scripts/bench.sh --benchmark_filter=Keyword    extra arguments go to every program
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
ROOT="$(pwd)"
BUILD="${LUMBARA_BUILD_DIR:-$ROOT/build}"

scripts/setup-deps.sh

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD"

programs=()
for p in "$BUILD"/bench/bench_*; do
  if [ -f "$p" ] && [ -x "$p" ]; then
    programs+=("$p")
  fi
done
if [ ${#programs[@]} -eq 0 ]; then
  echo "bench.sh: no benchmark programs in $BUILD/bench (the Google Benchmark package was not found)" >&2
  exit 1
fi

# A throwaway server, stopped whatever happens; its address is exported for the programs.
source scripts/throwaway-server.sh

status=0
for p in "${programs[@]}"; do
  echo "== ${p##*/}"
  "$p" "$@" || status=1
done
exit $status
