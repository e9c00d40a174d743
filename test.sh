#!/usr/bin/env bash
# Sets up, builds and runs every test against a throwaway MariaDB server.
#   ./test.sh            all tests
#   ./test.sh -R regex   extra arguments go to ctest
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
ROOT="$(pwd)"
BUILD="${LUMBARA_BUILD_DIR:-$ROOT/build}"

scripts/setup-deps.sh

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD"

# A free port: nothing answers on it.
port=""
for _ in $(seq 1 50); do
  p=$((20000 + RANDOM % 20000))
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
    port=$p
    break
  fi
done
[ -n "$port" ] || { echo "test.sh: no free port found" >&2; exit 1; }

DATA="$(mktemp -d /tmp/lumbara-test-db.XXXXXX)"
cleanup() {
  LUMBARA_DATA="$DATA" LUMBARA_PORT="$port" "$ROOT/scripts/dbserver.sh" stop >/dev/null 2>&1 || true
  rm -rf "$DATA"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

LUMBARA_DATA="$DATA" LUMBARA_PORT="$port" scripts/dbserver.sh start

export LUMBARA_TEST_HOST=127.0.0.1
export LUMBARA_TEST_PORT="$port"
export LUMBARA_TEST_USER=root
export LUMBARA_TEST_PASSWORD=tulip27

ctest --test-dir "$BUILD" --output-on-failure -j2 "$@"
