# shellcheck shell=bash
# Sourced (not run) by test.sh and scripts/bench.sh: starts a throwaway MariaDB server on a free
# port with a temporary data folder, stops it and removes the folder however the calling script
# ends, and exports its address as LUMBARA_TEST_HOST, _PORT, _USER and _PASSWORD.
# Expects ROOT (the project folder) and `set -euo pipefail` in the caller.

# A free port: nothing answers on it.
port=""
for _ in $(seq 1 50); do
  p=$((20000 + RANDOM % 20000))
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
    port=$p
    break
  fi
done
[ -n "$port" ] || { echo "${0##*/}: no free port found" >&2; exit 1; }

DATA="$(mktemp -d /tmp/lumbara-test-db.XXXXXX)"
cleanup() {
  LUMBARA_DATA="$DATA" LUMBARA_PORT="$port" "$ROOT/scripts/dbserver.sh" stop >/dev/null 2>&1 || true
  rm -rf "$DATA"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Its data is thrown away anyway: it may trade durability for speed.
LUMBARA_SERVER_FAST=1 LUMBARA_DATA="$DATA" LUMBARA_PORT="$port" "$ROOT/scripts/dbserver.sh" start

export LUMBARA_TEST_HOST=127.0.0.1
export LUMBARA_TEST_PORT="$port"
export LUMBARA_TEST_USER=root
export LUMBARA_TEST_PASSWORD=tulip27
