#!/usr/bin/env bash
# Sets up, builds and runs every benchmark program against a throwaway MariaDB server, after
# generating the large shop the database benchmarks need.
#   scripts/bench.sh                               all benchmarks
#   scripts/bench.sh --benchmark_filter=Keyword    extra arguments go to every program
#   LUMBARA_BENCH_CARD_ROWS=full scripts/bench.sh  against the full-size shop (2,000,000 card rows)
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
# The test printer, for the receipt benchmark (without it that benchmark paints into a PDF).
source scripts/throwaway-printer.sh

# The large shop the database benchmarks run against, built into that server first. Its stock
# card gets LUMBARA_BENCH_CARD_ROWS rows: 200000 unless set, for a run of a few minutes;
# 2000000 (or "full") makes the full-size shop, about five minutes more.
card_rows="${LUMBARA_BENCH_CARD_ROWS:-200000}"
if [ "$card_rows" = full ]; then
  card_rows=2000000
fi
export LUMBARA_BENCH_DATABASE=bench_shop
echo "== lumbara-generate-shop ($card_rows stock card rows)"
"$BUILD/bench/lumbara-generate-shop" --database "$LUMBARA_BENCH_DATABASE" --rows-target "$card_rows"

status=0
for p in "${programs[@]}"; do
  echo "== ${p##*/}"
  "$p" "$@" || status=1
done
exit $status
