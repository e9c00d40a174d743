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

# A throwaway server, stopped whatever happens; its address is exported for the tests.
source scripts/throwaway-server.sh
# A throwaway PDF printer as the default printer, stopped with the server.
source scripts/throwaway-printer.sh

ctest --test-dir "$BUILD" --output-on-failure -j2 "$@"
